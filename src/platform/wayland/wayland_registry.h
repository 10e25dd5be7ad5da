// wayland_registry.h - the Wayland host's connection to the compositor: the
// wl_display, and the globals it binds from the registry (the compositor,
// shared memory, xdg-shell, the seat, the outputs through
// wayland_outputs.h, and the optional protocols: viewporter, fractional
// scale, xdg-decoration, xdg-output, idle inhibit). Only this file writes
// them; the other parts read them through Globals().
#pragma once

#include <string>  // what was tried

#include "platform/host/host.h"  // ConnectTimeoutMs (rules.h)
#include "platform/os/clock.h"   // MonotonicMs, the deadlines' clock

struct wl_display;
struct wl_registry;
struct wl_compositor;
struct wl_shm;
struct wl_seat;
struct xdg_wm_base;
struct wp_viewporter;
struct wp_fractional_scale_manager_v1;
struct zxdg_decoration_manager_v1;
struct zxdg_output_manager_v1;
struct zwp_idle_inhibit_manager_v1;

namespace wayland {

// A compositor that has not answered by then never will: the connection
// and the opening of the window give up, and say so.
constexpr int AnswerTimeoutMs = host::ConnectTimeoutMs;
// What cannot be given up from inside (a connect() to a compositor whose
// backlog is full) the connect watchdog ends, a little later.
constexpr int WatchdogMs = AnswerTimeoutMs + 2000;

struct Connection {
  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* wmBase = nullptr;
  wl_seat* seat = nullptr;
  wp_viewporter* viewporter = nullptr;
  wp_fractional_scale_manager_v1* fractionalManager = nullptr;
  zxdg_decoration_manager_v1* decorationManager = nullptr;
  zxdg_output_manager_v1* outputManager = nullptr;
  zwp_idle_inhibit_manager_v1* idleManager = nullptr;
};

// The connection and its globals; all null while there is none.
const Connection& Globals();

// Connects to the compositor WAYLAND_DISPLAY names (or wayland-0), unless
// connected already, and binds its globals: true when it answers by
// `deadline` (MonotonicMs) and has what the host needs. Else the
// connection is closed again and Unusable() says why. A compositor that
// accepted the connection and did not answer is not asked again
// (Silent()). The caller arms the connect watchdog.
bool ConnectNow(long long deadline);
// Whether a compositor accepted the connection and then did not answer
// within AnswerTimeoutMs.
bool Silent();

// Reads and handles what the compositor sent, waiting for it until
// `deadline` (MonotonicMs): 1 when something was read, 0 when nothing came
// in time, -1 when the connection broke.
int DispatchUntil(long long deadline);
// Closes the connection, letting go of every global first.
void Disconnect();

// Whether the connection broke (a protocol error, the compositor gone).
bool ConnectionLost();
// Ends the run as it ends when the X server goes: the screen is gone.
[[noreturn]] void EndWithCompositor();

// The compositor as the user named it, for a message: "Wayland (wayland-1)".
std::string CompositorName();
// Why the compositor could not be used, as one clause for a person at a
// terminal ("Wayland (wayland-1) has no output"); "" when it could. Kept
// past the connection it was for; set by ConnectNow and by the opening.
std::string& Unusable();

}  // namespace wayland
