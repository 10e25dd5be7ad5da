#include "platform/wayland/wayland_host.h"

#include <fractional-scale-v1-client-protocol.h>         // wp_fractional_scale_v1
#include <idle-inhibit-unstable-v1-client-protocol.h>    // the screen kept awake full screen
#include <libdecor.h>                                    // decorations where the compositor draws none
#include <poll.h>                                        // the wait
#include <sys/mman.h>                                    // memfd_create, mmap
#include <unistd.h>                                      // ftruncate, close
#include <viewporter-client-protocol.h>                  // wp_viewport
#include <wayland-client.h>                              // the connection, wl_shm, wl_seat, wl_output
#include <xdg-decoration-unstable-v1-client-protocol.h>  // the compositor's decorations
#include <xdg-output-unstable-v1-client-protocol.h>      // outputs in logical pixels
#include <xdg-shell-client-protocol.h>                   // xdg_toplevel
#include <xkbcommon/xkbcommon.h>                         // the keymap and its state

#include <algorithm>  // std::min, std::max, std::clamp
#include <array>      // outputs, buffers
#include <cerrno>     // EINTR, EAGAIN
#include <cstdlib>    // getenv
#include <cstring>    // strnlen
#include <ctime>      // clock_gettime
#include <string>     // output names

#include "platform/graph/graph_host.h"   // ScreenPixels, ShownColour, TakeDamage
#include "platform/host/host.h"          // Backend, Display, PushKeystroke, SetCtrlHeld, Halt
#include "platform/host/keys.h"          // which keys end the clock
#include "platform/host/picture.h"       // placement, painting into the buffers
#include "platform/host/stop_signals.h"  // the pipe a stop signal wakes, the connect watchdog

namespace {

using host::MinimumWindowHeight;
using host::MinimumWindowWidth;
// A compositor that has not answered by then never will.
constexpr int ConnectTimeoutMs = 10000;
// No output is larger than this on a side: a configure beyond it is refused
// rather than mapped.
constexpr int LargestSide = 16384;
// wp_fractional_scale_v1 counts scales in 120ths.
constexpr int FractionalUnit = 120;

struct Output {
  wl_output* output = nullptr;
  zxdg_output_v1* xdgOutput = nullptr;
  uint32_t globalName = 0;
  std::string name, makeModel;
  int x = 0, y = 0;                   // wl_output's position
  int modeWidth = 0, modeHeight = 0;  // device pixels, before the transform
  int transform = 0;
  int scale = 1;
  bool logical = false;  // xdg_output gave the position and size below
  int logicalX = 0, logicalY = 0, logicalWidth = 0, logicalHeight = 0;

  int DeviceWidth() const { return transform % 2 != 0 ? modeHeight : modeWidth; }
  int DeviceHeight() const { return transform % 2 != 0 ? modeWidth : modeHeight; }
  int LogicalWidth() const { return logical && logicalWidth > 0 ? logicalWidth : DeviceWidth() / scale; }
  int LogicalHeight() const { return logical && logicalHeight > 0 ? logicalHeight : DeviceHeight() / scale; }
};

struct Buffer {
  wl_buffer* buffer = nullptr;
  uint8_t* pixels = nullptr;
  size_t size = 0;
  int width = 0, height = 0;
  bool busy = false;  // the compositor holds it
  bool whole = true;  // to be painted whole before it is shown again
  PixelRect stale{};  // else: what changed on the screen since it was last painted
};

struct Connection {
  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* wmBase = nullptr;
  wl_seat* seat = nullptr;
  wl_keyboard* keyboard = nullptr;
  wl_pointer* pointer = nullptr;
  uint32_t seatCapabilities = 0;
  wp_viewporter* viewporter = nullptr;
  wp_fractional_scale_manager_v1* fractionalManager = nullptr;
  zxdg_decoration_manager_v1* decorationManager = nullptr;
  zxdg_output_manager_v1* outputManager = nullptr;
  zwp_idle_inhibit_manager_v1* idleManager = nullptr;
  std::array<Output, 16> outputs{};
  int outputCount = 0;
};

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
  wl_callback* frameCallback = nullptr;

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

  std::array<Buffer, 2> buffers{};
  int bufferScale = 1;  // what wl_surface.set_buffer_scale was last given
  Placement at{};
  bool reshow = true;
  PendingPicture pending;  // drawn and not yet shown
  bool throttled = false;  // frames follow each other: each waits for the last to be shown

  xkb_context* xkb = nullptr;
  xkb_keymap* keymap = nullptr;
  xkb_state* keyState = nullptr;
  bool ctrlHeld = false;
  bool fullScreen = false;    // a window switched to full screen (F11, Alt+Enter)
  bool inputArrived = false;  // a key or Ctrl since the wait began
  bool quitSent = false;      // one keystroke for a close, however many times it is asked
};

Connection wl;
Window win;

// Why the last opening failed, kept past the window it was for: the window
// chosen too large for its room before it showed, the largest scale that
// fits instead (0: not even 1; -1: no such refusal); what was tried when
// the compositor could not be used at all ("": it could, or no opening).
int refusedInFrame = -1;
std::string unusable;

bool ConnectionLost() { return wl.display != nullptr && wl_display_get_error(wl.display) != 0; }

// The run ends as it does when the X server goes: the screen is gone.
[[noreturn]] void EndWithCompositor() { Halt(1); }

void Ignore(const char* /*format*/, va_list /*args*/) {}

// --- Outputs ------------------------------------------------------------------

Output* OutputOf(wl_output* output) {
  for (int i = 0; i < wl.outputCount; ++i)
    if (wl.outputs[i].output == output) return &wl.outputs[i];
  return nullptr;
}

void OutputGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char* make,
                    const char* model, int32_t transform) {
  auto* o = static_cast<Output*>(data);
  o->x = x;
  o->y = y;
  o->transform = transform;
  o->makeModel = std::string(make != nullptr ? make : "") + " " + (model != nullptr ? model : "");
}

void OutputMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
  if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
  auto* o = static_cast<Output*>(data);
  o->modeWidth = std::clamp(width, 0, LargestSide);
  o->modeHeight = std::clamp(height, 0, LargestSide);
}

void OutputDone(void*, wl_output*) {}

void OutputScale(void* data, wl_output*, int32_t factor) {
  static_cast<Output*>(data)->scale = std::clamp(factor, 1, 8);
  if (win.surface != nullptr) win.reshow = true;
}

void OutputName(void* data, wl_output*, const char* name) {
  static_cast<Output*>(data)->name = name != nullptr ? name : "";
}

void OutputDescription(void*, wl_output*, const char*) {}

const wl_output_listener outputListener{OutputGeometry, OutputMode, OutputDone,
                                        OutputScale,    OutputName, OutputDescription};

void LogicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
  auto* o = static_cast<Output*>(data);
  o->logical = true;
  o->logicalX = x;
  o->logicalY = y;
}

void LogicalSize(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
  auto* o = static_cast<Output*>(data);
  o->logical = true;
  o->logicalWidth = std::clamp(width, 0, LargestSide);
  o->logicalHeight = std::clamp(height, 0, LargestSide);
}

void XdgOutputDone(void*, zxdg_output_v1*) {}

void XdgOutputName(void* data, zxdg_output_v1*, const char* name) {
  auto* o = static_cast<Output*>(data);
  if (o->name.empty() && name != nullptr) o->name = name;
}

void XdgOutputDescription(void*, zxdg_output_v1*, const char*) {}

const zxdg_output_v1_listener xdgOutputListener{LogicalPosition, LogicalSize, XdgOutputDone, XdgOutputName,
                                                XdgOutputDescription};

// --- The keyboard -------------------------------------------------------------

void SyncCtrl() {
  const bool held = win.keyState != nullptr && xkb_state_mod_name_is_active(win.keyState, XKB_MOD_NAME_CTRL,
                                                                            XKB_STATE_MODS_EFFECTIVE) > 0;
  if (held == win.ctrlHeld) return;
  win.ctrlHeld = held;
  SetCtrlHeld(held);
  win.inputArrived = true;
}

void Keymap(void*, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
  // The keymap is text the compositor wrote; it is read within the size it
  // gives, whether or not it ends in the promised NUL.
  void* map = format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0
                  ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0)
                  : MAP_FAILED;
  close(fd);
  if (map == MAP_FAILED) return;
  const char* text = static_cast<const char*>(map);
  if (win.xkb == nullptr) {
    // The keymap is all xkb reads: no include paths, no environment.
    win.xkb = xkb_context_new(
        static_cast<xkb_context_flags>(XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    // Only its critical messages reach standard error, unless the user
    // asked for more (XKB_LOG_LEVEL, which the context has read).
    if (win.xkb != nullptr && std::getenv("XKB_LOG_LEVEL") == nullptr)
      xkb_context_set_log_level(win.xkb, XKB_LOG_LEVEL_CRITICAL);
  }
  xkb_keymap* keymap =
      win.xkb != nullptr ? xkb_keymap_new_from_buffer(win.xkb, text, strnlen(text, size),
                                                      XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS)
                         : nullptr;
  munmap(map, size);
  if (keymap == nullptr) return;
  xkb_state* state = xkb_state_new(keymap);
  if (state == nullptr) {
    xkb_keymap_unref(keymap);
    return;
  }
  if (win.keyState != nullptr) xkb_state_unref(win.keyState);
  if (win.keymap != nullptr) xkb_keymap_unref(win.keymap);
  win.keymap = keymap;
  win.keyState = state;
}

void KeyboardEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}

void KeyboardLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {
  // Keys released in another window never reach this one: let go of Ctrl.
  if (win.keyState != nullptr) xkb_state_update_mask(win.keyState, 0, 0, 0, 0, 0, 0);
  SyncCtrl();
}

// The character a keystroke leaves in the keyboard buffer: ASCII, Ctrl
// with a letter its control code whatever the layout (Ctrl+C is 3), 0 for a
// key with no character (an arrow, F1).
char CharacterOf(xkb_keysym_t keysym, uint32_t utf32, bool ctrlHeld) {
  if (ctrlHeld && keysym >= XKB_KEY_a && keysym <= XKB_KEY_z)
    return static_cast<char>(keysym - XKB_KEY_a + 1);
  if (ctrlHeld && keysym >= XKB_KEY_A && keysym <= XKB_KEY_Z)
    return static_cast<char>(keysym - XKB_KEY_A + 1);
  return utf32 > 0 && utf32 < 128 ? static_cast<char>(utf32) : '\0';
}

// In a window of the clock's own, F11 and Alt+Enter switch between it and
// full screen, as in most desktop programs (and the SDL host); elsewhere
// they are keys like any other.
bool IsFullScreenToggle(xkb_keysym_t keysym) {
  return keysym == XKB_KEY_F11 ||
         ((keysym == XKB_KEY_Return || keysym == XKB_KEY_KP_Enter) &&
          xkb_state_mod_name_is_active(win.keyState, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0);
}

// Asks for full screen on the output the compositor picks (the window's),
// or back to the window; the compositor's configure brings the new size.
// Full screen keeps the screen awake, as a clock started full screen does.
void ToggleFullScreen() {
  win.fullScreen = !win.fullScreen;
  if (win.fullScreen && wl.idleManager != nullptr && win.inhibitor == nullptr)
    win.inhibitor = zwp_idle_inhibit_manager_v1_create_inhibitor(wl.idleManager, win.surface);
  if (!win.fullScreen && win.inhibitor != nullptr) {
    zwp_idle_inhibitor_v1_destroy(win.inhibitor);
    win.inhibitor = nullptr;
  }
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

void Key(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
  if (state != WL_KEYBOARD_KEY_STATE_PRESSED || win.keyState == nullptr) return;
  const xkb_keycode_t code = key + 8;  // evdev codes, as xkb counts them
  const xkb_keysym_t keysym = xkb_state_key_get_one_sym(win.keyState, code);
  if (!EndsClock(KeysymKind(keysym))) return;
  if (win.options.windowed && IsFullScreenToggle(keysym)) {
    ToggleFullScreen();
    return;
  }
  PushKeystroke(CharacterOf(keysym, xkb_state_key_get_utf32(win.keyState, code), win.ctrlHeld));
  win.inputArrived = true;
}

void Modifiers(void*, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
               uint32_t group) {
  if (win.keyState == nullptr) return;
  xkb_state_update_mask(win.keyState, depressed, latched, locked, 0, 0, group);
  SyncCtrl();
}

void RepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}

const wl_keyboard_listener keyboardListener{Keymap, KeyboardEnter, KeyboardLeave, Key, Modifiers, RepeatInfo};

// Full screen the pointer is hidden over the clock; a window leaves it as
// the compositor has it.
void PointerEnter(void*, wl_pointer* pointer, uint32_t serial, wl_surface*, wl_fixed_t, wl_fixed_t) {
  if (!win.options.windowed) wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
}
void PointerLeave(void*, wl_pointer*, uint32_t, wl_surface*) {}
void PointerMotion(void*, wl_pointer*, uint32_t, wl_fixed_t, wl_fixed_t) {}
void PointerButton(void*, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void PointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void PointerFrame(void*, wl_pointer*) {}
void PointerAxisSource(void*, wl_pointer*, uint32_t) {}
void PointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void PointerAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
void PointerAxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}

const wl_pointer_listener pointerListener{
    PointerEnter, PointerLeave,      PointerMotion,   PointerButton,       PointerAxis,
    PointerFrame, PointerAxisSource, PointerAxisStop, PointerAxisDiscrete, PointerAxisValue120};

// Full screen asks for the pointer, to hide it; a window does not, so that
// its motion never wakes the clock for nothing.
void WatchPointer() {
  const bool wanted = (wl.seatCapabilities & WL_SEAT_CAPABILITY_POINTER) != 0 && win.surface != nullptr &&
                      !win.options.windowed;
  if (wanted && wl.pointer == nullptr) {
    wl.pointer = wl_seat_get_pointer(wl.seat);
    wl_pointer_add_listener(wl.pointer, &pointerListener, nullptr);
  } else if (!wanted && wl.pointer != nullptr) {
    wl_pointer_destroy(wl.pointer);
    wl.pointer = nullptr;
  }
}

void SeatCapabilities(void*, wl_seat* seat, uint32_t capabilities) {
  wl.seatCapabilities = capabilities;
  const bool keys = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
  if (keys && wl.keyboard == nullptr) {
    wl.keyboard = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(wl.keyboard, &keyboardListener, nullptr);
  } else if (!keys && wl.keyboard != nullptr) {
    wl_keyboard_destroy(wl.keyboard);
    wl.keyboard = nullptr;
  }
  WatchPointer();
}

void SeatName(void*, wl_seat*, const char*) {}

const wl_seat_listener seatListener{SeatCapabilities, SeatName};

// --- The registry ----------------------------------------------------------

void Ping(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener wmBaseListener{Ping};

template <typename T>
T* Bind(uint32_t name, const wl_interface* interface, uint32_t offered, uint32_t wanted) {
  return static_cast<T*>(wl_registry_bind(wl.registry, name, interface, std::min(offered, wanted)));
}

void WatchOutput(Output& o) {
  if (wl.outputManager != nullptr && o.xdgOutput == nullptr) {
    o.xdgOutput = zxdg_output_manager_v1_get_xdg_output(wl.outputManager, o.output);
    zxdg_output_v1_add_listener(o.xdgOutput, &xdgOutputListener, &o);
  }
}

void Global(void*, wl_registry*, uint32_t name, const char* interface, uint32_t version) {
  const std::string what = interface;
  if (what == wl_compositor_interface.name && version >= 4) {
    wl.compositor = Bind<wl_compositor>(name, &wl_compositor_interface, version, 4);
  } else if (what == wl_shm_interface.name) {
    wl.shm = Bind<wl_shm>(name, &wl_shm_interface, version, 1);
  } else if (what == xdg_wm_base_interface.name) {
    wl.wmBase = Bind<xdg_wm_base>(name, &xdg_wm_base_interface, version, 4);
    xdg_wm_base_add_listener(wl.wmBase, &wmBaseListener, nullptr);
  } else if (what == wl_seat_interface.name && wl.seat == nullptr) {
    wl.seat = Bind<wl_seat>(name, &wl_seat_interface, version, 5);
    wl_seat_add_listener(wl.seat, &seatListener, nullptr);
  } else if (what == wl_output_interface.name && version >= 2 &&
             wl.outputCount < static_cast<int>(std::size(wl.outputs))) {
    Output& o = wl.outputs[wl.outputCount++];
    o = Output{};
    o.globalName = name;
    o.output = Bind<wl_output>(name, &wl_output_interface, version, 4);
    wl_output_add_listener(o.output, &outputListener, &o);
    WatchOutput(o);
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
    for (int i = 0; i < wl.outputCount; ++i) WatchOutput(wl.outputs[i]);
  } else if (what == zwp_idle_inhibit_manager_v1_interface.name) {
    wl.idleManager =
        Bind<zwp_idle_inhibit_manager_v1>(name, &zwp_idle_inhibit_manager_v1_interface, version, 1);
  }
}

void GlobalRemove(void*, wl_registry*, uint32_t name) {
  // An output unplugged: the rest move up, as the order counts them.
  for (int i = 0; i < wl.outputCount; ++i) {
    if (wl.outputs[i].globalName != name) continue;
    if (wl.outputs[i].xdgOutput != nullptr) zxdg_output_v1_destroy(wl.outputs[i].xdgOutput);
    wl_output_destroy(wl.outputs[i].output);
    for (int j = i; j + 1 < wl.outputCount; ++j) {
      wl.outputs[j] = wl.outputs[j + 1];
      wl_output_set_user_data(wl.outputs[j].output, &wl.outputs[j]);
      if (wl.outputs[j].xdgOutput != nullptr)
        zxdg_output_v1_set_user_data(wl.outputs[j].xdgOutput, &wl.outputs[j]);
    }
    --wl.outputCount;
    return;
  }
}

const wl_registry_listener registryListener{Global, GlobalRemove};

void Disconnect() {
  if (wl.display == nullptr) return;
  for (int i = 0; i < wl.outputCount; ++i) {
    if (wl.outputs[i].xdgOutput != nullptr) zxdg_output_v1_destroy(wl.outputs[i].xdgOutput);
    wl_output_destroy(wl.outputs[i].output);
  }
  if (wl.keyboard != nullptr) wl_keyboard_destroy(wl.keyboard);
  if (wl.pointer != nullptr) wl_pointer_destroy(wl.pointer);
  if (wl.seat != nullptr) wl_seat_destroy(wl.seat);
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
  wl = Connection{};
}

// The compositor as the user named it, for a message.
std::string CompositorName() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  return "Wayland (" + std::string(name != nullptr && *name != '\0' ? name : "wayland-0") + ")";
}

// What the compositor lacks of what the host needs, as a clause; "" when
// nothing.
std::string Lacking() {
  if (wl.compositor == nullptr) return CompositorName() + " offers no wl_compositor of version 4";
  if (wl.shm == nullptr) return CompositorName() + " offers no shared memory (wl_shm)";
  if (wl.wmBase == nullptr) return CompositorName() + " offers no windows (xdg_wm_base)";
  if (wl.outputCount == 0) return CompositorName() + " has no output";
  return "";
}

bool ConnectNow() {
  if (wl.display != nullptr && ConnectionLost()) unusable = CompositorName() + " went away";
  if (wl.display != nullptr) return !ConnectionLost();
  // libwayland says on standard error why it cannot connect; the clock
  // prints nothing.
  wl_log_set_handler_client(Ignore);
  unusable = CompositorName() + " did not answer";
  wl.display = wl_display_connect(nullptr);
  if (wl.display == nullptr) return false;
  wl.registry = wl_display_get_registry(wl.display);
  wl_registry_add_listener(wl.registry, &registryListener, nullptr);
  // The globals, then what each output and the seat say of themselves.
  const bool answered = wl_display_roundtrip(wl.display) >= 0 && wl_display_roundtrip(wl.display) >= 0;
  if (answered) unusable = Lacking();
  const bool usable = unusable.empty();
  if (!usable) Disconnect();
  return usable;
}

// --- Buffers ------------------------------------------------------------------

void BufferRelease(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }
const wl_buffer_listener bufferListener{BufferRelease};

void FreeBuffer(Buffer& b) {
  if (b.buffer != nullptr) wl_buffer_destroy(b.buffer);
  if (b.pixels != nullptr) munmap(b.pixels, b.size);
  b = Buffer{};
}

// A buffer of XRGB pixels in memory shared with the compositor; false when
// none can be had.
bool MakeBuffer(Buffer& b, int width, int height) {
  FreeBuffer(b);
  const int pitch = width * 4;
  const size_t size = static_cast<size_t>(pitch) * static_cast<size_t>(height);
  const int fd = memfd_create("deskclock", MFD_CLOEXEC);
  if (fd < 0) return false;
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
    close(fd);
    return false;
  }
  void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) {
    close(fd);
    return false;
  }
  wl_shm_pool* pool = wl_shm_create_pool(wl.shm, fd, static_cast<int32_t>(size));
  b.buffer = wl_shm_pool_create_buffer(pool, 0, width, height, pitch, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);  // the buffer keeps the memory
  close(fd);
  b.pixels = static_cast<uint8_t*>(pixels);
  b.size = size;
  b.width = width;
  b.height = height;
  wl_buffer_add_listener(b.buffer, &bufferListener, &b);
  return true;
}

// --- Showing the screen -------------------------------------------------------

// The output the surface is on: full screen the one asked for; a window
// the first it has entered, else the one asked for.
const Output* ShownOn() {
  if (win.options.windowed && win.enteredCount > 0)
    if (const Output* o = OutputOf(win.entered[0]); o != nullptr) return o;
  const int index = std::clamp(win.options.display, 0, std::max(wl.outputCount - 1, 0));
  return wl.outputCount > 0 ? &wl.outputs[index] : nullptr;
}

// Device pixels per logical pixel as a whole number: full screen the
// output's scale, a window the largest of the outputs it is on.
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

// The buffer's size in device pixels for the configured size; and the
// scale the surface is given.
void DeviceSize(int& width, int& height, int& bufferScale) {
  if (win.fractionalScale > 0) {
    // Rounded half away from zero, as the protocol has it.
    width = static_cast<int>((static_cast<long long>(win.logicalWidth) * win.fractionalScale + 60) / 120);
    height = static_cast<int>((static_cast<long long>(win.logicalHeight) * win.fractionalScale + 60) / 120);
    bufferScale = 1;
  } else {
    bufferScale = WholeScale();
    width = win.logicalWidth * bufferScale;
    height = win.logicalHeight * bufferScale;
  }
  width = std::clamp(width, 0, LargestSide);
  height = std::clamp(height, 0, LargestSide);
}

// The unused byte of an XRGB pixel, set: a compositor that copies it into
// an output read back as ARGB (weston's screenshots) would find the clock
// transparent.
constexpr uint32_t Opaque = 0xFF000000;

// XRGB pixels, their unused byte set.
constexpr ChannelMasks PixelMasks{0xFF0000, 0x00FF00, 0x0000FF, Opaque};

// Sets the unused byte in a rectangle that the scaled-down picture was
// mixed into through the colour masks alone.
void MakeOpaque(const Buffer& b, const PixelRect& r) {
  for (int y = r.y; y < r.y + r.height; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(b.pixels + static_cast<size_t>(y) * b.width * 4);
    for (int x = r.x; x < r.x + r.width; ++x) row[x] |= Opaque;
  }
}

void FrameDone(void*, wl_callback* callback, uint32_t) {
  wl_callback_destroy(callback);
  if (callback == win.frameCallback) win.frameCallback = nullptr;
}
const wl_callback_listener frameListener{FrameDone};

// Paints what changed into a free buffer and shows it; nothing when
// nothing changed (the other buffer is brought up to date when it is next
// shown). Nothing is drawn while both buffers are still the compositor's,
// nor, where frames follow each other (Ctrl held), while it has not yet
// shown the last one: only those frames ask for its frame callback. Once a
// second the compositor has long shown the last frame, and the callback
// would only wake the clock a second time.
void Present() {
  if (!win.configured || !GraphIsOpen() || win.frameCallback != nullptr) return;
  int width = 0, height = 0, bufferScale = 1;
  DeviceSize(width, height, bufferScale);
  if (width <= 0 || height <= 0) return;
  if (width != win.buffers[0].width || height != win.buffers[0].height || bufferScale != win.bufferScale)
    win.reshow = true;
  if (win.reshow) {
    for (Buffer& b : win.buffers) {
      if (b.width != width || b.height != height) {
        if (!MakeBuffer(b, width, height)) return;
      }
      b.whole = true;
    }
    win.at = !win.options.windowed && win.options.scale > 0
                 ? CentrePicture(width, height, win.pictureWidth, win.pictureHeight, win.options.scale)
                 : PlacePicture(win.options.fill ? PictureFit::Fill : PictureFit::WholeScale, width, height,
                                win.pictureWidth, win.pictureHeight);
    if (bufferScale != win.bufferScale) wl_surface_set_buffer_scale(win.surface, bufferScale);
    win.bufferScale = bufferScale;
    if (win.viewport != nullptr)
      wp_viewport_set_destination(win.viewport, win.logicalWidth, win.logicalHeight);
    win.reshow = false;
    win.pending.whole = true;
  }
  const int free = !win.buffers[0].busy ? 0 : !win.buffers[1].busy ? 1 : -1;
  if (free < 0) return;
  Buffer* b = &win.buffers[free];
  Buffer& other = win.buffers[1 - free];

  uint32_t values[16];
  const PixelRect changed = AreaToPaint(win.pending, PixelMasks, values);
  if (changed.width <= 0 || changed.height <= 0) return;
  // New colours (or the first showing): each buffer is painted whole.
  if (!std::equal(values, values + 16, win.pending.shownValues)) {
    for (Buffer& each : win.buffers) each.whole = true;
  }
  if (!other.whole) other.stale = Union(other.stale, changed);

  const PixelTarget target{b->pixels, b->width, b->height, b->width * 4, 4, 0xFF0000, 0x00FF00, 0x0000FF};
  PixelRect painted{};
  if (b->whole) {
    std::fill_n(reinterpret_cast<uint32_t*>(b->pixels), static_cast<size_t>(b->width) * b->height, Opaque);
    PaintPicture(target, win.at, ScreenPixels(), ScreenWidth(), ScreenHeight(),
                 {0, 0, win.pictureWidth, win.pictureHeight}, values);
    painted = {0, 0, b->width, b->height};
  } else {
    painted = PaintPicture(target, win.at, ScreenPixels(), ScreenWidth(), ScreenHeight(),
                           Union(b->stale, changed), values);
  }
  if (win.at.scale == 0) MakeOpaque(*b, painted);
  b->whole = false;
  b->stale = {};

  wl_surface_attach(win.surface, b->buffer, 0, 0);
  if (painted.width > 0 && painted.height > 0)
    wl_surface_damage_buffer(win.surface, painted.x, painted.y, painted.width, painted.height);
  if (win.throttled) {
    win.frameCallback = wl_surface_frame(win.surface);
    wl_callback_add_listener(win.frameCallback, &frameListener, nullptr);
  }
  wl_surface_commit(win.surface);
  b->busy = true;
  MarkShown(win.pending, values);
}

// --- The surface and its roles ---------------------------------------------------

void SurfaceEnter(void*, wl_surface*, wl_output* output) {
  if (win.enteredCount < static_cast<int>(std::size(win.entered))) win.entered[win.enteredCount++] = output;
  win.reshow = true;
}

void SurfaceLeave(void*, wl_surface*, wl_output* output) {
  for (int i = 0; i < win.enteredCount; ++i) {
    if (win.entered[i] != output) continue;
    std::copy(win.entered.begin() + i + 1, win.entered.begin() + win.enteredCount, win.entered.begin() + i);
    --win.enteredCount;
    win.reshow = true;
    return;
  }
}

const wl_surface_listener surfaceListener{SurfaceEnter, SurfaceLeave};

void PreferredScale(void*, wp_fractional_scale_v1*, uint32_t scale) {
  const int s = static_cast<int>(std::clamp<uint32_t>(scale, FractionalUnit / 4, FractionalUnit * 8));
  if (s != win.fractionalScale) win.reshow = true;
  win.fractionalScale = s;
}
const wp_fractional_scale_v1_listener fractionalListener{PreferredScale};

// A size the compositor configures, or the one the window wants where it
// leaves the choice (0 x 0).
void ChooseWindowSize();

void TakeSize(int width, int height) {
  if (width <= 0 || height <= 0) {
    if (!win.configured) ChooseWindowSize();
    width = win.wantedWidth;
    height = win.wantedHeight;
  }
  width = std::clamp(width, 1, LargestSide);
  height = std::clamp(height, 1, LargestSide);
  if (width != win.logicalWidth || height != win.logicalHeight) win.reshow = true;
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

void PushQuit() {
  if (win.quitSent) return;
  win.quitSent = true;
  PushKeystroke(27);
  win.inputArrived = true;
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

// --- Time -----------------------------------------------------------------------

long long MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

// --- The wait --------------------------------------------------------------------

void EndIfSignalled() {
  const int signal = PendingStopSignal();
  if (signal == 0) return;
  CloseGraph();
  DieOfSignal(signal);
}

// Reads what the compositor sent, waiting up to `ms` for it (0: not at all)
// and for a stop signal, and handles it. A connection that breaks ends the
// run.
void Dispatch(int ms) {
  while (wl_display_prepare_read(wl.display) != 0)
    if (wl_display_dispatch_pending(wl.display) < 0) EndWithCompositor();
  // What is still unsent (a full socket) goes once the socket takes it.
  const bool unsent = wl_display_flush(wl.display) < 0 && errno == EAGAIN;
  pollfd fds[2]{{wl_display_get_fd(wl.display), static_cast<short>(POLLIN | (unsent ? POLLOUT : 0)), 0},
                {StopSignalFd(), POLLIN, 0}};
  const int ready = poll(fds, fds[1].fd >= 0 ? 2 : 1, ms);
  if (ready > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
    if (wl_display_read_events(wl.display) < 0) EndWithCompositor();
  } else {
    wl_display_cancel_read(wl.display);
  }
  if (wl_display_dispatch_pending(wl.display) < 0 || ConnectionLost()) EndWithCompositor();
  EndIfSignalled();
}

class WaylandBackend final : public host::Backend {
 public:
  LocalTime Now() override { return LocalTimeNow(win.clockOffsetSeconds); }

  void Poll() override {
    EndIfSignalled();
    if (win.surface != nullptr) Dispatch(0);
  }

  void PresentAndWait(const LocalTime& last, int maxMs) override {
    EndIfSignalled();
    if (win.surface == nullptr) return;
    win.inputArrived = false;
    win.throttled = maxMs >= 0;
    Present();
    const long long start = MonotonicMs();
    for (;;) {
      Dispatch(0);
      if (win.inputArrived) return;
      Present();  // after a configure, a release or the frame callback
      wl_display_flush(wl.display);
      int wait = MsUntilTimeOfDayChanges(last, win.clockOffsetSeconds);
      if (wait == 0) return;
      if (maxMs >= 0) {
        const long long spent = MonotonicMs() - start;
        if (spent >= maxMs) return;
        wait = std::min(wait, maxMs - static_cast<int>(spent));
      }
      Dispatch(wait);
      if (win.inputArrived) return;
    }
  }
};

WaylandBackend backend;

// --- Opening and closing -----------------------------------------------------------

// The largest whole scale output `index` allows. A window's frame and the
// room the compositor gives it are known only once it has one (and before
// it shows): ChooseWindowSize refuses there what this lets by.
int MaxScaleOn(int index) {
  if (index < 0 || index >= wl.outputCount) return -1;
  const Output& o = wl.outputs[index];
  const int width = o.DeviceWidth(), height = o.DeviceHeight();
  if (width <= 0 || height <= 0) return -1;
  return FitScale(width, height, PictureWidth, PictureHeight);
}

void DestroyWindow() {
  for (Buffer& b : win.buffers) FreeBuffer(b);
  if (win.frameCallback != nullptr) wl_callback_destroy(win.frameCallback);
  if (win.inhibitor != nullptr) zwp_idle_inhibitor_v1_destroy(win.inhibitor);
  if (win.fractional != nullptr) wp_fractional_scale_v1_destroy(win.fractional);
  if (win.viewport != nullptr) wp_viewport_destroy(win.viewport);
  if (win.decoration != nullptr) zxdg_toplevel_decoration_v1_destroy(win.decoration);
  if (win.toplevel != nullptr) xdg_toplevel_destroy(win.toplevel);
  if (win.xdgSurface != nullptr) xdg_surface_destroy(win.xdgSurface);
  if (win.frame != nullptr) libdecor_frame_unref(win.frame);
  if (win.decor != nullptr) libdecor_unref(win.decor);
  if (win.surface != nullptr) wl_surface_destroy(win.surface);
  if (win.keyState != nullptr) xkb_state_unref(win.keyState);
  if (win.keymap != nullptr) xkb_keymap_unref(win.keymap);
  if (win.xkb != nullptr) xkb_context_unref(win.xkb);
  const host::DisplayOptions options = win.options;
  const long long offset = win.clockOffsetSeconds;
  win = Window{};
  win.options = options;
  win.clockOffsetSeconds = offset;
}

// The role of the surface: a toplevel of xdg-shell, full screen on the
// output asked for or a window, decorated by the compositor where it offers
// that; else a window in libdecor's frame.
bool MakeToplevel(const Output& output) {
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
      return true;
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
  return true;
}

// The window's size where the compositor leaves the choice to it: full
// screen the output's size; a window the picture at the scale asked for,
// else at the largest whole scale (or with --fill the largest size) that
// fits its room: the bounds the compositor offers windows where it says
// them, else the whole output, less libdecor's frame. A scale or a
// --geometry too large for the room is refused before the window shows.
void ChooseWindowSize() {
  if (win.options.display < 0 || win.options.display >= wl.outputCount) return;
  const Output& output = wl.outputs[win.options.display];
  if (!win.options.windowed) {
    win.wantedWidth = output.LogicalWidth();
    win.wantedHeight = output.LogicalHeight();
    return;
  }
  const int perPoint = std::max(output.scale, 1);
  const bool bounded = win.boundsWidth > 0 && win.boundsHeight > 0;
  const int roomWidth =
      std::max((bounded ? win.boundsWidth : output.LogicalWidth()) - win.frameWidth, 0) * perPoint;
  const int roomHeight =
      std::max((bounded ? win.boundsHeight : output.LogicalHeight()) - win.frameHeight, 0) * perPoint;
  const int fits = FitScale(roomWidth, roomHeight, win.pictureWidth, win.pictureHeight);
  int width = 0, height = 0;
  if (win.options.width > 0) {  // --geometry's size; the compositor places windows itself
    width = win.options.width;
    height = win.options.height;
    if (width > roomWidth || height > roomHeight) refusedInFrame = fits;
  } else if (win.options.scale > 0) {
    width = win.pictureWidth * win.options.scale;
    height = win.pictureHeight * win.options.scale;
    if (win.options.scale > fits) refusedInFrame = fits;
  } else {
    const Placement fit = PlacePicture(win.options.fill ? PictureFit::Fill : PictureFit::WholeScale,
                                       roomWidth, roomHeight, win.pictureWidth, win.pictureHeight);
    width = fit.scale > 0 ? win.pictureWidth * fit.scale : fit.width;
    height = fit.scale > 0 ? win.pictureHeight * fit.scale : fit.height;
  }
  win.wantedWidth = std::max((width + perPoint - 1) / perPoint, MinimumWindowWidth);
  win.wantedHeight = std::max((height + perPoint - 1) / perPoint, MinimumWindowHeight);
}

bool OpenWindow(int width, int height) {
  if (width <= 0 || height <= 0 || !ConnectNow()) return false;
  const int maxScale = MaxScaleOn(win.options.display);
  if (maxScale < 0 || win.options.scale > maxScale) return false;
  win.pictureWidth = width;
  win.pictureHeight = height;
  const Output& output = wl.outputs[win.options.display];
  ChooseWindowSize();  // until the compositor says more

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
  if (!MakeToplevel(output)) return false;

  // The first configure says the size; the first picture follows at once.
  while (!win.configured) {
    const int done =
        win.decor != nullptr ? libdecor_dispatch(win.decor, -1) : wl_display_dispatch(wl.display);
    if (done < 0 || ConnectionLost()) {
      // A protocol error is the compositor's refusal, any other its end.
      // (One that stops answering is the watchdog's: exit 1, unsaid.)
      const int error = wl_display_get_error(wl.display);
      unusable = CompositorName() + (error == EPROTO ? " refused the window"
                                     : error != 0    ? " went away as the window opened"
                                                     : " did not answer as the window opened");
      return false;
    }
  }
  if (refusedInFrame >= 0) return false;
  win.reshow = true;
  return true;
}

bool Open(int width, int height) {
  unusable.clear();
  refusedInFrame = -1;
  ArmConnectWatchdog(ConnectTimeoutMs);
  const bool open = OpenWindow(width, height);
  DisarmConnectWatchdog();
  if (!open) {
    DestroyWindow();
    Disconnect();
    return false;
  }
  Present();
  wl_display_flush(wl.display);
  // A signal is noted from now on and wakes the wait; the clock closes its
  // window before it dies of it.
  SetStopDeferred(true);
  return true;
}

void Close() {
  SetStopDeferred(false);
  DestroyWindow();
  if (win.ctrlHeld) SetCtrlHeld(false);
  Disconnect();
  // A signal noted after the run loop's last look is not lost.
  if (const int signal = PendingStopSignal(); signal != 0) DieOfSignal(signal);
}

class WaylandDisplay final : public host::Display {
 public:
  bool Open(int width, int height) const override { return ::Open(width, height); }
  void Close() const override { ::Close(); }
};

const WaylandDisplay waylandDisplay;

}  // namespace

bool WaylandConnect() {
  ArmConnectWatchdog(ConnectTimeoutMs);
  const bool connected = ConnectNow();
  DisarmConnectWatchdog();
  return connected;
}

bool WaylandDrawsFrames() { return wl.decorationManager != nullptr; }

void WaylandDisconnect() { Disconnect(); }

int WaylandScaleRefusedInFrame() { return refusedInFrame; }

std::string WaylandNoDisplayTried() { return unusable; }

void InstallWaylandHost(const host::DisplayOptions& options, long long clockOffsetSeconds) {
  win.options = options;
  win.clockOffsetSeconds = clockOffsetSeconds;
  SetDisplay(&waylandDisplay);
  SetBackend(&backend);
}

int WaylandMaxScale(bool /*windowed*/, int display) {
  if (!WaylandConnect()) return -1;
  return MaxScaleOn(display);
}

bool WaylandOutputs(std::vector<host::DisplayInfo>& outputs) {
  outputs.clear();
  if (!WaylandConnect()) return false;
  for (int i = 0; i < wl.outputCount; ++i) {
    const Output& o = wl.outputs[i];
    outputs.push_back({o.name.empty() ? o.makeModel : o.name, o.logical ? o.logicalX : o.x,
                       o.logical ? o.logicalY : o.y, o.LogicalWidth(), o.LogicalHeight()});
  }
  return true;
}
