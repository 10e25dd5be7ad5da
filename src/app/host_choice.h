// host_choice.h - which host shows the clock on this machine.
//
// The one place the desktop program picks its host; the web build has an
// entry of its own and does not use it.
#pragma once

#include "platform/host/host.h"  // LiveHost

// The host a live run (and --list-displays) goes through: the one
// DESKCLOCK_HOST names (x11, wayland or kms); else the Wayland host where a
// compositor answers (while DISPLAY is set, only one that draws windows'
// frames itself), the X11 host where DISPLAY answers, the bare console
// where no DISPLAY is set; a screen saver's window is always X11's. Where
// none can be had, every opening fails and says what was tried. Asked
// once, on first use.
const host::LiveHost& ChooseHost();
