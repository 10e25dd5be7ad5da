// scene.h - the background: checkerboard floor, dithered sky, shaded balls.
#pragma once

#include <cstdint>  // 16-bit arguments

extern const uint8_t Patterns[3][8];  // fill patterns 1 (solid) and 2 (checker); 0 unused

void DrawScene();
void DrawBall(int16_t x, int16_t y, int16_t radius, int16_t pattern);
