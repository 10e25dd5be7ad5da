#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "common/clock_state.h"
#include "face/date_panel.h"
#include "face/face.h"
#include "platform/graph/graph_host.h"
#include "platform/graph/graph_internal.h"
#include "support/test_support.h"

namespace {

constexpr int Width = 640;
constexpr uint8_t Backdrop = 9;

// The box the panel blanks: W = 90 wide from 477, from the day line's top
// (170) to the date line's last row (180 + 8 - 1).
constexpr int BoxLeft = 477, BoxRight = 567, BoxTop = 170, BoxBottom = 187;

uint8_t At(const std::vector<uint8_t>& screen, int x, int y) {
  return screen[static_cast<size_t>(y) * Width + x];
}

void PaintBackdrop() {
  for (int y = 0; y <= ScreenMaxY; ++y)
    for (int x = 0; x <= ScreenMaxX; ++x)
      PutPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), Backdrop);
}

// Only the two lines, drawn where they belong on a clean screen.
std::vector<uint8_t> LinesAlone(std::string_view dayLine, int dayLeft, std::string_view date, int dateLeft) {
  OpenClockScreen();
  SetColor(15);
  SetTextStyle(SmallFont, HorizDir, 4);
  OutTextXY(static_cast<int16_t>(dayLeft), 170, dayLine);
  OutTextXY(static_cast<int16_t>(dateLeft), 180, date);
  return Snapshot();
}

int WhitePixels(const std::vector<uint8_t>& screen) {
  int n = 0;
  for (uint8_t p : screen) n += p == 15;
  return n;
}

// The day lines' left edges and the dates' at 640 x 480, with the real Small
// font; AM up to 11 o'clock, PM from 12.
TEST(DatePanelTest, LinesAndTheirLeftEdges) {
  struct Case {
    int year, month, day, hour;
    std::string_view dayLine;
    int dayLeft;
    std::string_view date;
    int dateLeft;
  };
  const Case cases[] = {
      {2025, 3, 2, 0, "Sunday  AM", 492, "02.03.2025", 493},
      {2025, 3, 3, 11, "Monday  AM", 492, "03.03.2025", 493},
      {2025, 3, 4, 12, "Tuesday  PM", 489, "04.03.2025", 493},
      {2025, 3, 5, 14, "Wednesday  PM", 483, "05.03.2025", 493},
      {2025, 3, 6, 23, "Thursday  PM", 486, "06.03.2025", 493},
      {2025, 3, 7, 6, "Friday  AM", 492, "07.03.2025", 493},
      {2025, 3, 8, 18, "Saturday  PM", 486, "08.03.2025", 493},
      {2025, 11, 12, 9, "Wednesday  AM", 483, "12.11.2025", 494},
      // Years below 1000 in four digits, so 99 does not read as 1999.
      {99, 5, 5, 10, "Tuesday  AM", 489, "05.05.0099", 493},
      {1, 1, 1, 15, "Monday  PM", 492, "01.01.0001", 494},
      {999, 12, 31, 8, "Tuesday  AM", 489, "31.12.0999", 494},
      {9999, 12, 31, 23, "Friday  PM", 492, "31.12.9999", 494},
      // A clock run on past 9999 shows the year in full, not cut to "1000".
      {10000, 1, 1, 0, "Saturday  AM", 486, "01.01.10000", 491},
      {32767, 12, 31, 12, "Sunday  PM", 492, "31.12.32767", 491},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> expected = LinesAlone(c.dayLine, c.dayLeft, c.date, c.dateLeft);
    ASSERT_GT(WhitePixels(expected), 0);
    OpenClockScreen();
    TestClock().Set(c.year, c.month, c.day, c.hour, 30, 0);
    ShowDate();
    EXPECT_TRUE(SameScreen(Snapshot(), expected)) << c.dayLine << " " << c.date << " (widths "
                                                  << TextWidth(c.dayLine) << ", " << TextWidth(c.date) << ")";
    EXPECT_TRUE(ShownPanel.shown);
    EXPECT_EQ(ShownPanel.year, c.year);
    EXPECT_EQ(ShownPanel.month, c.month);
    EXPECT_EQ(ShownPanel.day, c.day);
    EXPECT_EQ(ShownPanel.dayOfWeek, TestClock().now.dayOfWeek);
    EXPECT_EQ(ShownPanel.pm, c.hour >= 12) << c.dayLine;
  }
}

// The box is blanked in the dial's colour, and nothing of either line, for
// any day, AM or PM, or digit, reaches outside it.
TEST(DatePanelTest, BoxHoldsEveryLine) {
  for (int dayOfWeek = 0; dayOfWeek < 7; ++dayOfWeek) {
    for (int pm = 0; pm <= 1; ++pm) {
      const int digit = (2 * dayOfWeek + pm) % 10;
      OpenClockScreen();
      PaintBackdrop();
      TestClock().now = {digit * 1111, digit * 11, digit * 11, dayOfWeek, pm ? 13 : 1, 0, 0, 0};
      ShowDate();
      const std::vector<uint8_t> screen = Snapshot();
      int outside = 0, white = 0;
      for (int y = 0; y <= ScreenMaxY; ++y) {
        for (int x = 0; x <= ScreenMaxX; ++x) {
          const bool inBox = x >= BoxLeft && x <= BoxRight && y >= BoxTop && y <= BoxBottom;
          const uint8_t p = At(screen, x, y);
          if (inBox) {
            EXPECT_TRUE(p == 0 || p == 15) << x << "," << y;
            white += p == 15;
          } else if (p != Backdrop && ++outside <= 5) {
            ADD_FAILURE() << DayNames[dayOfWeek] << (pm ? " PM" : " AM") << ", digit " << digit
                          << ": pixel at " << x << "," << y;
          }
        }
      }
      EXPECT_EQ(outside, 0);
      EXPECT_GT(white, 0);
    }
  }
}

// At midnight the new day is written over the old one: the panel must be
// just what a fresh start at that moment shows.
TEST(DatePanelTest, RewriteAtMidnightShowsOnlyTheNewDay) {
  struct Case {
    int year, month, day;  // the day before the midnight
  };
  const Case cases[] = {{2025, 3, 3}, {2025, 3, 5}, {2025, 12, 31}, {2025, 3, 1}};
  for (const Case& c : cases) {
    OpenClockScreen();
    DrawClockFace();
    TestClock().Set(c.year, c.month, c.day, 23, 59, 59);
    ShowDate();
    TestClock().Advance(1);
    const LocalTime midnight = TestClock().now;
    ShowDate();
    const std::vector<uint8_t> rewritten = Snapshot();

    OpenClockScreen();
    DrawClockFace();
    TestClock().now = midnight;
    ShowDate();
    EXPECT_TRUE(SameScreen(rewritten, Snapshot()))
        << "midnight after " << c.day << "." << c.month << "." << c.year;
    EXPECT_FALSE(ShownPanel.pm);
  }
}

// Whatever the caller left set, the panel comes out the same, and the
// caller gets the panel's colour and font, and the whole screen unclipped.
TEST(DatePanelTest, StateBeforeDoesNotMatterStateAfterIsFixed) {
  OpenClockScreen();
  ShowDate();
  const std::vector<uint8_t> plain = Snapshot();

  OpenClockScreen();
  SetViewPort(10, 20, 300, 400, ClipOn);
  SetColor(3);
  SetBkColor(5);
  SetTextStyle(TriplexFont, HorizDir, 1);
  ShowDate();
  EXPECT_TRUE(SameScreen(Snapshot(), plain));

  EXPECT_EQ(GetColor(), 15);
  EXPECT_EQ(graph::g.font, SmallFont);
  EXPECT_EQ(graph::g.direction, HorizDir);
  EXPECT_EQ(graph::g.charSize, 4);
  EXPECT_EQ(graph::g.bkColour, 0);
  EXPECT_EQ(RegisterOfColour(0), 0);
  const graph::Viewport& v = graph::g.view;
  EXPECT_EQ(v.x1, 0);
  EXPECT_EQ(v.y1, 0);
  EXPECT_EQ(v.x2, 639);
  EXPECT_EQ(v.y2, 479);
  EXPECT_FALSE(v.clip);
}

}  // namespace
