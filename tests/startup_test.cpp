/*
 * Opens the clock's screen headless through OpenClockScreen and checks the globals start-up leaves
 * behind, then makes start-up fail twice. The failing tests also call OpenClockScreen first, since
 * it installs the handler that turns a halt into HaltCalled, and then close the graph so that
 * GraphIsOpen can tell.
 */
#include <gtest/gtest.h>

#include "app/startup.h"
#include "common/clock_state.h"
#include "platform/graph/graph_host.h"
#include "support/test_support.h"

namespace {

TEST(StartupTest, ClockStateAt640x480) {
  OpenClockScreen();
  EXPECT_TRUE(GraphIsOpen());
  EXPECT_EQ(ScreenMaxX, 639);
  EXPECT_EQ(ScreenMaxY, 479);
  EXPECT_EQ(ClockCenterX, 522);
  EXPECT_EQ(ClockCenterY, 136);
  EXPECT_EQ(ClockRadiusX, 102);
  EXPECT_EQ(ClockRadiusY, 102);
  EXPECT_EQ(DateBackColor, 0);
  EXPECT_EQ(HandColor, 3);
  EXPECT_EQ(SecondHandColor, 1);
  EXPECT_EQ(TextColor, 15);
  EXPECT_EQ(ThemeNumber, 1);
  EXPECT_EQ(RightSideFill, 0);
  EXPECT_EQ(AnchorFill, 0);
}

TEST(StartupTest, OtherModesDivideBeforeMultiplyingAndCorrectTheAspect) {
  struct Case {
    int width, height;
    uint16_t xasp, yasp;
    int32_t centerX, centerY, radiusX, radiusY;
  };
  // At 640 wide either order gives 522 (639 div 11 = 58, x 9), so only the 800 row catches
  // multiplying first, which would give 653.
  const Case cases[] = {
      {800, 600, 10000, 10000, 648, 170, 128, 128},  // 799 div 11 = 72, x 9; 127.84 rounds to 128
      {640, 480, 7500, 10000, 522, 136, 102, 77},    // 76.5 rounds away from zero
  };
  for (const Case& c : cases) {
    OpenClockScreen(c.width, c.height, c.xasp, c.yasp);
    EXPECT_EQ(ClockCenterX, c.centerX) << c.width;
    EXPECT_EQ(ClockCenterY, c.centerY) << c.width;
    EXPECT_EQ(ClockRadiusX, c.radiusX) << c.width;
    EXPECT_EQ(ClockRadiusY, c.radiusY) << c.width;
  }
}

TEST(StartupTest, ADamagedSecondFontEndsWithCode1BeforeTheScreenOpens) {
  OpenClockScreen();
  CloseGraph();
  std::vector<uint8_t> damaged(BuiltinImages.small.data, BuiltinImages.small.data + BuiltinImages.small.size);
  damaged.back() ^= 0x01;
  // BuiltinImages is shared by all tests and points into the local vector until it is put back, so
  // the restore comes before the checks.
  const BuiltinImageSet saved = BuiltinImages;
  BuiltinImages.small = {damaged.data(), damaged.size()};
  // Stays -1 if nothing halts, so a start-up that wrongly succeeds fails the check.
  int code = -1;
  try {
    RegisterBuiltins();
    InitClockScreen();
  } catch (const HaltCalled& h) {
    code = h.code;
  }
  BuiltinImages = saved;
  EXPECT_EQ(code, 1);
  EXPECT_FALSE(GraphIsOpen());
}

TEST(StartupTest, AScreenThatCannotOpenEndsWithCode1) {
  OpenClockScreen();
  CloseGraph();
  class BrokenDisplay final : public graph::Display {
   public:
    bool Open(int, int) const override { return false; }
    void Close() const override {}
  };
  static const BrokenDisplay broken;
  SetDisplay(&broken);
  int code = -1;
  try {
    InitClockScreen();
  } catch (const HaltCalled& h) {
    code = h.code;
  }
  // Later tests must not find the broken display.
  SetDisplay(nullptr);
  EXPECT_EQ(code, 1);
  EXPECT_FALSE(GraphIsOpen());
}

}  // namespace
