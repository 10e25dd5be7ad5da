// wayland_seat.h - the Wayland host's seat: the keyboard through
// libxkbcommon (the compositor's keymap, its keysyms put to the key rule of
// platform/host/keys.h, Ctrl held) and the pointer, asked for only full
// screen, to hide it.
#pragma once

struct wl_seat;

namespace wayland {

// Follows the seat's capabilities: a keyboard while it has one, the pointer
// while WatchPointer wants it.
void WatchSeat(wl_seat* seat);
// Asks for the pointer full screen once the surface is there, so that it
// is hidden over the clock; a window leaves it alone, so that its motion
// never wakes the clock for nothing.
void WatchPointer();
// Lets go of the keyboard and the pointer, as the connection closes.
void ReleaseSeat();
// Forgets the keymap and lets go of Ctrl, as the window closes.
void ForgetKeymap();

}  // namespace wayland
