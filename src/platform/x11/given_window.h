// given_window.h - the clock in an X window another program owns: the one a
// screen saver hands its hacks, or the root window.
//
// The clock asks the X server for the window's structure and exposure
// events and for nothing else, so that the owner keeps the input (only one
// client may take button presses); and for the structure events of the
// window's ancestors, below the root, since a move of the settings window
// a preview pane lies in moves the pane on the screen without a word to
// the pane itself. A window that is destroyed, or that the server says no
// longer exists when the clock draws in it, is gone: the clock ends,
// silently.
#pragma once

#include <X11/Xlib.h>  // XEvent

#include "platform/host/picture.h"  // PixelRect

namespace x11 {

// Opens the screen in the given window (x.options.windowId, 0: the root
// window) for a picture of width x height. False, with nothing selected,
// when the window does not exist or cannot show every colour.
bool OpenGivenScreen(int width, int height);

// Forgets the window; the X window itself stays as its owner made it.
void CloseGivenWindow();

// Handles an event about the given window or its ancestors: a new size or
// place repaints the whole picture. True when the window is gone (the event
// says it was destroyed, or an error for it came).
bool GivenWindowEvent(const XEvent& event);
bool GivenWindowGone();

// Notes an X error: BadWindow or BadDrawable for the given window is the
// window gone. True when the error was about it.
bool NoteGivenWindowError(const XErrorEvent& error);

// The parts of the window that lie on each monitor, in window coordinates,
// at most `most` of them; the whole window when the server names no
// monitors or none meets it. Returns how many were written.
int GivenWindowAreas(int windowWidth, int windowHeight, PixelRect areas[], int most);

// The parts of `window` that lie on each of the monitors, at most `most` of
// them: a monitor that meets none of the window, or that overlaps one
// already taken (a smaller mirror of the primary), adds none; the whole
// window when no monitor adds one. Returns how many were written.
int AreasOnMonitors(const PixelRect& window, const PixelRect monitors[], int monitorCount, PixelRect areas[],
                    int most);

}  // namespace x11
