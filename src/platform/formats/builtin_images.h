// builtin_images.h - the driver and font images built into the executable.
//
// Made at build time by tools/mkimages from Debian's font data (see
// README.md): the 8 x 8 cells from console-cyrillic's 866_8x8.psf, the
// Triplex and Small stroked fonts from hershey-fonts-data's triplex and
// simplex roman.
#pragma once

#include <cstddef>  // sizes
#include <cstdint>  // bytes

extern const uint8_t EgavgaDriverImage[];
extern const size_t EgavgaDriverImageSize;
extern const uint8_t TriplexFontImage[];
extern const size_t TriplexFontImageSize;
extern const uint8_t SmallFontImage[];
extern const size_t SmallFontImageSize;

// The library's own 8 x 8 bitmap font: 256 cells of 8 row bytes, code page
// 866, bit 7 the leftmost pixel.
extern const uint8_t Bitmap8x8Font[256][8];
