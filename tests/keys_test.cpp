#include "platform/host/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The sources' own names for their codes, so that the table is held to the
// systems' headers and not to a copy of itself. Win32's winuser.h is not on
// Linux: its values are written out, each with its name.
#if __has_include(<X11/keysym.h>) && __has_include(<linux/input-event-codes.h>)
#include <X11/XF86keysym.h>
#include <X11/keysym.h>
#include <linux/input-event-codes.h>
#define DESKCLOCK_KEY_HEADERS 1
#endif

namespace {

TEST(KeysTest, OnlyKeysTheKeyboardBufferHeldEndTheClock) {
  struct Case {
    uint32_t keysym;
    const char* name;
    KeyKind kind;
  };
  const Case cases[] = {
      // Characters, in any layout, and the other keys of the PC keyboard.
      {0x0061, "a", KeyKind::Keystroke},
      {0x0020, "space", KeyKind::Keystroke},
      {0x00E4, "adiaeresis", KeyKind::Keystroke},
      {0x06C1, "Cyrillic_a", KeyKind::Keystroke},
      {0x010020AC, "EuroSign (Unicode)", KeyKind::Keystroke},
      {0x0110FFFF, "the last Unicode keysym", KeyKind::Keystroke},
      {0xFF1B, "Escape", KeyKind::Keystroke},
      {0xFF0D, "Return", KeyKind::Keystroke},
      {0xFF09, "Tab", KeyKind::Keystroke},
      {0xFE20, "ISO_Left_Tab", KeyKind::Keystroke},
      {0xFF08, "BackSpace", KeyKind::Keystroke},
      {0xFFBE, "F1", KeyKind::Keystroke},
      {0xFFC8, "F11", KeyKind::Keystroke},
      {0xFF52, "Up", KeyKind::Keystroke},
      {0xFF63, "Insert", KeyKind::Keystroke},
      {0xFFFF, "Delete", KeyKind::Keystroke},
      {0xFF55, "Prior", KeyKind::Keystroke},
      {0xFF8D, "KP_Enter", KeyKind::Keystroke},
      {0xFFB5, "KP_5", KeyKind::Keystroke},
      {0xFF13, "Pause", KeyKind::Keystroke},
      {0xFE51, "dead_acute", KeyKind::Keystroke},
      // What only changes other keys.
      {0xFFE1, "Shift_L", KeyKind::Modifier},
      {0xFFE4, "Control_R", KeyKind::Modifier},
      {0xFFE5, "Caps_Lock", KeyKind::Modifier},
      {0xFFE9, "Alt_L", KeyKind::Modifier},
      {0xFFEB, "Super_L", KeyKind::Modifier},
      {0xFFEE, "Hyper_R", KeyKind::Modifier},
      {0xFE03, "ISO_Level3_Shift (AltGr)", KeyKind::Modifier},
      {0xFE08, "ISO_Next_Group", KeyKind::Modifier},
      {0xFE11, "ISO_Level5_Shift", KeyKind::Modifier},
      {0xFF7E, "Mode_switch", KeyKind::Modifier},
      {0xFF7F, "Num_Lock", KeyKind::Modifier},
      {0xFF14, "Scroll_Lock", KeyKind::Modifier},
      {0xFF67, "Menu", KeyKind::Modifier},
      {0xFF20, "Multi_key", KeyKind::Modifier},
      {0xFF21, "Kanji", KeyKind::Modifier},
      {0xFF23, "Henkan (Convert)", KeyKind::Modifier},
      {0xFF27, "Hiragana_Katakana", KeyKind::Modifier},
      {0xFF31, "Hangul", KeyKind::Modifier},
      {0xFF34, "Hangul_Hanja", KeyKind::Modifier},
      // What the machine kept, and what later keyboards added.
      {0xFF61, "Print", KeyKind::NotAKeystroke},
      {0xFF15, "Sys_Req", KeyKind::NotAKeystroke},
      {0x1008FF13, "XF86AudioRaiseVolume", KeyKind::NotAKeystroke},
      {0x1008FF11, "XF86AudioLowerVolume", KeyKind::NotAKeystroke},
      {0x1008FF12, "XF86AudioMute", KeyKind::NotAKeystroke},
      {0x1008FF14, "XF86AudioPlay", KeyKind::NotAKeystroke},
      {0x1008FF17, "XF86AudioNext", KeyKind::NotAKeystroke},
      {0x1008FF02, "XF86MonBrightnessUp", KeyKind::NotAKeystroke},
      {0x1008FF03, "XF86MonBrightnessDown", KeyKind::NotAKeystroke},
      {0x1008FF2A, "XF86PowerOff", KeyKind::NotAKeystroke},
      {0x1008FF2F, "XF86Sleep", KeyKind::NotAKeystroke},
      {0x1008FF2B, "XF86WakeUp", KeyKind::NotAKeystroke},
      {0x1008FF2C, "XF86Eject", KeyKind::NotAKeystroke},
      {0x1008FF59, "XF86Display", KeyKind::NotAKeystroke},
      {0x1008FF18, "XF86HomePage", KeyKind::NotAKeystroke},
      {0x1008FE01, "XF86Switch_VT_1", KeyKind::NotAKeystroke},
      {0x100810F4, "XF86BrightnessAuto", KeyKind::NotAKeystroke},
      {0x1008FFB2, "XF86AudioMicMute", KeyKind::NotAKeystroke},
      {0, "NoSymbol", KeyKind::NotAKeystroke},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeysymKind(c.keysym), c.kind) << c.name;
    EXPECT_EQ(EndsClock(KeysymKind(c.keysym)), c.kind == KeyKind::Keystroke) << c.name;
  }
}

#ifdef DESKCLOCK_KEY_HEADERS

// One key press as each source names it (0 or nullptr: it has no name for
// it), and what the rule makes of it.
struct Source {
  uint32_t keysym, virtualKey, evdev, hid;
  const char* domCode;
  const char* domKey;
};

std::string Describe(const Source& s) {
  return "keysym " + std::to_string(s.keysym) + " VK " + std::to_string(s.virtualKey) + " evdev " +
         std::to_string(s.evdev) + " HID " + std::to_string(s.hid) + " code " +
         (s.domCode ? s.domCode : "-") + " key " + (s.domKey ? s.domKey : "-");
}

// Every source's name of a key is the same key, of the same kind, leaving
// the same byte, toggling full screen alike.
TEST(KeyRuleTest, EverySourceNamesTheSameKey) {
  struct Case {
    Source source;
    Key key;
    KeyKind kind;
    char byte;     // with neither Ctrl nor Alt
    bool toggles;  // with Alt held
  };
  const Case cases[] = {
      {{XK_Escape, 0x1B, KEY_ESC, 0x29, "Escape", "Escape"}, Key::Escape, KeyKind::Keystroke, 27, false},
      {{XK_Return, 0x0D, KEY_ENTER, 0x28, "Enter", "Enter"}, Key::Enter, KeyKind::Keystroke, 13, true},
      {{XK_KP_Enter, 0, KEY_KPENTER, 0x58, "NumpadEnter", nullptr},
       Key::KeypadEnter,
       KeyKind::Keystroke,
       13,
       true},
      {{XK_Tab, 0x09, KEY_TAB, 0x2B, "Tab", "Tab"}, Key::Tab, KeyKind::Keystroke, 9, false},
      {{XK_ISO_Left_Tab, 0, 0, 0, nullptr, nullptr}, Key::Tab, KeyKind::Keystroke, 9, false},
      {{XK_BackSpace, 0x08, KEY_BACKSPACE, 0x2A, "Backspace", "Backspace"},
       Key::Backspace,
       KeyKind::Keystroke,
       8,
       false},
      {{XK_Delete, 0x2E, KEY_DELETE, 0x4C, "Delete", "Delete"}, Key::Delete, KeyKind::Keystroke, 127, false},
      {{XK_Up, 0x26, KEY_UP, 0x52, "ArrowUp", "ArrowUp"}, Key::Up, KeyKind::Keystroke, 0, false},
      {{XK_Next, 0x22, KEY_PAGEDOWN, 0x4E, "PageDown", "PageDown"},
       Key::PageDown,
       KeyKind::Keystroke,
       0,
       false},
      {{XK_Pause, 0x13, KEY_PAUSE, 0x48, "Pause", "Pause"}, Key::Pause, KeyKind::Keystroke, 0, false},
      {{XK_F1, 0x70, KEY_F1, 0x3A, "F1", "F1"}, Key::F1, KeyKind::Keystroke, 0, false},
      {{XK_F10, 0x79, KEY_F10, 0x43, "F10", "F10"}, Key::F10, KeyKind::Keystroke, 0, false},
      {{XK_F11, 0x7A, KEY_F11, 0x44, "F11", "F11"}, Key::F11, KeyKind::Keystroke, 0, true},
      {{XK_F12, 0x7B, KEY_F12, 0x45, "F12", "F12"}, Key::F12, KeyKind::Keystroke, 0, false},
      {{XK_F13, 0x7C, KEY_F13, 0x68, "F13", "F13"}, Key::F13, KeyKind::Keystroke, 0, false},
      {{XK_F24, 0x87, KEY_F24, 0x73, "F24", "F24"}, Key::F24, KeyKind::Keystroke, 0, false},
      // VK_LSHIFT, VK_SHIFT
      {{XK_Shift_L, 0xA0, KEY_LEFTSHIFT, 0xE1, "ShiftLeft", "Shift"},
       Key::Shift,
       KeyKind::Modifier,
       0,
       false},
      {{XK_Shift_R, 0x10, KEY_RIGHTSHIFT, 0xE5, "ShiftRight", nullptr},
       Key::Shift,
       KeyKind::Modifier,
       0,
       false},
      {{XK_Control_R, 0xA3, KEY_RIGHTCTRL, 0xE4, "ControlRight", "Control"},
       Key::Ctrl,
       KeyKind::Modifier,
       0,
       false},
      {{XK_Alt_L, 0x12, KEY_LEFTALT, 0xE2, "AltLeft", "Alt"}, Key::Alt, KeyKind::Modifier, 0, false},
      {{XK_ISO_Level3_Shift, 0, 0, 0, nullptr, "AltGraph"}, Key::AltGr, KeyKind::Modifier, 0, false},
      {{XK_ISO_Next_Group, 0, 0, 0, nullptr, nullptr}, Key::AltGr, KeyKind::Modifier, 0, false},
      // VK_LWIN
      {{XK_Super_L, 0x5B, KEY_LEFTMETA, 0xE3, "MetaLeft", "Meta"}, Key::Logo, KeyKind::Modifier, 0, false},
      {{XK_Caps_Lock, 0x14, KEY_CAPSLOCK, 0x39, "CapsLock", "CapsLock"},
       Key::CapsLock,
       KeyKind::Modifier,
       0,
       false},
      {{XK_Num_Lock, 0x90, KEY_NUMLOCK, 0x53, "NumLock", "NumLock"},
       Key::NumLock,
       KeyKind::Modifier,
       0,
       false},
      {{XK_Scroll_Lock, 0x91, KEY_SCROLLLOCK, 0x47, "ScrollLock", "ScrollLock"},
       Key::ScrollLock,
       KeyKind::Modifier,
       0,
       false},
      // VK_APPS; evdev calls the PC's menu key KEY_COMPOSE
      {{XK_Menu, 0x5D, KEY_COMPOSE, 0x65, "ContextMenu", "ContextMenu"},
       Key::Menu,
       KeyKind::Modifier,
       0,
       false},
      {{XK_Multi_key, 0, 0, 0, nullptr, "Compose"}, Key::Compose, KeyKind::Modifier, 0, false},
      {{0, 0, KEY_FN, 0, "Fn", "Fn"}, Key::Fn, KeyKind::Modifier, 0, false},
      // VK_CONVERT, VK_NONCONVERT, VK_KANA, VK_KANJI, VK_PROCESSKEY
      {{XK_Henkan, 0x1C, KEY_HENKAN, 0x8A, "Convert", "Convert"},
       Key::InputMethod,
       KeyKind::Modifier,
       0,
       false},
      {{XK_Muhenkan, 0x1D, KEY_MUHENKAN, 0x8B, "NonConvert", "NonConvert"},
       Key::InputMethod,
       KeyKind::Modifier,
       0,
       false},
      {{XK_Hiragana_Katakana, 0x15, KEY_KATAKANAHIRAGANA, 0x88, "KanaMode", "KanaMode"},
       Key::InputMethod,
       KeyKind::Modifier,
       0,
       false},
      {{XK_Kanji, 0x19, 0, 0, nullptr, "KanjiMode"}, Key::InputMethod, KeyKind::Modifier, 0, false},
      {{XK_Hangul, 0, KEY_HANGEUL, 0x90, "Lang1", "HangulMode"},
       Key::InputMethod,
       KeyKind::Modifier,
       0,
       false},
      {{XK_Zenkaku_Hankaku, 0, KEY_ZENKAKUHANKAKU, 0, nullptr, "ZenkakuHankaku"},
       Key::InputMethod,
       KeyKind::Modifier,
       0,
       false},
      {{0, 0xE5, 0, 0, nullptr, "Process"}, Key::InputMethod, KeyKind::Modifier, 0, false},
      // VK_SNAPSHOT; evdev calls Print Screen KEY_SYSRQ
      {{XK_Print, 0x2C, KEY_SYSRQ, 0x46, "PrintScreen", "PrintScreen"},
       Key::PrintScreen,
       KeyKind::NotAKeystroke,
       0,
       false},
      {{XK_Sys_Req, 0, 0, 0x9A, nullptr, nullptr}, Key::SysRq, KeyKind::NotAKeystroke, 0, false},
      // VK_VOLUME_UP, VK_VOLUME_DOWN, VK_VOLUME_MUTE, VK_MEDIA_PLAY_PAUSE, VK_MEDIA_NEXT_TRACK
      {{XF86XK_AudioRaiseVolume, 0xAF, KEY_VOLUMEUP, 0x80, "AudioVolumeUp", "AudioVolumeUp"},
       Key::VolumeUp,
       KeyKind::NotAKeystroke,
       0,
       false},
      {{XF86XK_AudioLowerVolume, 0xAE, KEY_VOLUMEDOWN, 0x81, "AudioVolumeDown", "AudioVolumeDown"},
       Key::VolumeDown,
       KeyKind::NotAKeystroke,
       0,
       false},
      {{XF86XK_AudioMute, 0xAD, KEY_MUTE, 0x7F, "AudioVolumeMute", "AudioVolumeMute"},
       Key::Mute,
       KeyKind::NotAKeystroke,
       0,
       false},
      {{XF86XK_AudioPlay, 0xB3, KEY_PLAYPAUSE, 0, "MediaPlayPause", "MediaPlayPause"},
       Key::MediaPlayPause,
       KeyKind::NotAKeystroke,
       0,
       false},
      {{XF86XK_AudioNext, 0xB0, KEY_NEXTSONG, 0, "MediaTrackNext", "MediaTrackNext"},
       Key::MediaNext,
       KeyKind::NotAKeystroke,
       0,
       false},
      {{XF86XK_MonBrightnessUp, 0, KEY_BRIGHTNESSUP, 0, nullptr, "BrightnessUp"},
       Key::BrightnessUp,
       KeyKind::NotAKeystroke,
       0,
       false},
      {{XF86XK_PowerOff, 0, KEY_POWER, 0x66, "Power", "Power"}, Key::Power, KeyKind::NotAKeystroke, 0, false},
      // VK_SLEEP
      {{XF86XK_Sleep, 0x5F, KEY_SLEEP, 0, "Sleep", "Standby"}, Key::Sleep, KeyKind::NotAKeystroke, 0, false},
      {{XF86XK_Eject, 0, KEY_EJECTCD, 0, "Eject", "Eject"}, Key::Eject, KeyKind::NotAKeystroke, 0, false},
      // VK_BROWSER_HOME, VK_LAUNCH_MAIL
      {{XF86XK_HomePage, 0xAC, KEY_HOMEPAGE, 0, "BrowserHome", "BrowserHome"},
       Key::Browser,
       KeyKind::NotAKeystroke,
       0,
       false},
      {{XF86XK_Mail, 0xB4, KEY_MAIL, 0, "LaunchMail", "LaunchMail"},
       Key::Launch,
       KeyKind::NotAKeystroke,
       0,
       false},
  };
  for (const Case& c : cases) {
    const Source& s = c.source;
    std::vector<PressedKey> presses;
    if (s.keysym != 0) presses.push_back(KeyFromKeysym(s.keysym, false, true));
    if (s.virtualKey != 0) presses.push_back(KeyFromVirtualKey(s.virtualKey, 0, false, true));
    if (s.evdev != 0) presses.push_back(KeyFromEvdev(s.evdev, 0, false, true));
    if (s.hid != 0) presses.push_back(KeyFromHidUsage(s.hid, 0, false, true));
    if (s.domKey != nullptr) presses.push_back(KeyFromDom("", s.domKey, false, true));
    if (s.domCode != nullptr) presses.push_back(KeyFromDom(s.domCode, "Unidentified", false, true));
    for (const PressedKey& press : presses) {
      EXPECT_EQ(press.key, c.key) << Describe(s);
      EXPECT_EQ(KindOf(press.key), c.kind) << Describe(s);
      EXPECT_EQ(IsFullScreenToggle(press), c.toggles) << Describe(s);
      PressedKey plain = press;
      plain.alt = false;
      EXPECT_EQ(KeystrokeByte(plain), c.byte) << Describe(s);
      // Alt+Enter toggles; Enter alone, or with Ctrl, does not.
      if (c.key != Key::F11) {
        EXPECT_FALSE(IsFullScreenToggle(plain)) << Describe(s);
      }
    }
  }
}

// A key that types a character is a keystroke whatever its source, and
// leaves that character, or with Ctrl and a letter the letter's control
// code, whatever the layout and Shift made of the letter.
TEST(KeyRuleTest, CharactersLeaveTheirByteAndCtrlLettersTheirControlCode) {
  struct Case {
    const char* name;
    PressedKey press;
    char byte;
  };
  const Case cases[] = {
      {"keysym a", KeyFromKeysym(XK_a, false, false), 'a'},
      {"keysym A, Shift", KeyFromKeysym(XK_A, false, false), 'A'},
      {"keysym space", KeyFromKeysym(XK_space, false, false), ' '},
      {"keysym Ctrl+a", KeyFromKeysym(XK_a, true, false), 1},
      {"keysym Ctrl+Shift+Z", KeyFromKeysym(XK_Z, true, false), 26},
      {"keysym Ctrl+5: no control code", KeyFromKeysym(XK_5, true, false), '5'},
      {"keysym KP_5", KeyFromKeysym(XK_KP_5, false, false), '5'},
      {"keysym KP_Multiply", KeyFromKeysym(XK_KP_Multiply, false, false), '*'},
      {"keysym adiaeresis: outside ASCII", KeyFromKeysym(XK_adiaeresis, false, false), 0},
      {"keysym Cyrillic_a", KeyFromKeysym(XK_Cyrillic_a, true, false), 0},
      {"VK A as typed", KeyFromVirtualKey('A', U'a', false, false), 'a'},
      {"VK A with Ctrl: ToUnicode gives 1", KeyFromVirtualKey('A', 1, true, false), 1},
      {"VK Q with Ctrl, no character", KeyFromVirtualKey('Q', 0, true, false), 17},
      {"VK_OEM_1 on a US layout", KeyFromVirtualKey(0xBA, U';', false, false), ';'},
      {"VK_NUMPAD5", KeyFromVirtualKey(0x65, U'5', false, false), '5'},
      {"VK_SPACE", KeyFromVirtualKey(0x20, 0, false, false), ' '},
      {"DOM a", KeyFromDom("KeyA", "a", false, false), 'a'},
      {"DOM Ctrl+a", KeyFromDom("KeyA", "a", true, false), 1},
      {"DOM Ctrl+A on AZERTY's Q", KeyFromDom("KeyQ", "A", true, false), 1},
      {"DOM Ctrl+ф: no letter", KeyFromDom("KeyA", "ф", true, false), 0},
      {"DOM space", KeyFromDom("Space", " ", false, false), ' '},
      {"DOM Euro sign", KeyFromDom("KeyE", "€", false, false), 0},
      {"DOM emoji", KeyFromDom("", "😀", false, false), 0},
      {"DOM unidentified letter key", KeyFromDom("KeyA", "Unidentified", false, false), 0},
      {"evdev KEY_A, no layout", KeyFromEvdev(KEY_A, 0, false, false), 'a'},
      {"evdev Ctrl+KEY_C, no layout", KeyFromEvdev(KEY_C, 0, true, false), 3},
      {"evdev KEY_Q on AZERTY", KeyFromEvdev(KEY_Q, U'a', true, false), 1},
      {"evdev KEY_SLASH", KeyFromEvdev(KEY_SLASH, 0, false, false), '/'},
      {"evdev KEY_SPACE", KeyFromEvdev(KEY_SPACE, 0, false, false), ' '},
      {"evdev KEY_KP5", KeyFromEvdev(KEY_KP5, U'5', false, false), '5'},
      {"evdev KEY_102ND", KeyFromEvdev(KEY_102ND, 0, false, false), 0},
      {"HID a", KeyFromHidUsage(0x04, U'a', true, false), 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.press.key, Key::Character) << c.name;
    EXPECT_TRUE(EndsClock(c.press)) << c.name;
    EXPECT_EQ(KeystrokeByte(c.press), c.byte) << c.name;
    EXPECT_FALSE(IsFullScreenToggle(c.press)) << c.name;
  }
}

// Keys no row names: each source's own ranges say what they are, and the
// layout's name wins over where the key lies.
TEST(KeyRuleTest, KeysNoRowNamesFollowTheirSourcesRanges) {
  struct Case {
    const char* name;
    PressedKey press;
    KeyKind kind;
  };
  const Case cases[] = {
      {"keysym NoSymbol", KeyFromKeysym(0, false, false), KeyKind::NotAKeystroke},
      {"keysym XF86AudioMicMute", KeyFromKeysym(XF86XK_AudioMicMute, false, false), KeyKind::NotAKeystroke},
      {"keysym XF86Switch_VT_1", KeyFromKeysym(XF86XK_Switch_VT_1, false, false), KeyKind::NotAKeystroke},
      {"keysym dead_acute", KeyFromKeysym(XK_dead_acute, false, false), KeyKind::Keystroke},
      {"DOM dead key", KeyFromDom("BracketLeft", "Dead", false, false), KeyKind::Keystroke},
      {"keysym Help", KeyFromKeysym(XK_Help, false, false), KeyKind::Keystroke},
      {"keysym KP_Home", KeyFromKeysym(XK_KP_Home, false, false), KeyKind::Keystroke},
      {"keysym Hangul_Jamo", KeyFromKeysym(XK_Hangul_Jamo, false, false), KeyKind::Modifier},
      {"VK none", KeyFromVirtualKey(0, 0, false, false), KeyKind::NotAKeystroke},
      {"VK 0xFF (no mapping)", KeyFromVirtualKey(0xFF, 0, false, false), KeyKind::NotAKeystroke},
      {"VK_CLEAR", KeyFromVirtualKey(0x0C, 0, false, false), KeyKind::Keystroke},
      {"VK_LAUNCH_APP2", KeyFromVirtualKey(0xB7, 0, false, false), KeyKind::NotAKeystroke},
      {"evdev KEY_RESERVED", KeyFromEvdev(KEY_RESERVED, 0, false, false), KeyKind::NotAKeystroke},
      {"evdev KEY_MICMUTE", KeyFromEvdev(KEY_MICMUTE, 0, false, false), KeyKind::NotAKeystroke},
      {"evdev KEY_PRINT", KeyFromEvdev(KEY_PRINT, 0, false, false), KeyKind::NotAKeystroke},
      {"evdev KEY_KPEQUAL", KeyFromEvdev(KEY_KPEQUAL, 0, false, false), KeyKind::Keystroke},
      {"evdev KEY_YEN", KeyFromEvdev(KEY_YEN, 0, false, false), KeyKind::Keystroke},
      {"HID none", KeyFromHidUsage(0, 0, false, false), KeyKind::NotAKeystroke},
      {"HID Undo", KeyFromHidUsage(0x7A, 0, false, false), KeyKind::Keystroke},
      {"HID Language 3", KeyFromHidUsage(0x92, 0, false, false), KeyKind::Modifier},
      {"HID International 3 (Yen)", KeyFromHidUsage(0x89, 0, false, false), KeyKind::Keystroke},
      {"HID past the modifiers", KeyFromHidUsage(0xF0, 0, false, false), KeyKind::NotAKeystroke},
      {"DOM nothing", KeyFromDom("", "", false, false), KeyKind::NotAKeystroke},
      {"DOM unidentified", KeyFromDom("", "Unidentified", false, false), KeyKind::NotAKeystroke},
      {"DOM a name of no key here", KeyFromDom("", "MicrophoneToggle", false, false), KeyKind::NotAKeystroke},
      {"DOM Caps Lock made Ctrl", KeyFromDom("CapsLock", "Control", false, false), KeyKind::Modifier},
      {"DOM volume key made a letter", KeyFromDom("AudioVolumeUp", "x", false, false), KeyKind::Keystroke},
      {"DOM numpad 5 without Num Lock", KeyFromDom("Numpad5", "Clear", false, false), KeyKind::Keystroke},
      {"DOM IME composing", KeyFromDom("KeyA", "Process", false, false), KeyKind::Modifier},
  };
  for (const Case& c : cases) EXPECT_EQ(KindOf(c.press.key), c.kind) << c.name;
}

#endif  // DESKCLOCK_KEY_HEADERS

}  // namespace
