#include "platform/kms/kms_rules.h"

#include <linux/input-event-codes.h>  // KEY_LEFTCTRL, KEY_F1...

#include <algorithm>  // std::ranges::any_of

#include "platform/host/keys.h"  // the rule of which keys end the clock

namespace kms {

int ConnectorForDisplay(std::span<const ConnectorSummary> connectors, int display) {
  if (display < 0) return -1;
  int seen = 0;
  for (size_t i = 0; i < connectors.size(); ++i) {
    if (!connectors[i].connected || connectors[i].modes <= 0) continue;
    if (seen++ == display) return static_cast<int>(i);
  }
  return -1;
}

int DisplayCount(std::span<const ConnectorSummary> connectors) {
  int count = 0;
  for (const ConnectorSummary& c : connectors) count += c.connected && c.modes > 0 ? 1 : 0;
  return count;
}

int ChooseMode(std::span<const ModeSummary> modes) {
  int best = -1;
  for (size_t i = 0; i < modes.size(); ++i) {
    const ModeSummary& m = modes[i];
    if (m.width <= 0 || m.height <= 0) continue;
    if (m.preferred) return static_cast<int>(i);
    if (m.interlaced) continue;
    if (best < 0) {
      best = static_cast<int>(i);
      continue;
    }
    const ModeSummary& b = modes[best];
    const long long area = 1LL * m.width * m.height, bestArea = 1LL * b.width * b.height;
    if (area > bestArea || (area == bestArea && m.refresh > b.refresh)) best = static_cast<int>(i);
  }
  if (best >= 0) return best;
  // Only interlaced modes: the largest of them still shows the clock.
  for (size_t i = 0; i < modes.size(); ++i) {
    const ModeSummary& m = modes[i];
    if (m.width <= 0 || m.height <= 0) continue;
    if (best < 0 || 1LL * m.width * m.height > 1LL * modes[best].width * modes[best].height)
      best = static_cast<int>(i);
  }
  return best;
}

Staleness PaintBack(BufferTurns& turns, const Staleness& change) {
  Staleness& back = turns.buffer[turns.back];
  Staleness& front = turns.buffer[1 - turns.back];
  Staleness paint = back;
  paint.whole = back.whole || change.whole;
  paint.area = paint.whole ? PixelRect{0, 0, 0, 0} : Union(back.area, change.area);
  back = Staleness{false, {0, 0, 0, 0}};
  // The front buffer lacks the change too: it is painted next time.
  front.whole = front.whole || change.whole;
  front.area = front.whole ? PixelRect{0, 0, 0, 0} : Union(front.area, change.area);
  return paint;
}

void Flipped(BufferTurns& turns) { turns.back = 1 - turns.back; }

bool CtrlHeld(std::span<const CtrlKeys> keyboards) {
  return std::ranges::any_of(keyboards, [](const CtrlKeys& k) { return k.left || k.right; });
}

bool ReadCtrl(CtrlReading& reading, bool keysHeld, bool justReturned) {
  if (!keysHeld)
    reading.ignoring = false;
  else if (justReturned)
    reading.ignoring = true;
  return keysHeld && !reading.ignoring;
}

KeyAction ActOnKey(uint32_t code, int value, bool ctrl, bool alt) {
  // A release is no keystroke (the Enter that started the clock is let go
  // after it opened), and a repeat comes only after a press that ended it.
  if (value != 1) return {};
  // The keyboard is the clock's alone while it runs (K_OFF): the kernel no
  // longer switches terminals on Ctrl+Alt+Fn, so the clock does.
  if (ctrl && alt) {
    if (code >= KEY_F1 && code <= KEY_F10)
      return {KeyAction::SwitchTerminal, 0, static_cast<int>(code - KEY_F1) + 1};
    if (code == KEY_F11 || code == KEY_F12)
      return {KeyAction::SwitchTerminal, 0, static_cast<int>(code - KEY_F11) + 11};
  }
  const auto press = KeyFromEvdev(code, 0, ctrl, alt);
  if (!EndsClock(press)) return {};
  return {KeyAction::Keystroke, KeystrokeByte(press), 0};
}

TerminalStep OnTerminalSignal(Terminal now, TerminalSignal signal) {
  TerminalStep step{now};
  if (signal == TerminalSignal::Release) {
    // Asked again while away (a switch cancelled and asked anew): only
    // the answer is owed.
    step.next = Terminal::Away;
    step.dropMaster = now == Terminal::Shown;
    step.acknowledgeRelease = true;
    return step;
  }
  // Back, or told so while shown (a switch to the terminal already shown):
  // either way another program may have set a mode of its own meanwhile.
  step.next = Terminal::Shown;
  step.acknowledgeAcquire = true;
  step.takeMaster = true;
  step.repaintWhole = true;
  return step;
}

}  // namespace kms
