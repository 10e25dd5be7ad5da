#include "platform/sdl/sdl_painters.h"

#include <SDL.h>  // the window surface, the renderer and its texture

#include <algorithm>  // std::min, std::max: bands of rows

#include "platform/sdl/given_window.h"  // the monitors a given window covers

namespace sdl {
namespace {

// Where a pixel format keeps its channels, for the picture's pixel values.
ChannelMasks MasksOf(const SDL_PixelFormat& format) {
  return {format.Rmask, format.Gmask, format.Bmask, format.Amask};
}

}  // namespace

Placement PlaceIn(const PixelRect& area) {
  return host::PlaceForOptions(area.width, area.height, win.pictureWidth, win.pictureHeight, win.options);
}

std::unique_ptr<Painter> MemoryPainterFor(SDL_Window* window) {
  PixelMemory memory;
  if (X11Memory(window, memory)) return std::make_unique<XImagePainter>();
  return std::make_unique<SurfacePainter>();
}

std::unique_ptr<Painter> ChoosePainter(SDL_Window* window) {
  // SDL's surface only where the host's own memory cannot be had: asked
  // for, SDL makes it, 5 MB of shared memory at 1280 x 1024.
  PixelMemory memory;
  if (X11Memory(window, memory) || SDL_GetWindowSurface(window) != nullptr) return MemoryPainterFor(window);
  auto renderer = std::make_unique<RendererPainter>();
  if (!renderer->Attach(window)) return nullptr;
  return renderer;
}

// --- In plain memory ------------------------------------------------------------

void MemoryPainter::Show() {
  PixelMemory memory;
  if (!Begin(memory)) return;
  if (memory.width != width_ || memory.height != height_) {
    width_ = memory.width;
    height_ = memory.height;
    win.pending.whole = true;
  }
  if (win.pending.whole) {
    areaCount_ = 1;
    areas_[0] = PixelRect{0, 0, memory.width, memory.height};
    if (win.options.givenWindow)
      areaCount_ = GivenWindowAreas(memory.width, memory.height, areas_, MostAreas);
    for (int i = 0; i < areaCount_; ++i) at_[i] = PlaceIn(areas_[i]);
  }

  uint32_t values[16];
  const PixelRect area = AreaToPaint(win.pending, memory.masks, values);
  const bool whole = win.pending.whole;
  if (!whole && area.width <= 0) {
    End(nullptr, 0, false);
    return;
  }
  bool sent = true;

  const auto targetAt = [&memory](const PixelRect& a) {
    uint8_t* origin = memory.pixels + static_cast<ptrdiff_t>(a.y) * memory.pitch +
                      static_cast<ptrdiff_t>(a.x) * memory.bytesPerPixel;
    return PixelTarget{origin,
                       a.width,
                       a.height,
                       memory.pitch,
                       memory.bytesPerPixel,
                       memory.masks.red,
                       memory.masks.green,
                       memory.masks.blue};
  };
  // Painted whole, the window may go in bands of rows, each sent as soon as
  // it is painted, so that the server reads one while the next is painted.
  const int band = whole ? BandRows(memory) : 0;
  const int step = band > 0 ? band : memory.height;
  const uint32_t black = PixelValueOf({0, 0, 0}, memory.masks);
  SDL_Rect rects[MostAreas];
  int rectCount = 0;
  for (int top = 0; top < memory.height; top += step) {
    const int rows = std::min(step, memory.height - top);
    if (whole) FillTarget(targetAt({0, top, memory.width, rows}), black);
    rectCount = 0;
    for (int i = 0; i < areaCount_; ++i) {
      // Each picture is painted into its own area's memory (of this band),
      // so that it stays inside that area whatever its placement.
      const PixelRect& a = areas_[i];
      const int from = std::max(a.y, top), to = std::min(a.y + a.height, top + rows);
      if (from >= to) continue;
      Placement at = at_[i];
      at.top -= from - a.y;
      const PixelRect painted = PaintPicture(targetAt({a.x, from, a.width, to - from}), at, ScreenPixels(),
                                             ScreenWidth(), ScreenHeight(), area, values);
      if (painted.width > 0)
        rects[rectCount++] = {a.x + painted.x, from + painted.y, painted.width, painted.height};
    }
    if (band > 0) {
      const SDL_Rect painted{0, top, memory.width, rows};
      sent = End(&painted, 1, false) && sent;
    }
  }
  if (band == 0) sent = End(rects, rectCount, whole);
  // What did not reach the window stays pending, to be sent next time.
  if (!sent) return;
  MarkShown(win.pending, values);
}

bool SurfacePainter::Lock(SDL_Surface* surface) {
  return !SDL_MUSTLOCK(surface) || SDL_LockSurface(surface) == 0;
}

void SurfacePainter::Unlock(SDL_Surface* surface) {
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}

bool SurfacePainter::Begin(PixelMemory& memory) {
  SDL_Surface* surface = SDL_GetWindowSurface(win.window);  // a new one after a resize
  if (surface == nullptr || !Lock(surface)) return false;
  surface_ = surface;
  const SDL_PixelFormat& format = *surface->format;
  memory = {static_cast<uint8_t*>(surface->pixels),
            surface->w,
            surface->h,
            surface->pitch,
            format.BytesPerPixel,
            MasksOf(format)};
  return true;
}

bool SurfacePainter::End(const SDL_Rect rects[], int count, bool whole) {
  Unlock(surface_);
  return Update(rects, count, whole);
}

bool SurfacePainter::Update(const SDL_Rect rects[], int count, bool whole) {
  if (whole) return SDL_UpdateWindowSurface(win.window) == 0;
  return count <= 0 || SDL_UpdateWindowSurfaceRects(win.window, rects, count) == 0;
}

bool XImagePainter::Begin(PixelMemory& memory) { return X11Memory(win.window, memory); }

// Bands of at most 128 kB: each fits the socket's buffer (208 kB), so that
// sending one does not wait for the server to read it.
int XImagePainter::BandRows(const PixelMemory& memory) const {
  return std::max(1, 128 * 1024 / std::max(memory.pitch, 1));
}

// X reports a failed request later, as an error that ends the clock.
bool XImagePainter::End(const SDL_Rect rects[], int count, bool whole) {
  if (whole) {
    PutX11Whole();
  } else if (count > 0) {
    PutX11Rects(rects, count);
  }
  return true;
}

// --- Through a renderer -------------------------------------------------------

RendererPainter::~RendererPainter() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (format_ != nullptr) SDL_FreeFormat(format_);
}

bool RendererPainter::Attach(SDL_Window* window) {
  renderer_ = SDL_CreateRenderer(window, -1, 0);
  format_ = SDL_AllocFormat(SDL_PIXELFORMAT_RGB888);
  return renderer_ != nullptr && format_ != nullptr && TextureOfSize(win.pictureWidth, win.pictureHeight);
}

void RendererPainter::Lost() {
  // The renderer lost its textures: the next showing makes a new one.
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  textureWidth_ = textureHeight_ = 0;
  win.pending.whole = true;
}

bool RendererPainter::TextureOfSize(int width, int height) {
  if (texture_ != nullptr && textureWidth_ == width && textureHeight_ == height) return true;
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
  textureWidth_ = texture_ != nullptr ? width : 0;
  textureHeight_ = texture_ != nullptr ? height : 0;
  if (texture_ == nullptr) return false;
  // Whole-number scales of square pixels: no smoothing between them. The
  // texture has no alpha, and covers what is behind it.
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
  win.pending.whole = true;
  return true;
}

// Paints the damage into the texture and has the renderer show it whole. At
// a whole-number scale the texture holds the picture at scale 1 and the
// renderer blows it up; scaled down, it holds the picture as shown, and is
// repainted whole, since a damaged pixel reaches the shown pixels around it.
void RendererPainter::Show() {
  int width = 0, height = 0;
  if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return;
  if (width != outputWidth_ || height != outputHeight_) {
    outputWidth_ = width;
    outputHeight_ = height;
    win.pending.whole = true;
  }
  if (win.pending.whole) at_ = PlaceIn({0, 0, width, height});
  const bool whole = at_.scale >= 1;
  const int textureWidth = whole ? win.pictureWidth : at_.width;
  const int textureHeight = whole ? win.pictureHeight : at_.height;
  if (textureWidth <= 0 || textureHeight <= 0 || !TextureOfSize(textureWidth, textureHeight)) return;
  uint32_t values[16];
  PixelRect area = AreaToPaint(win.pending, MasksOf(*format_), values);
  if (!win.pending.whole && area.width <= 0) return;
  if (!whole) area = {0, 0, win.pictureWidth, win.pictureHeight};

  const PixelRect texel = whole ? area : PixelRect{0, 0, textureWidth, textureHeight};
  if (texel.width > 0 && texel.height > 0) {
    const SDL_Rect rect{texel.x, texel.y, texel.width, texel.height};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, &rect, &pixels, &pitch) != 0) return;
    // The locked memory is that rectangle alone: the picture lands shifted
    // by its corner.
    const PixelTarget target{static_cast<uint8_t*>(pixels),
                             texel.width,
                             texel.height,
                             pitch,
                             4,
                             format_->Rmask,
                             format_->Gmask,
                             format_->Bmask};
    const Placement in =
        whole ? Placement{1, -texel.x, -texel.y} : Placement{0, 0, 0, textureWidth, textureHeight};
    PaintPicture(target, in, ScreenPixels(), ScreenWidth(), ScreenHeight(), area, values);
    SDL_UnlockTexture(texture_);
  }
  const SDL_Rect shown{at_.left, at_.top, whole ? win.pictureWidth * at_.scale : textureWidth,
                       whole ? win.pictureHeight * at_.scale : textureHeight};
  // A copy that fails leaves the damage pending, to be painted and shown
  // next time (SDL_RenderPresent itself says nothing).
  const bool drawn = SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255) == 0 &&
                     SDL_RenderClear(renderer_) == 0 &&
                     SDL_RenderCopy(renderer_, texture_, nullptr, &shown) == 0;
  if (!drawn) return;
  SDL_RenderPresent(renderer_);
  MarkShown(win.pending, values);
}

}  // namespace sdl
