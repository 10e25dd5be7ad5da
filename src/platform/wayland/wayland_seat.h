// wayland_seat.h - the Wayland host's seat: the keyboard through
// libxkbcommon (the compositor's keymap, the keys that end the clock, Ctrl
// held, F11 and Alt+Enter in a window) and the pointer, asked for only full
// screen, to hide it.
#pragma once

#include <cstdint>  // keysyms, characters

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

// The character a keystroke leaves in the keyboard buffer: ASCII, Ctrl
// with a letter its control code whatever the layout (Ctrl+C is 3), 0 for a
// key with no character (an arrow, F1). `utf32` is what the keymap makes of
// the key.
char CharacterOf(uint32_t keysym, uint32_t utf32, bool ctrlHeld);

// Whether a key switches a window of the clock's own to full screen and
// back: F11, and Enter with Alt held.
bool IsFullScreenToggle(uint32_t keysym, bool altHeld);

}  // namespace wayland
