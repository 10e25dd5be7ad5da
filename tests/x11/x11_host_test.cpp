// The X11 host's parts that need no X server: which channel masks show
// every colour of every theme, and the monitors a given window's pictures
// go on.
#include <gtest/gtest.h>

#include <vector>

#include "platform/x11/given_window.h"
#include "platform/x11/x11_parts.h"

namespace {

// At five bits a channel the themes' shades, 2 of 64 apart, stay distinct;
// at four they merge. Ten bits (a 30-bit display) show them too.
TEST(X11ColourTest, EveryColourShowsAtFiveBitsAChannelOrMore) {
  struct Case {
    const char* name;
    ChannelMasks masks;
    bool shows;
  };
  const Case cases[] = {
      {"24 bits", {0xFF0000, 0x00FF00, 0x0000FF}, true},
      {"24 bits, blue first", {0x0000FF, 0x00FF00, 0xFF0000}, true},
      {"30 bits", {0x3FF00000, 0x000FFC00, 0x000003FF}, true},
      {"16 bits", {0xF800, 0x07E0, 0x001F}, true},
      {"15 bits", {0x7C00, 0x03E0, 0x001F}, true},
      {"12 bits", {0x0F00, 0x00F0, 0x000F}, false},
      {"8 bits, 3 3 2", {0xE0, 0x1C, 0x03}, false},
      {"one channel short", {0xF800, 0x07E0, 0x000F}, false},
      {"no masks (a palette)", {0, 0, 0}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(x11::ShowsEveryColour(c.masks), c.shows) << c.name;
}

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
