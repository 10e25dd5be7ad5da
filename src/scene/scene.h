// scene.h - the background: checkerboard floor, dithered sky, shaded balls.
//
// Painted once, before the clock face. The floor is built with the ray
// tracer while colour 15 is shown black and appears all at once; the sky and
// the balls are painted in colours 1 to 14 under the red theme, and follow
// every later change of theme.
#pragma once

#include <cstdint>  // 16-bit arguments

extern const uint8_t Patterns[3][8];  // fill patterns 1 (solid) and 2 (checker); 0 unused

// Floor, then sky, then the five balls. Leaves both fill switches at 1.
void DrawScene();

// A ball of fourteen nested filled circles, colour 14 outside to 1 inside,
// each centred one pixel right of the one around it; `pattern` indexes
// Patterns.
void DrawBall(int16_t x, int16_t y, int16_t radius, int16_t pattern);

// The rows the side rays' end rows are interpolated from: entry s is s times
// a step that starts at ScreenMaxY div 100 and grows by half at each entry,
// plus the row the rays start on.
void ComputeRayRows(int16_t rayRows[7]);

// --- Test hook ---------------------------------------------------------------
// The layers are painted in one call, and their order against the palette is
// the point (nothing of the floor may show before it is done; the sky and the
// balls are painted under the red theme). This lets a test look at the screen
// and registers as each layer begins; the program leaves it null.
enum class SceneLayer : uint8_t {
  Floor,  // colour 15 has just been darkened; nothing is drawn yet
  Sky,    // the floor is finished and shown, the red theme installed
  Balls,  // the sky is painted
};
extern void (*SceneProbe)(SceneLayer layer);
