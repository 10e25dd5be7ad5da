#include "platform/host/keys.h"

KeyKind KeysymKind(uint32_t keysym) {
  // The keysyms by their values in X's keysymdef.h and XF86keysym.h.
  if (keysym == 0) return KeyKind::NotAKeystroke;  // NoSymbol
  // Every XF86 keysym (0x1008xxxx): media, volume, brightness, power, sleep,
  // wake, the launch and browser keys, the virtual terminal switches. The
  // Unicode keysyms (0x01000100 to 0x0110FFFF) lie below them.
  if ((keysym & 0xFFFF0000u) == 0x10080000u) return KeyKind::NotAKeystroke;
  switch (keysym) {
    case 0xFF61:  // Print
    case 0xFF15:  // Sys_Req
      return KeyKind::NotAKeystroke;
    case 0xFF7E:  // Mode_switch
    case 0xFF7F:  // Num_Lock
    case 0xFF14:  // Scroll_Lock
    case 0xFF67:  // Menu
    case 0xFF20:  // Multi_key (Compose)
      return KeyKind::Modifier;
    default: break;
  }
  // Shift_L to Hyper_R, Caps and Shift Lock among them.
  if (keysym >= 0xFFE1 && keysym <= 0xFFEE) return KeyKind::Modifier;
  // ISO_Lock to ISO_Level5_Lock: the level and group shifts, latches and
  // locks (ISO_Left_Tab, 0xFE20, is a Tab).
  if (keysym >= 0xFE01 && keysym <= 0xFE13) return KeyKind::Modifier;
  return KeyKind::Keystroke;
}
