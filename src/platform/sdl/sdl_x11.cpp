// What the SDL host asks of X11 itself, where SDL's own way costs more.
#include <SDL.h>
#include <SDL_syswm.h>  // the X connection and window behind SDL's
#include <X11/Xatom.h>  // XA_ATOM
#include <X11/Xlib.h>   // properties, images
#include <X11/Xutil.h>  // XDestroyImage

// Xutil's macro of that name would rewrite the host's own function of it.
#undef IsModifierKey

#include "platform/sdl/sdl_window.h"  // the host's parts

namespace sdl {
namespace {

// What sending the damage needs of the X window behind SDL's: made once a
// window, let go in ForgetX11Window.
struct Sender {
  SDL_Window* window = nullptr;
  Display* display = nullptr;
  Window xwindow = 0;
  Visual* visual = nullptr;
  int depth = 0;
  GC gc = nullptr;
  bool usable = false;
};
Sender sender;

bool Prepare(SDL_Window* window) {
  if (sender.window == window) return sender.usable;
  ForgetX11Window();
  sender.window = window;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0) return false;
  // Pixel values in channels, as SDL's surface holds them (Xvfb's default
  // visual is a DirectColor one).
  const Visual* visual = attributes.visual;
  if (visual == nullptr || (visual->c_class != TrueColor && visual->c_class != DirectColor)) return false;
  sender.display = info.info.x11.display;
  sender.xwindow = info.info.x11.window;
  sender.visual = attributes.visual;
  sender.depth = attributes.depth;
  sender.gc = XCreateGC(sender.display, sender.xwindow, 0, nullptr);
  sender.usable = sender.gc != nullptr;
  return sender.usable;
}

}  // namespace

bool PutSurfaceRects(SDL_Window* window, SDL_Surface* surface, const SDL_Rect rects[], int count) {
  if (surface->format->BytesPerPixel != 4 || !Prepare(window)) return false;
  // The surface's memory as an image of the server's layout, for as long as
  // the requests take to write: XPutImage copies the pixels into them.
  XImage* image = XCreateImage(sender.display, sender.visual, static_cast<unsigned>(sender.depth), ZPixmap, 0,
                               static_cast<char*>(surface->pixels), static_cast<unsigned>(surface->w),
                               static_cast<unsigned>(surface->h), 32, surface->pitch);
  if (image == nullptr) return false;
  const bool fits = image->bits_per_pixel == 32;
  if (fits) {
    for (int i = 0; i < count; ++i)
      XPutImage(sender.display, sender.xwindow, sender.gc, image, rects[i].x, rects[i].y, rects[i].x,
                rects[i].y, static_cast<unsigned>(rects[i].w), static_cast<unsigned>(rects[i].h));
    XFlush(sender.display);
  }
  image->data = nullptr;  // the surface's, not the image's to free
  XDestroyImage(image);
  return fits;
}

void ForgetX11Window() {
  if (sender.gc != nullptr) XFreeGC(sender.display, sender.gc);
  sender = Sender{};
}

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
