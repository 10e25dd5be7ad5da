// clock_state.h - the clock's global state, set once at start-up.
//
// Every drawing routine reads these; InitClockScreen writes them (see
// app/startup.h). ThemeNumber changes with the colour themes, the two fill
// switches with the background scene.
#pragma once

#include <cstdint>  // the state's fixed widths

extern int32_t ScreenMaxX, ScreenMaxY;      // last column and row of the screen
extern int32_t ClockCenterX, ClockCenterY;  // centre of the dial
extern int32_t ClockRadiusX, ClockRadiusY;  // dial radius across and down
extern int16_t TextColor;                   // numerals and date panel
extern int16_t DateBackColor;               // dial and behind the date panel
extern int16_t HandColor;                   // hour and minute hands
extern int16_t SecondHandColor;             // second hand
extern int16_t ThemeNumber;                 // 1 red, 2 blue, 3 magenta, 4 grey
extern int16_t RightSideFill, AnchorFill;   // the ray tracer's switches

// Rounds to the nearest integer, halves away from zero.
int32_t Round(double value);
