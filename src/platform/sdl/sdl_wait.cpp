#include <SDL.h>  // the event wait

#include "platform/sdl/sdl_window.h"  // the host's parts

namespace sdl {
namespace {

// SDL's event queue, as the wait between seconds (host::PresentAndWaitOn)
// asks for it; the stop signals' thread wakes it with an event of its own.
class SdlConnection final : public host::Connection {
 public:
  void Present() override {
    if (win.window != nullptr && win.painter != nullptr && GraphIsOpen()) win.painter->Show();
  }
  bool HandlePending() override { return win.window != nullptr && sdl::HandlePending(); }
  bool WaitUpTo(int ms) override {
    if (win.window == nullptr) {  // no window, no input: the wait is only the clock's
      SleepMs(ms);
      return false;
    }
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, ms) == 0 || !HandleEvent(e)) return false;
    SyncCtrl();
    return true;
  }
};

SdlConnection connection;

// The local clock, moved by the offset; the window's keyboard; and the wait
// in SDL's event queue until the next second.
class SdlBackend final : public host::Backend {
 public:
  LocalTime Now() override { return LocalTimeNow(win.clockOffsetSeconds); }

  void Poll() override {
    host::EndIfSignalled();
    if (win.window != nullptr) HandlePending();
  }

  void PresentAndWait(const LocalTime& last, int maxMs) override {
    host::PresentAndWaitOn(connection, last, maxMs, win.clockOffsetSeconds);
  }
};

SdlBackend backend;

}  // namespace

host::Backend& Backend() { return backend; }

}  // namespace sdl
