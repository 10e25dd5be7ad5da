// clock_state.h - the clock's global state, set once at start-up, and the
// arithmetic every part of the picture shares.
//
// Every drawing routine reads these; InitClockScreen writes them (see
// app/startup.h). ThemeNumber changes with the colour themes, the two fill
// switches with the background scene.
#pragma once

#include <cstdint>      // the state's fixed widths
#include <string_view>  // the width references

extern int32_t ScreenMaxX, ScreenMaxY;      // last column and row of the screen
extern int32_t ClockCenterX, ClockCenterY;  // centre of the dial
extern int32_t ClockRadiusX, ClockRadiusY;  // dial radius across and down
extern int16_t TextColor;                   // numerals and date panel
extern int16_t DateBackColor;               // dial and behind the date panel
extern int16_t HandColor;                   // hour and minute hands
extern int16_t SecondHandColor;             // second hand
extern int16_t ThemeNumber;                 // theme installed last: Themes[ThemeNumber - 1]
extern int16_t RightSideFill, AnchorFill;   // the ray tracer's switches

// Rounds to the nearest integer, halves away from zero.
int32_t Round(double value);

// The low 16 bits of 32-bit arithmetic: what the graphics calls take, and
// how the scene's 16-bit arithmetic wraps (int promotion would hide that).
constexpr int16_t Low16(int32_t v) { return static_cast<int16_t>(v); }

// Left edge that centres a text of this width on the clock's centre line.
inline int32_t CentredLeft(int32_t width) {
  return ClockCenterX - ClockRadiusX + (2 * ClockRadiusX - width) / 2;
}

// Texts are placed by the measures of these: as many cells as the text they
// stand for, so that in the fixed-width font it comes out centred, and one
// capital for the height of a line.
constexpr std::string_view Spaces15 = "               ";
constexpr std::string_view HeightReference = "A";
