// What the SDL host asks of X11 itself, where SDL's own way costs more.
#include <SDL.h>
#include <SDL_syswm.h>  // the X connection and window behind SDL's
#include <X11/Xatom.h>  // XA_ATOM
#include <X11/Xlib.h>   // properties

// Xutil's macro of that name would rewrite the host's own function of it.
#undef IsModifierKey

#include "platform/sdl/sdl_window.h"  // the host's parts

namespace sdl {

bool AskFullScreenOnMap(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  const Window xwindow = info.info.x11.window;
  // The window manager reads the state a window is mapped with, and makes
  // it full screen from the start: no request to wait on once it shows.
  Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  XChangeProperty(display, xwindow, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(&fullScreen), 1);
  return true;
}

}  // namespace sdl
