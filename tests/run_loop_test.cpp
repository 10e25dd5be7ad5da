#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "app/run_loop.h"
#include "common/clock_state.h"
#include "face/date_panel.h"
#include "face/face.h"
#include "hands/hands.h"
#include "platform/graph/graph_host.h"
#include "platform/host/services_host.h"
#include "scene/scene.h"
#include "support/test_support.h"
#include "themes/themes.h"

namespace {

using Screen = std::vector<uint8_t>;
using namespace std::chrono;

void Paint(int x1, int y1, int x2, int y2, uint8_t colour) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) PutPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), colour);
}

void LineFromCentre(const ScreenPoint& end) {
  Line(static_cast<int16_t>(ClockCenterX), static_cast<int16_t>(ClockCenterY), static_cast<int16_t>(end.x),
       static_cast<int16_t>(end.y));
}

// What the screen must show at `moment`, built from scratch rather than
// step by step: the picture under the hands, the date panel written fresh
// for that moment, and that moment's hands in XOR over both. Leaves the
// screen, the clock and the panel record as it found them, in XOR mode.
Screen Expected(const Screen& under, const LocalTime& moment) {
  const Screen actual = Snapshot();
  const PanelContents panel = ShownPanel;
  const LocalTime now = TestClock().now;
  TestClock().now = moment;

  RestoreScreen(under);
  SetWriteMode(CopyPut);
  ShowDate();
  SetWriteMode(XORPut);
  HandPoints h{};
  ComputeHands(h);
  SetColor(HandColor);
  SetLineStyle(SolidLn, 1, ThickWidth);
  for (const Hand& hand : {h.Hour, h.Minute}) {
    LineFromCentre(hand.Tip);
    LineFromCentre(hand.Tail);
  }
  SetColor(SecondHandColor);
  SetLineStyle(SolidLn, 1, NormWidth);
  LineFromCentre(h.Second.Tip);
  LineFromCentre(h.Second.Tail);
  Screen expected = Snapshot();

  RestoreScreen(actual);
  TestClock().now = now;
  ShownPanel = panel;
  return expected;
}

TEST(RunLoopTest, HandsShowTheirColourOverBlackTheXorOverColoursAndLeaveNothingBehind) {
  OpenClockScreen();
  Paint(550, 120, 600, 140, 6);  // under the hour hand's tip at 3:00
  Paint(515, 90, 530, 100, 9);   // under the minute and second hands at 3:00
  const Screen under = Snapshot();
  ScriptedClock& clock = TestClock();
  clock.Set(2025, 3, 5, 3, 0, 0);

  struct Pixel {
    int x, y, colour;
  };
  // At 3:00:00 the hour hand runs right along row 136 (rows 135 to 137, it is
  // thick), the minute hand up columns 521 to 523 and the second hand up
  // column 522, so minute and second cross from row 54 to the centre.
  const std::vector<Pixel> at30000 = {
      {540, 135, 3},     {540, 136, 3},        {540, 137, 3},    {540, 138, 0},  // over black
      {560, 136, 6 ^ 3}, {573, 136, 6 ^ 3},    {574, 136, 6},    {560, 138, 6},  // over colour 6
      {515, 136, 3},     {508, 136, 0},                                          // hour tail
      {521, 80, 3},      {522, 80, 3 ^ 1},     {522, 50, 1},     {522, 43, 0},   // minute and second
      {521, 95, 9 ^ 3},  {522, 95, 9 ^ 3 ^ 1}, {523, 95, 9 ^ 3}, {524, 95, 9},   // both over colour 9
      {521, 145, 3},     {522, 145, 3 ^ 1},    {522, 150, 0}};                   // tails
  // One second on, the second hand has left column 522 above the centre.
  const std::vector<Pixel> at30001 = {{522, 50, 0}, {522, 80, 3}, {522, 95, 9 ^ 3}, {521, 80, 3}};
  // At 3:01:00 the minute hand has turned 6 degrees off columns 521 to 523,
  // and the second hand is back on column 522.
  const std::vector<Pixel> at30100 = {
      {521, 80, 0}, {523, 80, 0}, {522, 80, 1}, {521, 95, 9}, {522, 95, 9 ^ 1}};

  int wait = 0;
  clock.onWait = [&] {
    const std::vector<Pixel>* pixels[] = {&at30000, &at30001, nullptr, &at30100};
    if (wait < 4 && pixels[wait] != nullptr) {
      for (const Pixel& p : *pixels[wait]) {
        EXPECT_EQ(GetPixel(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y)), p.colour)
            << "(" << p.x << ", " << p.y << ") at " << testing::PrintToString(clock.now);
      }
    }
    EXPECT_TRUE(SameScreen(Snapshot(), Expected(under, clock.now))) << testing::PrintToString(clock.now);
    switch (wait++) {
      case 0: clock.Advance(1); break;
      case 1: clock.Advance(58); break;
      case 2: clock.Advance(1); break;
      default: PushKeystroke('q'); clock.Advance(1);
    }
  };
  RunClock();
  EXPECT_EQ(wait, 4);
  EXPECT_TRUE(SameScreen(Snapshot(), Expected(under, clock.now)));
  EXPECT_TRUE(ScreenGuardsIntact());
}

// --- One long run through eight days of clock time ---------------------------

// Each step happens at one wait of the run loop, with the screen settled.
struct Step {
  long long advance;  // seconds the clock moves (back when negative)
  bool ctrl;          // Ctrl held from this reading on
  bool key;           // a keystroke arrives
};

constexpr sys_days FirstDay = sys_days{year{2025} / February / 26};  // a Wednesday

sys_seconds At(int day, int hour, int minute, int second) {
  return FirstDay + days{day} + hours{hour} + minutes{minute} + seconds{second};
}

class Script {
 public:
  explicit Script(sys_seconds start) : cursor_(start) {}
  void Move(long long seconds) {
    steps_.push_back({seconds, false, false});
    cursor_ += std::chrono::seconds{seconds};
  }
  void Tick(int count = 1) {
    for (int i = 0; i < count; ++i) Move(1);
  }
  void To(sys_seconds t) { Move((t - cursor_).count()); }
  void HoldCtrl(int readings) {
    for (int i = 0; i < readings; ++i) steps_.push_back({0, true, false});
  }
  void CtrlTick() {
    steps_.push_back({1, true, false});
    cursor_ += seconds{1};
  }
  void Key() { steps_.push_back({0, false, true}); }
  const std::vector<Step>& Steps() const { return steps_; }

 private:
  sys_seconds cursor_;
  std::vector<Step> steps_;
};

const PaletteEntry* ThemeTable(int theme) { return Themes[theme - 1].Shades; }

TEST(RunLoopTest, EightDaysOfClockTimeWithEveryKindOfMissedMoment) {
  OpenClockScreen();
  DrawScene();
  DrawClockFace();
  const Screen face = Snapshot();
  const Rgb6 background = ColourRegister(0), white = ColourRegister(63);

  const sys_seconds start = At(0, 14, 59, 52);  // an afternoon: the panel starts on PM
  Script s(start);
  s.Tick(12);  // an ordinary second 0, and a new hour
  s.Move(2);   // skipped seconds
  s.Move(3);
  s.HoldCtrl(9);  // more than a whole round of themes
  s.Tick();       // released
  s.CtrlTick();   // the reading that ends a wait steps too
  s.Tick();
  s.To(At(0, 15, 0, 58));
  s.Move(3);  // second 0 skipped
  s.Tick(2);
  s.Move(17 * 60 + 5);  // forward by minutes
  s.Tick(2);
  s.Move(-(23 * 60 + 11));  // back by minutes, over an hour
  s.Tick(2);
  s.Move(5 * 3600 + 13);  // forward by hours
  s.Tick(2);
  s.Move(-3600);  // back one whole hour: unseen until the second changes
  s.Tick(2);
  s.To(At(0, 23, 59, 50));
  s.Tick(15);  // midnight
  s.To(At(1, 11, 59, 50));
  s.Tick(15);  // noon: PM from here on
  s.To(At(1, 23, 59, 55));
  s.Tick(4);
  s.Move(2);  // 00:00:00 skipped
  s.Tick(3);
  s.To(At(2, 10, 30, 30));
  s.Tick();
  s.Move(2 * 3600 + 7);  // asleep two hours over noon; minute hand over the panel
  s.Tick(3);
  s.To(At(2, 23, 59, 50));
  s.Tick(15);  // midnight into March
  s.To(At(3, 1, 10, 20));
  s.Move(-(2 * 3600 + 30 * 60 + 7));  // back by hours over midnight: February again
  s.Tick(2);
  s.To(At(3, 1, 10, 30));
  s.Tick(2);
  s.To(At(3, 11, 59, 57));
  s.Tick(2);
  s.Move(3);  // 12:00:00 skipped
  s.Tick(2);
  s.To(At(3, 18, 30, 17));
  s.Tick();
  s.To(At(4, 0, 0, 0));  // straight onto midnight, from hands over the panel
  s.Tick(3);
  s.To(At(4, 6, 30, 40));
  s.Tick();
  s.To(At(4, 12, 0, 0));  // straight onto noon
  s.Tick(3);
  for (int day = 4; day <= 7; ++day) {
    s.To(At(day, 23, 59, 55));
    s.Tick(10);
    s.To(At(day + 1, 11, 59, 55));
    s.Tick(10);
  }
  s.To(At(8, 15, 0, 0));
  s.Tick(3);
  s.Key();  // noticed only after the next change of second
  s.Tick();
  ASSERT_GE(At(8, 15, 0, 4) - start, days{8});

  ScriptedClock& clock = TestClock();
  clock.Set(2025, 2, 26, 14, 59, 52);
  LocalTime shown = clock.now;  // the moment the screen shows
  int expectedTheme = ThemeNumber;
  size_t next = 0;
  clock.onWait = [&] {
    if (next == s.Steps().size()) {  // the loop should have ended
      ADD_FAILURE() << "still running at " << testing::PrintToString(clock.now);
      PushKeystroke('q');
      clock.Advance(1);
      return;
    }
    const std::string at = testing::PrintToString(shown);
    EXPECT_TRUE(SameScreen(Snapshot(), Expected(face, shown))) << at;
    EXPECT_TRUE(ShownPanel.shown) << at;
    EXPECT_EQ(ShownPanel.year, shown.year) << at;
    EXPECT_EQ(ShownPanel.month, shown.month) << at;
    EXPECT_EQ(ShownPanel.day, shown.day) << at;
    EXPECT_EQ(ShownPanel.pm, shown.hour >= 12) << at;
    EXPECT_EQ(ThemeNumber, expectedTheme) << at;
    for (int colour = 1; colour <= 14; ++colour) {
      const PaletteEntry& row = ThemeTable(expectedTheme)[colour];
      EXPECT_EQ(ShownColour(colour), (Rgb6{row.Red, row.Green, row.Blue})) << at << " colour " << colour;
    }
    EXPECT_EQ(ColourRegister(0), background) << at;
    EXPECT_EQ(ColourRegister(63), white) << at;

    const Step& step = s.Steps()[next++];
    SetCtrlHeld(step.ctrl);
    if (step.key) PushKeystroke('q');
    const int secondBefore = clock.now.second;
    clock.Advance(step.advance);
    // The wait ends on a change of the second alone; Ctrl steps the theme on
    // this reading and, if the wait ends, on the reading that ends it too.
    const bool secondChanged = clock.now.second != secondBefore;
    if (secondChanged) shown = clock.now;
    if (step.ctrl)
      for (int i = 0; i < (secondChanged ? 2 : 1); ++i) expectedTheme = expectedTheme % ThemeCount + 1;
  };
  RunClock();

  EXPECT_EQ(next, s.Steps().size());
  EXPECT_FALSE(KeyPressed());  // the keystroke was taken

  // The run ends in copy mode: a line puts its colour, not the XOR.
  const uint16_t corner = GetPixel(5, 5);
  PutPixel(5, 5, 6);
  SetColor(15);
  SetLineStyle(SolidLn, 1, NormWidth);
  Line(5, 5, 5, 5);
  EXPECT_EQ(GetPixel(5, 5), 15);
  PutPixel(5, 5, corner);

  EXPECT_TRUE(SameScreen(Snapshot(), Expected(face, shown))) << "after the last second";
  EXPECT_TRUE(ScreenGuardsIntact());
}

}  // namespace
