#include "platform/wayland/wayland_present.h"

#include <viewporter-client-protocol.h>  // wp_viewport
#include <wayland-client.h>              // wl_surface, wl_callback

#include <algorithm>  // std::clamp, std::equal, std::fill_n
#include <array>      // the buffers

#include "platform/graph/graph_host.h"          // ScreenPixels, GraphIsOpen
#include "platform/host/host.h"                 // placement (rules.h), painting into the buffers
#include "platform/wayland/wayland_buffers.h"   // Buffer
#include "platform/wayland/wayland_registry.h"  // wl_shm
#include "platform/wayland/wayland_window.h"    // the surface and its size

namespace wayland {
namespace {

struct Showing {
  std::array<Buffer, 2> buffers{};
  int bufferScale = 1;  // what wl_surface.set_buffer_scale was last given
  Placement at{};
  bool reshow = true;
  PendingPicture pending;  // drawn and not yet shown
  bool throttled = false;  // frames follow each other: each waits for the last to be shown
  wl_callback* frameCallback = nullptr;
};

Showing shown;

// The unused byte of an XRGB pixel, set: a compositor that copies it into
// an output read back as ARGB (weston's screenshots) would find the clock
// transparent.
constexpr uint32_t Opaque = 0xFF000000;

// XRGB pixels, their unused byte set.
constexpr ChannelMasks PixelMasks{0xFF0000, 0x00FF00, 0x0000FF, Opaque};

void FrameDone(void*, wl_callback* callback, uint32_t) {
  wl_callback_destroy(callback);
  if (callback == shown.frameCallback) shown.frameCallback = nullptr;
}
const wl_callback_listener frameListener{FrameDone};

}  // namespace

DeviceSize DeviceSizeOf(int logicalWidth, int logicalHeight, int fractionalScale, int wholeScale) {
  DeviceSize size;
  if (fractionalScale > 0) {
    // Rounded half away from zero, as the protocol has it.
    const long long half = FractionalUnit / 2;
    size.width =
        static_cast<int>((static_cast<long long>(logicalWidth) * fractionalScale + half) / FractionalUnit);
    size.height =
        static_cast<int>((static_cast<long long>(logicalHeight) * fractionalScale + half) / FractionalUnit);
    size.bufferScale = 1;
  } else {
    size.bufferScale = wholeScale;
    size.width = logicalWidth * wholeScale;
    size.height = logicalHeight * wholeScale;
  }
  size.width = std::clamp(size.width, 0, LargestSide);
  size.height = std::clamp(size.height, 0, LargestSide);
  return size;
}

void SetThrottled(bool throttled) { shown.throttled = throttled; }

void Reshow() {
  if (Surface() != nullptr) shown.reshow = true;
}

void ForgetPresent() {
  for (Buffer& b : shown.buffers) FreeBuffer(b);
  if (shown.frameCallback != nullptr) wl_callback_destroy(shown.frameCallback);
  shown = Showing{};
}

// Nothing is drawn while both buffers are still the compositor's, nor,
// where frames follow each other (Ctrl held), while it has not yet shown
// the last one: only those frames ask for its frame callback. Once a second
// the compositor has long shown the last frame, and the callback would only
// wake the clock a second time. The other buffer is brought up to date when
// it is next shown.
void Present() {
  const Window& win = Win();
  if (!win.configured || !GraphIsOpen() || shown.frameCallback != nullptr) return;
  const DeviceSize size = DeviceSizeOf(win.logicalWidth, win.logicalHeight, win.fractionalScale,
                                       win.fractionalScale > 0 ? 1 : WholeScale());
  const int width = size.width, height = size.height, bufferScale = size.bufferScale;
  if (width <= 0 || height <= 0) return;
  if (width != shown.buffers[0].width || height != shown.buffers[0].height ||
      bufferScale != shown.bufferScale)
    shown.reshow = true;
  if (shown.reshow) {
    for (Buffer& b : shown.buffers) {
      if (b.width != width || b.height != height) {
        if (!MakeBuffer(Globals().shm, b, width, height)) return;
      }
      b.whole = true;
    }
    shown.at = host::PlaceForOptions(width, height, win.pictureWidth, win.pictureHeight, win.options);
    if (bufferScale != shown.bufferScale) wl_surface_set_buffer_scale(win.surface, bufferScale);
    shown.bufferScale = bufferScale;
    if (win.viewport != nullptr)
      wp_viewport_set_destination(win.viewport, win.logicalWidth, win.logicalHeight);
    shown.reshow = false;
    shown.pending.whole = true;
  }
  const int free = !shown.buffers[0].busy ? 0 : !shown.buffers[1].busy ? 1 : -1;
  if (free < 0) return;
  Buffer* b = &shown.buffers[free];
  Buffer& other = shown.buffers[1 - free];

  uint32_t values[16];
  const PixelRect changed = AreaToPaint(shown.pending, PixelMasks, values);
  if (changed.width <= 0 || changed.height <= 0) return;
  // New colours (or the first showing): each buffer is painted whole.
  if (!std::equal(values, values + 16, shown.pending.shownValues)) {
    for (Buffer& each : shown.buffers) each.whole = true;
  }
  if (!other.whole) other.stale = Union(other.stale, changed);

  const PixelTarget target{b->pixels, b->width, b->height, b->width * 4, 4,
                           0xFF0000,  0x00FF00, 0x0000FF,  Opaque};
  PixelRect painted{};
  if (b->whole) {
    std::fill_n(reinterpret_cast<uint32_t*>(b->pixels), static_cast<size_t>(b->width) * b->height, Opaque);
    PaintPicture(target, shown.at, ScreenPixels(), ScreenWidth(), ScreenHeight(),
                 {0, 0, win.pictureWidth, win.pictureHeight}, values);
    painted = {0, 0, b->width, b->height};
  } else {
    painted = PaintPicture(target, shown.at, ScreenPixels(), ScreenWidth(), ScreenHeight(),
                           Union(b->stale, changed), values);
  }
  b->whole = false;
  b->stale = {};

  wl_surface_attach(win.surface, b->buffer, 0, 0);
  if (painted.width > 0 && painted.height > 0)
    wl_surface_damage_buffer(win.surface, painted.x, painted.y, painted.width, painted.height);
  if (shown.throttled) {
    shown.frameCallback = wl_surface_frame(win.surface);
    wl_callback_add_listener(shown.frameCallback, &frameListener, nullptr);
  }
  wl_surface_commit(win.surface);
  b->busy = true;
  MarkShown(shown.pending, values);
}

}  // namespace wayland
