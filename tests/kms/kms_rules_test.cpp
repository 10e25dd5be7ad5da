#include "platform/kms/kms_rules.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <vector>

namespace {

using kms::BufferTurns;
using kms::KeyAction;
using kms::Staleness;
using kms::Terminal;
using kms::TerminalSignal;

TEST(KmsRulesTest, DisplayCountsConnectedMonitorsWithModes) {
  // Card 0's first connector has no monitor, its second a monitor without
  // modes (a broken EDID); then two monitors.
  const std::vector<kms::ConnectorSummary> connectors{{false, 3}, {true, 0}, {true, 2}, {true, 1}};
  EXPECT_EQ(kms::DisplayCount(connectors), 2);
  const struct { int display, connector; } cases[] = {{0, 2}, {1, 3}, {2, -1}, {-1, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(kms::ConnectorForDisplay(connectors, c.display), c.connector) << "display " << c.display;
  EXPECT_EQ(kms::ConnectorForDisplay({}, 0), -1);
}

TEST(KmsRulesTest, ModeIsThePreferredElseTheLargestProgressive) {
  struct Case {
    const char* what;
    std::vector<kms::ModeSummary> modes;
    int chosen;
  };
  const Case cases[] = {
      {"the preferred, though not first nor largest",
       {{1920, 1080, 60, false, false}, {1280, 1024, 60, true, false}, {1280, 1024, 75, false, false}},
       1},
      {"none preferred: the largest", {{800, 600, 60}, {1280, 1024, 60}, {1024, 768, 60}}, 1},
      {"of one size, the highest refresh", {{1280, 1024, 60}, {1280, 1024, 75}, {1280, 1024, 70}}, 1},
      {"an interlaced mode only if there is no other",
       {{1920, 1080, 60, false, true}, {1280, 720, 60, false, false}},
       1},
      {"only interlaced modes: the largest", {{720, 576, 50, false, true}, {1920, 1080, 60, false, true}}, 1},
      {"modes without pixels are none", {{0, 0, 60, true, false}, {640, 480, 60}}, 1},
      {"no mode", {}, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(kms::ChooseMode(c.modes), c.chosen) << c.what;
}

bool Same(const PixelRect& a, const PixelRect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Buffer 0 shown, buffer 1 to paint, both without the picture: as the host
// starts.
BufferTurns Started() {
  BufferTurns turns;
  turns.back = 1;
  return turns;
}

TEST(KmsRulesTest, EachBufferIsPaintedWhatChangedWhileTheOtherWasShown) {
  BufferTurns turns = Started();
  const PixelRect a{10, 10, 5, 5}, b{100, 50, 8, 8}, c{300, 200, 4, 4};
  // The first showing paints all of the back buffer; then the other's turn
  // is all of it too, since it never had the picture.
  EXPECT_TRUE(kms::PaintBack(turns, {false, a}).whole);
  kms::Flipped(turns);
  EXPECT_TRUE(kms::PaintBack(turns, {false, b}).whole);
  kms::Flipped(turns);
  // Buffer 1 was shown while b was painted into buffer 0: it needs b and c.
  const Staleness third = kms::PaintBack(turns, {false, c});
  EXPECT_FALSE(third.whole);
  EXPECT_TRUE(Same(third.area, Union(b, c)));
  kms::Flipped(turns);
  // And buffer 0 only c and the next change.
  const Staleness fourth = kms::PaintBack(turns, {false, a});
  EXPECT_TRUE(Same(fourth.area, Union(c, a)));
}

TEST(KmsRulesTest, AFlipNotDoneKeepsTheBuffersAsTheyWere) {
  BufferTurns turns = Started();
  kms::PaintBack(turns, {true, {}});
  kms::Flipped(turns);
  kms::PaintBack(turns, {true, {}});
  kms::Flipped(turns);
  const PixelRect a{0, 0, 2, 2}, b{50, 50, 2, 2};
  // Painted, but the driver was busy: the same buffer is painted again with
  // the next change, and the one shown lacks both.
  kms::PaintBack(turns, {false, a});
  const Staleness again = kms::PaintBack(turns, {false, b});
  EXPECT_TRUE(Same(again.area, b));
  kms::Flipped(turns);
  EXPECT_TRUE(Same(kms::PaintBack(turns, {false, {0, 0, 0, 0}}).area, Union(a, b)));
  // A whole repaint (a palette change, a return from another terminal)
  // reaches both.
  kms::PaintBack(turns, {true, {}});
  kms::Flipped(turns);
  EXPECT_TRUE(kms::PaintBack(turns, {false, a}).whole);
}

TEST(KmsRulesTest, KeysEndTheClockSwitchTerminalsOrNothing) {
  struct Case {
    const char* what;
    uint32_t code;
    int value;
    bool ctrl, alt;
    KeyAction::Kind kind;
    char byte;
    int terminal;
  };
  const Case cases[] = {
      {"a letter", KEY_A, 1, false, false, KeyAction::Keystroke, 'a', 0},
      {"its release (the Enter that started the clock)", KEY_ENTER, 0, false, false, KeyAction::Nothing, 0,
       0},
      {"its repeat", KEY_A, 2, false, false, KeyAction::Nothing, 0, 0},
      {"Esc", KEY_ESC, 1, false, false, KeyAction::Keystroke, 27, 0},
      {"Ctrl+C", KEY_C, 1, true, false, KeyAction::Keystroke, 3, 0},
      {"F2 alone", KEY_F2, 1, false, false, KeyAction::Keystroke, 0, 0},
      {"Alt+F2", KEY_F2, 1, false, true, KeyAction::Keystroke, 0, 0},
      {"Ctrl+Alt+F2", KEY_F2, 1, true, true, KeyAction::SwitchTerminal, 0, 2},
      {"Ctrl+Alt+F10", KEY_F10, 1, true, true, KeyAction::SwitchTerminal, 0, 10},
      {"Ctrl+Alt+F12", KEY_F12, 1, true, true, KeyAction::SwitchTerminal, 0, 12},
      {"Shift", KEY_LEFTSHIFT, 1, false, false, KeyAction::Nothing, 0, 0},
      {"Alt", KEY_LEFTALT, 1, true, false, KeyAction::Nothing, 0, 0},
      {"volume down", KEY_VOLUMEDOWN, 1, false, false, KeyAction::Nothing, 0, 0},
      {"Print Screen", KEY_SYSRQ, 1, false, false, KeyAction::Nothing, 0, 0},
  };
  for (const Case& c : cases) {
    const KeyAction action = kms::ActOnKey(c.code, c.value, c.ctrl, c.alt);
    EXPECT_EQ(action.kind, c.kind) << c.what;
    EXPECT_EQ(action.byte, c.byte) << c.what;
    EXPECT_EQ(action.terminal, c.terminal) << c.what;
  }
}

TEST(KmsRulesTest, CtrlIsHeldWhileAnyKeyboardHoldsEither) {
  using Keys = std::vector<kms::CtrlKeys>;
  EXPECT_FALSE(kms::CtrlHeld(Keys{}));
  EXPECT_FALSE(kms::CtrlHeld(Keys{{false, false}, {false, false}}));
  EXPECT_TRUE(kms::CtrlHeld(Keys{{false, false}, {false, true}}));  // the other keyboard's right Ctrl
  EXPECT_TRUE(kms::CtrlHeld(Keys{{true, false}}));
}

TEST(KmsRulesTest, TheCtrlThatSwitchedBackStepsNothingUntilLetGo) {
  kms::CtrlReading reading;
  EXPECT_TRUE(kms::ReadCtrl(reading, true, false));    // held while shown
  EXPECT_FALSE(kms::ReadCtrl(reading, true, true));    // held as the terminal comes back
  EXPECT_FALSE(kms::ReadCtrl(reading, true, false));   // still that Ctrl
  EXPECT_FALSE(kms::ReadCtrl(reading, false, false));  // let go
  EXPECT_TRUE(kms::ReadCtrl(reading, true, false));    // and held anew
  EXPECT_FALSE(kms::ReadCtrl(reading, false, true));   // back with no Ctrl held: nothing to ignore
  EXPECT_TRUE(kms::ReadCtrl(reading, true, false));
}

TEST(KmsRulesTest, ASwitchAwayDropsMasterOnceAndTheReturnRepaints) {
  // Away: the master dropped before the release is granted.
  kms::TerminalStep step = kms::OnTerminalSignal(Terminal::Shown, TerminalSignal::Release);
  EXPECT_EQ(step.next, Terminal::Away);
  EXPECT_TRUE(step.dropMaster && step.acknowledgeRelease);
  EXPECT_FALSE(step.takeMaster || step.repaintWhole || step.acknowledgeAcquire);
  // Asked again while away: granted, nothing dropped twice.
  step = kms::OnTerminalSignal(Terminal::Away, TerminalSignal::Release);
  EXPECT_EQ(step.next, Terminal::Away);
  EXPECT_TRUE(step.acknowledgeRelease);
  EXPECT_FALSE(step.dropMaster);
  // Back: acknowledged, the master taken back, everything painted again.
  for (const Terminal from : {Terminal::Away, Terminal::Shown}) {
    step = kms::OnTerminalSignal(from, TerminalSignal::Acquire);
    EXPECT_EQ(step.next, Terminal::Shown);
    EXPECT_TRUE(step.acknowledgeAcquire && step.takeMaster && step.repaintWhole);
    EXPECT_FALSE(step.dropMaster || step.acknowledgeRelease);
  }
}

}  // namespace
