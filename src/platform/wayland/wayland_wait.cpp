#include "platform/wayland/wayland_wait.h"

#include <poll.h>            // the wait
#include <wayland-client.h>  // the connection

#include <algorithm>  // std::min
#include <cerrno>     // EAGAIN

#include "platform/os/stop_signals.h"           // the pipe a stop signal wakes
#include "platform/wayland/wayland_present.h"   // Present
#include "platform/wayland/wayland_registry.h"  // the connection, MonotonicMs
#include "platform/wayland/wayland_window.h"    // the surface, the clock's offset

namespace wayland {
namespace {

bool inputArrived = false;  // a key or Ctrl since the wait began

void EndIfSignalled() {
  const int signal = PendingStopSignal();
  if (signal == 0) return;
  CloseGraph();
  DieOfSignal(signal);
}

// Reads what the compositor sent, waiting up to `ms` for it (0: not at all)
// and for a stop signal, and handles it. A connection that breaks ends the
// run (exit 1); a stop signal closes the screen and ends it by the signal.
void Dispatch(int ms) {
  wl_display* display = Globals().display;
  while (wl_display_prepare_read(display) != 0)
    if (wl_display_dispatch_pending(display) < 0) EndWithCompositor();
  // What is still unsent (a full socket) goes once the socket takes it.
  const bool unsent = wl_display_flush(display) < 0 && errno == EAGAIN;
  pollfd fds[2]{{wl_display_get_fd(display), static_cast<short>(POLLIN | (unsent ? POLLOUT : 0)), 0},
                {static_cast<int>(StopSignalHandle()), POLLIN, 0}};
  const int ready = poll(fds, fds[1].fd >= 0 ? 2 : 1, ms);
  if (ready > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
    if (wl_display_read_events(display) < 0) EndWithCompositor();
  } else {
    wl_display_cancel_read(display);
  }
  if (wl_display_dispatch_pending(display) < 0 || ConnectionLost()) EndWithCompositor();
  EndIfSignalled();
}

class Backend final : public host::Backend {
 public:
  LocalTime Now() override { return LocalTimeNow(Win().clockOffsetSeconds); }

  void Poll() override {
    EndIfSignalled();
    if (Surface() != nullptr) Dispatch(0);
  }

  void PresentAndWait(const LocalTime& last, int maxMs) override {
    EndIfSignalled();
    if (Surface() == nullptr) return;
    inputArrived = false;
    SetThrottled(maxMs >= 0);
    Present();
    const long long start = MonotonicMs();
    for (;;) {
      Dispatch(0);
      if (inputArrived) return;
      Present();  // after a configure, a release or the frame callback
      wl_display_flush(Globals().display);
      int wait = MsUntilTimeOfDayChanges(last, Win().clockOffsetSeconds);
      if (wait == 0) return;
      if (maxMs >= 0) {
        const long long spent = MonotonicMs() - start;
        if (spent >= maxMs) return;
        wait = std::min(wait, maxMs - static_cast<int>(spent));
      }
      Dispatch(wait);
      if (inputArrived) return;
    }
  }
};

Backend backend;

}  // namespace

host::Backend& WaylandBackend() { return backend; }

void InputArrived() { inputArrived = true; }

}  // namespace wayland
