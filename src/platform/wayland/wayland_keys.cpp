#include "platform/wayland/wayland_keys.h"

#include <xkbcommon/xkbcommon-keysyms.h>  // XKB_KEY_*

namespace {

// Shift, Ctrl, Caps Lock, Meta, Alt, Super and Hyper lie side by side, as do
// the ISO level and group keys; the rest stand alone. A key remapped to Ctrl
// (Caps Lock, often) has Ctrl's keysym, and so is a modifier too.
bool IsModifier(uint32_t keysym) {
  if (keysym >= XKB_KEY_Shift_L && keysym <= XKB_KEY_Hyper_R) return true;
  if (keysym >= XKB_KEY_ISO_Lock && keysym <= XKB_KEY_ISO_Level5_Lock) return true;
  switch (keysym) {
    case XKB_KEY_Num_Lock:
    case XKB_KEY_Scroll_Lock:
    case XKB_KEY_Mode_switch:
    case XKB_KEY_Menu:
    case XKB_KEY_Multi_key: return true;
    default: return false;
  }
}

// Keys the system takes for itself: sound, media, light, the screen's
// picture, power.
bool IsSystemKey(uint32_t keysym) {
  switch (keysym) {
    case XKB_KEY_Print:
    case XKB_KEY_Sys_Req:
    case XKB_KEY_XF86AudioLowerVolume:
    case XKB_KEY_XF86AudioMute:
    case XKB_KEY_XF86AudioRaiseVolume:
    case XKB_KEY_XF86AudioMicMute:
    case XKB_KEY_XF86AudioPlay:
    case XKB_KEY_XF86AudioPause:
    case XKB_KEY_XF86AudioStop:
    case XKB_KEY_XF86AudioPrev:
    case XKB_KEY_XF86AudioNext:
    case XKB_KEY_XF86AudioRewind:
    case XKB_KEY_XF86AudioForward:
    case XKB_KEY_XF86AudioRecord:
    case XKB_KEY_XF86AudioRepeat:
    case XKB_KEY_XF86AudioRandomPlay:
    case XKB_KEY_XF86AudioCycleTrack:
    case XKB_KEY_XF86AudioMedia:
    case XKB_KEY_XF86Eject:
    case XKB_KEY_XF86MonBrightnessUp:
    case XKB_KEY_XF86MonBrightnessDown:
    case XKB_KEY_XF86MonBrightnessCycle:
    case XKB_KEY_XF86KbdLightOnOff:
    case XKB_KEY_XF86KbdBrightnessUp:
    case XKB_KEY_XF86KbdBrightnessDown:
    case XKB_KEY_XF86PowerOff:
    case XKB_KEY_XF86PowerDown:
    case XKB_KEY_XF86Sleep:
    case XKB_KEY_XF86Suspend:
    case XKB_KEY_XF86Hibernate:
    case XKB_KEY_XF86Standby:
    case XKB_KEY_XF86WakeUp: return true;
    default: return false;
  }
}

}  // namespace

int KeystrokeOfKey(uint32_t keysym, uint32_t utf32, bool ctrlHeld) {
  if (IsModifier(keysym) || IsSystemKey(keysym)) return -1;
  // Ctrl with a letter is its control code whatever the layout makes of
  // it, as the BIOS gave it (Ctrl+C is 3).
  if (ctrlHeld && keysym >= XKB_KEY_a && keysym <= XKB_KEY_z) return static_cast<int>(keysym - XKB_KEY_a + 1);
  if (ctrlHeld && keysym >= XKB_KEY_A && keysym <= XKB_KEY_Z) return static_cast<int>(keysym - XKB_KEY_A + 1);
  return utf32 > 0 && utf32 < 128 ? static_cast<int>(utf32) : 0;
}
