// stroke_font.h - the payload of a stroked font image, and its parser.
//
// A stroked font draws each character as a few pen strokes in its own
// units, so one font serves every character size. The payload that follows
// an image header (platform/formats/bgi_image.h) of kind ImageKindFont is, all
// values little-endian 16-bit:
//
//   offset      size       field
//        0         2       first character code
//        2         2       character count; first + count <= 256
//        4         2       units per pixel at character size 1 (D): a length
//                          of n units is n * size / D pixels at size `size`
//        6         2       line height in units, top of the line to bottom
//        8         2       baseline, in units below the top of the line
//       10         2       point count P of the whole font
//       12     6 * count   glyph table, one row per character in code order:
//                          advance width in units, index of the glyph's first
//                          point, the glyph's number of points
//   12 + 6 * count  4 * P  points: x, y in units right of the glyph's pen
//                          position and below the top of the line. Bit 15
//                          of x set lifts the pen and puts it down at the
//                          point, so it starts a stroke; every other point
//                          draws a line from the one before.
//
// The glyphs' points follow each other in code order with no gaps, each
// glyph's first point starts a stroke, and every point lies in the glyph's
// box: 0 <= x <= advance, 0 <= y <= line height. A glyph without points is
// blank (the space). Characters outside the font's range have no width.
#pragma once

#include <cstddef>  // size_t
#include <cstdint>  // fixed-width payload fields
#include <vector>   // payloads built by the image generator and tests

#include "platform/formats/bgi_image.h"  // ImageView, the checked image a payload comes in

constexpr uint16_t StrokeMoveBit = 0x8000;  // on a point's x: a stroke starts here
constexpr size_t StrokeFontHeaderSize = 12;
constexpr size_t StrokeGlyphRowSize = 6;
constexpr size_t StrokePointSize = 4;

// --- Building a payload (the image generator, tests) ----------------------
struct StrokePointData {
  uint16_t x, y;
  bool move;  // lift the pen and put it down here
};
struct StrokeGlyphData {
  uint16_t advance;
  std::vector<StrokePointData> points;
};
struct StrokeFontData {
  uint16_t firstChar, unitsPerPixel, height, baseline;
  std::vector<StrokeGlyphData> glyphs;  // from firstChar on
};
std::vector<uint8_t> EncodeStrokeFont(const StrokeFontData& font);

// --- Reading one (the graphics library) -----------------------------------
// A checked payload, read in place: the image must outlive it.
struct StrokeFont {
  uint16_t firstChar, charCount, unitsPerPixel, height, baseline;
  const uint8_t* glyphTable;  // charCount rows of StrokeGlyphRowSize bytes
  const uint8_t* points;      // StrokePointSize bytes each
};
struct StrokeGlyph {
  uint16_t advance;  // 0 for a character outside the font
  uint16_t pointCount;
  const uint8_t* points;
};
struct StrokePoint {
  uint16_t x, y;
  bool move;
};

// Checks a font payload whole (kind, sizes, ranges, the points' layout and
// boxes). False for anything damaged; `out` is then untouched.
bool ParseStrokeFont(const ImageView& image, StrokeFont& out);

StrokeGlyph GlyphOf(const StrokeFont& font, uint8_t code);
StrokePoint PointOf(const StrokeGlyph& glyph, uint16_t index);  // index < pointCount
