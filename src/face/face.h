// face.h - the dial, its rings, hub, numerals, crown, caption and hint.
#pragma once

#include <cstdint>      // offsets
#include <string_view>  // caption and hint texts

// One numeral's place: angle in radians and a pixel offset of its text.
struct NumeralPlace {
  double Angle;
  int32_t OffsetX, OffsetY;
};
extern const NumeralPlace NumeralPlacement[12];  // numerals 1 to 12

// The caption and hint in code page 866.
extern const std::string_view CaptionLine1;  // "Я ТЕБЯ ЛЮБЛЮ"
extern const std::string_view CaptionLine2;  // "!!! "
extern const std::string_view HintLine;      // "Клавишей Ctrl измени цвет !!!"

void DrawClockFace();
