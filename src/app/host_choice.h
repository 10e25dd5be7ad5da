// host_choice.h - which host shows the clock on this machine.
//
// The one place the desktop program picks its host; the web build has an
// entry of its own and does not use it.
#pragma once

#include "platform/host/host.h"  // LiveHost

// The host a live run (and --list-displays) goes through: the Wayland host
// where SDL would pick Wayland and the compositor answers, SDL's everywhere
// else (X11, the console, a screen saver's window), and SDL's wherever
// SDL_VIDEODRIVER asks for SDL's own choice. Asked once, on first use.
const host::LiveHost& ChooseHost();
