// wayland_keys.h - what a key pressed on a Wayland keyboard is to the clock.
//
// The same rules as in an X11 window: a key that only changes what other
// keys mean (Shift, Ctrl, Alt, the logo keys, the locks) is no keystroke
// held alone, and neither is a key that a PC's keyboard buffer never held
// (volume, the other media keys, brightness, Print Screen, power, sleep):
// the system acts on those, and turning the volume down must not end the
// clock. Every other key is one.
#pragma once

#include <cstdint>  // keysyms and code points

// The keystroke a key gives: the character (ASCII; a control code for Ctrl
// with a letter; 0 for a key with no character, such as an arrow or F1),
// or -1 when the key is no keystroke. `keysym` is the xkb keysym the key
// has in the current state, `utf32` the character xkb gives it (0: none).
int KeystrokeOfKey(uint32_t keysym, uint32_t utf32, bool ctrlHeld);
