#include "platform/host/keys.h"

#include <gtest/gtest.h>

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

}  // namespace
