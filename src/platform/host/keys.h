// keys.h - which key presses end the clock: the one rule every host applies.
//
// The clock ends on a keystroke, as it did when it read the PC's keyboard
// buffer: every key that yields a character, and every other key that buffer
// held a code for (Esc, Enter, Tab, Backspace, the function keys, the arrows,
// Insert, Delete, Home, End, Page Up and Down, the keypad, Pause). Two kinds
// of keys are no keystroke and leave the clock running:
//
//   Modifier       keys that only change what other keys mean, and locks:
//                  Shift, Ctrl, Alt, the logo keys, AltGr and the other level
//                  and group shifts, Compose, Menu, Caps, Num and Scroll Lock.
//                  (Ctrl held is read as a state: it steps the themes.)
//   NotAKeystroke  keys the machine kept for itself (Print Screen, SysRq),
//                  the keys later keyboards added (volume, mute and the other
//                  media keys, brightness, the display switch, power, sleep
//                  and wake, eject, the browser, mail and launch keys), and a
//                  key with no symbol at all. Turning the volume down or
//                  taking a screenshot of the clock must not end it.
//
// A host classifies its keys by what the keyboard layout makes of them (the
// symbol), so that a key remapped to a letter is a keystroke and one remapped
// to Ctrl a modifier. KeysymKind does it for X keysyms, which is what
// xkbcommon hands a Wayland client (xkb_keysym_t); the SDL host applies the
// same rule to SDL's key codes, which SDL derives from the same keysyms.
#pragma once

#include <cstdint>  // keysyms

enum class KeyKind { Keystroke, Modifier, NotAKeystroke };

// The kind of a key by its X keysym.
KeyKind KeysymKind(uint32_t keysym);

// Whether a key of that kind ends the clock.
constexpr bool EndsClock(KeyKind kind) { return kind == KeyKind::Keystroke; }
