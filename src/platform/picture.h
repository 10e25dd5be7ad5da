// picture.h - the screen as a window shows it: whole-number scales, centred.
//
// Knows nothing of windows itself: it fits the screen's picture into an area,
// turns the registers' 6-bit intensities into 8-bit ones, and paints colour
// numbers into a block of pixel memory of 1 to 4 bytes a pixel, clipped to
// that memory whatever the placement. The SDL display (sdl_host.cpp) uses it
// on its window surface.
#pragma once

#include <cstdint>  // pixel values and colour numbers

// Largest whole-number scale at which a picture fits an area; 0 when it does
// not fit even at scale 1.
int FitScale(int areaWidth, int areaHeight, int pictureWidth, int pictureHeight);

// An intensity of a VGA colour register (0-63) on an 8-bit channel:
// round(v * 255 / 63).
uint8_t Intensity8(uint8_t sixBit);

struct PixelRect {  // half-open: x .. x + width - 1
  int x, y, width, height;
};

// Where the picture lands in a target: its scale and its top-left corner,
// which is negative when the picture is larger than the target.
struct Placement {
  int scale, left, top;
};
Placement CentrePicture(int targetWidth, int targetHeight, int pictureWidth, int pictureHeight, int scale);

// Pixel memory in the layout of an SDL surface: rows `pitch` bytes apart, a
// pixel's value stored in `bytesPerPixel` bytes in the machine's byte order.
struct PixelTarget {
  uint8_t* pixels;
  int width, height, pitch, bytesPerPixel;
};

// Paints the part `area` of a screen of colour numbers (screen coordinates)
// into the target at `at`, colour c as values[c & 15]. Returns the target
// rectangle it wrote (width 0 when nothing of it lies in the target).
PixelRect PaintPicture(const PixelTarget& target, const Placement& at, const uint8_t* screen, int screenWidth,
                       int screenHeight, PixelRect area, const uint32_t values[16]);
