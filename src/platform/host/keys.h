// keys.h - which key presses end the clock, the byte they leave and the
// full-screen toggle: the one rule every host applies, whatever names its
// keys.
//
// The clock ends on a keystroke, as it did when it read the PC's keyboard
// buffer: every key that yields a character, and every other key that buffer
// held a code for (Esc, Enter, Tab, Backspace, the function keys, the arrows,
// Insert, Delete, Home, End, Page Up and Down, the keypad, Pause). Two kinds
// of keys are no keystroke and leave the clock running:
//
//   Modifier       keys that only change what other keys mean, and locks:
//                  Shift, Ctrl, Alt, the logo keys, AltGr and the other level
//                  and group shifts, Compose, Menu, Caps, Num and Scroll Lock,
//                  Fn, and the input method's keys (Kana, Kanji, Convert,
//                  Hangul...), which switch what the other keys type.
//                  (Ctrl held is read as a state: it steps the themes.)
//   NotAKeystroke  keys the machine kept for itself (Print Screen, SysRq),
//                  the keys later keyboards added (volume, mute and the other
//                  media keys, brightness, the display switch, power, sleep
//                  and wake, eject, the browser, mail and launch keys), and a
//                  key with no name at all. Turning the volume down or
//                  taking a screenshot of the clock must not end it.
//
// Every host describes a key press the same way (PressedKey: the key as the
// layout names it, the character it types, Ctrl and Alt), made from what
// its system hands it by one of the KeyFrom functions below, and asks
// the rule of that description alone:
//
//   X keysyms (xkbcommon's xkb_keysym_t, Xlib's KeySym)   KeyFromKeysym
//   Win32 virtual-key codes (WM_KEYDOWN's wParam)         KeyFromVirtualKey
//   DOM KeyboardEvent.code and .key                       KeyFromDom
//   Linux evdev key codes (input-event-codes.h)           KeyFromEvdev
//   USB HID keyboard usages (SDL's scan codes)            KeyFromHidUsage
//
// The names come from one table in keys.cpp, a row per key and a column per
// source. A host classifies by what the layout makes of a key where its
// system says so (the keysym, the virtual key, DOM's `key`), so that a key
// remapped to a letter is a keystroke and one remapped to Ctrl a modifier;
// physical codes (evdev, HID, DOM's `code`) are for where nothing else is
// known.
#pragma once

#include <cstdint>      // the sources' codes
#include <string_view>  // DOM's names

enum class KeyKind { Keystroke, Modifier, NotAKeystroke };

// A key as the layout names it. Character is every key that types one
// (letters, digits, punctuation, space, the keypad's digits and signs);
// Other is a keystroke this list does not name (a dead key, Help, Undo).
enum class Key : uint8_t {
  Unknown,  // nothing names it: no keystroke
  Character,
  Other,
  // Keystrokes with names.
  Escape,
  Enter,
  KeypadEnter,
  Tab,
  Backspace,
  Delete,
  Insert,
  Home,
  End,
  PageUp,
  PageDown,
  Left,
  Right,
  Up,
  Down,
  Pause,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  F13,
  F14,
  F15,
  F16,
  F17,
  F18,
  F19,
  F20,
  F21,
  F22,
  F23,
  F24,
  // Modifiers and locks.
  Shift,
  Ctrl,
  Alt,
  AltGr,  // and the other level and group shifts
  Logo,   // Super, Meta, Hyper, the Windows keys
  Menu,
  Compose,
  Fn,
  CapsLock,
  NumLock,
  ScrollLock,
  InputMethod,  // Kana, Kanji, Convert, Non-convert, Hangul, Hanja, Eisu...
  // Not keystrokes.
  PrintScreen,
  SysRq,
  VolumeUp,
  VolumeDown,
  Mute,
  MediaPlayPause,
  MediaStop,
  MediaNext,
  MediaPrevious,
  BrightnessUp,
  BrightnessDown,
  DisplaySwitch,
  Power,
  Sleep,
  Wake,
  Eject,
  Browser,   // back, forward, refresh, search, favourites, home
  Launch,    // mail, media player, calculator, the launch keys
  Consumer,  // every other key of the later keyboards (a vendor's keys)
};

// One key press, from any source: the key, the character the layout types
// with it (Unicode; 0 when none or unknown) and the modifiers held.
struct PressedKey {
  Key key = Key::Unknown;
  char32_t character = 0;
  bool ctrl = false, alt = false;
};

// What a key is, and whether a key of that kind ends the clock.
KeyKind KindOf(Key key);
constexpr bool EndsClock(KeyKind kind) { return kind == KeyKind::Keystroke; }
inline bool EndsClock(const PressedKey& press) { return EndsClock(KindOf(press.key)); }

// The byte the keyboard buffer would hold for a keystroke: ASCII, Ctrl with
// a letter its control code whatever else the layout makes of it (Ctrl+C is
// 3), Esc 27, Enter 13, Tab 9, Backspace 8, Delete 127, 0 for a key with
// none (an arrow, F1, a character outside ASCII).
char KeystrokeByte(const PressedKey& press);

// F11 or Alt+Enter: in a window of the clock's own they switch between it
// and full screen, as in most desktop programs; elsewhere they are
// keystrokes like any other.
bool IsFullScreenToggle(const PressedKey& press);

// The descriptions of each source's key presses. `character` is what the
// system's layout types with the key, where the source does not carry it.
PressedKey KeyFromKeysym(uint32_t keysym, bool ctrl, bool alt);
PressedKey KeyFromVirtualKey(uint32_t virtualKey, char32_t character, bool ctrl, bool alt);
// DOM's `key` first (the layout's name); `code` (where the key lies) when
// `key` is "Unidentified" or names nothing here.
PressedKey KeyFromDom(std::string_view code, std::string_view key, bool ctrl, bool alt);
// Without a character (no layout read), a letter or digit key types what it
// does on a US layout, so that Ctrl+letter still has its control code.
PressedKey KeyFromEvdev(uint32_t code, char32_t character, bool ctrl, bool alt);
PressedKey KeyFromHidUsage(uint32_t usage, char32_t character, bool ctrl, bool alt);

// The kind of a key by its X keysym alone.
inline KeyKind KeysymKind(uint32_t keysym) { return KindOf(KeyFromKeysym(keysym, false, false).key); }
