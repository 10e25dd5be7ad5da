#include "app/run_loop.h"

#include "common/clock_state.h"      // clock centre, hand colours, Low16
#include "face/date_panel.h"         // ShowDate, ShownPanel
#include "hands/hands.h"             // HandPoints, ComputeHands
#include "platform/graph/graph.h"    // Line, pens, write mode
#include "platform/host/services.h"  // time, date, keyboard
#include "themes/themes.h"           // NextTheme

namespace {

// Where the hands are to go, and exactly where they are drawn now. Erasing
// always redraws the shown points, never recomputed ones: at a half pixel
// the same time may round either way.
HandPoints NewHands{}, ShownHands{};

// The time of day the hands on the screen were drawn for, in seconds since
// midnight.
int32_t shownSecondOfDay = -1;

constexpr int32_t SecondsPerDay = 24 * 60 * 60;

int32_t SecondOfDay(uint16_t hour, uint16_t minute, uint16_t second) {
  return (int32_t{hour} * 60 + minute) * 60 + second;
}

void LineFromCentre(const ScreenPoint& end) {
  Line(Low16(ClockCenterX), Low16(ClockCenterY), Low16(end.x), Low16(end.y));
}

void UseHourAndMinutePen() {
  SetColor(HandColor);
  SetLineStyle(SolidLn, 1, ThickWidth);
}

void UseSecondPen() {
  SetColor(SecondHandColor);
  SetLineStyle(SolidLn, 1, NormWidth);
}

// In XOR mode this draws the hand where it is not, and erases it where it is.
void DrawHand(const Hand& hand) {
  LineFromCentre(hand.Tip);
  LineFromCentre(hand.Tail);
}

void DrawAllHands(const HandPoints& h) {
  UseHourAndMinutePen();
  DrawHand(h.Hour);
  DrawHand(h.Minute);
  UseSecondPen();
  DrawHand(h.Second);
}

bool HourOrMinuteMoved() { return NewHands.Hour != ShownHands.Hour || NewHands.Minute != ShownHands.Minute; }

// The panel shows another day, or the other half of the day, than the clock.
bool PanelIsStale(uint16_t hour) {
  uint16_t year = 0, month = 0, day = 0, dayOfWeek = 0;
  GetDate(year, month, day, dayOfWeek);
  return !ShownPanel.shown || ShownPanel.year != year || ShownPanel.month != month || ShownPanel.day != day ||
         ShownPanel.pm != (hour >= 12);
}

// The panel is written in copy mode, over whatever lies in its box.
void RewritePanel() {
  SetWriteMode(CopyPut);
  ShowDate();
  SetWriteMode(XORPut);
}

// Each erases hands where ShownHands has them and draws them where NewHands
// has them; the caller then takes NewHands as shown.
void MoveHourAndMinute() {
  UseHourAndMinutePen();
  DrawHand(ShownHands.Hour);
  DrawHand(NewHands.Hour);
  DrawHand(ShownHands.Minute);
  DrawHand(NewHands.Minute);
}

void MoveSecond() {
  UseSecondPen();
  DrawHand(ShownHands.Second);
  DrawHand(NewHands.Second);
}

}  // namespace

void StartClock() {
  ShowDate();
  SetWriteMode(XORPut);
  ComputeHands(NewHands);
  DrawAllHands(NewHands);
  ShownHands = NewHands;

  uint16_t hour = 0, minute = 0, second = 0, hundredths = 0;
  GetTime(hour, minute, second, hundredths);
  shownSecondOfDay = SecondOfDay(hour, minute, second);
}

void ClockTick(uint16_t hour, uint16_t minute, uint16_t second) {
  ComputeHands(NewHands);
  const int32_t now = SecondOfDay(hour, minute, second);
  const bool midnightOrNoon = minute == 0 && second == 0 && (hour == 0 || hour == 12);

  if (midnightOrNoon || PanelIsStale(hour)) {
    // Reached from the second before, midnight and noon find the hands
    // pointing at 12 or just before it, their tails an eighth of the radius
    // long: none lies over the panel, which is rewritten under them.
    const bool handsClearOfPanel =
        midnightOrNoon && shownSecondOfDay == (now + SecondsPerDay - 1) % SecondsPerDay;
    if (handsClearOfPanel) {
      RewritePanel();
    } else {
      // Reached any other way (a missed second, a change of the clock), a
      // hand may lie over the panel, and copying the panel over it would
      // break what XOR is to erase later: lift the hands off around it.
      DrawAllHands(ShownHands);
      RewritePanel();
      DrawAllHands(NewHands);
      ShownHands = NewHands;
      shownSecondOfDay = now;
      return;
    }
  }

  // A missed second 0 must not leave the hour and minute hands behind. Hour
  // and minute hands that stay put are where NewHands has them already.
  if (second == 0 || HourOrMinuteMoved()) MoveHourAndMinute();
  MoveSecond();
  ShownHands = NewHands;
  shownSecondOfDay = now;
}

void RunClock() {
  StartClock();

  uint16_t hour = 0, minute = 0, second = 0, hundredths = 0;
  do {
    GetTime(hour, minute, second, hundredths);
    const uint16_t startSecond = second;
    do {
      GetTime(hour, minute, second, hundredths);
      if (ReadShiftState() & CtrlHeldBit) NextTheme();
    } while (second == startSecond);
    ClockTick(hour, minute, second);
  } while (!KeyPressed());

  ReadKey();
  SetWriteMode(CopyPut);
}
