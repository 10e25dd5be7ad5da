// sdl_host.h - the screen in a real window, and the real keyboard, via SDL2.
//
// What the rest of the program sees of the SDL host (its parts:
// sdl_window.h): a LiveHost that installs a Display for the graphics
// library and a Backend for the services: the local clock, keystrokes and
// the Ctrl state from the window.
//
// The picture is shown at a whole-number scale with square pixels, centred
// on black: full screen by default, the largest scale the display holds; in
// a window, the largest at which the window and its frame fit the usable
// area (or the --geometry size), and again the largest that fits whenever
// the window is resized; F11 and Alt+Enter switch such a window to full
// screen and back. With --fill, the largest size of the picture's shape,
// sharp between whole scales. A screen or window smaller than the picture
// shows all of it scaled down (picture.h). Only what changed is sent to the
// window; a palette change re-shows the whole picture from the screen's
// memory, as does an exposure. Only keystrokes end the clock (keys.h).
//
// In a window another program gives it (a screen saver's, or the root
// window) the clock draws a picture on each monitor the window covers,
// placed as in a window of its own, follows the window's size, and leaves
// the keyboard and the mouse to their owner: only the window going away
// (or a signal) ends it.
#pragma once

#include "platform/host/host.h"  // LiveHost

// The SDL host, for main's choice of host. Its Install makes SDL the display
// and the keyboard of the next InitGraph. Opening happens in InitGraph,
// which fails (and the clock exits with code 1) when no display can be had
// (or none answers within 10 seconds), when it cannot show every colour of
// the picture (8 bits), when the display asked for is none of Displays, or
// when the scale is larger than LargestScale allows. Prints nothing,
// whatever happens.
const host::LiveHost& SdlHost();
