// What the SDL host asks of X11 itself, where SDL's own way costs more.
#include <SDL.h>
#include <SDL_syswm.h>  // the X connection and window behind SDL's
#include <X11/Xatom.h>  // XA_ATOM
#include <X11/Xlib.h>   // properties, images
#include <X11/Xutil.h>  // XDestroyImage

#include <cstdint>  // pixel values
#include <memory>   // the picture's memory
#include <new>      // std::nothrow

// Xutil's macro of that name would rewrite the host's own function of it.
#undef IsModifierKey

#include "platform/sdl/sdl_window.h"  // the host's parts

namespace sdl {
namespace {

// The X window behind SDL's and the picture's memory for it: made once a
// window (the memory again at each new size), let go in ForgetX11Window.
struct Sender {
  SDL_Window* window = nullptr;
  Display* display = nullptr;
  Window xwindow = 0;
  Visual* visual = nullptr;
  int depth = 0;
  GC gc = nullptr;
  bool usable = false;
  // The picture's memory, and the image that says its layout to Xlib.
  std::unique_ptr<uint32_t[]> pixels;
  XImage* image = nullptr;
};
Sender sender;

bool Prepare(SDL_Window* window) {
  if (sender.window == window) return sender.usable;
  ForgetX11Window();
  sender.window = window;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
    return false;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0) return false;
  // Pixel values in channels (Xvfb's default visual is a DirectColor one),
  // each deep enough to tell every colour of every theme apart.
  Visual* visual = attributes.visual;
  if (visual == nullptr || (visual->c_class != TrueColor && visual->c_class != DirectColor)) return false;
  const uint32_t format = SDL_MasksToPixelFormatEnum(32, static_cast<Uint32>(visual->red_mask),
                                                     static_cast<Uint32>(visual->green_mask),
                                                     static_cast<Uint32>(visual->blue_mask), 0);
  if (!ShowsEveryColour(format)) return false;
  sender.display = info.info.x11.display;
  sender.xwindow = info.info.x11.window;
  sender.visual = visual;
  sender.depth = attributes.depth;
  sender.gc = XCreateGC(sender.display, sender.xwindow, 0, nullptr);
  sender.usable = sender.gc != nullptr;
  return sender.usable;
}

void ForgetImage() {
  if (sender.image != nullptr) {
    sender.image->data = nullptr;  // the sender's own memory, freed with it
    XDestroyImage(sender.image);
  }
  sender.image = nullptr;
  sender.pixels.reset();
}

// An image of width x height over memory of the sender's own, in the
// server's layout; false when the server keeps such a depth in other than
// 32 bits a pixel.
bool ImageOfSize(int width, int height) {
  if (sender.image != nullptr && sender.image->width == width && sender.image->height == height) return true;
  ForgetImage();
  if (width <= 0 || height <= 0) return false;
  // Not zeroed: a new size is painted whole, black first.
  sender.pixels.reset(new (std::nothrow) uint32_t[static_cast<size_t>(width) * static_cast<size_t>(height)]);
  if (sender.pixels == nullptr) return false;
  sender.image = XCreateImage(sender.display, sender.visual, static_cast<unsigned>(sender.depth), ZPixmap, 0,
                              reinterpret_cast<char*>(sender.pixels.get()), static_cast<unsigned>(width),
                              static_cast<unsigned>(height), 32, width * 4);
  if (sender.image == nullptr || sender.image->bits_per_pixel != 32) {
    ForgetImage();
    return false;
  }
  // The values are stored in the machine's order; Xlib turns them round
  // for a server of the other.
  sender.image->byte_order = SDL_BYTEORDER == SDL_LIL_ENDIAN ? LSBFirst : MSBFirst;
  return true;
}

}  // namespace

bool X11Memory(SDL_Window* window, PixelMemory& memory) {
  if (!Prepare(window)) return false;
  // X11 has no points: the window's size is its size in pixels.
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  if (!ImageOfSize(width, height)) return false;
  memory = {reinterpret_cast<uint8_t*>(sender.pixels.get()),
            width,
            height,
            width * 4,
            4,
            {static_cast<uint32_t>(sender.visual->red_mask), static_cast<uint32_t>(sender.visual->green_mask),
             static_cast<uint32_t>(sender.visual->blue_mask)}};
  return true;
}

void PutX11Rects(const SDL_Rect rects[], int count) {
  if (sender.image == nullptr) return;
  // Xlib reads the image where it is told: only what lies inside it.
  const SDL_Rect all{0, 0, sender.image->width, sender.image->height};
  for (int i = 0; i < count; ++i) {
    SDL_Rect r{};
    if (SDL_IntersectRect(&rects[i], &all, &r) != SDL_TRUE) continue;
    XPutImage(sender.display, sender.xwindow, sender.gc, sender.image, r.x, r.y, r.x, r.y,
              static_cast<unsigned>(r.w), static_cast<unsigned>(r.h));
  }
  XFlush(sender.display);
}

void PutX11Whole() {
  if (sender.image == nullptr) return;
  const SDL_Rect all{0, 0, sender.image->width, sender.image->height};
  PutX11Rects(&all, 1);
}

void ForgetX11Window() {
  ForgetImage();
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
