// The keyboard and the window's events.
#include <X11/XKBlib.h>             // the keyboard's symbols, its mapping's changes
#include <X11/Xlib.h>               // events
#include <X11/Xutil.h>              // XRefreshKeyboardMapping
#include <X11/extensions/Xrandr.h>  // the screen's changes
#include <X11/keysym.h>             // the keys the host knows by name

#include <cstdio>  // the one line for a window destroyed under the clock

#include "platform/host/keys.h"         // which keys end the clock, the byte they leave, the toggle
#include "platform/x11/given_window.h"  // a screen saver's window
#include "platform/x11/x11_parts.h"     // the host's parts

namespace x11 {
namespace {

bool ownWindowGone = false;

// Xlib's default handler prints six lines and ends the process. A window
// another program owns may go at any moment, and drawing in it then earns
// errors: they mean the window is gone, never that the clock failed. The
// clock's own window destroyed by another program is noted too, and ends
// the run with a line of the clock's own. Other errors change nothing the
// clock relies on (a property a window manager has already dropped).
int OnXError(Display*, XErrorEvent* error) {
  if (x.options.givenWindow) {
    NoteGivenWindowError(*error);
  } else if (x.window != 0 && error->resourceid == x.window &&
             (error->error_code == BadWindow || error->error_code == BadDrawable)) {
    ownWindowGone = true;
  }
  return 0;
}

// The server went (or closed the connection): as when the screen goes
// under any host, the run fails with 1, and there is nothing left to close.
int OnConnectionLost(Display*) { Halt(1); }

void SetCtrl(bool held) {
  if (held == x.ctrlHeld) return;
  x.ctrlHeld = held;
  SetCtrlHeld(held);
}

bool IsCtrl(KeySym keysym) { return keysym == XK_Control_L || keysym == XK_Control_R; }

// The symbol the keyboard's layout gives the key in the state of the event:
// its group and level (Shift, AltGr, Num Lock), as XKB works them out.
KeySym SymbolOf(const XKeyEvent& key) {
  KeySym keysym = NoSymbol;
  unsigned int consumed = 0;
  if (x.xkbEvent >= 0) {
    XkbLookupKeySym(x.display, static_cast<KeyCode>(key.keycode), key.state, &consumed, &keysym);
    return keysym;
  }
  return XLookupKeysym(const_cast<XKeyEvent*>(&key), 0);  // NOLINT(cppcoreguidelines-pro-type-const-cast)
}

bool HandleKey(XKeyEvent& key, bool press) {
  const KeySym keysym = SymbolOf(key);
  // Ctrl is a state the themes step by: held from its press to its release
  // (the state of an event is the one before it).
  const bool ctrlBefore = (key.state & ControlMask) != 0;
  const bool wasHeld = x.ctrlHeld;
  SetCtrl(IsCtrl(keysym) ? press : ctrlBefore);
  if (!press) return x.ctrlHeld != wasHeld;
  const PressedKey pressed =
      KeyFromKeysym(static_cast<uint32_t>(keysym), ctrlBefore, (key.state & Mod1Mask) != 0);
  if (!EndsClock(pressed)) return x.ctrlHeld != wasHeld;
  if (x.options.windowed && IsFullScreenToggle(pressed)) {
    ToggleFullScreen();
    return false;
  }
  PushKeystroke(KeystrokeByte(pressed));
  return true;
}

// The clock's own window destroyed by another program: the run ends, with
// a line that says so rather than Xlib's report.
[[noreturn]] void EndWithWindowDestroyed() {
  std::fputs("deskclock: its window was destroyed by another program\n", stderr);
  std::fflush(stderr);
  Halt(1);
}

// A screen saver takes its window away as it unblanks, often before its
// SIGTERM: the clock ends then and there, as it would of the signal, but
// with 0 and silently, a normal end of a saver's run.
[[noreturn]] void EndWithGivenWindow() {
  CloseGraph();
  Halt(0);
}

}  // namespace

void InstallErrorHandlers() {
  XSetErrorHandler(OnXError);
  XSetIOErrorHandler(OnConnectionLost);
}

void StartKeyboard() {
  int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
  x.xkbEvent = -1;
  if (XkbQueryExtension(x.display, &opcode, &event, &error, &major, &minor) == 0) return;
  x.xkbEvent = event;
  // A key held repeats as presses alone, not as releases and presses: Ctrl
  // held stays held.
  XkbSetDetectableAutoRepeat(x.display, True, nullptr);
}

bool HandleEvent(XEvent& e) {
  if (x.randrEvent >= 0 && e.type == x.randrEvent + RRScreenChangeNotify) {
    FollowScreenChange(e);
    if (x.options.givenWindow) x.pending.whole = true;
    return false;
  }
  if (x.options.givenWindow) {
    if (e.type == Expose || e.type == MapNotify) x.pending.whole = true;
    if (GivenWindowEvent(e)) EndWithGivenWindow();
    return false;
  }
  switch (e.type) {
    case KeyPress: return HandleKey(e.xkey, true);
    case KeyRelease: return HandleKey(e.xkey, false);
    case FocusOut:
      // Keys released in another window never reach this one: let go of
      // Ctrl, so that it is not stuck.
      if (e.xfocus.mode != NotifyGrab && x.ctrlHeld) {
        SetCtrl(false);
        return true;
      }
      return false;
    case ClientMessage:
      if (e.xclient.message_type == x.atoms.wmProtocols &&
          static_cast<Atom>(e.xclient.data.l[0]) == x.atoms.wmDeleteWindow) {
        x.close.Request();
        return true;
      }
      return false;
    case ConfigureNotify:
      if (e.xconfigure.window == x.window &&
          (e.xconfigure.width != x.width || e.xconfigure.height != x.height)) {
        x.width = e.xconfigure.width;
        x.height = e.xconfigure.height;
        x.pending.whole = true;
      }
      return false;
    case MapNotify:
      // Without a window manager nobody hands the window the keyboard: it
      // takes it itself once it shows, as a program started from a
      // terminal on a bare X server is expected to.
      if (!x.windowManager && e.xmap.window == x.window)
        XSetInputFocus(x.display, x.window, RevertToParent, CurrentTime);
      x.pending.whole = true;
      return false;
    case Expose: x.pending.whole = true; return false;
    case DestroyNotify:
      if (e.xdestroywindow.window == x.window) EndWithWindowDestroyed();
      return false;
    case MappingNotify:
      // A program that binds a symbol to a spare key code for a moment (as
      // xdotool and auto-typers do) changes the map just before it presses
      // the key: Xlib reads the map again, and the key has its symbol.
      XRefreshKeyboardMapping(&e.xmapping);
      return false;
    default: return false;
  }
}

bool HandlePending() {
  bool matters = false;
  while (x.display != nullptr && XPending(x.display) > 0) {
    XEvent e{};
    XNextEvent(x.display, &e);
    matters = HandleEvent(e) || matters;
  }
  // Drawing in a window that has gone earns an error, not an event.
  if (x.options.givenWindow && GivenWindowGone()) EndWithGivenWindow();
  if (!x.options.givenWindow && ownWindowGone) EndWithWindowDestroyed();
  return matters;
}

}  // namespace x11
