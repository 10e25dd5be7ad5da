// The picture sent to the X server as plain images: only the damage, copied
// into the requests, with no round trip. The host keeps no copy of the
// window: the X server holds what it shows, and an exposure is painted again
// from the screen's memory. What is sent is painted a band at a time into
// memory of at most BandBytes, so that a full-screen clock holds 128 kB for
// it where a copy of a 1280 x 1024 window would take 5 MB.
#include <X11/Xlib.h>   // XPutImage, the GC
#include <X11/Xutil.h>  // XCreateImage, XDestroyImage

#include <algorithm>  // std::min, std::max
#include <memory>     // the band's memory
#include <new>        // std::nothrow

#include "platform/x11/given_window.h"  // the monitors a given window covers
#include "platform/x11/x11_parts.h"     // the host's parts

namespace x11 {
namespace {

// Each band fits the socket's buffer (208 kB), so that sending one does not
// wait for the server to read it, and the server reads one while the next
// is painted.
constexpr int BandBytes = 128 * 1024;

// The band's memory, the server's layout for the window's depth, and what
// the window shows: its areas (one for each monitor a given window covers,
// else the whole window) and the picture's placement in each, relative to
// the area.
struct Memory {
  std::unique_ptr<uint8_t[]> band;
  int bitsPerPixel = 0;
  GC gc = nullptr;
  int width = 0, height = 0;  // the window's size the placements are for
  PixelRect areas[MostAreas]{};
  Placement at[MostAreas]{};
  int areaCount = 0;
};
Memory memory;

// The server's pixel size for the window's depth (2, 3 or 4 bytes), and the
// band's memory; false when the server keeps that depth otherwise.
bool Prepare() {
  if (memory.band != nullptr) return true;
  XImage* probe =
      XCreateImage(x.display, x.visual, static_cast<unsigned>(x.depth), ZPixmap, 0, nullptr, 1, 1, 32, 0);
  if (probe == nullptr) return false;
  memory.bitsPerPixel = probe->bits_per_pixel;
  XDestroyImage(probe);
  if (memory.bitsPerPixel != 16 && memory.bitsPerPixel != 24 && memory.bitsPerPixel != 32) return false;
  memory.band.reset(new (std::nothrow) uint8_t[BandBytes]);
  if (memory.band == nullptr) return false;
  memory.gc = XCreateGC(x.display, x.window, 0, nullptr);
  return memory.gc != nullptr;
}

// Rows of `width` pixels the band holds at once, each padded to 32 bits.
int Pitch(int width) { return (width * memory.bitsPerPixel / 8 + 3) / 4 * 4; }

// Sends part `painted` of a band of `width` x `rows` pixels whose top-left
// corner lies at (left, top) in the window.
void Send(int left, int top, int width, int rows, const PixelRect& painted) {
  if (painted.width <= 0 || painted.height <= 0) return;
  XImage* image = XCreateImage(x.display, x.visual, static_cast<unsigned>(x.depth), ZPixmap, 0,
                               reinterpret_cast<char*>(memory.band.get()), static_cast<unsigned>(width),
                               static_cast<unsigned>(rows), 32, Pitch(width));
  if (image == nullptr) return;
  // The values are stored in the machine's order; Xlib turns them round
  // for a server of the other.
  image->byte_order = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? LSBFirst : MSBFirst;
  XPutImage(x.display, x.window, memory.gc, image, painted.x, painted.y, left + painted.x, top + painted.y,
            static_cast<unsigned>(painted.width), static_cast<unsigned>(painted.height));
  image->data = nullptr;  // the band's, kept
  XDestroyImage(image);
}

PixelTarget Band(int width, int rows) {
  return PixelTarget{memory.band.get(),       width,       rows,          Pitch(width),
                     memory.bitsPerPixel / 8, x.masks.red, x.masks.green, x.masks.blue};
}

// The window's pixels a screen area lands on at `at`, in the area's
// coordinates, with a pixel to spare where the picture is scaled (a
// damaged pixel reaches the shown pixels around it); cut to the area.
PixelRect Reach(const PixelRect& screen, const Placement& at, int areaWidth, int areaHeight) {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (at.scale >= 1) {
    x0 = at.left + screen.x * at.scale;
    y0 = at.top + screen.y * at.scale;
    x1 = at.left + (screen.x + screen.width) * at.scale;
    y1 = at.top + (screen.y + screen.height) * at.scale;
  } else {
    const long long pw = x.pictureWidth, ph = x.pictureHeight;
    x0 = at.left + static_cast<int>(screen.x * static_cast<long long>(at.width) / pw) - 1;
    y0 = at.top + static_cast<int>(screen.y * static_cast<long long>(at.height) / ph) - 1;
    x1 = at.left +
         static_cast<int>(((screen.x + screen.width) * static_cast<long long>(at.width) + pw - 1) / pw) + 1;
    y1 = at.top +
         static_cast<int>(((screen.y + screen.height) * static_cast<long long>(at.height) + ph - 1) / ph) + 1;
  }
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, areaWidth);
  y1 = std::min(y1, areaHeight);
  if (x0 >= x1 || y0 >= y1) return {0, 0, 0, 0};
  return {x0, y0, x1 - x0, y1 - y0};
}

// Paints part `box` of area `a` (the area's coordinates) in bands and sends
// each: all of it, black around the picture, when `whole`; else only the
// pixels the screen area `screen` reaches.
void PaintBox(const PixelRect& a, const Placement& at, const PixelRect& box, const PixelRect& screen,
              const uint32_t values[16], bool whole) {
  const int rowsAtOnce = std::max(1, BandBytes / Pitch(box.width));
  const uint32_t black = PixelValueOf({0, 0, 0}, x.masks);
  for (int top = box.y; top < box.y + box.height; top += rowsAtOnce) {
    const int rows = std::min(rowsAtOnce, box.y + box.height - top);
    const PixelTarget band = Band(box.width, rows);
    if (whole) FillTarget(band, black);
    Placement shifted = at;
    shifted.left -= box.x;
    shifted.top -= top;
    const PixelRect painted =
        PaintPicture(band, shifted, ScreenPixels(), ScreenWidth(), ScreenHeight(), screen, values);
    Send(a.x + box.x, a.y + top, box.width, rows, whole ? PixelRect{0, 0, box.width, rows} : painted);
  }
}

// Fills a rectangle of the window with the GC's colour.
void Fill(const PixelRect& r) {
  if (r.width <= 0 || r.height <= 0) return;
  XFillRectangle(x.display, x.window, memory.gc, r.x, r.y, static_cast<unsigned>(r.width),
                 static_cast<unsigned>(r.height));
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
  if (x.window == 0 || !GraphIsOpen() || x.width <= 0 || x.height <= 0 || !Prepare()) return;
  if (memory.width != x.width || memory.height != x.height) x.pending.whole = true;
  if (x.pending.whole) {
    memory.width = x.width;
    memory.height = x.height;
    memory.areaCount = 1;
    memory.areas[0] = PixelRect{0, 0, x.width, x.height};
    if (x.options.givenWindow)
      memory.areaCount = GivenWindowAreas(x.width, x.height, memory.areas, MostAreas);
    for (int i = 0; i < memory.areaCount; ++i) memory.at[i] = PlaceIn(memory.areas[i]);
  }

  uint32_t values[16];
  const PixelRect area = AreaToPaint(x.pending, x.masks, values);
  const bool whole = x.pending.whole;
  if (!whole && area.width <= 0) return;
  if (whole) {
    // What lies outside every area (a given window's part off the
    // monitors) is black; each area's black margins are filled below.
    long covered = 0;
    for (int i = 0; i < memory.areaCount; ++i)
      covered += static_cast<long>(memory.areas[i].width) * memory.areas[i].height;
    XSetForeground(x.display, memory.gc, PixelValueOf({0, 0, 0}, x.masks));
    if (covered != static_cast<long>(x.width) * x.height) Fill({0, 0, x.width, x.height});
  }
  for (int i = 0; i < memory.areaCount; ++i) {
    // Each picture is painted within its own area, so that it stays inside
    // that area whatever its placement.
    const PixelRect& a = memory.areas[i];
    const PixelRect box =
        whole ? Reach({0, 0, x.pictureWidth, x.pictureHeight}, memory.at[i], a.width, a.height)
              : Reach(area, memory.at[i], a.width, a.height);
    if (whole) {
      // The margins around the picture, without painting over it first.
      Fill({a.x, a.y, a.width, box.y});
      Fill({a.x, a.y + box.y + box.height, a.width, a.height - box.y - box.height});
      Fill({a.x, a.y + box.y, box.x, box.height});
      Fill({a.x + box.x + box.width, a.y + box.y, a.width - box.x - box.width, box.height});
    }
    if (box.width > 0) PaintBox(a, memory.at[i], box, area, values, whole);
  }
  XFlush(x.display);
  MarkShown(x.pending, values);
}

void ForgetPicture() {
  if (memory.gc != nullptr && x.display != nullptr) XFreeGC(x.display, memory.gc);
  memory = Memory{};
}

}  // namespace x11
