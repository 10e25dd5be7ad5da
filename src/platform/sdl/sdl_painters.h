// sdl_painters.h - the ways the SDL host shows the picture.
//
// In plain memory where the window has it (X11, a given window): memory of
// the host's own sent to the X server, or SDL's window surface where that
// cannot be had; only the damage painted and sent. Through a
// renderer where it has none (Wayland, the console): a texture of the
// picture, at scale 1 blown up by whole device pixels so that each of the
// clock's pixels stays a sharp square on a HiDPI output too, or, scaled
// down, at the size it is shown and repainted whole. ChoosePainter
// (sdl_window.h) picks one when the window opens.
#pragma once

#include "platform/sdl/sdl_window.h"  // Painter, the window

struct SDL_Surface;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_PixelFormat;

namespace sdl {

// Paints the damage into plain memory in the window's pixel layout and
// sends what it painted: SDL's window surface, or on X11 memory of the
// host's own.
class MemoryPainter : public Painter {
 public:
  void Show() final;

 protected:
  // The memory, at the window's size now; false leaves everything pending.
  virtual bool Begin(PixelMemory& memory) = 0;
  // Painting done: sends the rectangles painted, or all of it when `whole`;
  // false when they did not reach the window.
  virtual bool End(const SDL_Rect rects[], int count, bool whole) = 0;
  // Rows of the memory painted and sent at a time (each band through End)
  // when it is painted whole; 0: all at once.
  virtual int BandRows(const PixelMemory& /*memory*/) const { return 0; }

 private:
  // What the memory shows: its size, the areas that each show the picture
  // (one for each monitor a given window covers, else the whole window)
  // and the picture's placement in each, relative to the area.
  int width_ = 0, height_ = 0;
  PixelRect areas_[MostAreas]{};
  Placement at_[MostAreas]{};
  int areaCount_ = 0;
};

// SDL's window surface, sent by SDL where the X11 way below cannot be had.
class SurfacePainter : public MemoryPainter {
 protected:
  // Makes the surface's pixels writable; false leaves everything pending.
  virtual bool Lock(SDL_Surface* surface);
  virtual void Unlock(SDL_Surface* surface);
  // Has SDL show the surface's rectangles, or all of it; false when it
  // cannot (a window surface SDL lost, a driver's failure).
  virtual bool Update(const SDL_Rect rects[], int count, bool whole);
  bool Begin(PixelMemory& memory) override;
  bool End(const SDL_Rect rects[], int count, bool whole) override;

 private:
  SDL_Surface* surface_ = nullptr;  // the one Begin locked
};

// An X11 window: memory of the host's own, sent as plain images with no
// round trip (sdl_x11.cpp). SDL's surface would be a shared-memory segment,
// whose pages cost the clock and the server more to touch the first time
// than the copy they save, and whose every update SDL follows with an
// XSync.
class XImagePainter final : public MemoryPainter {
 protected:
  bool Begin(PixelMemory& memory) override;
  bool End(const SDL_Rect rects[], int count, bool whole) override;
  int BandRows(const PixelMemory& memory) const override;
};

class RendererPainter final : public Painter {
 public:
  RendererPainter() = default;
  RendererPainter(const RendererPainter&) = delete;
  RendererPainter& operator=(const RendererPainter&) = delete;
  ~RendererPainter() override;
  // Makes the renderer and its texture; false when they cannot be had.
  bool Attach(SDL_Window* window);
  void Show() override;
  void Lost() override;

 private:
  // A streaming texture of the size given, or the one there is.
  bool TextureOfSize(int width, int height);

  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_PixelFormat* format_ = nullptr;
  int textureWidth_ = 0, textureHeight_ = 0;
  int outputWidth_ = 0, outputHeight_ = 0;  // the renderer's output, in device pixels
  Placement at_{0, 0, 0};
};

}  // namespace sdl
