#include <SDL.h>  // the event wait

#include <algorithm>  // std::min

#include "platform/sdl/sdl_window.h"  // the host's parts

namespace sdl {
namespace {

int MsUntilChange(const LocalTime& last) { return MsUntilTimeOfDayChanges(last, win.clockOffsetSeconds); }

void Show() {
  if (win.window != nullptr && win.painter != nullptr && GraphIsOpen()) win.painter->Show();
}

// The local clock, moved by the offset; the window's keyboard; and the wait
// in SDL's event queue until the next second.
class SdlBackend final : public host::Backend {
 public:
  LocalTime Now() override { return LocalTimeNow(win.clockOffsetSeconds); }

  void Poll() override {
    EndIfSignalled();
    if (win.window != nullptr) HandlePending();
  }

  void PresentAndWait(const LocalTime& last, int maxMs) override {
    EndIfSignalled();
    if (win.window == nullptr) {
      // No window, no input: the wait is only the clock's.
      const int ms = MsUntilChange(last);
      SleepMs(maxMs >= 0 ? std::min(ms, maxMs) : ms);
      return;
    }
    Show();
    const Uint64 start = SDL_GetTicks64();
    for (;;) {
      if (HandlePending()) return;
      Show();  // after an exposure, at once
      int wait = MsUntilChange(last);
      if (wait == 0) return;
      if (maxMs >= 0) {
        const Uint64 spent = SDL_GetTicks64() - start;
        if (spent >= static_cast<Uint64>(maxMs)) return;
        wait = std::min(wait, maxMs - static_cast<int>(spent));
      }
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, wait) != 0 && HandleEvent(e)) {
        SyncCtrl();
        return;
      }
    }
  }
};

SdlBackend backend;

}  // namespace

host::Backend& Backend() { return backend; }

}  // namespace sdl
