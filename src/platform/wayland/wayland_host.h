// wayland_host.h - the screen on a Wayland compositor of its own, without
// SDL: the picture in shared-memory buffers, the keyboard through
// libxkbcommon.
//
// Full screen (xdg_toplevel.set_fullscreen on the output asked for) or in a
// resizable window with decorations (the compositor's through xdg-decoration
// where it offers them, else libdecor's). The picture is exact in device
// pixels: the buffer is as large as the output's pixels, at the output's
// scale (wl_surface.set_buffer_scale), or at a fractional scale through
// wp_fractional_scale_v1 and wp_viewporter where the compositor offers them.
// Two buffers take turns; only what changed is painted and damaged, and the
// compositor is asked for a frame callback only after a frame was drawn.
//
// The wait is a poll() on the compositor's connection and on the stop
// signals' pipe until the next second. A compositor that goes away ends the
// run with exit code 1. Prints nothing, whatever happens.
//
// The host is in parts, each its own file with a header that says what it
// owns (namespace wayland):
//   wayland_host.cpp      the contract: this header, the Display's open and close
//   wayland_registry.cpp  the connection and the globals it binds
//   wayland_outputs.cpp   the outputs, their transforms, scales and names
//   wayland_seat.cpp      the keyboard (xkbcommon) and the pointer
//   wayland_buffers.cpp   the shared-memory buffers
//   wayland_window.cpp    the surface and its role, xdg-shell and libdecor,
//                         the window's size, F11's switch, the close
//   wayland_present.cpp   showing the picture: the buffers in turn, the damage,
//                         the scale, the frame callback
//   wayland_wait.cpp      the backend: the time, Poll, the wait for the next second
#pragma once

#include "platform/host/host.h"  // LiveHost

// Connects to the compositor that WAYLAND_DISPLAY names (or wayland-0) and
// keeps the connection for the run: true when it answers within 10 seconds
// and offers what the host needs (wl_compositor 4, wl_shm, xdg_wm_base and
// an output). Cheap to ask again.
bool WaylandConnect();

// Whether a compositor accepted the connection and then did not answer
// within 10 seconds (WaylandConnect was false): it is the session's own,
// and a host that tried it again would wait as long, so the Wayland host
// stays the one that says why (NoDisplayTried), at once.
bool WaylandSilent();

// Whether the compositor connected to draws windows' frames itself
// (xdg-decoration), as KDE Plasma and sway do; and letting go of it, where
// another host is chosen.
bool WaylandDrawsFrames();
void WaylandDisconnect();

// The Wayland host, as the command line asks it (host::LiveHost):
//   Install             makes the compositor the display and the keyboard of
//                       the next InitGraph, which fails (exit 1) when it
//                       cannot be reached, `display` is no output, or `scale`
//                       is larger than LargestScale allows. `scale` and
//                       `display` count device pixels and outputs (Displays'
//                       order). A given window is no Wayland surface: the
//                       host never takes one.
//   LargestScale        the largest scale output `display` allows for the
//                       640 x 480 picture: 0 when even 1 does not fit, -1
//                       when there is no such output or no compositor. A
//                       window's frame and room are known only once it has
//                       one (and before it shows): the opening refuses there
//                       what this lets by (ScaleRefusedInFrame).
//   Displays            every output (its name, and where it lies in the
//                       compositor's space in logical pixels), in the order
//                       the compositor announced them.
//   NoDisplayTried      after a connection or an opening failed for want of a
//                       usable compositor, what was tried, as one clause
//                       ("Wayland (wayland-1) refused the window").
const host::LiveHost& WaylandHost();
