// wayland_window.h - the Wayland host's window: the wl_surface and its role
// (an xdg-shell toplevel, full screen on the output asked for or a window
// with the compositor's decorations through xdg-decoration, else in
// libdecor's frame), its size (chosen before it first shows, then as the
// compositor configures it), the outputs it is on, its fractional scale,
// the screen kept awake full screen, F11's switch and the close.
#pragma once

#include <array>  // the outputs entered

#include "platform/host/host.h"                // DisplayOptions
#include "platform/wayland/wayland_outputs.h"  // Output

struct wl_surface;
struct wl_output;
struct xdg_surface;
struct xdg_toplevel;
struct zxdg_toplevel_decoration_v1;
struct libdecor;
struct libdecor_frame;
struct wp_viewport;
struct wp_fractional_scale_v1;
struct zwp_idle_inhibitor_v1;

namespace wayland {

// wp_fractional_scale_v1 counts scales in 120ths.
constexpr int FractionalUnit = 120;

struct Window {
  host::DisplayOptions options;
  long long clockOffsetSeconds = 0;
  int pictureWidth = PictureWidth, pictureHeight = PictureHeight;

  wl_surface* surface = nullptr;
  xdg_surface* xdgSurface = nullptr;
  xdg_toplevel* toplevel = nullptr;
  zxdg_toplevel_decoration_v1* decoration = nullptr;
  libdecor* decor = nullptr;
  libdecor_frame* frame = nullptr;
  wp_viewport* viewport = nullptr;
  wp_fractional_scale_v1* fractional = nullptr;
  zwp_idle_inhibitor_v1* inhibitor = nullptr;

  // The size the compositor last configured, in logical pixels, and the
  // size the window asks for when it leaves the choice to it.
  bool configured = false;
  int logicalWidth = 0, logicalHeight = 0;
  // The room the compositor offers a window (xdg_toplevel.configure_bounds,
  // logical pixels, its frame's share already taken out); 0: not said.
  int boundsWidth = 0, boundsHeight = 0;
  // libdecor's frame around the content, logical pixels: its title bar
  // and borders, as far as they count in the window's size.
  int frameWidth = 0, frameHeight = 0;
  int wantedWidth = 0, wantedHeight = 0;
  int fractionalScale = 0;  // 120ths; 0: none offered, whole-number scales
  std::array<wl_output*, 16> entered{};
  int enteredCount = 0;

  bool fullScreen = false;  // a window switched to full screen (F11, Alt+Enter)
  host::CloseOnce close;    // one keystroke for a close, however many times it is asked
};

// The window as it is; no surface while it is not open.
const Window& Win();
const host::DisplayOptions& Options();
wl_surface* Surface();

// What the next opening shows: the options, and the clock's offset.
void SetWindowOptions(const host::DisplayOptions& options, long long clockOffsetSeconds);

// Makes the surface and its role for a picture of pictureWidth x
// pictureHeight and waits for the compositor's first configure until
// `deadline` (MonotonicMs): false when it refuses the window, goes or does
// not answer in time (Unusable() says so), or when the size asked for does
// not fit its room (RefusedInFrame()).
bool OpenWindow(int pictureWidth, int pictureHeight, long long deadline);
// Lets go of the surface and everything made for it; keeps the options.
void DestroyWindow();

// Switches a window between itself and full screen (F11, Alt+Enter).
void ToggleFullScreen();
// Hands the clock one Esc for the window's close, however often it is
// asked.
void PushQuit();

// After an opening failed: the largest scale that fits where the window
// was too large for its room (0: not even 1); else -1. Kept past the
// window it was for; the opening sets it back to -1 as it starts.
int& RefusedInFrame();

// Device pixels per logical pixel as a whole number: full screen the
// output's scale, a window the largest of the outputs it is on.
int WholeScale();

// The room a window has, logical pixels: what the compositor gives
// windows (0: it has not said), and libdecor's frame around the content.
struct WindowRoom {
  int boundsWidth = 0, boundsHeight = 0;
  int frameWidth = 0, frameHeight = 0;
};

// The window's size on `output` where the compositor leaves it the choice,
// in logical pixels: full screen the output's size; a window as
// host::SizeWindow sizes it for its room, the bounds the compositor offers
// windows where it says them, else the whole output, less libdecor's
// frame, in the output's device pixels.
host::WindowSize ChooseWindowSize(const host::DisplayOptions& options, const Output& output,
                                  const WindowRoom& room, int pictureWidth, int pictureHeight);

}  // namespace wayland
