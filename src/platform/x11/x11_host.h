// x11_host.h - the screen in an X window, and the X keyboard, on Xlib.
//
// What the rest of the program sees of the X11 host (its parts:
// x11_parts.h): a LiveHost that installs a Display for the graphics library
// and a Backend for the services: the local clock, keystrokes and the Ctrl
// state from the window.
//
// Full screen by default (_NET_WM_STATE_FULLSCREEN, or the monitor's bounds
// where no window manager runs), on the monitor --display names, at the
// largest whole scale it holds; it follows the screen when it changes
// (RandR): a new resolution, a monitor switched on beside it, its monitor
// gone (then the primary). In a window (--window), the largest scale at
// which the window and its frame fit the usable area (or the --geometry
// size), and again the largest that fits whenever the window is resized;
// F11 and Alt+Enter switch it to full screen and back. With --fill, the
// largest size of the picture's shape, sharp between whole scales. A screen
// or window smaller than the picture shows all of it scaled down
// (picture.h). Only what changed is sent; a palette change, an exposure or
// a new size re-shows the whole picture from the screen's memory. Only
// keystrokes end the clock (keys.h); the keyboard is read through XKB, and
// follows changes of its map.
//
// In a window another program gives it (a screen saver's, or the root
// window) the clock draws a picture on each monitor the window covers,
// follows the window's size and place, and leaves the keyboard and the
// mouse to their owner: only the window going away (or a signal) ends it.
//
// One thread; the wait is a poll() on the connection until the next second.
// A stop signal ends the process at once: the server takes back the window
// and the screen saver's suspension as the connection closes.
#pragma once

#include "platform/host/host.h"  // LiveHost

// The X11 host, for main's choice of host. Its Install makes the X server
// the display and the keyboard of the next InitGraph, which fails (and the
// clock exits with code 1) when no X server answers within 10 seconds,
// when it cannot show every colour of the picture (8 bits), when the
// display asked for is none of Displays, or when the scale is larger than
// LargestScale allows. Prints nothing but one line when another program
// destroys its window.
const host::LiveHost& X11Host();

// Connects to the X server DISPLAY names and keeps the connection for the
// run: true when one answered within 10 seconds.
bool X11Connect();

// The command line the window names (WM_COMMAND), for a session manager to
// start the clock again with; kept, not copied.
void X11Command(int argc, char** argv);
