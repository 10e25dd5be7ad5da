/*
 * Opens the connection to the compositor and collects the globals it announces into one shared
 * record. ConnectNow stores the display and the registry, then drives two round trips; the
 * listeners run inside DispatchUntil, where Global fills the record, and Lacking then judges
 * whether it suffices. When the connection attempt fails, Disconnect empties the record, while the
 * reason and the mark of a mute compositor stay behind for later calls. DispatchUntil is also the
 * step that the opening of the window waits with.
 */
#include "platform/wayland/wayland_registry.h"

#include <fractional-scale-v1-client-protocol.h>         // wp_fractional_scale_manager_v1
#include <idle-inhibit-unstable-v1-client-protocol.h>    // zwp_idle_inhibit_manager_v1
#include <viewporter-client-protocol.h>                  // wp_viewporter
#include <wayland-client.h>                              // the connection and the core globals
#include <xdg-decoration-unstable-v1-client-protocol.h>  // zxdg_decoration_manager_v1
#include <xdg-output-unstable-v1-client-protocol.h>      // zxdg_output_manager_v1
#include <xdg-shell-client-protocol.h>                   // xdg_wm_base

#include <poll.h>  // the wait for an answer

#include <algorithm>  // std::min, std::max
#include <cerrno>     // EAGAIN
#include <cstdarg>    // va_list
#include <cstdlib>    // getenv

#include "platform/host/services_host.h"       // Halt
#include "platform/wayland/wayland_outputs.h"  // the outputs
#include "platform/wayland/wayland_seat.h"     // the seat's keyboard and pointer

namespace wayland {
namespace {

Connection wl;
std::string unusable;
// Never cleared once set, not even by Disconnect, so that later calls to ConnectNow fail at once
// instead of waiting out the deadline again.
bool silent = false;

void Ignore(const char* /*format*/, va_list /*args*/) {}

// A client that leaves pings unanswered may be taken for hung by the compositor; the serial has to
// be the one it sent.
void Ping(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener wmBaseListener{Ping};

// Binding above the offered version is a protocol error, and binding above the wanted one could
// bring events the listeners have no entry for. With 5 wanted, a seat offered at 9 is bound at 5,
// and one offered at 3 at 3.
template <typename T>
T* Bind(uint32_t name, const wl_interface* interface, uint32_t offered, uint32_t wanted) {
  return static_cast<T*>(wl_registry_bind(wl.registry, name, interface, std::min(offered, wanted)));
}

void Global(void*, wl_registry*, uint32_t name, const char* interface, uint32_t version) {
  const std::string what = interface;
  // An older compositor global is left unbound, so the pointer stays null and Lacking reports it.
  if (what == wl_compositor_interface.name && version >= 4) {
    wl.compositor = Bind<wl_compositor>(name, &wl_compositor_interface, version, 4);
  } else if (what == wl_shm_interface.name) {
    wl.shm = Bind<wl_shm>(name, &wl_shm_interface, version, 1);
  } else if (what == xdg_wm_base_interface.name) {
    wl.wmBase = Bind<xdg_wm_base>(name, &xdg_wm_base_interface, version, 4);
    xdg_wm_base_add_listener(wl.wmBase, &wmBaseListener, nullptr);
  } else if (what == wl_seat_interface.name && wl.seat == nullptr) {
    // The first seat announced is the one kept; the test for null above passes over others.
    wl.seat = Bind<wl_seat>(name, &wl_seat_interface, version, 5);
    // Listening starts in the same callback as the bind, before the seat's first events can be
    // dispatched.
    WatchSeat(wl.seat);
  } else if (what == wl_output_interface.name && version >= 2) {
    AddOutput(wl.registry, name, version);
  } else if (what == wp_viewporter_interface.name) {
    wl.viewporter = Bind<wp_viewporter>(name, &wp_viewporter_interface, version, 1);
  } else if (what == wp_fractional_scale_manager_v1_interface.name) {
    wl.fractionalManager =
        Bind<wp_fractional_scale_manager_v1>(name, &wp_fractional_scale_manager_v1_interface, version, 1);
  } else if (what == zxdg_decoration_manager_v1_interface.name) {
    wl.decorationManager =
        Bind<zxdg_decoration_manager_v1>(name, &zxdg_decoration_manager_v1_interface, version, 1);
  } else if (what == zxdg_output_manager_v1_interface.name) {
    wl.outputManager = Bind<zxdg_output_manager_v1>(name, &zxdg_output_manager_v1_interface, version, 2);
    WatchOutputs(wl.outputManager);
  } else if (what == zwp_idle_inhibit_manager_v1_interface.name) {
    wl.idleManager =
        Bind<zwp_idle_inhibit_manager_v1>(name, &zwp_idle_inhibit_manager_v1_interface, version, 1);
  }
}

// The name may belong to a global of another kind, as the registry reports every removal here.
void GlobalRemove(void*, wl_registry*, uint32_t name) { RemoveOutput(name); }

const wl_registry_listener registryListener{Global, GlobalRemove};

// What the compositor lacks of what the host needs, as a clause; "" when
// nothing.
std::string Lacking() {
  if (wl.compositor == nullptr) return CompositorName() + " offers no wl_compositor of version 4";
  if (wl.shm == nullptr) return CompositorName() + " offers no shared memory (wl_shm)";
  if (wl.wmBase == nullptr) return CompositorName() + " offers no windows (xdg_wm_base)";
  if (OutputCount() == 0) return CompositorName() + " has no output";
  return "";
}

// The flag lives on RoundTrip's stack. Once it is set the callback is gone too, so RoundTrip must
// not destroy it again.
void Done(void* data, wl_callback* callback, uint32_t) {
  *static_cast<bool*>(data) = true;
  wl_callback_destroy(callback);
}
const wl_callback_listener doneListener{Done};

// A round trip that gives up at `deadline`: false when the compositor did
// not answer by then, or broke.
bool RoundTrip(long long deadline) {
  bool done = false;
  wl_callback* callback = wl_display_sync(wl.display);
  wl_callback_add_listener(callback, &doneListener, &done);
  while (!done) {
    if (DispatchUntil(deadline) <= 0) {
      // Left alive, the callback could later write through a pointer to a `done` that no longer
      // exists. If the answer came just before the failure, Done has already destroyed it.
      if (!done) wl_callback_destroy(callback);
      return false;
    }
  }
  return true;
}

}  // namespace

// Makes a single wait, not a loop up to the deadline: callers repeat it until their own condition
// holds.
int DispatchUntil(long long deadline) {
  // Preparing to read fails while events are still queued. They are handled first, or the poll
  // could sleep on an answer that has already arrived.
  while (wl_display_prepare_read(wl.display) != 0)
    if (wl_display_dispatch_pending(wl.display) < 0) return -1;
  // Requests must leave before the wait, as the answer may depend on them. A full socket adds
  // POLLOUT, so that room in it ends the poll and the next call flushes the rest.
  const bool unsent = wl_display_flush(wl.display) < 0 && errno == EAGAIN;
  pollfd fd{wl_display_get_fd(wl.display), static_cast<short>(POLLIN | (unsent ? POLLOUT : 0)), 0};
  // A deadline already past gives 0, which makes poll look once without sleeping; a negative
  // timeout would wait without end.
  const long long left = std::max(deadline - MonotonicMs(), 0LL);
  const int ready = poll(&fd, 1, static_cast<int>(std::min(left, 60000LL)));
  if (ready > 0 && (fd.revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
    if (wl_display_read_events(wl.display) < 0) return -1;
  } else {
    // Each successful prepare must be matched by a read or a cancel, also when the poll timed out.
    wl_display_cancel_read(wl.display);
  }
  if (wl_display_dispatch_pending(wl.display) < 0 || ConnectionLost()) return -1;
  return ready > 0 ? 1 : 0;
}

bool Silent() { return silent; }

const Connection& Globals() { return wl; }

std::string& Unusable() { return unusable; }

bool ConnectionLost() { return wl.display != nullptr && wl_display_get_error(wl.display) != 0; }

void EndWithCompositor() { Halt(1); }

std::string CompositorName() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  return "Wayland (" + std::string(name != nullptr && *name != '\0' ? name : "wayland-0") + ")";
}

bool ConnectNow(long long deadline) {
  // A broken connection is reported but neither closed nor replaced here; Disconnect has to come
  // first.
  if (wl.display != nullptr && ConnectionLost()) unusable = CompositorName() + " went away";
  if (wl.display != nullptr) return !ConnectionLost();
  if (silent) {
    unusable = CompositorName() + " did not answer in " + std::to_string(AnswerTimeoutMs / 1000) + " seconds";
    return false;
  }
  // libwayland says on standard error why it cannot connect; the clock
  // prints nothing.
  wl_log_set_handler_client(Ignore);
  // Set in advance for two failures: no connection at all, and one that breaks during the round
  // trips.
  unusable = CompositorName() + " did not answer";
  wl.display = wl_display_connect(nullptr);
  if (wl.display == nullptr) return false;
  wl.registry = wl_display_get_registry(wl.display);
  wl_registry_add_listener(wl.registry, &registryListener, nullptr);
  // The globals, then what each output and the seat say of themselves.
  const bool answered = RoundTrip(deadline) && RoundTrip(deadline);
  if (answered) {
    unusable = Lacking();
  } else if (!ConnectionLost()) {
    // Only a connection that is still whole counts as silent; a broken one may be tried again.
    silent = true;
    unusable = CompositorName() + " did not answer in " + std::to_string(AnswerTimeoutMs / 1000) + " seconds";
  }
  const bool usable = unusable.empty();
  if (!usable) Disconnect();
  return usable;
}

// Objects go before the display they belong to, and the seat's devices before the seat. The window
// must be gone already, since xdg-shell forbids destroying xdg_wm_base while its surfaces live.
void Disconnect() {
  if (wl.display == nullptr) return;
  DestroyOutputs();
  ReleaseSeat();
  // A seat of version 5 is released, as its keyboard and pointer are.
  if (wl.seat != nullptr && wl_seat_get_version(wl.seat) >= WL_SEAT_RELEASE_SINCE_VERSION) {
    wl_seat_release(wl.seat);
  } else if (wl.seat != nullptr) {
    wl_seat_destroy(wl.seat);
  }
  if (wl.viewporter != nullptr) wp_viewporter_destroy(wl.viewporter);
  if (wl.fractionalManager != nullptr) wp_fractional_scale_manager_v1_destroy(wl.fractionalManager);
  if (wl.decorationManager != nullptr) zxdg_decoration_manager_v1_destroy(wl.decorationManager);
  if (wl.outputManager != nullptr) zxdg_output_manager_v1_destroy(wl.outputManager);
  if (wl.idleManager != nullptr) zwp_idle_inhibit_manager_v1_destroy(wl.idleManager);
  if (wl.wmBase != nullptr) xdg_wm_base_destroy(wl.wmBase);
  if (wl.shm != nullptr) wl_shm_destroy(wl.shm);
  if (wl.compositor != nullptr) wl_compositor_destroy(wl.compositor);
  if (wl.registry != nullptr) wl_registry_destroy(wl.registry);
  wl_display_disconnect(wl.display);
  // Clears the pointers just destroyed, so that a second call returns early and ConnectNow can
  // start afresh.
  wl = Connection{};
}

}  // namespace wayland
