#include <SDL.h>
#include <SDL_syswm.h>       // the Wayland display behind the window
#include <wayland-client.h>  // wl_display_get_error

#include "platform/host/keys.h"         // which keys end the clock
#include "platform/os/stop_signals.h"   // the wait woken by a signal
#include "platform/sdl/given_window.h"  // a screen saver's window going away
#include "platform/sdl/sdl_window.h"    // the host's parts

namespace sdl {

// --- The keyboard -----------------------------------------------------------

// The key SDL names, as keys.h describes keys. SDL's key code is what the
// layout makes of a key: a character (Unicode, with Enter, Esc, Tab,
// Backspace and Delete by their ASCII codes), or the mask with the scan
// code of the key it names (Print Screen, the volume); a key the layout
// names nothing has only its scan code. SDL's scan codes are the USB HID
// keyboard usages up to the modifiers, then SDL's own: Mode (AltGr), and
// the consumer keys from AUDIONEXT on.
namespace {

PressedKey OfScancode(SDL_Scancode code, bool ctrl, bool alt) {
  if (code == SDL_SCANCODE_MODE) return {Key::AltGr, 0, ctrl, alt};
  if (code > SDL_SCANCODE_MODE) return {Key::Consumer, 0, ctrl, alt};
  return KeyFromHidUsage(code, 0, ctrl, alt);
}

}  // namespace

PressedKey SdlPressedKey(const SDL_Keysym& key) {
  const bool ctrl = (key.mod & KMOD_CTRL) != 0, alt = (key.mod & KMOD_ALT) != 0;
  // Where the key lies says a modifier too, so that a key remapped to Ctrl
  // (Caps Lock, often) is one by either name.
  const PressedKey at = OfScancode(key.scancode, ctrl, alt);
  if (key.sym == SDLK_UNKNOWN || KindOf(at.key) == KeyKind::Modifier) return at;
  if ((key.sym & SDLK_SCANCODE_MASK) != 0)
    return OfScancode(static_cast<SDL_Scancode>(key.sym & ~SDLK_SCANCODE_MASK), ctrl, alt);
  switch (key.sym) {
    case SDLK_RETURN: return {Key::Enter, 0, ctrl, alt};
    case SDLK_ESCAPE: return {Key::Escape, 0, ctrl, alt};
    case SDLK_TAB: return {Key::Tab, 0, ctrl, alt};
    case SDLK_BACKSPACE: return {Key::Backspace, 0, ctrl, alt};
    case SDLK_DELETE: return {Key::Delete, 0, ctrl, alt};
    default: return {Key::Character, static_cast<char32_t>(key.sym), ctrl, alt};
  }
}

namespace {

// True when the window lives on Wayland and its connection to the
// compositor has failed (the compositor went away). SDL reports that only
// as a request to quit.
bool WaylandConnectionLost(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) return false;
  return info.subsystem == SDL_SYSWM_WAYLAND && info.info.wl.display != nullptr &&
         wl_display_get_error(info.info.wl.display) != 0;
}

// The screen went away under the clock (the compositor is gone): as when
// the X server goes, the run fails, and there is nothing left to close.
[[noreturn]] void EndWithScreenGone() { Halt(1); }

}  // namespace

// --- Signals -----------------------------------------------------------------

namespace {

// While the window is open a stop signal is only noted, and this event,
// pushed by a thread of SDL's own (which never takes the signal itself),
// wakes the wait so that the clock closes its window and then dies of it.
Uint32 stopEventType = 0;
SDL_Thread* stopWaker = nullptr;

int WakeOnStopSignals(void*) {
  while (WaitForStopSignal()) {
    SDL_Event e{};
    e.type = stopEventType;
    SDL_PushEvent(&e);
  }
  return 0;
}

}  // namespace

void StartStopWaker() {
  // In a given window the event would not wake the wait: SDL sends its
  // wake-up to the window, and X hands that to the window's owner, never to
  // this clock. Nor is there anything of the clock's there to close first:
  // the handler ends it at once. Nor on X11 at all: the server takes back
  // what a client had (its window, its suspension of the screen saver) as
  // its connection closes, so dying at once ends the clock in the time the
  // process takes to go, where closing first took SDL's round trips too.
  // Elsewhere the window closes first: the console (KMS) has its mode to
  // be given back.
  if (win.options.givenWindow || VideoDriverIs("x11")) return;
  if (stopEventType == 0) stopEventType = SDL_RegisterEvents(1);
  if (stopEventType != static_cast<Uint32>(-1))
    stopWaker = SDL_CreateThread(WakeOnStopSignals, "deskclock-stop", nullptr);
  // Without the thread nothing would wake the wait: the handler ends it.
  if (stopWaker != nullptr) host::DeferStopSignals();
}

// The screen's Close ends the deferral (host::DieOfDeferredSignal), once
// the window is gone.
void StopStopWaker() {
  if (stopWaker == nullptr) return;
  ReleaseStopWait();
  SDL_WaitThread(stopWaker, nullptr);
  stopWaker = nullptr;
}

namespace {

// A screen saver takes its window away as it unblanks, often before its
// SIGTERM: the clock ends then and there, as it would of the signal, but
// with 0 and silently, a normal end of a saver's run.
[[noreturn]] void EndWithWindow() {
  CloseGraph();
  Halt(0);
}

}  // namespace

// Handles one event; true when the clock must look at it at once.
bool HandleEvent(const SDL_Event& e) {
  if (stopEventType != 0 && e.type == stopEventType) {
    host::EndIfSignalled();
    return true;
  }
  switch (e.type) {
    case SDL_QUIT:
      if (WaylandConnectionLost(win.window)) EndWithScreenGone();
      win.close.Request();
      return true;
    case SDL_SYSWMEVENT:
      if (win.options.givenWindow && GivenWindowGone(&e)) EndWithWindow();
      return false;
    case SDL_KEYDOWN: {
      // In a given window the keys are its owner's.
      const PressedKey key = SdlPressedKey(e.key.keysym);
      if (win.options.givenWindow || !EndsClock(key)) return false;
      if (win.options.windowed && IsFullScreenToggle(key)) {
        ToggleFullScreen();
        return false;
      }
      PushKeystroke(KeystrokeByte(key));
      return true;
    }
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: win.close.Request(); return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Keys released in another window never reach this one: let go of
          // them all, so that Ctrl is not stuck.
          SDL_ResetKeyboard();
          return true;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_SIZE_CHANGED: win.pending.whole = true; return false;
        default: return false;
      }
    case SDL_RENDER_TARGETS_RESET: win.pending.whole = true; return false;
    case SDL_RENDER_DEVICE_RESET:
      if (win.painter != nullptr) win.painter->Lost();
      return false;
    default: return false;
  }
}

// Ctrl as the keyboard has it now (by key code, so a key remapped to Ctrl
// counts).
bool SyncCtrl() {
  if (win.options.givenWindow) return false;
  const bool held = (SDL_GetModState() & KMOD_CTRL) != 0;
  if (held == win.ctrlHeld) return false;
  win.ctrlHeld = held;
  SetCtrlHeld(held);
  return true;
}

// Handles every waiting event; true when one of them matters at once.
bool HandlePending() {
  bool matters = false;
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) matters = HandleEvent(e) || matters;
  // Drawing in a window that has gone earns an error, not an event.
  if (win.options.givenWindow && GivenWindowGone(nullptr)) EndWithWindow();
  return SyncCtrl() || matters;
}

}  // namespace sdl
