#include "scene/scene.h"

#include "common/clock_state.h"    // screen size, the ray tracer's switches, Low16
#include "platform/graph/graph.h"  // palette, styles and drawing
#include "scene/ray_tracer.h"      // TraceRay, RayCount
#include "themes/themes.h"         // SetRedTheme

const uint8_t Patterns[3][8] = {
    {},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
};

void (*SceneProbe)(SceneLayer) = nullptr;

namespace {

struct Ball {
  int16_t x, y, radius, pattern;
};
// Fixed pixels: the balls do not scale with the screen.
constexpr Ball Balls[] = {
    {230, 150, 30, 1}, {407, 150, 30, 1}, {318, 190, 45, 1}, {100, 290, 60, 1}, {540, 290, 60, 1},
};

void Enter(SceneLayer layer) {
  if (SceneProbe != nullptr) SceneProbe(layer);
}

// A quarter of the way from one ray row to the next.
int16_t SideRayEnd(const int16_t rayRows[7], int s) {
  return Low16(rayRows[s] + Low16(rayRows[s + 1] - rayRows[s]) / 4);
}

// Built in colour 15 while it is shown black, so the cells that the rays fill
// one by one never show half done.
void DrawFloor() {
  SetRGBPalette(63, 0, 0, 0);
  Enter(SceneLayer::Floor);
  const int16_t vanishX = Low16(ScreenMaxX / 2);
  const int16_t vanishY = Low16(ScreenMaxY / 5);
  const int16_t maxX = Low16(ScreenMaxX);
  SetColor(15);
  SetFillStyle(SolidFill, 15);

  int16_t floorY = Low16(vanishY + 4);
  Line(0, Low16(vanishY - 1), maxX, Low16(vanishY - 1));
  // Each gap below the horizon doubles, less a little more each time.
  for (int s = 0; s <= 8; ++s) {
    floorY = Low16(2 * floorY - vanishY - (19 * s) / 5);
    Line(0, floorY, maxX, floorY);
  }

  int16_t rayRows[7];
  ComputeRayRows(rayRows);
  // Every ray must run only through cells no fill has reached yet, since a
  // filled cell reads back as a line: left side outward-in, then the right.
  for (int s = 0; s <= 5; ++s) TraceRay(vanishX, vanishY, 0, SideRayEnd(rayRows, s), 15);
  TraceRay(vanishX, vanishY, Low16(ScreenMaxX / 6), Low16(ScreenMaxY), 15);
  RightSideFill = 1;
  for (int s = 0; s <= 5; ++s) TraceRay(vanishX, vanishY, maxX, SideRayEnd(rayRows, s), 15);
  // The last ray also fills the central cells between the two bottom rays.
  AnchorFill = 1;
  TraceRay(vanishX, vanishY, Low16((ScreenMaxX * 5) / 6), Low16(ScreenMaxY), 15);
}

void DrawSky() {
  const int16_t vanishY = Low16(ScreenMaxY / 5);
  const int16_t maxX = Low16(ScreenMaxX);
  // Each band's last row is repainted as the next band's first.
  for (int s = 1; s <= 14; ++s) {
    SetFillPattern(Patterns[2], Low16(15 - s));
    Bar(0, Low16(((s - 1) * vanishY) / 14), maxX, Low16((s * vanishY) / 14));
  }
}

}  // namespace

void ComputeRayRows(int16_t rayRows[7]) {
  const int16_t vanishY = Low16(ScreenMaxY / 5);
  int16_t rayRowStep = Low16(ScreenMaxY / 100);
  for (int s = 0; s <= 6; ++s) {
    rayRows[s] = Low16(s * rayRowStep + vanishY);
    rayRowStep = Low16(rayRowStep + rayRowStep / 2);
  }
}

void DrawScene() {
  // The floor's fills follow the count of rays from 0 and start with both
  // switches off, as in a fresh process: so a scene drawn again (a clock
  // started again in the same process, as the web page does after each
  // stop) is the floor the first one drew.
  RayCount = 0;
  RightSideFill = 0;
  AnchorFill = 0;
  DrawFloor();
  SetRGBPalette(63, 63, 63, 63);
  SetRedTheme();
  Enter(SceneLayer::Sky);
  DrawSky();
  Enter(SceneLayer::Balls);
  for (const Ball& ball : Balls) DrawBall(ball.x, ball.y, ball.radius, ball.pattern);
}

void DrawBall(int16_t x, int16_t y, int16_t radius, int16_t pattern) {
  // Patterns has rows 1 and 2 only; any other index would read past it.
  if (pattern < 1 || pattern > 2) return;
  const int16_t step = Low16(radius / 14);
  for (int i = 1; i <= 14; ++i) {
    SetColor(Low16(15 - i));
    SetFillPattern(Patterns[pattern], Low16(15 - i));
    const int16_t r = Low16(radius - (i - 1) * step);
    FillEllipse(Low16(x + i), y, static_cast<uint16_t>(r), static_cast<uint16_t>(r));
  }
}
