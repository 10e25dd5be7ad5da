#include "platform/x11/given_window.h"

#include <X11/Xlib.h>               // event masks, window attributes
#include <X11/extensions/Xrandr.h>  // the monitors

#include <algorithm>  // std::max, std::min
#include <vector>     // the monitors, the ancestors

#include "platform/x11/x11_parts.h"  // the host's parts

namespace x11 {
namespace {

struct Given {
  Window id = 0;
  bool gone = false;
  std::vector<Window> ancestors;  // below the root, nearest first
};
Given given;

PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
  const int x1 = std::max(a.x, b.x), y1 = std::max(a.y, b.y);
  const int x2 = std::min(a.x + a.width, b.x + b.width), y2 = std::min(a.y + a.height, b.y + b.height);
  if (x1 >= x2 || y1 >= y2) return {0, 0, 0, 0};
  return {x1, y1, x2 - x1, y2 - y1};
}

// Asks for the structure events of every ancestor below the root: the
// window's place on the screen, and so its monitors, moves with theirs.
// Event masks are kept per client: this takes nothing from their owners'.
void WatchAncestors() {
  for (const Window w : given.ancestors) XSelectInput(x.display, w, NoEventMask);
  given.ancestors.clear();
  Window at = given.id;
  for (int depth = 0; depth < 32; ++depth) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(x.display, at, &root, &parent, &children, &count) == 0) return;
    if (children != nullptr) XFree(children);
    if (parent == 0 || parent == root) return;
    XSelectInput(x.display, parent, StructureNotifyMask);
    given.ancestors.push_back(parent);
    at = parent;
  }
}

bool IsAncestor(Window w) {
  return std::find(given.ancestors.begin(), given.ancestors.end(), w) != given.ancestors.end();
}

}  // namespace

bool NoteGivenWindowError(const XErrorEvent& error) {
  if (given.id == 0 || error.resourceid != given.id) return false;
  if (error.error_code == BadWindow || error.error_code == BadDrawable) given.gone = true;
  return true;
}

bool OpenGivenScreen(int width, int height) {
  if (width <= 0 || height <= 0 || !Connect()) return false;
  given = Given{};
  given.id = x.options.windowId != 0 ? Window{x.options.windowId} : x.root;
  // A window of another program's, named by a number: it may not be there.
  XWindowAttributes attributes{};
  const bool exists = XGetWindowAttributes(x.display, given.id, &attributes) != 0 && !given.gone;
  Visual* visual = exists ? attributes.visual : nullptr;
  if (visual == nullptr || (visual->c_class != TrueColor && visual->c_class != DirectColor)) {
    given = Given{};
    return false;
  }
  x.masks = {static_cast<uint32_t>(visual->red_mask), static_cast<uint32_t>(visual->green_mask),
             static_cast<uint32_t>(visual->blue_mask)};
  if (!host::ShowsEveryColour(x.masks)) {
    given = Given{};
    return false;
  }
  x.visual = visual;
  x.depth = attributes.depth;
  x.window = given.id;
  x.width = attributes.width;
  x.height = attributes.height;
  x.pictureWidth = width;
  x.pictureHeight = height;
  XSelectInput(x.display, given.id, attributes.your_event_mask | StructureNotifyMask | ExposureMask);
  WatchAncestors();
  if (x.randrEvent >= 0) XRRSelectInput(x.display, x.root, RRScreenChangeNotifyMask);
  XSync(x.display, False);
  if (given.gone) {
    CloseGivenWindow();
    return false;
  }
  x.pending = PendingPicture{};
  return true;
}

void CloseGivenWindow() {
  ForgetPicture();
  if (x.display != nullptr && !given.gone) {
    for (const Window w : given.ancestors) XSelectInput(x.display, w, NoEventMask);
  }
  given = Given{};
  x.window = 0;
}

bool GivenWindowEvent(const XEvent& event) {
  switch (event.type) {
    case DestroyNotify:
      if (event.xdestroywindow.window == given.id) given.gone = true;
      break;
    case ConfigureNotify:
      // A new size, or a new place on the screen (its own or an ancestor's):
      // the areas on the monitors are worked out again and the whole
      // picture painted, since a resize need not expose anything.
      if (event.xconfigure.window == given.id) {
        x.width = event.xconfigure.width;
        x.height = event.xconfigure.height;
        x.pending.whole = true;
      } else if (IsAncestor(event.xconfigure.window)) {
        x.pending.whole = true;
      }
      break;
    case ReparentNotify:
      if (event.xreparent.window == given.id || IsAncestor(event.xreparent.window)) {
        WatchAncestors();
        x.pending.whole = true;
      }
      break;
    default: break;
  }
  return given.gone;
}

bool GivenWindowGone() { return given.gone; }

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
  if (x.display != nullptr && most > 0 && x.randrEvent >= 0) {
    int left = 0, top = 0;
    Window child = 0;
    XTranslateCoordinates(x.display, given.id, x.root, 0, 0, &left, &top, &child);
    int count = 0;
    XRRMonitorInfo* monitor = XRRGetMonitors(x.display, x.root, True, &count);
    for (int i = 0; i < count; ++i)
      monitors.push_back({monitor[i].x - left, monitor[i].y - top, monitor[i].width, monitor[i].height});
    if (monitor != nullptr) XRRFreeMonitors(monitor);
  }
  return AreasOnMonitors(whole, monitors.data(), static_cast<int>(monitors.size()), areas, most);
}

}  // namespace x11
