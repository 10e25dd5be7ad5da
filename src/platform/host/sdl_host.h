// sdl_host.h - the screen in a real window, and the real keyboard, via SDL2.
//
// The only code that knows about SDL. Installs a Display for the graphics
// library and a Backend for the services: the local clock, keystrokes and
// the Ctrl state from the window.
//
// The picture is shown at a whole-number scale with square pixels, centred
// on black: full screen by default, the largest scale the display holds; in
// a window, the largest that fits comfortably, and again the largest that
// fits whenever the window is resized. A screen or window smaller than the
// picture shows all of it scaled down (picture.h). Only what changed is sent
// to the window; a palette change re-shows the whole picture from the
// screen's memory, as does an exposure.
//
// In a window another program gives it (a screen saver's, or the root
// window) the clock draws a picture on each monitor the window covers,
// placed as in a window of its own, follows the window's size, and leaves
// the keyboard and the mouse to their owner: only the window going away
// (or a signal) ends it.
#pragma once

#include <cstdint>  // window ids
#include <string>   // display names
#include <vector>   // the list of displays

struct SdlHostOptions {
  bool windowed = false;  // a resizable window instead of full screen
  int scale = 0;          // whole-number scale; 0 picks the largest that fits
  int display = 0;        // SDL's display number, as SdlDisplays lists them
  // Whole seconds added to the system clock: the clock shows another moment
  // and runs on from it at the normal pace.
  long long clockOffsetSeconds = 0;
  // Draw in an existing X window instead of one of the clock's own: the
  // window `windowId`, or the root window when it is 0.
  bool givenWindow = false;
  uint32_t windowId = 0;
  // A window of `scale` whose frame (the window manager's) makes it too
  // large for the usable area is closed again, and this is called with the
  // largest scale that fits frame and all (0: not even 1); it ends the
  // program. Unset, the opening fails instead.
  void (*scaleRefused)(int largest) = nullptr;
};

// Makes SDL the display and the keyboard of the next InitGraph. Opening
// happens in InitGraph, which fails (and the clock exits with code 1) when no
// display can be had (or none answers within 10 seconds), when it cannot
// show every colour of the picture (8 bits), when `display` is none of
// SdlDisplays, or when `scale` is larger than SdlMaxScale allows.
// Prints nothing, whatever happens.
void InstallSdlHost(const SdlHostOptions& options);

// The largest scale display number `display` allows for the 640 x 480
// picture, full screen or in a window; for a caller that wants to reject a
// `scale` before opening. 0 when the display is smaller than the picture
// (which is then shown scaled down, and at no `scale`), -1 when it cannot
// be opened or there is no such display.
int SdlMaxScale(bool windowed, int display);

// One display (a monitor) as SDL sees it: its name and where it lies on the
// desktop, in desktop pixels.
struct DisplayInfo {
  std::string name;
  int x, y, width, height;
};

// Every display, in SDL's order, which is the order the option that picks
// one counts them in; the primary display comes first. False, with none
// listed, when no display can be opened. Prints nothing.
bool SdlDisplays(std::vector<DisplayInfo>& displays);
