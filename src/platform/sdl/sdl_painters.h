// sdl_painters.h - the two ways the SDL host shows the picture.
//
// On the window surface where SDL has one (X11, a given window): plain
// memory sent to the X server, only the damage painted and sent. Through a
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

class SurfacePainter : public Painter {
 public:
  void Show() override;

 protected:
  // Makes the surface's pixels writable; false leaves everything pending.
  virtual bool Lock(SDL_Surface* surface);
  virtual void Unlock(SDL_Surface* surface);

 private:
  // What the surface shows: its size, the areas that each show the picture
  // (one for each monitor a given window covers, else the whole surface)
  // and the picture's placement in each, relative to the area.
  int width_ = 0, height_ = 0;
  PixelRect areas_[MostAreas]{};
  Placement at_[MostAreas]{};
  int areaCount_ = 0;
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
