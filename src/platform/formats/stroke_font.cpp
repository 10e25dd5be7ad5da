#include "platform/formats/stroke_font.h"

#include "platform/formats/little_endian.h"  // the payload's fields

std::vector<uint8_t> EncodeStrokeFont(const StrokeFontData& font) {
  std::vector<uint8_t> out;
  size_t pointCount = 0;
  for (const StrokeGlyphData& glyph : font.glyphs) pointCount += glyph.points.size();
  for (uint16_t v : {font.firstChar, static_cast<uint16_t>(font.glyphs.size()), font.unitsPerPixel,
                     font.height, font.baseline, static_cast<uint16_t>(pointCount)})
    Put16(out, v);
  uint16_t first = 0;
  for (const StrokeGlyphData& glyph : font.glyphs) {
    Put16(out, glyph.advance);
    Put16(out, first);
    Put16(out, static_cast<uint16_t>(glyph.points.size()));
    first = static_cast<uint16_t>(first + glyph.points.size());
  }
  for (const StrokeGlyphData& glyph : font.glyphs) {
    for (const StrokePointData& point : glyph.points) {
      Put16(out, static_cast<uint16_t>(point.x | (point.move ? StrokeMoveBit : 0)));
      Put16(out, point.y);
    }
  }
  return out;
}

bool ParseStrokeFont(const ImageView& image, StrokeFont& out) {
  if (image.kind != ImageKindFont || image.payload == nullptr) return false;
  const size_t size = image.payloadSize;
  if (size < StrokeFontHeaderSize) return false;
  const uint8_t* p = image.payload;
  StrokeFont font{Get16(p), Get16(p + 2), Get16(p + 4), Get16(p + 6), Get16(p + 8), nullptr, nullptr};
  const size_t pointCount = Get16(p + 10);
  if (font.charCount == 0 || font.firstChar + font.charCount > 256) return false;
  if (font.unitsPerPixel == 0 || font.height == 0 || font.baseline > font.height) return false;
  const size_t tableSize = StrokeGlyphRowSize * font.charCount;
  if (size != StrokeFontHeaderSize + tableSize + StrokePointSize * pointCount) return false;
  font.glyphTable = p + StrokeFontHeaderSize;
  font.points = font.glyphTable + tableSize;

  // Every point belongs to exactly one glyph, in code order, so a bad index
  // or count cannot make two glyphs share points or leave any unread.
  size_t next = 0;
  for (uint16_t i = 0; i < font.charCount; ++i) {
    const uint8_t* row = font.glyphTable + StrokeGlyphRowSize * i;
    const uint16_t advance = Get16(row);
    const uint16_t first = Get16(row + 2);
    const uint16_t count = Get16(row + 4);
    if (first != next || count > pointCount - next) return false;
    for (uint16_t k = 0; k < count; ++k) {
      const uint8_t* q = font.points + StrokePointSize * (first + k);
      const uint16_t x = Get16(q);
      const bool move = (x & StrokeMoveBit) != 0;
      if (k == 0 && !move) return false;
      if ((x & ~StrokeMoveBit) > advance || Get16(q + 2) > font.height) return false;
    }
    next += count;
  }
  if (next != pointCount) return false;
  out = font;
  return true;
}

StrokeGlyph GlyphOf(const StrokeFont& font, uint8_t code) {
  if (code < font.firstChar || code - font.firstChar >= font.charCount) return {0, 0, nullptr};
  const uint8_t* row = font.glyphTable + StrokeGlyphRowSize * (code - font.firstChar);
  return {Get16(row), Get16(row + 4), font.points + StrokePointSize * Get16(row + 2)};
}

StrokePoint PointOf(const StrokeGlyph& glyph, uint16_t index) {
  const uint8_t* q = glyph.points + StrokePointSize * index;
  const uint16_t x = Get16(q);
  return {static_cast<uint16_t>(x & ~StrokeMoveBit), Get16(q + 2), (x & StrokeMoveBit) != 0};
}
