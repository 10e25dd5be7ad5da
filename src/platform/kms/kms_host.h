// kms_host.h - the clock on the bare Linux console, without a display
// server, SDL or GL: the picture in dumb buffers of the kernel's display
// driver (KMS), the keyboard read from its event devices.
//
// The first connected monitor (or --display N among the connected ones) at
// the mode it prefers. Two dumb buffers take turns by page flip, or, where
// the driver wants to be told what changed (virtio-gpu, simpledrm: those
// whose framebuffers take drmModeDirtyFB), one buffer is painted in place
// and its damage told. Only what changed is painted. The keyboards are
// every event device with letter keys, through libevdev (which keeps each
// one's key state, Ctrl's among it, across dropped events); a monitor or a
// keyboard plugged in or out is followed through udev.
//
// While it runs, the virtual terminal it was started on is in graphics mode
// (KD_GRAPHICS) with its keyboard off (K_OFF: typed keys do not reach the
// shell afterwards), and asks the clock before it is switched away
// (VT_PROCESS): the clock stops drawing and drops DRM master, takes it
// back and repaints all when switched to. Ctrl+Alt+F1 to F12 switch, as the
// kernel's keyboard would. Every way out puts the terminal back in text
// mode: the end by a key, a stop signal, exit(), a crash. Only SIGKILL
// cannot (the man page says how to get the console back).
//
// It needs no root: the display and the keyboards are opened as the user,
// who must be in the `video` and `input` groups (or be given the devices,
// as logind gives them to the user of the active seat), on the terminal
// that is the process's own.
//
// One thread; it sleeps in poll() until the next second, a key, a signal or
// a udev event. Prints nothing.
#pragma once

#include <string>  // what was tried
#include <vector>  // the list of monitors

#include "platform/host/host.h"  // DisplayOptions, DisplayInfo

// Makes the console the display and the keyboard of the next InitGraph,
// which fails (exit 1) when no monitor can be shown on, `display` is no
// connected monitor, or `scale` does not fit its mode. The clock runs
// `clockOffsetSeconds` ahead of the local clock.
void InstallKmsHost(const host::DisplayOptions& options, long long clockOffsetSeconds);

// The largest whole scale monitor `display` allows for the 640 x 480
// picture: 0 when not even 1 fits, -1 when there is no such monitor.
int KmsMaxScale(int display);

// Every connected monitor (the card's connector name, such as
// "card0-Virtual-1", and its preferred mode's size at 0, 0: each monitor is
// a screen of its own); false when no display device can be read.
bool KmsMonitors(std::vector<host::DisplayInfo>& monitors);

// Whether the console can be drawn on at all: a display device that offers
// dumb buffers and can be opened. Cheap; opens nothing for long.
bool KmsAvailable();

// After an opening or a listing failed: what was tried, as one clause for
// a person at a terminal ("the console's display /dev/dri/card0 could not
// be opened: Permission denied"); "" after any other failure.
std::string KmsNoDisplayTried();
