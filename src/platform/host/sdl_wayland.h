// sdl_wayland.h - what the SDL display asks of a Wayland connection itself.
//
// Apart from sdl_host.cpp because SDL's window-system header brings Xlib's
// names with it, which clash with the graphics library's.
#pragma once

struct SDL_Window;

// True when the window lives on Wayland and its connection to the
// compositor has failed (the compositor went away). SDL reports that only
// as a request to quit.
bool WaylandConnectionLost(SDL_Window* window);
