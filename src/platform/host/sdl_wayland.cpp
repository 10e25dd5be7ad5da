#include "platform/host/sdl_wayland.h"

#include <SDL.h>
#include <SDL_syswm.h>       // the Wayland display behind the window
#include <wayland-client.h>  // wl_display_get_error

bool WaylandConnectionLost(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) return false;
  return info.subsystem == SDL_SYSWM_WAYLAND && info.info.wl.display != nullptr &&
         wl_display_get_error(info.info.wl.display) != 0;
}
