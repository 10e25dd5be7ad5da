// kms_rules.h - the console host's decisions that need no device: which
// connector and mode, which part of which buffer to repaint, what a key
// press does, and how a virtual terminal's switches are answered.
//
// kms_host.cpp asks these and does what they say with libdrm, libevdev and
// the tty's ioctls; tests/kms/ holds them to it without a kernel device.
#pragma once

#include <cstdint>  // key codes
#include <span>     // the connectors and modes offered

#include "platform/host/picture.h"  // PixelRect

namespace kms {

// --- Connectors and modes ---------------------------------------------------

// A connector as the kernel reports it, in the order of the cards and of
// each card's connector list.
struct ConnectorSummary {
  bool connected = false;
  int modes = 0;  // how many modes it offers
};

// The connector `display` counts to: the display-th of those that are
// connected and offer a mode (0 the first); -1 when there are fewer.
int ConnectorForDisplay(std::span<const ConnectorSummary> connectors, int display);

// How many displays --display can count to.
int DisplayCount(std::span<const ConnectorSummary> connectors);

struct ModeSummary {
  int width = 0, height = 0;
  int refresh = 0;  // in Hz
  bool preferred = false;
  bool interlaced = false;
};

// The mode to set: the first the monitor prefers; where it prefers none (an
// old monitor, a broken EDID), the largest progressive one, the highest
// refresh of that size. -1 when none has pixels.
int ChooseMode(std::span<const ModeSummary> modes);

// --- Two buffers taking turns -------------------------------------------------

// What a buffer lacks of the picture: the part of the screen drawn since it
// was last painted, or all of it (with the black around it).
struct Staleness {
  bool whole = true;
  PixelRect area{0, 0, 0, 0};  // screen coordinates
};

// The buffers of a page flip: `back` is painted and then shown, and the
// other, shown until then, lacks what was painted into it.
struct BufferTurns {
  Staleness buffer[2];
  int back = 0;
};

// What to paint into the back buffer when the screen's `area` changed
// (whole: all of it): the change and whatever the buffer missed while the
// other was painted. Marks the other buffer as lacking it too.
Staleness PaintBack(BufferTurns& turns, const Staleness& change);

// The back buffer was shown: the buffers change places.
void Flipped(BufferTurns& turns);

// --- Keys -------------------------------------------------------------------

// What a key event of the keyboard (an evdev EV_KEY with its value: 0
// released, 1 pressed, 2 repeated) does, with Ctrl and Alt as held.
struct KeyAction {
  enum Kind { Nothing, Keystroke, SwitchTerminal } kind = Nothing;
  char byte = 0;     // Keystroke: what the keyboard buffer holds
  int terminal = 0;  // SwitchTerminal: the virtual terminal, from 1
};
KeyAction ActOnKey(uint32_t code, int value, bool ctrl, bool alt);

// Ctrl held: either Ctrl key down on any keyboard, as each keyboard's key
// state has it (a release on one leaves the other's held).
struct CtrlKeys {
  bool left = false, right = false;
};
bool CtrlHeld(std::span<const CtrlKeys> keyboards);

// Ctrl as the clock reads it: held on a keyboard, but for the Ctrl of the
// Ctrl+Alt+Fn that switched back to the clock's terminal, until it is let
// go: coming back must not step the themes.
struct CtrlReading {
  bool ignoring = false;
};
bool ReadCtrl(CtrlReading& reading, bool keysHeld, bool justReturned);

// --- Virtual terminals -----------------------------------------------------------

// A terminal in VT_PROCESS mode asks before it is switched away from (the
// release signal) and says when it is back (the acquire signal).
enum class Terminal { Shown, Away };
enum class TerminalSignal { Release, Acquire };

struct TerminalStep {
  Terminal next;
  // In this order: stop showing and drop DRM master before the release is
  // acknowledged; acknowledge the acquisition, take the master back, set
  // the mode again and repaint everything.
  bool dropMaster = false, acknowledgeRelease = false;
  bool acknowledgeAcquire = false, takeMaster = false, repaintWhole = false;
};
TerminalStep OnTerminalSignal(Terminal now, TerminalSignal signal);

}  // namespace kms
