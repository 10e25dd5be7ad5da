// face.h - the dial, its rings, hub, numerals, crown, caption and hint.
#pragma once

#include <cstdint>      // offsets and 16-bit screen positions
#include <string_view>  // caption and hint texts

// One numeral's place: angle in radians and a pixel offset of its text.
struct NumeralPlace {
  double Angle;
  int32_t OffsetX, OffsetY;
};
extern const NumeralPlace NumeralPlacement[12];  // numerals 1 to 12

// The top-left corner of numeral n's text (1 to 12), from the clock state,
// as the graphics calls receive it.
struct NumeralPosition {
  int16_t x, y;
};
NumeralPosition NumeralCorner(int n);

// The caption and hint in code page 866.
extern const std::string_view CaptionLine1;  // "Я ТЕБЯ ЛЮБЛЮ"
extern const std::string_view CaptionLine2;  // "!!! "
extern const std::string_view HintLine;      // "Клавишей Ctrl измени цвет !!!"

// Paints the dial and everything fixed on it, and the hint below, once,
// over the scene. Leaves colour 15, solid fill in 15 and the 8 x 8 font.
void DrawClockFace();
