// The picture in memory of the host's own, sent to the X server as plain
// images: only the damage, copied into the requests, with no round trip.
#include <X11/Xlib.h>   // XPutImage, the GC
#include <X11/Xutil.h>  // XDestroyImage

#include <algorithm>  // std::min, std::max: bands of rows
#include <memory>     // the picture's memory
#include <new>        // std::nothrow

#include "platform/x11/given_window.h"  // the monitors a given window covers
#include "platform/x11/x11_parts.h"     // the host's parts

namespace x11 {
namespace {

// The memory, the image that says its layout to Xlib, and what it shows:
// its areas (one for each monitor a given window covers, else the whole
// window) and the picture's placement in each, relative to the area.
struct Memory {
  std::unique_ptr<uint8_t[]> pixels;
  XImage* image = nullptr;
  GC gc = nullptr;
  PixelRect areas[MostAreas]{};
  Placement at[MostAreas]{};
  int areaCount = 0;
};
Memory memory;

void ForgetImage() {
  if (memory.image != nullptr) {
    memory.image->data = nullptr;  // the host's own memory, freed with it
    XDestroyImage(memory.image);
  }
  memory.image = nullptr;
  memory.pixels.reset();
}

// An image of width x height in the server's layout for the window's
// depth (2, 3 or 4 bytes a pixel), over memory of the host's own; false
// when it cannot be had.
bool ImageOfSize(int width, int height) {
  if (memory.image != nullptr && memory.image->width == width && memory.image->height == height) return true;
  ForgetImage();
  if (width <= 0 || height <= 0) return false;
  XImage* image = XCreateImage(x.display, x.visual, static_cast<unsigned>(x.depth), ZPixmap, 0, nullptr,
                               static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
  if (image == nullptr) return false;
  if (image->bits_per_pixel != 16 && image->bits_per_pixel != 24 && image->bits_per_pixel != 32) {
    XDestroyImage(image);
    return false;
  }
  // Not zeroed: a new size is painted whole, black first.
  memory.pixels.reset(new (std::nothrow)
                          uint8_t[static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height)]);
  if (memory.pixels == nullptr) {
    XDestroyImage(image);
    return false;
  }
  image->data = reinterpret_cast<char*>(memory.pixels.get());
  // The values are stored in the machine's order; Xlib turns them round
  // for a server of the other.
  image->byte_order = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? LSBFirst : MSBFirst;
  memory.image = image;
  return true;
}

PixelTarget TargetAt(const PixelRect& a) {
  const int bytes = memory.image->bits_per_pixel / 8;
  uint8_t* origin = memory.pixels.get() + static_cast<ptrdiff_t>(a.y) * memory.image->bytes_per_line +
                    static_cast<ptrdiff_t>(a.x) * bytes;
  return PixelTarget{origin, a.width,     a.height,      memory.image->bytes_per_line,
                     bytes,  x.masks.red, x.masks.green, x.masks.blue};
}

void Put(const PixelRect& r) {
  const PixelRect all{0, 0, memory.image->width, memory.image->height};
  const int x1 = std::max(r.x, all.x), y1 = std::max(r.y, all.y);
  const int x2 = std::min(r.x + r.width, all.width), y2 = std::min(r.y + r.height, all.height);
  if (x1 >= x2 || y1 >= y2) return;
  XPutImage(x.display, x.window, memory.gc, memory.image, x1, y1, x1, y1, static_cast<unsigned>(x2 - x1),
            static_cast<unsigned>(y2 - y1));
}

}  // namespace

Placement PlaceIn(const PixelRect& area) {
  // Full screen keeps the scale asked for while it fits: a screen that
  // changed under the clock may no longer hold it, and then takes the
  // largest that fits, as a window does.
  host::DisplayOptions options = x.options;
  if (options.scale > FitScale(area.width, area.height, x.pictureWidth, x.pictureHeight)) options.scale = 0;
  return host::PlaceForOptions(area.width, area.height, x.pictureWidth, x.pictureHeight, options);
}

void ShowPicture() {
  if (x.window == 0 || !GraphIsOpen()) return;
  if (memory.gc == nullptr) memory.gc = XCreateGC(x.display, x.window, 0, nullptr);
  const bool resized =
      memory.image == nullptr || memory.image->width != x.width || memory.image->height != x.height;
  if (!ImageOfSize(x.width, x.height)) return;
  if (resized) x.pending.whole = true;
  const int width = memory.image->width, height = memory.image->height;
  if (x.pending.whole) {
    memory.areaCount = 1;
    memory.areas[0] = PixelRect{0, 0, width, height};
    if (x.options.givenWindow) memory.areaCount = GivenWindowAreas(width, height, memory.areas, MostAreas);
    for (int i = 0; i < memory.areaCount; ++i) memory.at[i] = PlaceIn(memory.areas[i]);
  }

  uint32_t values[16];
  const PixelRect area = AreaToPaint(x.pending, x.masks, values);
  const bool whole = x.pending.whole;
  if (!whole && area.width <= 0) return;

  // Painted whole, the window goes in bands of rows of at most 128 kB, each
  // sent as soon as it is painted: each fits the socket's buffer (208 kB),
  // so that the server reads one while the next is painted.
  const int step = whole ? std::max(1, 128 * 1024 / std::max(memory.image->bytes_per_line, 1)) : height;
  const uint32_t black = PixelValueOf({0, 0, 0}, x.masks);
  for (int top = 0; top < height; top += step) {
    const int rows = std::min(step, height - top);
    if (whole) FillTarget(TargetAt({0, top, width, rows}), black);
    for (int i = 0; i < memory.areaCount; ++i) {
      // Each picture is painted into its own area's memory (of this band),
      // so that it stays inside that area whatever its placement.
      const PixelRect& a = memory.areas[i];
      const int from = std::max(a.y, top), to = std::min(a.y + a.height, top + rows);
      if (from >= to) continue;
      Placement at = memory.at[i];
      at.top -= from - a.y;
      const PixelRect painted = PaintPicture(TargetAt({a.x, from, a.width, to - from}), at, ScreenPixels(),
                                             ScreenWidth(), ScreenHeight(), area, values);
      if (!whole && painted.width > 0)
        Put({a.x + painted.x, from + painted.y, painted.width, painted.height});
    }
    if (whole) Put({0, top, width, rows});
  }
  XFlush(x.display);
  MarkShown(x.pending, values);
}

void ForgetPicture() {
  ForgetImage();
  if (memory.gc != nullptr && x.display != nullptr) XFreeGC(x.display, memory.gc);
  memory = Memory{};
}

}  // namespace x11
