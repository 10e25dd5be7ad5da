#include "platform/sdl/given_window.h"

#include <SDL.h>                    // SDL_CreateWindowFrom, events
#include <SDL_syswm.h>              // SDL's X connection, raw X events
#include <X11/Xlib.h>               // event masks, errors, window attributes
#include <X11/extensions/Xrandr.h>  // the monitors

#include <algorithm>  // std::max, std::min
#include <vector>     // the monitors

// Xutil's macro of that name would rewrite the host's own function of it.
#undef IsModifierKey

#include "platform/sdl/sdl_painters.h"  // the picture in plain memory
#include "platform/sdl/sdl_window.h"    // the host's parts

namespace sdl {
namespace {

struct Given {
  SDL_Window* window = nullptr;
  Display* display = nullptr;  // SDL's connection, which the window's events reach
  Window id = 0;
  bool gone = false;
  bool handlerInstalled = false;
};

Given given;

// Xlib's default handler prints the error and ends the process. A window
// another program owns may go at any moment, and drawing in it then earns
// errors (BadWindow, BadDrawable, and others for what hung on it): they mean
// the window is gone, never that the clock failed.
int OnXError(Display*, XErrorEvent* error) {
  if (given.id != 0 && error->resourceid == given.id &&
      (error->error_code == BadWindow || error->error_code == BadDrawable)) {
    given.gone = true;
  }
  return 0;
}

// Whether the window exists, asked on a connection of its own before SDL
// is handed the id: SDL takes a window it is given on trust, and reads
// garbage for one that is not there.
bool Exists(uint32_t id, Window& window) {
  Display* probe = XOpenDisplay(nullptr);
  if (probe == nullptr) return false;
  window = id != 0 ? Window{id} : DefaultRootWindow(probe);
  given.id = window;
  given.gone = false;
  XWindowAttributes attributes{};
  const bool exists = XGetWindowAttributes(probe, window, &attributes) != 0 && !given.gone;
  XCloseDisplay(probe);
  return exists;
}

void Forget() {
  if (given.window != nullptr) SDL_DestroyWindow(given.window);  // a foreign X window is left alone
  given.window = nullptr;
  given.display = nullptr;
  given.id = 0;
  given.gone = false;
  SDL_EventState(SDL_SYSWMEVENT, SDL_IGNORE);
}

bool HasMonitors(Display* display) {
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  return XRRQueryExtension(display, &eventBase, &errorBase) != 0 &&
         XRRQueryVersion(display, &major, &minor) != 0 && (major > 1 || (major == 1 && minor >= 5));
}

PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
  const int x1 = std::max(a.x, b.x), y1 = std::max(a.y, b.y);
  const int x2 = std::min(a.x + a.width, b.x + b.width), y2 = std::min(a.y + a.height, b.y + b.height);
  if (x1 >= x2 || y1 >= y2) return {0, 0, 0, 0};
  return {x1, y1, x2 - x1, y2 - y1};
}

}  // namespace

void PrepareGivenWindow() {
  if (given.handlerInstalled) return;
  XSetErrorHandler(OnXError);
  given.handlerInstalled = true;
}

SDL_Window* OpenGivenWindow(uint32_t id) {
  if (!VideoDriverIs("x11")) return nullptr;

  Window window = 0;
  if (!Exists(id, window)) {
    Forget();
    return nullptr;
  }
  // SDL takes the X window's id in a pointer's clothing.
  given.window = SDL_CreateWindowFrom(
      reinterpret_cast<const void*>(static_cast<uintptr_t>(window)));  // NOLINT(performance-no-int-to-ptr)
  SDL_SysWMinfo info{};
  SDL_VERSION(&info.version);
  if (given.window == nullptr || given.gone || SDL_GetWindowWMInfo(given.window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11) {
    Forget();
    return nullptr;
  }
  given.display = info.info.x11.display;

  // Event masks are kept per client: adding to SDL's own takes nothing from
  // the owner's.
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(given.display, window, &attributes) == 0) {
    Forget();
    return nullptr;
  }
  XSelectInput(given.display, window, attributes.your_event_mask | StructureNotifyMask | ExposureMask);
  XSync(given.display, False);
  if (given.gone) {
    Forget();
    return nullptr;
  }
  // SDL passes no DestroyNotify on; the raw event says it.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return given.window;
}

void CloseGivenWindow() { Forget(); }

bool GivenWindowGone(const SDL_Event* event) {
  if (event != nullptr && event->type == SDL_SYSWMEVENT && event->syswm.msg != nullptr &&
      event->syswm.msg->subsystem == SDL_SYSWM_X11) {
    const XEvent& x = event->syswm.msg->msg.x11.event;
    if (x.type == DestroyNotify && x.xdestroywindow.window == given.id) given.gone = true;
  }
  return given.gone;
}

int AreasOnMonitors(const PixelRect& window, const PixelRect monitors[], int monitorCount, PixelRect areas[],
                    int most) {
  int count = 0;
  for (int i = 0; i < monitorCount && count < most; ++i) {
    const PixelRect area = Intersect(window, monitors[i]);
    if (area.width == 0) continue;
    // Mirrored monitors of different sizes overlap: two pictures there
    // would cut into each other, so the first (the primary) wins.
    bool overlaps = false;
    for (int k = 0; k < count; ++k) overlaps = overlaps || Intersect(area, areas[k]).width > 0;
    if (!overlaps) areas[count++] = area;
  }
  if (count == 0 && most > 0) areas[count++] = window;
  return count;
}

int GivenWindowAreas(int windowWidth, int windowHeight, PixelRect areas[], int most) {
  const PixelRect whole{0, 0, windowWidth, windowHeight};
  std::vector<PixelRect> monitors;
  XWindowAttributes attributes{};
  if (given.display != nullptr && most > 0 && HasMonitors(given.display) &&
      XGetWindowAttributes(given.display, given.id, &attributes) != 0) {
    int left = 0, top = 0;
    Window child = 0;
    XTranslateCoordinates(given.display, given.id, attributes.root, 0, 0, &left, &top, &child);
    int count = 0;
    XRRMonitorInfo* monitor = XRRGetMonitors(given.display, attributes.root, True, &count);
    for (int i = 0; i < count; ++i)
      monitors.push_back({monitor[i].x - left, monitor[i].y - top, monitor[i].width, monitor[i].height});
    if (monitor != nullptr) XRRFreeMonitors(monitor);
  }
  return AreasOnMonitors(whole, monitors.data(), static_cast<int>(monitors.size()), areas, most);
}

bool OpenGivenScreen(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  SetHints(false, true);
  PrepareGivenWindow();
  if (!InitVideo()) return false;
  win.pictureWidth = width;
  win.pictureHeight = height;
  win.window = OpenGivenWindow(win.options.windowId);
  if (win.window != nullptr && !ShowsEveryColour(SDL_GetWindowPixelFormat(win.window))) {
    SDL_DestroyWindow(win.window);  // SDL's hold on it; the window itself stays
    win.window = nullptr;
  }
  if (win.window == nullptr) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  // Plain memory sent to the X server, as for a window of the clock's own.
  win.painter = MemoryPainterFor(win.window);
  ListenTo(WindowEventsOnly);
  return true;
}

}  // namespace sdl
