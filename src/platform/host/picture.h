// picture.h - the screen as a window shows it: whole-number scales, or
// scaled down where even scale 1 does not fit, or (filled) as large as the
// target holds, centred on black.
//
// Knows nothing of windows itself: it fits the screen's picture into an area,
// turns the registers' 6-bit intensities into 8-bit ones and pixel values,
// keeps the damage a host has yet to show, and paints colour numbers into a
// block of pixel memory of 1 to 4 bytes a pixel, clipped to that memory
// whatever the placement. Every host that shows the clock in a block of
// pixels (a window surface, a texture, a shared-memory buffer, a canvas)
// paints through it.
//
// A whole-number scale is exact: every screen pixel is a block of its own
// colour. Scaled down, each target pixel is the average of the screen pixels
// it covers, weighted by how much of it each covers and mixed in linear
// light, so that one-pixel lines and the 8 x 8 text stay visible as lighter
// or darker strokes instead of vanishing between the rows that are kept.
//
// Filled, between whole-number scales, the picture stays sharp: each screen
// pixel is a block of whole target pixels (n or n + 1 of them a side), and
// only the one target column or row a seam between two blocks falls inside
// is mixed, in linear light, by how much of it each block covers. Blurring
// the whole picture, as a plain bilinear stretch does, would smear every
// one-pixel line and glyph; sampling the nearest pixel would leave the
// blocks uneven, lines one pixel wider here than there.
#pragma once

#include <cstdint>  // pixel values and colour numbers

#include "platform/graph/graph_host.h"  // Rgb6, TakeDamage, ShownColour

// Largest whole-number scale at which a picture fits an area; 0 when it does
// not fit even at scale 1.
int FitScale(int areaWidth, int areaHeight, int pictureWidth, int pictureHeight);

// An intensity of a VGA colour register (0-63) on an 8-bit channel:
// round(v * 255 / 63).
uint8_t Intensity8(uint8_t sixBit);

struct PixelRect {  // half-open: x .. x + width - 1
  int x, y, width, height;
};

// The smallest rectangle that holds both; an empty one (no width or no
// height) adds nothing.
PixelRect Union(const PixelRect& a, const PixelRect& b);

// Where the picture lands in a target: its scale and its top-left corner,
// which is negative when the picture is larger than the target. Scale 0 is
// a picture scaled to width x height target pixels: down where scale 1 does
// not fit, up between whole scales where it is filled.
struct Placement {
  int scale, left, top;
  int width = 0, height = 0;  // scale 0 only
};
Placement CentrePicture(int targetWidth, int targetHeight, int pictureWidth, int pictureHeight, int scale);

// The whole picture in a target, centred: at the largest whole-number scale
// that fits, else scaled down to the largest size that fits with the
// picture's shape kept (scale 0). A target or picture with no pixels gives
// scale 0 at size 0 x 0, which paints nothing.
Placement FitPicture(int targetWidth, int targetHeight, int pictureWidth, int pictureHeight);

// The whole picture in a target, centred, at the largest size of its shape
// that fits: one side of the target filled, the other following the
// picture's shape, rounded. Where that size is a whole-number scale it is
// that scale, painted exactly; below scale 1 it is FitPicture's.
Placement FillPicture(int targetWidth, int targetHeight, int pictureWidth, int pictureHeight);

// How a whole target is filled: FitPicture's placement or FillPicture's.
enum class PictureFit { WholeScale, Fill };
Placement PlacePicture(PictureFit fit, int targetWidth, int targetHeight, int pictureWidth,
                       int pictureHeight);

// Pixel memory in the layout of an SDL surface or an X image: rows `pitch`
// bytes apart, a pixel's value stored in `bytesPerPixel` bytes in the
// machine's byte order. The masks say where red, green and blue lie in a
// value; a scaled-down picture mixes colours through them. With no masks (a
// target of palette indices) a scaled-down pixel takes the colour that
// covers most of it instead. A mixed pixel has every bit of `alphaMask`
// set, opaque as the colours' own values are (PixelValueOf): a canvas or a
// compositor would show a pixel of alpha 0 as a hole.
struct PixelTarget {
  uint8_t* pixels;
  int width, height, pitch, bytesPerPixel;
  uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
};

// Paints the part `area` of a screen of colour numbers (screen coordinates)
// into the target at `at`, colour c as values[c & 15]. At scale 0, the
// area grows outward to the whole target pixels it touches, each painted
// from every screen pixel it covers; a screen more than 65535 pixels on a
// side is not scaled at all. Returns the target rectangle it wrote (width 0
// when it wrote nothing).
PixelRect PaintPicture(const PixelTarget& target, const Placement& at, const uint8_t* screen, int screenWidth,
                       int screenHeight, PixelRect area, const uint32_t values[16]);

// Fills the whole target with one value (a window's black, before the
// pictures in it are painted).
void FillTarget(const PixelTarget& target, uint32_t value);

// Paints the whole target: the whole screen where `fit` places it, and
// `black` around it (and in its place, if it is too large to scale).
// Returns the placement, for painting damage later.
Placement PaintWholeTarget(const PixelTarget& target, const uint8_t* screen, int screenWidth,
                           int screenHeight, const uint32_t values[16], uint32_t black,
                           PictureFit fit = PictureFit::WholeScale);

// Where red, green, blue and alpha lie in a pixel value. A colour's value
// has each 8-bit intensity cut to the bits of its mask (as SDL_MapRGB makes
// it), or on a channel of more than 8 bits scaled to them (white all ones),
// so that an unmixed colour is the same value at any scale, and alpha (if
// any) opaque.
struct ChannelMasks {
  uint32_t red, green, blue, alpha = 0;
};
uint32_t PixelValueOf(Rgb6 colour, const ChannelMasks& masks);

// What a host has yet to show of the screen. Damage taken from the library
// is kept here until the host says it has been shown, so that a showing
// that fails (a lock refused, no buffer free) shows it the next time.
struct PendingPicture {
  PixelRect area{0, 0, 0, 0};   // drawn and not yet shown, in screen coordinates
  bool paletteChanged = false;  // a register changed since the last showing
  bool whole = true;            // show all of it: the first time, after an exposure or a resize
  uint32_t shownValues[16]{};   // the pixel values colours 0-15 were last shown with
};

// Takes the library's damage (TakeDamage) into `pending` and writes the
// pixel values colours 0-15 show with now into `values`. Returns the part of
// the screen to paint: all of it when `pending.whole` is set or a colour on
// the screen looks different now, else the damage not yet shown (width 0:
// nothing to paint). A register change that shows no colour of the screen
// paints nothing.
PixelRect AreaToPaint(PendingPicture& pending, const ChannelMasks& masks, uint32_t values[16]);

// The area AreaToPaint gave was painted with `values` and sent: forget it.
void MarkShown(PendingPicture& pending, const uint32_t values[16]);
