#include "platform/wayland/wayland_seat.h"

#include <sys/mman.h>             // mmap
#include <unistd.h>               // close
#include <wayland-client.h>       // wl_seat, wl_keyboard, wl_pointer
#include <xkbcommon/xkbcommon.h>  // the keymap and its state

#include <cstdlib>  // getenv
#include <cstring>  // strnlen

#include "platform/host/keys.h"                 // the key rule: which end the clock, their byte, the toggle
#include "platform/host/services_host.h"        // PushKeystroke, SetCtrlHeld
#include "platform/wayland/wayland_registry.h"  // the seat
#include "platform/wayland/wayland_wait.h"      // InputArrived
#include "platform/wayland/wayland_window.h"    // the options, the surface, the toggle

namespace wayland {
namespace {

struct Seat {
  wl_keyboard* keyboard = nullptr;
  wl_pointer* pointer = nullptr;
  uint32_t capabilities = 0;
};

struct Keymap {
  xkb_context* xkb = nullptr;
  xkb_keymap* keymap = nullptr;
  xkb_state* state = nullptr;
  bool ctrlHeld = false;
};

Seat seat;
Keymap keys;

// A seat of version 3 or later keeps its keyboard and pointer objects until
// they are released: destroyed only, the compositor would go on sending
// them events for an object the client no longer has.
void LetGo(wl_keyboard*& keyboard) {
  if (keyboard == nullptr) return;
  if (wl_keyboard_get_version(keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION) {
    wl_keyboard_release(keyboard);
  } else {
    wl_keyboard_destroy(keyboard);
  }
  keyboard = nullptr;
}

void LetGo(wl_pointer*& pointer) {
  if (pointer == nullptr) return;
  if (wl_pointer_get_version(pointer) >= WL_POINTER_RELEASE_SINCE_VERSION) {
    wl_pointer_release(pointer);
  } else {
    wl_pointer_destroy(pointer);
  }
  pointer = nullptr;
}

void SyncCtrl() {
  const bool held = keys.state != nullptr &&
                    xkb_state_mod_name_is_active(keys.state, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0;
  if (held == keys.ctrlHeld) return;
  keys.ctrlHeld = held;
  SetCtrlHeld(held);
  InputArrived();
}

void KeymapEvent(void*, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
  // The keymap is text the compositor wrote; it is read within the size it
  // gives, whether or not it ends in the promised NUL.
  void* map = format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0
                  ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0)
                  : MAP_FAILED;
  close(fd);
  if (map == MAP_FAILED) return;
  const char* text = static_cast<const char*>(map);
  if (keys.xkb == nullptr) {
    // The keymap is all xkb reads: no include paths, no environment.
    keys.xkb = xkb_context_new(
        static_cast<xkb_context_flags>(XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    // Only its critical messages reach standard error, unless the user
    // asked for more (XKB_LOG_LEVEL, which the context has read).
    if (keys.xkb != nullptr && std::getenv("XKB_LOG_LEVEL") == nullptr)
      xkb_context_set_log_level(keys.xkb, XKB_LOG_LEVEL_CRITICAL);
  }
  xkb_keymap* keymap =
      keys.xkb != nullptr ? xkb_keymap_new_from_buffer(keys.xkb, text, strnlen(text, size),
                                                       XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS)
                          : nullptr;
  munmap(map, size);
  if (keymap == nullptr) return;
  xkb_state* state = xkb_state_new(keymap);
  if (state == nullptr) {
    xkb_keymap_unref(keymap);
    return;
  }
  if (keys.state != nullptr) xkb_state_unref(keys.state);
  if (keys.keymap != nullptr) xkb_keymap_unref(keys.keymap);
  keys.keymap = keymap;
  keys.state = state;
}

void KeyboardEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}

void KeyboardLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {
  // Keys released in another window never reach this one: let go of Ctrl.
  if (keys.state != nullptr) xkb_state_update_mask(keys.state, 0, 0, 0, 0, 0, 0);
  SyncCtrl();
}

void Key(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
  if (state != WL_KEYBOARD_KEY_STATE_PRESSED || keys.state == nullptr) return;
  const xkb_keycode_t code = key + 8;  // evdev codes, as xkb counts them
  const bool alt = xkb_state_mod_name_is_active(keys.state, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0;
  const PressedKey press = KeyFromKeysym(xkb_state_key_get_one_sym(keys.state, code), keys.ctrlHeld, alt);
  if (!EndsClock(press)) return;
  if (Options().windowed && IsFullScreenToggle(press)) {
    ToggleFullScreen();
    return;
  }
  PushKeystroke(KeystrokeByte(press));
  InputArrived();
}

void Modifiers(void*, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
               uint32_t group) {
  if (keys.state == nullptr) return;
  xkb_state_update_mask(keys.state, depressed, latched, locked, 0, 0, group);
  SyncCtrl();
}

void RepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}

const wl_keyboard_listener keyboardListener{KeymapEvent, KeyboardEnter, KeyboardLeave,
                                            Key,         Modifiers,     RepeatInfo};

// Full screen the pointer is hidden over the clock; a window leaves it as
// the compositor has it.
void PointerEnter(void*, wl_pointer* pointer, uint32_t serial, wl_surface*, wl_fixed_t, wl_fixed_t) {
  if (!Options().windowed) wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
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

void SeatCapabilities(void*, wl_seat* wlSeat, uint32_t capabilities) {
  seat.capabilities = capabilities;
  const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
  if (keyboard && seat.keyboard == nullptr) {
    seat.keyboard = wl_seat_get_keyboard(wlSeat);
    wl_keyboard_add_listener(seat.keyboard, &keyboardListener, nullptr);
  } else if (!keyboard) {
    LetGo(seat.keyboard);
  }
  WatchPointer();
}

void SeatName(void*, wl_seat*, const char*) {}

const wl_seat_listener seatListener{SeatCapabilities, SeatName};

}  // namespace

void WatchSeat(wl_seat* wlSeat) { wl_seat_add_listener(wlSeat, &seatListener, nullptr); }

void WatchPointer() {
  const bool wanted =
      (seat.capabilities & WL_SEAT_CAPABILITY_POINTER) != 0 && Surface() != nullptr && !Options().windowed;
  if (wanted && seat.pointer == nullptr) {
    seat.pointer = wl_seat_get_pointer(Globals().seat);
    wl_pointer_add_listener(seat.pointer, &pointerListener, nullptr);
  } else if (!wanted) {
    LetGo(seat.pointer);
  }
}

void ReleaseSeat() {
  LetGo(seat.keyboard);
  LetGo(seat.pointer);
  seat = Seat{};
}

void ForgetKeymap() {
  if (keys.state != nullptr) xkb_state_unref(keys.state);
  if (keys.keymap != nullptr) xkb_keymap_unref(keys.keymap);
  if (keys.xkb != nullptr) xkb_context_unref(keys.xkb);
  if (keys.ctrlHeld) SetCtrlHeld(false);
  keys = Keymap{};
}

}  // namespace wayland
