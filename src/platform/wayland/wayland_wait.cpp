#include "platform/wayland/wayland_wait.h"

#include <poll.h>            // the wait
#include <wayland-client.h>  // the connection

#include <cerrno>  // EAGAIN

#include "platform/os/stop_signals.h"           // the pipe a stop signal wakes
#include "platform/wayland/wayland_present.h"   // Present
#include "platform/wayland/wayland_registry.h"  // the connection
#include "platform/wayland/wayland_window.h"    // the surface, the clock's offset

namespace wayland {
namespace {

bool inputArrived = false;  // a key, Ctrl or a close since the wait began

// Reads what the compositor sent, waiting up to `ms` for it (0: not at all)
// or for a stop signal, and handles it; true when input came. A connection
// that breaks ends the run (exit 1).
bool Dispatch(int ms) {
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
  return inputArrived;
}

// What the shared wait between seconds asks of the compositor.
class Compositor final : public host::Connection {
 public:
  void Present() override {
    wayland::Present();  // after a configure, a release or the frame callback
    wl_display_flush(Globals().display);
  }
  bool HandlePending() override { return Dispatch(0); }
  bool WaitUpTo(int ms) override { return Dispatch(ms); }
};

class Backend final : public host::Backend {
 public:
  LocalTime Now() override { return LocalTimeNow(Win().clockOffsetSeconds); }

  void Poll() override {
    host::EndIfSignalled();
    if (Surface() != nullptr) Dispatch(0);
  }

  void PresentAndWait(const LocalTime& last, int maxMs) override {
    host::EndIfSignalled();
    if (Surface() == nullptr) return;
    inputArrived = false;
    // Frames that follow each other (Ctrl held) each wait for the last.
    SetThrottled(maxMs >= 0);
    Compositor compositor;
    host::PresentAndWaitOn(compositor, last, maxMs, Win().clockOffsetSeconds);
  }
};

Backend backend;

}  // namespace

host::Backend& WaylandBackend() { return backend; }

void InputArrived() { inputArrived = true; }

}  // namespace wayland
