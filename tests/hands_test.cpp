#include <gtest/gtest.h>

#include <cstdint>

#include "common/clock_state.h"
#include "hands/hands.h"
#include "support/test_support.h"

namespace {

HandPoints HandsAt(int hour, int minute, int second, int hundredths = 0) {
  TestClock().Set(2025, 3, 5, hour, minute, second);
  TestClock().now.hundredths = hundredths;
  HandPoints h{};
  ComputeHands(h);
  return h;
}

TEST(HandsTest, EndPointsAt640x480) {
  struct Case {
    int hour, minute, second;
    ScreenPoint hourTip, minuteTip, secondTip, hourTail, minuteTail, secondTail;
  };
  const Case cases[] = {
      {3, 0, 0, {573, 136}, {522, 54}, {522, 44}, {509, 136}, {522, 149}, {522, 149}},
      {10, 10, 30, {480, 107}, {593, 95}, {522, 228}, {532, 143}, {511, 142}, {522, 123}},
      {6, 30, 45, {509, 185}, {522, 218}, {430, 136}, {525, 124}, {522, 123}, {535, 136}},
      // Midnight and noon: every tip straight up, every tail straight down.
      {0, 0, 0, {522, 85}, {522, 54}, {522, 44}, {522, 149}, {522, 149}, {522, 149}},
      {12, 0, 0, {522, 85}, {522, 54}, {522, 44}, {522, 149}, {522, 149}, {522, 149}},
      // Afternoon hours point as the morning ones.
      {15, 0, 0, {573, 136}, {522, 54}, {522, 44}, {509, 136}, {522, 149}, {522, 149}},
  };
  OpenClockScreen();
  for (const Case& c : cases) {
    const HandPoints h = HandsAt(c.hour, c.minute, c.second);
    const auto at = [&] { return testing::Message() << c.hour << ":" << c.minute << ":" << c.second; };
    const HandPoints expected{
        {c.hourTip, c.hourTail}, {c.minuteTip, c.minuteTail}, {c.secondTip, c.secondTail}};
    EXPECT_EQ(h, expected) << at();
  }
}

TEST(HandsTest, TimesThatMustGiveTheSamePoints) {
  OpenClockScreen();
  EXPECT_EQ(HandsAt(23, 59, 59), HandsAt(11, 59, 59));
  EXPECT_EQ(HandsAt(10, 10, 30, 0), HandsAt(10, 10, 30, 99));

  // The seconds move the second hand only.
  HandPoints early = HandsAt(10, 10, 0), late = HandsAt(10, 10, 59);
  EXPECT_NE(early.Second, late.Second);
  early.Second = late.Second;
  EXPECT_EQ(early, late);
}

TEST(HandsTest, DownwardLengthsFollowTheVerticalRadius) {
  OpenClockScreen(640, 480, 7500, 10000);  // ClockRadiusY 77
  ASSERT_EQ(ClockRadiusY, 77);
  const HandPoints h = HandsAt(3, 0, 0);
  EXPECT_EQ(h.Hour.Tip.x, 573);     // across: still ClockRadiusX / 2
  EXPECT_EQ(h.Minute.Tip.y, 74);    // 136 - 61.6
  EXPECT_EQ(h.Second.Tip.y, 67);    // 136 - 69.3
  EXPECT_EQ(h.Minute.Tail.y, 146);  // 136 + 9.625
  EXPECT_EQ(h.Hour.Tail.x, 509);
}

}  // namespace
