// The X11 host's parts that need no X server: the monitors a given
// window's pictures go on.
#include <gtest/gtest.h>

#include <vector>

#include "platform/x11/given_window.h"
#include "platform/x11/x11_parts.h"  // MostAreas

namespace {

// A picture on each monitor a given window covers; a mirror that overlaps
// one already taken (the primary comes first) adds none.
TEST(X11GivenWindowTest, OnePictureAMonitorAndMirrorsAddNone) {
  struct Case {
    const char* name;
    std::vector<PixelRect> monitors;
    std::vector<PixelRect> areas;
  };
  const PixelRect window{0, 0, 3200, 1200};
  const Case cases[] = {
      {"no monitors: the whole window", {}, {{0, 0, 3200, 1200}}},
      {"two side by side",
       {{0, 0, 1920, 1200}, {1920, 0, 1280, 1024}},
       {{0, 0, 1920, 1200}, {1920, 0, 1280, 1024}}},
      {"a smaller mirror of the primary", {{0, 0, 1920, 1200}, {0, 0, 1280, 1024}}, {{0, 0, 1920, 1200}}},
      {"a larger mirror after the primary", {{0, 0, 1280, 1024}, {0, 0, 1920, 1200}}, {{0, 0, 1280, 1024}}},
      {"a monitor off the window", {{0, 0, 1920, 1200}, {4000, 0, 800, 600}}, {{0, 0, 1920, 1200}}},
      {"cut to the window", {{-100, 100, 1920, 1200}}, {{0, 100, 1820, 1100}}},
      {"none meets it: the whole window", {{5000, 5000, 10, 10}}, {{0, 0, 3200, 1200}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PixelRect areas[x11::MostAreas];
    const int count = x11::AreasOnMonitors(window, c.monitors.data(), static_cast<int>(c.monitors.size()),
                                           areas, x11::MostAreas);
    ASSERT_EQ(count, static_cast<int>(c.areas.size()));
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(areas[i].x, c.areas[i].x);
      EXPECT_EQ(areas[i].y, c.areas[i].y);
      EXPECT_EQ(areas[i].width, c.areas[i].width);
      EXPECT_EQ(areas[i].height, c.areas[i].height);
    }
  }
}

}  // namespace
