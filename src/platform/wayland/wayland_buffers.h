// wayland_buffers.h - the Wayland host's pixel buffers: XRGB memory shared
// with the compositor (memfd, wl_shm), each knowing whether the compositor
// still holds it and what changed since it was last painted.
#pragma once

#include <cstddef>  // size_t
#include <cstdint>  // pixels

#include "platform/host/picture.h"  // PixelRect

struct wl_buffer;
struct wl_shm;

namespace wayland {

struct Buffer {
  wl_buffer* buffer = nullptr;
  uint8_t* pixels = nullptr;
  size_t size = 0;
  int width = 0, height = 0;
  bool busy = false;  // the compositor holds it: attached, not yet released
  bool whole = true;  // to be painted whole before it is shown again
  PixelRect stale{};  // else: what changed on the screen since it was last painted
};

// Makes `b` a buffer of width x height XRGB pixels in memory shared with
// the compositor, freeing what it was; false when none can be had.
bool MakeBuffer(wl_shm* shm, Buffer& b, int width, int height);
// Lets go of the buffer and its memory.
void FreeBuffer(Buffer& b);

}  // namespace wayland
