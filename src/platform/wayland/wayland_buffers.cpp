/*
 * Backs each buffer with a memory file, mapped here and passed to the compositor as a wl_shm pool,
 * so both see the same pixels. Present marks a buffer busy when it commits it, and the
 * compositor's release event clears that mark.
 */
#include "platform/wayland/wayland_buffers.h"

#include <sys/mman.h>        // memfd_create, mmap
#include <unistd.h>          // ftruncate, close
#include <wayland-client.h>  // wl_shm, wl_buffer

namespace wayland {
namespace {

void BufferRelease(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }
const wl_buffer_listener bufferListener{BufferRelease};

}  // namespace

void FreeBuffer(Buffer& b) {
  if (b.buffer != nullptr) wl_buffer_destroy(b.buffer);
  if (b.pixels != nullptr) munmap(b.pixels, b.size);
  b = Buffer{};
}

bool MakeBuffer(wl_shm* shm, Buffer& b, int width, int height) {
  FreeBuffer(b);
  const int pitch = width * 4;
  const size_t size = static_cast<size_t>(pitch) * static_cast<size_t>(height);
  const int fd = memfd_create("deskclock", MFD_CLOEXEC);
  if (fd < 0) return false;
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
    close(fd);
    return false;
  }
  void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) {
    close(fd);
    return false;
  }
  // Present keeps each side to 16384 at most, so the size reaches at most 16384 * 4 * 16384 =
  // 1073741824, which fits an int32_t.
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(size));
  b.buffer = wl_shm_pool_create_buffer(pool, 0, width, height, pitch, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);  // the buffer keeps the memory
  close(fd);
  b.pixels = static_cast<uint8_t*>(pixels);
  b.size = size;
  b.width = width;
  b.height = height;
  // The listener keeps this address, so a Buffer must not move while its wl_buffer lives.
  wl_buffer_add_listener(b.buffer, &bufferListener, &b);
  return true;
}

}  // namespace wayland
