// The rules every host calls (platform/host/rules.h): where the picture
// goes, how large a window is, which pixel formats show every colour, one
// close, and the wait between seconds over a scripted connection.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/host/host.h"
#include "support/test_support.h"

namespace {

using host::DisplayOptions;

void ExpectAt(const Placement& got, const Placement& want) {
  EXPECT_EQ(got.scale, want.scale);
  EXPECT_EQ(got.left, want.left);
  EXPECT_EQ(got.top, want.top);
  if (want.scale == 0) {
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
  }
}

// Full screen keeps the scale asked for; a window, or a screen saver's, takes
// the size it has, at the largest whole scale or filled.
TEST(HostRulesTest, ThePictureGoesWhereTheOptionsSay) {
  struct Case {
    const char* name;
    int width, height;
    DisplayOptions options;
    Placement at;
  };
  const Case cases[] = {
      {"full screen, the largest scale", 1920, 1080, {}, {2, 320, 60}},
      {"full screen at scale 1", 1920, 1080, {.scale = 1}, {1, 640, 300}},
      {"full screen made too small for scale 2", 1000, 700, {.scale = 2}, {1, 180, 110}},
      {"full screen, filled", 1920, 1080, {.fill = true}, {0, 240, 0, 1440, 1080}},
      {"full screen, too small: scaled down", 320, 200, {}, {0, 26, 0, 267, 200}},
      {"a window at scale 1 made larger", 1300, 980, {.windowed = true, .scale = 1}, {2, 10, 10}},
      {"a window filled", 1000, 600, {.windowed = true, .fill = true}, {0, 100, 0, 800, 600}},
      {"a given window ignores the scale", 1280, 1024, {.scale = 1, .givenWindow = true}, {2, 0, 32}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectAt(host::PlaceForOptions(c.width, c.height, 640, 480, c.options), c.at);
  }
}

// A window's inside, in points, for the room its display leaves it: what
// was asked for, refused with the largest scale that fits where it does not
// fit; else the largest the room holds; never below the least a window is.
TEST(HostRulesTest, AWindowIsSizedToItsRoomOrRefused) {
  struct Case {
    const char* name;
    int roomWidth, roomHeight, perPoint;
    DisplayOptions options;
    int width, height, refused;
  };
  const Case cases[] = {
      {"the largest whole scale", 1920, 1050, 1, {.windowed = true}, 1280, 960, -1},
      {"filled", 1920, 1050, 1, {.windowed = true, .fill = true}, 1400, 1050, -1},
      {"scale 1 does not fit: scaled down", 600, 400, 1, {.windowed = true}, 533, 400, -1},
      {"at the scale asked for", 1920, 1050, 1, {.windowed = true, .scale = 1}, 640, 480, -1},
      {"a scale too large", 1920, 1050, 1, {.windowed = true, .scale = 3}, 1920, 1440, 2},
      {"a scale too large for a small room", 600, 400, 1, {.windowed = true, .scale = 1}, 640, 480, 0},
      {"a --geometry size", 1920, 1050, 1, {.windowed = true, .width = 800, .height = 500}, 800, 500, -1},
      {"a --geometry size too wide",
       700,
       1050,
       1,
       {.windowed = true, .width = 800, .height = 500},
       800,
       500,
       1},
      {"in points on a doubled output", 3840, 2100, 2, {.windowed = true}, 1280, 960, -1},
      {"an odd size rounds up to a whole point",
       1001,
       751,
       2,
       {.windowed = true, .fill = true},
       501,
       376,
       -1},
      {"never below the least",
       100,
       70,
       1,
       {.windowed = true},
       host::MinimumWindowWidth,
       host::MinimumWindowHeight,
       -1},
      {"no room at all", 0, -5, 1, {.windowed = true, .scale = 1}, 640, 480, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const host::WindowSize size =
        host::SizeWindow(c.roomWidth, c.roomHeight, c.perPoint, 640, 480, c.options);
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
    EXPECT_EQ(size.refusedScale, c.refused);
  }
}

TEST(HostRulesTest, AFrameGoesInTheMiddleOrWhereGeometrySays) {
  const PixelRect usable{100, 30, 1800, 1000};
  struct Case {
    const char* name;
    DisplayOptions options;
    int x, y;
  };
  const Case cases[] = {
      {"centred", {}, 100 + 550, 30 + 250},
      {"+10+20", {.placed = true, .x = 10, .y = 20}, 110, 50},
      {"-10-20", {.placed = true, .x = 10, .y = 20, .fromRight = true, .fromBottom = true}, 1190, 510},
  };
  for (const Case& c : cases) {
    const host::FramePosition at = host::PlaceFrame(usable, 700, 500, c.options);
    EXPECT_EQ(at.x, c.x) << c.name;
    EXPECT_EQ(at.y, c.y) << c.name;
  }
}

// Five bits a channel or more, however many more: a 30-bit display's ten
// and a 48-bit one's sixteen show every colour as well as eight do.
TEST(HostRulesTest, EveryColourShowsFromFiveBitsAChannelUp) {
  struct Case {
    const char* name;
    ChannelMasks masks;
    bool shows;
  };
  const Case cases[] = {
      {"8 bits", {0xFF0000, 0xFF00, 0xFF}, true},
      {"10 bits", {0x3FF00000, 0xFFC00, 0x3FF}, true},
      {"16 bits in the top of 48", {0xFFFF0000, 0xFFFF0000, 0xFFFF0000}, true},
      {"5-6-5", {0xF800, 0x7E0, 0x1F}, true},
      {"5-5-5", {0x7C00, 0x3E0, 0x1F}, true},
      {"4-4-4", {0xF00, 0xF0, 0xF}, false},
      {"3-3-2", {0xE0, 0x1C, 0x3}, false},
      {"a palette: no masks", {0, 0, 0}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(host::ShowsEveryColour(c.masks), c.shows) << c.name;
}

TEST(HostRulesTest, ManyCloseRequestsAreOneEsc) {
  ResetServices();
  host::CloseOnce close;
  close.Request();
  close.Request();  // the window manager's close, then SDL's quit
  ASSERT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 27);
  EXPECT_FALSE(KeyPressed());
  close.Reset();  // a new screen
  close.Request();
  EXPECT_EQ(ReadKey(), 27);
  ResetServices();
}

// A connection whose clock and events are a script: each wait moves its
// monotonic clock on by what it waited, the time of day changes at `changeAtMs`,
// and input comes at `inputAtMs` (or at once, pending before the wait).
class ScriptedConnection final : public host::Connection {
 public:
  long long nowMs = 0;
  int changeAtMs = 1000;
  int inputAtMs = -1;
  bool inputPending = false;
  int presents = 0;
  std::vector<int> waits;

  void Present() override { ++presents; }
  bool HandlePending() override {
    const bool input = inputPending;
    inputPending = false;
    return input;
  }
  bool WaitUpTo(int ms) override {
    waits.push_back(ms);
    if (inputAtMs >= nowMs && inputAtMs < nowMs + ms) {
      nowMs = inputAtMs;
      return true;
    }
    nowMs += ms;
    return false;
  }
  int MsUntilChange(const LocalTime& /*last*/, long long /*offset*/) override {
    return static_cast<int>(std::max<long long>(changeAtMs - nowMs, 0));
  }
  long long ElapsedMs() override { return nowMs; }
};

// Shows, then sleeps until the second changes, input comes, or maxMs pass,
// in as few waits as that takes, and shows again after each wake.
TEST(HostRulesTest, TheWaitEndsAtTheSecondAtInputOrAtMaxMs) {
  struct Case {
    const char* name;
    int changeAtMs, inputAtMs;
    bool inputPending;
    int maxMs;
    std::vector<int> waits;
    int presents;  // before the wait, and after each look at the connection
  };
  const Case cases[] = {
      {"to the next second in one wait", 700, -1, false, -1, {700}, 3},
      {"the second has changed already", 0, -1, false, -1, {}, 2},
      {"input waiting: no wait at all", 700, -1, true, -1, {}, 1},
      {"input during the wait", 700, 250, false, -1, {700}, 2},
      {"Ctrl held: maxMs first", 700, -1, false, 16, {16}, 3},
      {"maxMs past the second", 10, -1, false, 16, {10}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedConnection connection;
    connection.changeAtMs = c.changeAtMs;
    connection.inputAtMs = c.inputAtMs;
    connection.inputPending = c.inputPending;
    host::PresentAndWaitOn(connection, LocalTime{}, c.maxMs, 0);
    EXPECT_EQ(connection.waits, c.waits);
    EXPECT_EQ(connection.presents, c.presents);
  }
}

}  // namespace
