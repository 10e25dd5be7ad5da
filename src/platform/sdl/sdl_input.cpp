#include <SDL.h>
#include <SDL_syswm.h>       // the Wayland display behind the window
#include <wayland-client.h>  // wl_display_get_error

#include "platform/host/keys.h"          // which keys end the clock
#include "platform/host/stop_signals.h"  // the wait woken by a signal
#include "platform/sdl/given_window.h"   // a screen saver's window going away
#include "platform/sdl/sdl_window.h"     // the host's parts

namespace sdl {

// --- The keyboard -----------------------------------------------------------

// Keys that only change what other keys mean, and the system's own keys:
// held alone they are no keystroke. By scan code and by key code, so that a
// key remapped to Ctrl (Caps Lock, often) is a modifier too.
bool IsModifierKey(const SDL_Keysym& key) {
  switch (key.scancode) {
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_LGUI:
    case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_MODE:
    case SDL_SCANCODE_CAPSLOCK:
    case SDL_SCANCODE_NUMLOCKCLEAR:
    case SDL_SCANCODE_SCROLLLOCK:
    case SDL_SCANCODE_APPLICATION:
    case SDL_SCANCODE_MENU: return true;
    default: break;
  }
  switch (key.sym) {
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_MODE:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK:
    case SDLK_APPLICATION:
    case SDLK_MENU: return true;
    default: return false;
  }
}

// A key as keys.h sorts them. SDL's key code is what the layout makes of a
// key: a character, or the code of the key it names (Print Screen, the
// volume); a key the layout names nothing is taken by where it lies. From
// the audio keys on, SDL's codes are the keyboard's consumer keys: media,
// the browser, brightness, the display switch, eject, sleep, the launchers.
KeyKind SdlKeyKind(const SDL_Keysym& key) {
  if (IsModifierKey(key)) return KeyKind::Modifier;
  if (key.sym != SDLK_UNKNOWN && (key.sym & SDLK_SCANCODE_MASK) == 0) return KeyKind::Keystroke;
  const SDL_Scancode code =
      key.sym != SDLK_UNKNOWN ? static_cast<SDL_Scancode>(key.sym & ~SDLK_SCANCODE_MASK) : key.scancode;
  switch (code) {
    case SDL_SCANCODE_UNKNOWN:
    case SDL_SCANCODE_PRINTSCREEN:
    case SDL_SCANCODE_SYSREQ:
    case SDL_SCANCODE_POWER:
    case SDL_SCANCODE_MUTE:
    case SDL_SCANCODE_VOLUMEUP:
    case SDL_SCANCODE_VOLUMEDOWN: return KeyKind::NotAKeystroke;
    default: return code >= SDL_SCANCODE_AUDIONEXT ? KeyKind::NotAKeystroke : KeyKind::Keystroke;
  }
}

// In a window of the clock's own, F11 and Alt+Enter switch between it and
// full screen, as in most desktop programs; elsewhere they are keys like
// any other.
bool IsFullScreenToggle(const SDL_Keysym& key) {
  return key.sym == SDLK_F11 ||
         ((key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT) != 0);
}

// The character the keyboard buffer would hold: ASCII, a control code for
// Ctrl with a letter, 0 for keys that have none.
char KeystrokeOf(const SDL_Keysym& key) {
  if ((key.mod & KMOD_CTRL) != 0 && key.sym >= SDLK_a && key.sym <= SDLK_z)
    return static_cast<char>(key.sym - SDLK_a + 1);
  if (key.sym > 0 && key.sym < 128) return static_cast<char>(key.sym);
  return 0;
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

// A request to close the window, or to quit: one Esc, however many events
// say it.
void PushClose() {
  if (win.quitSent) return;
  win.quitSent = true;
  PushKeystroke(27);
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
  SetStopDeferred(stopWaker != nullptr);
}

void StopStopWaker() {
  SetStopDeferred(false);
  if (stopWaker == nullptr) return;
  ReleaseStopWait();
  SDL_WaitThread(stopWaker, nullptr);
  stopWaker = nullptr;
}

// A run that a signal stopped ends here: the screen closes, then the
// program dies of the signal.
void EndIfSignalled() {
  const int signal = PendingStopSignal();
  if (signal == 0) return;
  CloseGraph();
  DieOfSignal(signal);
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
    EndIfSignalled();
    return true;
  }
  switch (e.type) {
    case SDL_QUIT:
      if (WaylandConnectionLost(win.window)) EndWithScreenGone();
      PushClose();
      return true;
    case SDL_SYSWMEVENT:
      if (win.options.givenWindow && GivenWindowGone(&e)) EndWithWindow();
      return false;
    case SDL_KEYDOWN:
      // In a given window the keys are its owner's.
      if (win.options.givenWindow || !EndsClock(SdlKeyKind(e.key.keysym))) return false;
      if (win.options.windowed && IsFullScreenToggle(e.key.keysym)) {
        ToggleFullScreen();
        return false;
      }
      PushKeystroke(KeystrokeOf(e.key.keysym));
      return true;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: PushClose(); return true;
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
