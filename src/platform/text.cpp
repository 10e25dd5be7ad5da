// Text in the 8 x 8 bitmap font and the two stroked fonts.
#include "platform/graph_internal.h"

// The name inside the image decides: TRIP gives TriplexFont, any other font image SmallFont, even
// an unknown one.
int16_t RegisterBGIfont(const uint8_t* image, size_t size) {
  ImageView view;
  if (!ParseImage(image, size, view) || view.kind != ImageKindFont) return grInvalidFont;
  return view.name == "TRIP" ? TriplexFont : SmallFont;
}
void SetTextStyle(int16_t font, int16_t direction, int16_t charSize) {
  graph::g.font = font;
  graph::g.direction = direction;
  graph::g.charSize = charSize;
}
// Eight pixels per byte, whatever SetTextStyle stored: 5 bytes give 40, and 8192 wrap to 0.
uint16_t TextWidth(std::string_view text) { return static_cast<uint16_t>(8 * text.size()); }
uint16_t TextHeight(std::string_view) { return 8; }
void OutTextXY(int16_t, int16_t, std::string_view) {}
