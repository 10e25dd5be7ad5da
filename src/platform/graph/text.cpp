// Text in the 8 x 8 bitmap font and the two stroked fonts.
//
// Text is laid out in a box whose top-left corner is the point given to
// OutTextXY, TextWidth across and TextHeight down, and nothing is drawn
// outside that box: the layout places texts by their measures, so a stroke
// rounded a pixel past the last glyph's advance must not show. Vertical text (VertDir) is the same box turned
// a quarter turn anticlockwise, so it reads upwards; its top-left corner is still the point given, and it is
// TextHeight wide and TextWidth high.
#include <algorithm>    // std::clamp, std::min
#include <cstdint>      // int64_t: a text's extent may pass 16 bits
#include <string_view>  // texts

#include "platform/formats/builtin_images.h"  // Bitmap8x8Font
#include "platform/formats/stroke_font.h"     // the registered stroked fonts
#include "platform/graph/graph_internal.h"    // state, Plot, the clipping rectangle

namespace {

using graph::g;

// Larger sizes stop here, which keeps the work of one glyph bounded.
constexpr int MaxCharSize = 10;

// Stroked fonts by font number; slot 0 is the bitmap font and stays empty.
struct Registered {
  bool present = false;
  StrokeFont font{};
};
Registered strokeFonts[SmallFont + 1];

int Size() { return std::clamp<int>(g.charSize, 1, MaxCharSize); }
const StrokeFont* CurrentStrokeFont() {
  const bool stroked = g.font > DefaultFont && g.font <= SmallFont && strokeFonts[g.font].present;
  return stroked ? &strokeFonts[g.font].font : nullptr;
}

// Units of a stroked font to pixels at the current size, to nearest.
int64_t ToPixels(const StrokeFont& font, int64_t units) {
  const int64_t d = font.unitsPerPixel;
  return (2 * units * Size() + d) / (2 * d);
}

int64_t WidthOf(std::string_view text) {
  const StrokeFont* font = CurrentStrokeFont();
  if (font == nullptr) return static_cast<int64_t>(8) * Size() * static_cast<int64_t>(text.size());
  int64_t units = 0;
  for (char c : text) units += GlyphOf(*font, static_cast<uint8_t>(c)).advance;
  return ToPixels(*font, units);
}

int64_t HeightOf() {
  const StrokeFont* font = CurrentStrokeFont();
  return font == nullptr ? int64_t{8} * Size() : ToPixels(*font, font->height);
}

// The box one OutTextXY draws into; (u, v) is a pixel in it, u along the
// text and v down its lines.
struct TextBox {
  int64_t x, y;  // absolute top-left corner
  int64_t width, height;
  bool vertical;
  uint8_t colour;

  void Plot(int64_t u, int64_t v) const {
    if (u < 0 || u >= width || v < 0 || v >= height) return;
    const int64_t sx = vertical ? x + v : x + u;
    const int64_t sy = vertical ? y + width - 1 - u : y + v;
    if (sx < graph::ClipX1() || sx > graph::ClipX2() || sy < graph::ClipY1() || sy > graph::ClipY2()) return;
    graph::Plot(static_cast<int>(sx), static_cast<int>(sy), colour);
  }
  // Whether a cell starting `u` along the text lies past the visible area.
  bool PastVisible(int64_t u) const {
    return vertical ? y + width - 1 - u < graph::ClipY1() : x + u > graph::ClipX2();
  }
  // Whether nothing of the cell from u0 to u1 along the text can be seen.
  bool Hidden(int64_t u0, int64_t u1) const {
    const int64_t sx1 = vertical ? x : x + u0, sx2 = vertical ? x + height - 1 : x + u1;
    const int64_t sy1 = vertical ? y + width - 1 - u1 : y,
                  sy2 = vertical ? y + width - 1 - u0 : y + height - 1;
    return sx2 < graph::ClipX1() || sx1 > graph::ClipX2() || sy2 < graph::ClipY1() || sy1 > graph::ClipY2();
  }
};

// A thin solid line in box pixels, Bresenham's way.
void StrokeLine(const TextBox& box, int64_t u0, int64_t v0, int64_t u1, int64_t v1) {
  const int64_t du = u1 > u0 ? u1 - u0 : u0 - u1, dv = v1 > v0 ? v1 - v0 : v0 - v1;
  const int64_t su = u0 < u1 ? 1 : -1, sv = v0 < v1 ? 1 : -1;
  int64_t error = du - dv;
  for (;;) {
    box.Plot(u0, v0);
    if (u0 == u1 && v0 == v1) return;
    const int64_t twice = 2 * error;
    if (twice > -dv) {
      error -= dv;
      u0 += su;
    }
    if (twice < du) {
      error += du;
      v0 += sv;
    }
  }
}

void DrawBitmapText(const TextBox& box, std::string_view text) {
  const int64_t n = Size();
  int64_t pen = 0;
  for (char c : text) {
    if (box.PastVisible(pen)) return;
    if (box.Hidden(pen, pen + 8 * n - 1)) {
      pen += 8 * n;
      continue;
    }
    const uint8_t* cell = Bitmap8x8Font[static_cast<uint8_t>(c)];
    for (int row = 0; row < 8; ++row) {
      for (int col = 0; col < 8; ++col) {
        if ((cell[row] & (0x80 >> col)) == 0) continue;
        for (int dv = 0; dv < n; ++dv)
          for (int du = 0; du < n; ++du) box.Plot(pen + col * n + du, row * n + dv);
      }
    }
    pen += 8 * n;
  }
}

void DrawStrokeText(const TextBox& box, const StrokeFont& font, std::string_view text) {
  int64_t penUnits = 0;
  for (char c : text) {
    const StrokeGlyph glyph = GlyphOf(font, static_cast<uint8_t>(c));
    const int64_t pen = ToPixels(font, penUnits);
    if (box.PastVisible(pen)) return;
    if (box.Hidden(pen, ToPixels(font, penUnits + glyph.advance))) {
      penUnits += glyph.advance;
      continue;
    }
    int64_t lastU = 0, lastV = 0;
    for (uint16_t i = 0; i < glyph.pointCount; ++i) {
      const StrokePoint p = PointOf(glyph, i);
      const int64_t u = ToPixels(font, penUnits + p.x), v = ToPixels(font, p.y);
      // A stroke's first point is drawn too, so a stroke of one point is a dot.
      if (p.move)
        box.Plot(u, v);
      else
        StrokeLine(box, lastU, lastV, u, v);
      lastU = u;
      lastV = v;
    }
    penUnits += glyph.advance;
  }
}

}  // namespace

// The font is read in place, so the image stays for the rest of the run, as
// the built-in ones do.
int16_t RegisterBGIfont(const uint8_t* image, size_t size) {
  ImageView view;
  StrokeFont font;
  int16_t number = -1;
  if (ParseImage(image, size, view))
    number = view.name == "TRIP" ? TriplexFont : view.name == "LITT" ? SmallFont : -1;
  if (number < 0 || !ParseStrokeFont(view, font)) {
    g.result = grInvalidFont;
    return grInvalidFont;
  }
  strokeFonts[number] = {true, font};
  return number;
}

void SetTextStyle(int16_t font, int16_t direction, int16_t charSize) {
  // An unknown or missing font falls back to the bitmap font, which always exists.
  if (font < DefaultFont || font > SmallFont) {
    g.result = grInvalidFontNum;
    font = DefaultFont;
  } else if (font != DefaultFont && !strokeFonts[font].present) {
    g.result = grFontNotFound;
    font = DefaultFont;
  }
  g.font = font;
  g.direction = direction == VertDir ? VertDir : HorizDir;
  g.charSize = static_cast<int16_t>(std::clamp<int>(charSize, 1, MaxCharSize));
}

uint16_t TextWidth(std::string_view text) {
  return static_cast<uint16_t>(std::min<int64_t>(WidthOf(text), 0xFFFF));
}
uint16_t TextHeight(std::string_view) { return static_cast<uint16_t>(HeightOf()); }

void OutTextXY(int16_t x, int16_t y, std::string_view text) {
  if (!g.open) return;
  const TextBox box{static_cast<int64_t>(g.view.x1) + x,
                    static_cast<int64_t>(g.view.y1) + y,
                    WidthOf(text),
                    HeightOf(),
                    g.direction == VertDir,
                    static_cast<uint8_t>(g.colour & 15)};
  const StrokeFont* font = CurrentStrokeFont();
  if (font == nullptr)
    DrawBitmapText(box, text);
  else
    DrawStrokeText(box, *font, text);
}
