// given_window.h - the clock in an X window another program owns: the one a
// screen saver hands its hacks, or the root window.
//
// SDL draws into such a window (SDL_CreateWindowFrom) but hears nothing of it
// unless this client asks the X server for the window's structure and
// exposure events: it asks for those and for nothing else, so that the
// owner keeps the input (only one client may take button presses). A window
// that is destroyed, or that the server says no longer exists when the
// clock draws in it, is gone: the clock ends, silently.
//
// Only for the SDL host, on SDL's X11 video driver.
#pragma once

#include <cstdint>  // window ids

#include "platform/host/picture.h"  // PixelRect

struct SDL_Window;
union SDL_Event;

namespace sdl {

// Opens the screen in the given window (win.options.windowId) for a picture
// of width x height: SDL's video, the window, its surface to paint in.
// False, with nothing left open, when any of it cannot be had.
bool OpenGivenScreen(int width, int height);

// Installs the X error handler that tells the clock its window has gone
// instead of ending the process with Xlib's message. Before SDL's video
// starts: SDL keeps the handler it finds and puts it back when it quits,
// while errors for the gone window still arrive.
void PrepareGivenWindow();

// Opens SDL's window over the X window `id` (0: the root window of the
// default screen). nullptr when the video driver is not X11's or the window
// does not exist; then nothing is left selected or installed.
SDL_Window* OpenGivenWindow(uint32_t id);

// Forgets the window; the X window itself stays as its owner made it.
void CloseGivenWindow();

// True once the window is gone: its destruction seen in `event` (an
// SDL_SYSWMEVENT) or in an error the server sent for it.
bool GivenWindowGone(const SDL_Event* event);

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

}  // namespace sdl
