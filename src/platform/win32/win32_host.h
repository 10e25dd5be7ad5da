// win32_host.h - the clock in a Win32 window: the Win32 host.
//
// Full screen on a monitor (a borderless window over the whole of it) or a
// normal resizable window; the picture in a 32-bit DIB section, painted
// through picture.h and sent with BitBlt, only what changed. One wake-up a
// second (MsgWaitForMultipleObjectsEx until the next second), none while the
// window is minimised. As a screen saver it shows one clock on every monitor
// and ends on the mouse too, or draws in the preview window it is given.
#pragma once

#include <cstdint>  // window handles as numbers

#include "platform/host/host.h"  // LiveHost

// The Win32 host, as the command line takes a host.
const host::LiveHost& Win32Host();

// How the next Install shows the clock: as the program (the command line's
// options), as a screen saver over every monitor, or in a screen saver's
// preview window (a child of `parent`, at its size).
enum class SaverMode { None, EveryMonitor, Preview };
void SetSaverMode(SaverMode mode, uintptr_t parent = 0);

// Tells Windows that every picture pixel is a whole block of device pixels
// on each monitor (per-monitor DPI awareness, as the manifest says), for a
// program started without it.
void BecomeDpiAware();
