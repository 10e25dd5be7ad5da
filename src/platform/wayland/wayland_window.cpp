#include "platform/wayland/wayland_window.h"

#include <errno.h>                                       // EPROTO
#include <fractional-scale-v1-client-protocol.h>         // wp_fractional_scale_v1
#include <idle-inhibit-unstable-v1-client-protocol.h>    // the screen kept awake full screen
#include <libdecor.h>                                    // decorations where the compositor draws none
#include <viewporter-client-protocol.h>                  // wp_viewport
#include <wayland-client.h>                              // wl_surface
#include <xdg-decoration-unstable-v1-client-protocol.h>  // the compositor's decorations
#include <xdg-shell-client-protocol.h>                   // xdg_toplevel

#include <algorithm>  // std::clamp, std::copy, std::max, std::min
#include <iterator>   // std::size

#include "platform/wayland/wayland_present.h"   // Reshow
#include "platform/wayland/wayland_registry.h"  // the globals, what was tried
#include "platform/wayland/wayland_seat.h"      // the pointer, the keymap
#include "platform/wayland/wayland_wait.h"      // InputArrived

namespace wayland {
namespace {

using host::MinimumWindowHeight;
using host::MinimumWindowWidth;  // libdecor's and xdg-shell's least size

Window win;
int refusedInFrame = -1;

void SurfaceEnter(void*, wl_surface*, wl_output* output) {
  if (win.enteredCount < static_cast<int>(std::size(win.entered))) win.entered[win.enteredCount++] = output;
  Reshow();
}

void SurfaceLeave(void*, wl_surface*, wl_output* output) {
  for (int i = 0; i < win.enteredCount; ++i) {
    if (win.entered[i] != output) continue;
    std::copy(win.entered.begin() + i + 1, win.entered.begin() + win.enteredCount, win.entered.begin() + i);
    --win.enteredCount;
    Reshow();
    return;
  }
}

const wl_surface_listener surfaceListener{SurfaceEnter, SurfaceLeave};

void PreferredScale(void*, wp_fractional_scale_v1*, uint32_t scale) {
  const int s = static_cast<int>(std::clamp<uint32_t>(scale, FractionalUnit / 4, FractionalUnit * 8));
  if (s != win.fractionalScale) Reshow();
  win.fractionalScale = s;
}
const wp_fractional_scale_v1_listener fractionalListener{PreferredScale};

// The size the window asks for where the compositor leaves the choice to
// it, from what is known of its room so far.
void ChooseWanted() {
  if (win.options.display < 0 || win.options.display >= OutputCount()) return;
  const host::WindowSize size =
      ChooseWindowSize(win.options, OutputAt(win.options.display),
                       {win.boundsWidth, win.boundsHeight, win.frameWidth, win.frameHeight}, win.pictureWidth,
                       win.pictureHeight);
  win.wantedWidth = size.width;
  win.wantedHeight = size.height;
  if (size.refusedScale >= 0) refusedInFrame = size.refusedScale;
}

// A size the compositor configures, or the one the window wants where it
// leaves the choice (0 x 0).
void TakeSize(int width, int height) {
  if (width <= 0 || height <= 0) {
    if (!win.configured) ChooseWanted();
    width = win.wantedWidth;
    height = win.wantedHeight;
  }
  width = std::clamp(width, 1, LargestSide);
  height = std::clamp(height, 1, LargestSide);
  if (width != win.logicalWidth || height != win.logicalHeight) Reshow();
  win.logicalWidth = width;
  win.logicalHeight = height;
}

void SurfaceConfigure(void*, xdg_surface* surface, uint32_t serial) {
  xdg_surface_ack_configure(surface, serial);
  win.configured = true;
}
const xdg_surface_listener xdgSurfaceListener{SurfaceConfigure};

void ToplevelConfigure(void*, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
  TakeSize(width, height);
}

void ToplevelClose(void*, xdg_toplevel*) { PushQuit(); }
void ToplevelBounds(void*, xdg_toplevel*, int32_t width, int32_t height) {
  win.boundsWidth = std::clamp(width, 0, LargestSide);
  win.boundsHeight = std::clamp(height, 0, LargestSide);
}
void ToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener toplevelListener{ToplevelConfigure, ToplevelClose, ToplevelBounds,
                                             ToplevelCapabilities};

void DecorationMode(void*, zxdg_toplevel_decoration_v1*, uint32_t) {}
const zxdg_toplevel_decoration_v1_listener decorationListener{DecorationMode};

// libdecor's frame, where the compositor draws no decorations: it tells the
// content's size, and draws the frame around it in surfaces of its own.
void DecorError(libdecor*, libdecor_error, const char*) {}
libdecor_interface DecorInterface() {
  libdecor_interface i{};
  i.error = DecorError;
  return i;
}
libdecor_interface decorInterface = DecorInterface();

void FrameConfigure(libdecor_frame* frame, libdecor_configuration* configuration, void*) {
  int width = 0, height = 0;
  if (!libdecor_configuration_get_content_size(configuration, frame, &width, &height)) width = height = 0;
  TakeSize(width, height);
  libdecor_state* state = libdecor_state_new(win.logicalWidth, win.logicalHeight);
  libdecor_frame_commit(frame, state, configuration);
  libdecor_state_free(state);
  if (!win.configured && (width <= 0 || height <= 0)) {
    // The frame is laid out once committed: where the content lies in it
    // gives the title bar above, and borders as wide on its sides and
    // below where it has them. The size chosen is chosen again with it.
    int x = 0, y = 0;
    libdecor_frame_translate_coordinate(frame, 0, 0, &x, &y);
    win.frameWidth = std::clamp(2 * x, 0, LargestSide);
    win.frameHeight = std::clamp(y + x, 0, LargestSide);
    const int chosenWidth = win.logicalWidth, chosenHeight = win.logicalHeight;
    TakeSize(0, 0);
    if (win.logicalWidth != chosenWidth || win.logicalHeight != chosenHeight) {
      state = libdecor_state_new(win.logicalWidth, win.logicalHeight);
      libdecor_frame_commit(frame, state, nullptr);
      libdecor_state_free(state);
    }
  }
  win.configured = true;
}
void FrameClose(libdecor_frame*, void*) { PushQuit(); }
void FrameCommit(libdecor_frame*, void*) { wl_surface_commit(win.surface); }
void FrameDismissPopup(libdecor_frame*, const char*, void*) {}
libdecor_frame_interface FrameInterface() {
  libdecor_frame_interface i{};
  i.configure = FrameConfigure;
  i.close = FrameClose;
  i.commit = FrameCommit;
  i.dismiss_popup = FrameDismissPopup;
  return i;
}
libdecor_frame_interface frameInterface = FrameInterface();

// The role of the surface: a toplevel of xdg-shell, full screen on the
// output asked for or a window, decorated by the compositor where it offers
// that; else a window in libdecor's frame. Nothing here can fail on the
// client's side: a compositor that refuses the role says so by a protocol
// error, which the wait for the first configure reads.
void MakeToplevel(const Output& output) {
  const Connection& wl = Globals();
  const bool decorByLibrary = win.options.windowed && wl.decorationManager == nullptr;
  if (decorByLibrary) {
    win.decor = libdecor_new(wl.display, &decorInterface);
    win.frame =
        win.decor != nullptr ? libdecor_decorate(win.decor, win.surface, &frameInterface, nullptr) : nullptr;
    if (win.frame != nullptr) {
      libdecor_frame_set_title(win.frame, "deskclock");
      libdecor_frame_set_app_id(win.frame, "deskclock");
      libdecor_frame_set_min_content_size(win.frame, MinimumWindowWidth, MinimumWindowHeight);
      libdecor_frame_map(win.frame);
      return;
    }
    // No plugin to draw a frame with: a plain window, then.
    if (win.decor != nullptr) libdecor_unref(win.decor);
    win.decor = nullptr;
  }
  win.xdgSurface = xdg_wm_base_get_xdg_surface(wl.wmBase, win.surface);
  xdg_surface_add_listener(win.xdgSurface, &xdgSurfaceListener, nullptr);
  win.toplevel = xdg_surface_get_toplevel(win.xdgSurface);
  xdg_toplevel_add_listener(win.toplevel, &toplevelListener, nullptr);
  xdg_toplevel_set_title(win.toplevel, "deskclock");
  xdg_toplevel_set_app_id(win.toplevel, "deskclock");
  if (win.options.windowed) {
    xdg_toplevel_set_min_size(win.toplevel, MinimumWindowWidth, MinimumWindowHeight);
    if (wl.decorationManager != nullptr) {
      win.decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(wl.decorationManager, win.toplevel);
      zxdg_toplevel_decoration_v1_add_listener(win.decoration, &decorationListener, nullptr);
      zxdg_toplevel_decoration_v1_set_mode(win.decoration, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    }
  } else {
    xdg_toplevel_set_fullscreen(win.toplevel, output.output);
  }
  wl_surface_commit(win.surface);
}

// The output the surface is on: full screen the one asked for; a window
// the first it has entered, else the one asked for.
const Output* ShownOn() {
  if (win.options.windowed && win.enteredCount > 0)
    if (const Output* o = OutputOf(win.entered[0]); o != nullptr) return o;
  const int index = std::clamp(win.options.display, 0, std::max(OutputCount() - 1, 0));
  return OutputCount() > 0 ? &OutputAt(index) : nullptr;
}

}  // namespace

const Window& Win() { return win; }

const host::DisplayOptions& Options() { return win.options; }

wl_surface* Surface() { return win.surface; }

int& RefusedInFrame() { return refusedInFrame; }

void SetWindowOptions(const host::DisplayOptions& options, long long clockOffsetSeconds) {
  win.options = options;
  win.clockOffsetSeconds = clockOffsetSeconds;
}

host::WindowSize ChooseWindowSize(const host::DisplayOptions& options, const Output& output,
                                  const WindowRoom& room, int pictureWidth, int pictureHeight) {
  if (!options.windowed) return {output.LogicalWidth(), output.LogicalHeight(), -1};
  const int perPoint = std::max(output.scale, 1);
  const bool bounded = room.boundsWidth > 0 && room.boundsHeight > 0;
  const int roomWidth = (bounded ? room.boundsWidth : output.LogicalWidth()) - room.frameWidth;
  const int roomHeight = (bounded ? room.boundsHeight : output.LogicalHeight()) - room.frameHeight;
  return host::SizeWindow(std::max(roomWidth, 0) * perPoint, std::max(roomHeight, 0) * perPoint, perPoint,
                          pictureWidth, pictureHeight, options);
}

int WholeScale() {
  if (!win.options.windowed || win.enteredCount == 0) {
    const Output* o = ShownOn();
    return o != nullptr ? o->scale : 1;
  }
  int scale = 1;
  for (int i = 0; i < win.enteredCount; ++i)
    if (const Output* o = OutputOf(win.entered[i]); o != nullptr) scale = std::max(scale, o->scale);
  return scale;
}

bool OpenWindow(int pictureWidth, int pictureHeight, long long deadline) {
  const Connection& wl = Globals();
  win.pictureWidth = pictureWidth;
  win.pictureHeight = pictureHeight;
  const Output& output = OutputAt(win.options.display);
  ChooseWanted();  // until the compositor says more

  win.surface = wl_compositor_create_surface(wl.compositor);
  wl_surface_add_listener(win.surface, &surfaceListener, nullptr);
  if (wl.fractionalManager != nullptr && wl.viewporter != nullptr) {
    win.viewport = wp_viewporter_get_viewport(wl.viewporter, win.surface);
    win.fractional = wp_fractional_scale_manager_v1_get_fractional_scale(wl.fractionalManager, win.surface);
    wp_fractional_scale_v1_add_listener(win.fractional, &fractionalListener, nullptr);
    win.fractionalScale = output.scale * FractionalUnit;  // until the compositor says
  }
  // Full screen, the clock is what the screen is for: keep it awake.
  if (!win.options.windowed && wl.idleManager != nullptr)
    win.inhibitor = zwp_idle_inhibit_manager_v1_create_inhibitor(wl.idleManager, win.surface);
  WatchPointer();
  MakeToplevel(output);

  // The first configure says the size; the first picture follows at once.
  while (!win.configured) {
    const long long left = deadline - MonotonicMs();
    const int done = left <= 0 ? 0
                     : win.decor != nullptr
                         ? libdecor_dispatch(win.decor, static_cast<int>(std::min(left, 60000LL)))
                         : DispatchUntil(deadline);
    if (done < 0 || ConnectionLost() || (done == 0 && MonotonicMs() >= deadline)) {
      // A protocol error is the compositor's refusal, any other its end.
      const int error = wl_display_get_error(wl.display);
      Unusable() = CompositorName() + (error == EPROTO ? " refused the window"
                                       : error != 0    ? " went away as the window opened"
                                                       : " did not answer as the window opened");
      return false;
    }
  }
  if (refusedInFrame >= 0) return false;
  Reshow();
  return true;
}

void DestroyWindow() {
  ForgetPresent();
  if (win.inhibitor != nullptr) zwp_idle_inhibitor_v1_destroy(win.inhibitor);
  if (win.fractional != nullptr) wp_fractional_scale_v1_destroy(win.fractional);
  if (win.viewport != nullptr) wp_viewport_destroy(win.viewport);
  if (win.decoration != nullptr) zxdg_toplevel_decoration_v1_destroy(win.decoration);
  if (win.toplevel != nullptr) xdg_toplevel_destroy(win.toplevel);
  if (win.xdgSurface != nullptr) xdg_surface_destroy(win.xdgSurface);
  if (win.frame != nullptr) libdecor_frame_unref(win.frame);
  if (win.decor != nullptr) libdecor_unref(win.decor);
  if (win.surface != nullptr) wl_surface_destroy(win.surface);
  ForgetKeymap();
  const host::DisplayOptions options = win.options;
  const long long offset = win.clockOffsetSeconds;
  win = Window{};
  win.options = options;
  win.clockOffsetSeconds = offset;
}

void ToggleFullScreen() {
  const Connection& wl = Globals();
  win.fullScreen = !win.fullScreen;
  // Full screen keeps the screen awake, as a clock started full screen does.
  if (win.fullScreen && wl.idleManager != nullptr && win.inhibitor == nullptr)
    win.inhibitor = zwp_idle_inhibit_manager_v1_create_inhibitor(wl.idleManager, win.surface);
  if (!win.fullScreen && win.inhibitor != nullptr) {
    zwp_idle_inhibitor_v1_destroy(win.inhibitor);
    win.inhibitor = nullptr;
  }
  // On the output the compositor picks (the window's), or back to the
  // window; the compositor's configure brings the new size.
  if (win.frame != nullptr) {
    if (win.fullScreen) {
      libdecor_frame_set_fullscreen(win.frame, nullptr);
    } else {
      libdecor_frame_unset_fullscreen(win.frame);
    }
  } else if (win.toplevel != nullptr) {
    if (win.fullScreen) {
      xdg_toplevel_set_fullscreen(win.toplevel, nullptr);
    } else {
      xdg_toplevel_unset_fullscreen(win.toplevel);
    }
  }
}

void PushQuit() {
  win.close.Request();
  InputArrived();
}

}  // namespace wayland
