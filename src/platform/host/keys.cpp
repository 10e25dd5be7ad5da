#include "platform/host/keys.h"

#include <algorithm>  // any_of
#include <array>      // the table

namespace {

// Whether a key switches full screen: always (F11) or with Alt (Enter).
enum class Toggle : uint8_t { No, Always, WithAlt };

// One key's names in every source (0 or "": that source has no name for
// it), its kind, the byte it leaves and whether it toggles full screen. A
// key may take more than one row where a source has more than one name for
// it (left and right Shift, Print and Print Screen); its first row says its
// kind. The values are X's keysymdef.h and XF86keysym.h, Win32's winuser.h,
// Linux's input-event-codes.h, the USB HID usage tables (keyboard page) and
// the UI Events KeyboardEvent code and key values.
struct KeyRow {
  Key key;
  KeyKind kind;
  uint32_t keysym;
  uint16_t virtualKey;
  uint16_t evdev;
  uint16_t hid;
  std::string_view domCode;
  std::string_view domKey;
  char byte = 0;
  Toggle toggle = Toggle::No;
};

constexpr KeyKind K = KeyKind::Keystroke;
constexpr KeyKind M = KeyKind::Modifier;
constexpr KeyKind N = KeyKind::NotAKeystroke;

// clang-format off
constexpr std::array Table = {
    //     key                kind keysym      VK    evdev  HID   DOM code              DOM key
    KeyRow{Key::Escape,         K, 0xFF1B,     0x1B,   1, 0x29, "Escape",             "Escape",      27},
    KeyRow{Key::Enter,          K, 0xFF0D,     0x0D,  28, 0x28, "Enter",              "Enter",       13, Toggle::WithAlt},
    KeyRow{Key::KeypadEnter,    K, 0xFF8D,     0,     96, 0x58, "NumpadEnter",        "",            13, Toggle::WithAlt},
    KeyRow{Key::Tab,            K, 0xFF09,     0x09,  15, 0x2B, "Tab",                "Tab",          9},
    KeyRow{Key::Tab,            K, 0xFE20,     0,      0, 0,    "",                   "",             9},  // ISO_Left_Tab
    KeyRow{Key::Backspace,      K, 0xFF08,     0x08,  14, 0x2A, "Backspace",          "Backspace",    8},
    KeyRow{Key::Delete,         K, 0xFFFF,     0x2E, 111, 0x4C, "Delete",             "Delete",     127},
    KeyRow{Key::Insert,         K, 0xFF63,     0x2D, 110, 0x49, "Insert",             "Insert"},
    KeyRow{Key::Home,           K, 0xFF50,     0x24, 102, 0x4A, "Home",               "Home"},
    KeyRow{Key::End,            K, 0xFF57,     0x23, 107, 0x4D, "End",                "End"},
    KeyRow{Key::PageUp,         K, 0xFF55,     0x21, 104, 0x4B, "PageUp",             "PageUp"},
    KeyRow{Key::PageDown,       K, 0xFF56,     0x22, 109, 0x4E, "PageDown",           "PageDown"},
    KeyRow{Key::Left,           K, 0xFF51,     0x25, 105, 0x50, "ArrowLeft",          "ArrowLeft"},
    KeyRow{Key::Up,             K, 0xFF52,     0x26, 103, 0x52, "ArrowUp",            "ArrowUp"},
    KeyRow{Key::Right,          K, 0xFF53,     0x27, 106, 0x4F, "ArrowRight",         "ArrowRight"},
    KeyRow{Key::Down,           K, 0xFF54,     0x28, 108, 0x51, "ArrowDown",          "ArrowDown"},
    KeyRow{Key::Pause,          K, 0xFF13,     0x13, 119, 0x48, "Pause",              "Pause"},
    KeyRow{Key::F1,             K, 0xFFBE,     0x70,  59, 0x3A, "F1",                 "F1"},
    KeyRow{Key::F2,             K, 0xFFBF,     0x71,  60, 0x3B, "F2",                 "F2"},
    KeyRow{Key::F3,             K, 0xFFC0,     0x72,  61, 0x3C, "F3",                 "F3"},
    KeyRow{Key::F4,             K, 0xFFC1,     0x73,  62, 0x3D, "F4",                 "F4"},
    KeyRow{Key::F5,             K, 0xFFC2,     0x74,  63, 0x3E, "F5",                 "F5"},
    KeyRow{Key::F6,             K, 0xFFC3,     0x75,  64, 0x3F, "F6",                 "F6"},
    KeyRow{Key::F7,             K, 0xFFC4,     0x76,  65, 0x40, "F7",                 "F7"},
    KeyRow{Key::F8,             K, 0xFFC5,     0x77,  66, 0x41, "F8",                 "F8"},
    KeyRow{Key::F9,             K, 0xFFC6,     0x78,  67, 0x42, "F9",                 "F9"},
    KeyRow{Key::F10,            K, 0xFFC7,     0x79,  68, 0x43, "F10",                "F10"},
    KeyRow{Key::F11,            K, 0xFFC8,     0x7A,  87, 0x44, "F11",                "F11",          0, Toggle::Always},
    KeyRow{Key::F12,            K, 0xFFC9,     0x7B,  88, 0x45, "F12",                "F12"},
    KeyRow{Key::F13,            K, 0xFFCA,     0x7C, 183, 0x68, "F13",                "F13"},
    KeyRow{Key::F14,            K, 0xFFCB,     0x7D, 184, 0x69, "F14",                "F14"},
    KeyRow{Key::F15,            K, 0xFFCC,     0x7E, 185, 0x6A, "F15",                "F15"},
    KeyRow{Key::F16,            K, 0xFFCD,     0x7F, 186, 0x6B, "F16",                "F16"},
    KeyRow{Key::F17,            K, 0xFFCE,     0x80, 187, 0x6C, "F17",                "F17"},
    KeyRow{Key::F18,            K, 0xFFCF,     0x81, 188, 0x6D, "F18",                "F18"},
    KeyRow{Key::F19,            K, 0xFFD0,     0x82, 189, 0x6E, "F19",                "F19"},
    KeyRow{Key::F20,            K, 0xFFD1,     0x83, 190, 0x6F, "F20",                "F20"},
    KeyRow{Key::F21,            K, 0xFFD2,     0x84, 191, 0x70, "F21",                "F21"},
    KeyRow{Key::F22,            K, 0xFFD3,     0x85, 192, 0x71, "F22",                "F22"},
    KeyRow{Key::F23,            K, 0xFFD4,     0x86, 193, 0x72, "F23",                "F23"},
    KeyRow{Key::F24,            K, 0xFFD5,     0x87, 194, 0x73, "F24",                "F24"},

    KeyRow{Key::Shift,          M, 0xFFE1,     0xA0,  42, 0xE1, "ShiftLeft",          "Shift"},
    KeyRow{Key::Shift,          M, 0xFFE2,     0xA1,  54, 0xE5, "ShiftRight",         ""},
    KeyRow{Key::Shift,          M, 0,          0x10,   0, 0,    "",                   ""},
    KeyRow{Key::Ctrl,           M, 0xFFE3,     0xA2,  29, 0xE0, "ControlLeft",        "Control"},
    KeyRow{Key::Ctrl,           M, 0xFFE4,     0xA3,  97, 0xE4, "ControlRight",       ""},
    KeyRow{Key::Ctrl,           M, 0,          0x11,   0, 0,    "",                   ""},
    KeyRow{Key::Alt,            M, 0xFFE9,     0xA4,  56, 0xE2, "AltLeft",            "Alt"},
    KeyRow{Key::Alt,            M, 0xFFEA,     0xA5, 100, 0xE6, "AltRight",           ""},
    KeyRow{Key::Alt,            M, 0,          0x12,   0, 0,    "",                   ""},
    KeyRow{Key::AltGr,          M, 0xFE03,     0,      0, 0,    "",                   "AltGraph"},  // ISO_Level3_Shift
    KeyRow{Key::AltGr,          M, 0xFF7E,     0,      0, 0,    "",                   ""},  // Mode_switch
    KeyRow{Key::Logo,           M, 0xFFEB,     0x5B, 125, 0xE3, "MetaLeft",           "Meta"},  // Super_L
    KeyRow{Key::Logo,           M, 0xFFEC,     0x5C, 126, 0xE7, "MetaRight",          "Super"},
    KeyRow{Key::Logo,           M, 0xFFE7,     0,      0, 0,    "OSLeft",             "OS"},  // Meta_L
    KeyRow{Key::Logo,           M, 0xFFE8,     0,      0, 0,    "OSRight",            "Hyper"},
    KeyRow{Key::Logo,           M, 0xFFED,     0,      0, 0,    "",                   ""},  // Hyper_L
    KeyRow{Key::Logo,           M, 0xFFEE,     0,      0, 0,    "",                   ""},
    KeyRow{Key::Menu,           M, 0xFF67,     0x5D, 127, 0x65, "ContextMenu",        "ContextMenu"},
    KeyRow{Key::Menu,           M, 0,          0,    139, 0x76, "",                   ""},
    KeyRow{Key::Compose,        M, 0xFF20,     0,      0, 0,    "",                   "Compose"},  // Multi_key
    KeyRow{Key::Fn,             M, 0,          0,  0x1D0, 0,    "Fn",                 "Fn"},
    KeyRow{Key::Fn,             M, 0,          0,      0, 0,    "FnLock",             "FnLock"},
    KeyRow{Key::Fn,             M, 0,          0,      0, 0,    "",                   "Symbol"},
    KeyRow{Key::Fn,             M, 0,          0,      0, 0,    "",                   "SymbolLock"},
    KeyRow{Key::CapsLock,       M, 0xFFE5,     0x14,  58, 0x39, "CapsLock",           "CapsLock"},
    KeyRow{Key::CapsLock,       M, 0xFFE6,     0,      0, 0,    "",                   ""},  // Shift_Lock
    KeyRow{Key::NumLock,        M, 0xFF7F,     0x90,  69, 0x53, "NumLock",            "NumLock"},
    KeyRow{Key::ScrollLock,     M, 0xFF14,     0x91,  70, 0x47, "ScrollLock",         "ScrollLock"},
    KeyRow{Key::InputMethod,    M, 0xFF21,     0x19,   0, 0,    "",                   "KanjiMode"},  // Kanji, Hanja's VK
    KeyRow{Key::InputMethod,    M, 0xFF22,     0x1D,  94, 0x8B, "NonConvert",         "NonConvert"},
    KeyRow{Key::InputMethod,    M, 0xFF23,     0x1C,  92, 0x8A, "Convert",            "Convert"},
    KeyRow{Key::InputMethod,    M, 0xFF27,     0x15,  93, 0x88, "KanaMode",           "KanaMode"},  // Kana, Hangul's VK
    KeyRow{Key::InputMethod,    M, 0xFF25,     0,     91, 0,    "Lang4",              "Hiragana"},
    KeyRow{Key::InputMethod,    M, 0xFF26,     0,     90, 0,    "Lang3",              "Katakana"},
    KeyRow{Key::InputMethod,    M, 0xFF2A,     0xF3,  85, 0,    "Lang5",              "ZenkakuHankaku"},
    KeyRow{Key::InputMethod,    M, 0,          0xF4,   0, 0,    "",                   "Zenkaku"},
    KeyRow{Key::InputMethod,    M, 0,          0,      0, 0,    "",                   "Hankaku"},
    KeyRow{Key::InputMethod,    M, 0,          0,      0, 0,    "",                   "HiraganaKatakana"},
    KeyRow{Key::InputMethod,    M, 0xFF30,     0,      0, 0,    "",                   "Eisu"},
    KeyRow{Key::InputMethod,    M, 0,          0,      0, 0,    "",                   "Alphanumeric"},
    KeyRow{Key::InputMethod,    M, 0,          0,      0, 0,    "",                   "Romaji"},
    KeyRow{Key::InputMethod,    M, 0xFF31,     0,    122, 0x90, "Lang1",              "HangulMode"},
    KeyRow{Key::InputMethod,    M, 0xFF34,     0,    123, 0x91, "Lang2",              "HanjaMode"},
    KeyRow{Key::InputMethod,    M, 0,          0x16,   0, 0,    "",                   "JunjaMode"},  // VK_IME_ON
    KeyRow{Key::InputMethod,    M, 0,          0x17,   0, 0,    "",                   "FinalMode"},  // VK_JUNJA
    KeyRow{Key::InputMethod,    M, 0,          0x18,   0, 0,    "",                   "ModeChange"},  // VK_FINAL
    KeyRow{Key::InputMethod,    M, 0,          0x1A,   0, 0,    "",                   "Process"},  // VK_IME_OFF
    KeyRow{Key::InputMethod,    M, 0,          0x1E,   0, 0,    "",                   "Accept"},  // VK_ACCEPT
    KeyRow{Key::InputMethod,    M, 0,          0x1F,   0, 0,    "",                   "CodeInput"},  // VK_MODECHANGE
    KeyRow{Key::InputMethod,    M, 0,          0xE5,   0, 0,    "",                   "AllCandidates"},  // VK_PROCESSKEY

    KeyRow{Key::PrintScreen,    N, 0xFF61,     0x2C,  99, 0x46, "PrintScreen",        "PrintScreen"},
    KeyRow{Key::PrintScreen,    N, 0,          0x2A, 210, 0,    "",                   "Print"},
    KeyRow{Key::SysRq,          N, 0xFF15,     0,      0, 0x9A, "",                   ""},
    KeyRow{Key::VolumeUp,       N, 0x1008FF13, 0xAF, 115, 0x80, "AudioVolumeUp",      "AudioVolumeUp"},
    KeyRow{Key::VolumeUp,       N, 0,          0,      0, 0,    "VolumeUp",           "VolumeUp"},
    KeyRow{Key::VolumeDown,     N, 0x1008FF11, 0xAE, 114, 0x81, "AudioVolumeDown",    "AudioVolumeDown"},
    KeyRow{Key::VolumeDown,     N, 0,          0,      0, 0,    "VolumeDown",         "VolumeDown"},
    KeyRow{Key::Mute,           N, 0x1008FF12, 0xAD, 113, 0x7F, "AudioVolumeMute",    "AudioVolumeMute"},
    KeyRow{Key::Mute,           N, 0,          0,      0, 0,    "VolumeMute",         "VolumeMute"},
    KeyRow{Key::MediaPlayPause, N, 0x1008FF14, 0xB3, 164, 0,    "MediaPlayPause",     "MediaPlayPause"},
    KeyRow{Key::MediaPlayPause, N, 0,          0,      0, 0,    "",                   "MediaPlay"},
    KeyRow{Key::MediaPlayPause, N, 0,          0,      0, 0,    "",                   "MediaPause"},
    KeyRow{Key::MediaStop,      N, 0x1008FF15, 0xB2, 166, 0,    "MediaStop",          "MediaStop"},
    KeyRow{Key::MediaNext,      N, 0x1008FF17, 0xB0, 163, 0,    "MediaTrackNext",     "MediaTrackNext"},
    KeyRow{Key::MediaPrevious,  N, 0x1008FF16, 0xB1, 165, 0,    "MediaTrackPrevious", "MediaTrackPrevious"},
    KeyRow{Key::BrightnessUp,   N, 0x1008FF02, 0,    225, 0,    "",                   "BrightnessUp"},
    KeyRow{Key::BrightnessDown, N, 0x1008FF03, 0,    224, 0,    "",                   "BrightnessDown"},
    KeyRow{Key::DisplaySwitch,  N, 0x1008FF59, 0,    227, 0,    "",                   ""},
    KeyRow{Key::Power,          N, 0x1008FF2A, 0,    116, 0x66, "Power",              "Power"},
    KeyRow{Key::Sleep,          N, 0x1008FF2F, 0x5F, 142, 0,    "Sleep",              "Standby"},
    KeyRow{Key::Wake,           N, 0x1008FF2B, 0,    143, 0,    "WakeUp",             "WakeUp"},
    KeyRow{Key::Eject,          N, 0x1008FF2C, 0,    161, 0,    "Eject",              "Eject"},
    KeyRow{Key::Browser,        N, 0x1008FF26, 0xA6, 158, 0,    "BrowserBack",        "BrowserBack"},
    KeyRow{Key::Browser,        N, 0x1008FF27, 0xA7, 159, 0,    "BrowserForward",     "BrowserForward"},
    KeyRow{Key::Browser,        N, 0x1008FF29, 0xA8, 173, 0,    "BrowserRefresh",     "BrowserRefresh"},
    KeyRow{Key::Browser,        N, 0x1008FF28, 0xA9, 128, 0,    "BrowserStop",        "BrowserStop"},
    KeyRow{Key::Browser,        N, 0x1008FF1B, 0xAA, 217, 0,    "BrowserSearch",      "BrowserSearch"},
    KeyRow{Key::Browser,        N, 0x1008FF30, 0xAB, 156, 0,    "BrowserFavorites",   "BrowserFavorites"},
    KeyRow{Key::Browser,        N, 0x1008FF18, 0xAC, 172, 0,    "BrowserHome",        "BrowserHome"},
    KeyRow{Key::Launch,         N, 0x1008FF19, 0xB4, 155, 0,    "LaunchMail",         "LaunchMail"},
    KeyRow{Key::Launch,         N, 0x1008FF32, 0xB5, 226, 0,    "MediaSelect",        "LaunchMediaPlayer"},
    KeyRow{Key::Launch,         N, 0x1008FF33, 0xB6, 0,   0,    "LaunchApp1",         "LaunchApplication1"},
    KeyRow{Key::Launch,         N, 0x1008FF1D, 0xB7, 140, 0,    "LaunchApp2",         "LaunchApplication2"},
    KeyRow{Key::Launch,         N, 0,          0,      0, 0,    "",                   "LaunchCalculator"},
};
// clang-format on

template <typename Match>
const KeyRow* FindRow(Match match) {
  for (const KeyRow& row : Table)
    if (match(row)) return &row;
  return nullptr;
}

const KeyRow* RowOf(Key key) {
  return FindRow([key](const KeyRow& row) { return row.key == key; });
}

PressedKey Press(Key key, char32_t character, bool ctrl, bool alt) { return {key, character, ctrl, alt}; }

bool InRange(uint32_t value, uint32_t first, uint32_t last) { return value >= first && value <= last; }

// A Linux key of the typewriter block as a US layout types it, by code from
// KEY_1 (2) to KEY_SLASH (53); 0 for the keys among them that type nothing.
// Sized from the array, not by strlen: the row holds NULs, and a view that
// stopped at the first one would be read past its end.
constexpr char UsTypewriterRow[] = "1234567890-=\0\0qwertyuiop[]\0\0asdfghjkl;'`\0\\zxcvbnm,./";
constexpr std::string_view UsTypewriter{UsTypewriterRow, sizeof UsTypewriterRow - 1};
static_assert(UsTypewriter.size() == 53 - 2 + 1, "one character for each code from KEY_1 to KEY_SLASH");

// The one code point a DOM `key` is, when it is one (UTF-8); 0 otherwise.
char32_t SingleCodePoint(std::string_view text) {
  if (text.empty()) return 0;
  const auto lead = static_cast<unsigned char>(text[0]);
  size_t length = 0;
  char32_t point = 0;
  if (lead < 0x80) {
    length = 1;
    point = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    point = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    point = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    point = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() != length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return 0;
    point = (point << 6) | (next & 0x3F);
  }
  return point;
}

// DOM codes of keys that type a character on some layout.
bool IsTypewriterDomCode(std::string_view code) {
  if (code.starts_with("Key") || code.starts_with("Digit") || code.starts_with("Numpad")) return true;
  constexpr std::array<std::string_view, 15> Others = {
      "Space",     "Minus", "Equal",  "BracketLeft", "BracketRight",  "Backslash", "Semicolon", "Quote",
      "Backquote", "Comma", "Period", "Slash",       "IntlBackslash", "IntlRo",    "IntlYen"};
  // std::any_of, not std::ranges: emscripten 3.1.6's libc++ has no ranges algorithms.
  return std::any_of(Others.begin(), Others.end(), [code](std::string_view name) { return code == name; });
}

}  // namespace

KeyKind KindOf(Key key) {
  switch (key) {
    case Key::Unknown: return KeyKind::NotAKeystroke;
    case Key::Character:
    case Key::Other: return KeyKind::Keystroke;
    case Key::Consumer: return KeyKind::NotAKeystroke;
    default: break;
  }
  const KeyRow* row = RowOf(key);
  return row != nullptr ? row->kind : KeyKind::NotAKeystroke;
}

char KeystrokeByte(const PressedKey& press) {
  if (!EndsClock(press)) return 0;
  if (press.key == Key::Character) {
    const char32_t c = press.character;
    if (press.ctrl && InRange(c, 'a', 'z')) return static_cast<char>(c - 'a' + 1);
    if (press.ctrl && InRange(c, 'A', 'Z')) return static_cast<char>(c - 'A' + 1);
    return c < 128 ? static_cast<char>(c) : '\0';
  }
  const KeyRow* row = RowOf(press.key);
  return row != nullptr ? row->byte : '\0';
}

bool IsFullScreenToggle(const PressedKey& press) {
  const KeyRow* row = RowOf(press.key);
  if (row == nullptr) return false;
  return row->toggle == Toggle::Always || (row->toggle == Toggle::WithAlt && press.alt);
}

PressedKey KeyFromKeysym(uint32_t keysym, bool ctrl, bool alt) {
  if (keysym == 0) return Press(Key::Unknown, 0, ctrl, alt);  // NoSymbol
  if (const KeyRow* row = FindRow([keysym](const KeyRow& r) { return r.keysym == keysym; }))
    return Press(row->key, 0, ctrl, alt);
  // Every XF86 keysym (0x1008xxxx): media, volume, brightness, power, sleep,
  // wake, the launch and browser keys, the virtual terminal switches.
  if ((keysym & 0xFFFF0000u) == 0x10080000u) return Press(Key::Consumer, 0, ctrl, alt);
  // ISO_Lock to ISO_Level5_Lock: the level and group shifts, latches and locks.
  if (InRange(keysym, 0xFE01, 0xFE13)) return Press(Key::AltGr, 0, ctrl, alt);
  // Kanji to Hangul_Special: the Japanese and Korean input methods' keys.
  if (InRange(keysym, 0xFF21, 0xFF3F)) return Press(Key::InputMethod, 0, ctrl, alt);
  // The keypad's space, signs and digits: X numbers them as ASCII + 0xFF80.
  if (keysym == 0xFF80 || InRange(keysym, 0xFFAA, 0xFFB9) || keysym == 0xFFBD)
    return Press(Key::Character, keysym - 0xFF80, ctrl, alt);
  // Latin-1 keysyms are their code points; Unicode ones are 0x01000000 more.
  if (keysym < 0x100) return Press(Key::Character, keysym, ctrl, alt);
  if (InRange(keysym, 0x01000100, 0x0110FFFF)) return Press(Key::Character, keysym - 0x01000000, ctrl, alt);
  // The older keysyms of other scripts (Cyrillic, Greek, Kana...) type a
  // character outside ASCII; dead keys and the rest below are keystrokes.
  if (keysym < 0xFE00) return Press(Key::Character, 0, ctrl, alt);
  return Press(Key::Other, 0, ctrl, alt);
}

PressedKey KeyFromVirtualKey(uint32_t virtualKey, char32_t character, bool ctrl, bool alt) {
  if (virtualKey == 0 || virtualKey >= 0xFF) return Press(Key::Unknown, 0, ctrl, alt);
  if (const KeyRow* row = FindRow([virtualKey](const KeyRow& r) { return r.virtualKey == virtualKey; }))
    return Press(row->key, 0, ctrl, alt);
  // The letters' virtual keys are what the layout names them: Ctrl with one
  // is its control code even where the character given is that code.
  if (InRange(virtualKey, 'A', 'Z')) {
    if (character < 0x20) character = virtualKey - 'A' + 'a';
    return Press(Key::Character, character, ctrl, alt);
  }
  // Space, digits, the keypad's digits and signs, the OEM punctuation keys,
  // and VK_PACKET (a character typed by other means).
  if (virtualKey == 0x20 || InRange(virtualKey, '0', '9') || InRange(virtualKey, 0x60, 0x6F) ||
      InRange(virtualKey, 0xBA, 0xC0) || InRange(virtualKey, 0xDB, 0xE4) || virtualKey == 0xE7) {
    if (character == 0 && (virtualKey == 0x20 || InRange(virtualKey, '0', '9'))) character = virtualKey;
    return Press(Key::Character, character, ctrl, alt);
  }
  return Press(Key::Other, character, ctrl, alt);
}

PressedKey KeyFromDom(std::string_view code, std::string_view key, bool ctrl, bool alt) {
  if (const char32_t point = SingleCodePoint(key); point != 0) return Press(Key::Character, point, ctrl, alt);
  if (!key.empty() && key != "Unidentified") {
    if (const KeyRow* row = FindRow([key](const KeyRow& r) { return r.domKey == key; }))
      return Press(row->key, 0, ctrl, alt);
    if (key == "Dead") return Press(Key::Other, 0, ctrl, alt);
  }
  if (!code.empty()) {
    if (const KeyRow* row = FindRow([code](const KeyRow& r) { return r.domCode == code; }))
      return Press(row->key, 0, ctrl, alt);
    if (IsTypewriterDomCode(code)) return Press(Key::Character, 0, ctrl, alt);
  }
  return Press(Key::Unknown, 0, ctrl, alt);
}

PressedKey KeyFromEvdev(uint32_t code, char32_t character, bool ctrl, bool alt) {
  if (code == 0) return Press(Key::Unknown, 0, ctrl, alt);  // KEY_RESERVED
  if (const KeyRow* row = FindRow([code](const KeyRow& r) { return r.evdev == code; }))
    return Press(row->key, 0, ctrl, alt);
  if (character == 0 && InRange(code, 2, 53)) character = static_cast<unsigned char>(UsTypewriter[code - 2]);
  if (character == 0 && code == 57) character = ' ';
  // Below KEY_MUTE lie the PC keyboard's keys; above it the later keys, but
  // for the keypad's and the Japanese layouts' few (KEY_KPEQUAL,
  // KEY_KPPLUSMINUS, KEY_KPCOMMA, KEY_YEN, the keypad's parentheses).
  if (code < 113 || code == 117 || code == 118 || code == 121 || code == 124 || code == 179 || code == 180)
    return Press(Key::Character, character, ctrl, alt);
  return Press(Key::Consumer, 0, ctrl, alt);
}

PressedKey KeyFromHidUsage(uint32_t usage, char32_t character, bool ctrl, bool alt) {
  if (usage < 4) return Press(Key::Unknown, 0, ctrl, alt);  // none, and the keyboard's error reports
  if (const KeyRow* row = FindRow([usage](const KeyRow& r) { return r.hid == usage; }))
    return Press(row->key, 0, ctrl, alt);
  // The typewriter block, the keypad, the international keys that type.
  if (usage <= 0x38 || InRange(usage, 0x54, 0x64) || usage == 0x67 || InRange(usage, 0x85, 0x87) ||
      usage == 0x89 || InRange(usage, 0xB0, 0xDD))
    return Press(Key::Character, character, ctrl, alt);
  // International 2 and 4 to 9, Language 1 to 9: the input methods' keys.
  if (InRange(usage, 0x88, 0x98)) return Press(Key::InputMethod, 0, ctrl, alt);
  // Past the modifiers the page holds nothing a PC keyboard buffer knew.
  if (usage >= 0xE8) return Press(Key::Consumer, 0, ctrl, alt);
  return Press(Key::Other, character, ctrl, alt);
}
