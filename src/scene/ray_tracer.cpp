#include "scene/ray_tracer.h"

#include "common/clock_state.h"    // ScreenMaxY, the two fill switches, Low16
#include "platform/graph/graph.h"  // GetPixel, PutPixel, FloodFill

int16_t RayCount = 0;
void (*TraceProbe)(TraceEvent, int16_t, int16_t, int16_t) = nullptr;

namespace {

int16_t Sign(int16_t value) { return value > 0 ? 1 : (value < 0 ? -1 : 0); }

void Report(TraceEvent event, int16_t x, int16_t y, int16_t fillNext) {
  if (TraceProbe != nullptr) TraceProbe(event, x, y, fillNext);
}

void Fill(int16_t x, int16_t y, int16_t colour) {
  Report(TraceEvent::Seed, x, y, 0);
  FloodFill(x, y, colour);
}

}  // namespace

void TraceRay(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
  // The counter skips 8 so that the eighth ray, the first on the right, starts
  // with a fill like the seventh: both halves of the floor get one pattern.
  RayCount = Low16(RayCount + 1);
  if (RayCount == 8) RayCount = 9;
  int16_t fillNext = (RayCount % 2 != 0) ? 1 : 0;

  // Starting at row 1 keeps rows 0 to 2 from ever counting as crossings.
  int16_t lastCrossingY = 1;
  int16_t anchorX = x1, anchorY = y1;
  int16_t errorX = 0, errorY = 0;
  int16_t x = x1, y = y1;

  const int16_t dx = Low16(x2 - x1), dy = Low16(y2 - y1);
  const int16_t stepX = Sign(dx), stepY = Sign(dy);
  const int16_t absDx = Low16(dx < 0 ? -dx : dx), absDy = Low16(dy < 0 ? -dy : dy);
  const int16_t n = absDx > absDy ? absDx : absDy;
  const int16_t h = Low16(n / 2);

  Report(TraceEvent::Start, x2, y2, fillNext);
  for (int k = 0; k <= n; ++k) {
    const uint16_t pixel = GetPixel(x, y);
    const bool bottomRow = static_cast<int32_t>(y) == ScreenMaxY;
    // A line met on two consecutive rows, or run along, counts once.
    if ((pixel == static_cast<uint16_t>(colour) && Low16(lastCrossingY + 1) < y) || bottomRow) {
      Report(TraceEvent::Crossing, x, y, fillNext);
      lastCrossingY = y;
      if (bottomRow) PutPixel(x, y, static_cast<uint16_t>(colour));
      if (fillNext == 1) {
        if (RightSideFill == 0) {
          Fill(Low16(x - 1), Low16(y - 1), colour);
        } else {
          // The anchor fills the left-hand cell beside the one skipped on the
          // right, one filling crossing late: the centre of the floor.
          if (AnchorFill == 1) Fill(Low16(anchorX - 2), Low16(anchorY + 1), colour);
          Fill(Low16(x + 1), Low16(y - 1), colour);
          anchorX = x;
          anchorY = y;
        }
      }
      fillNext = fillNext == 0 ? 1 : 0;
    } else {
      PutPixel(x, y, static_cast<uint16_t>(colour));
    }

    errorX = Low16(errorX + absDx);
    if (errorX > h) {
      errorX = Low16(errorX - n);
      x = Low16(x + stepX);
    }
    errorY = Low16(errorY + absDy);
    if (errorY > h) {
      errorY = Low16(errorY - n);
      y = Low16(y + stepY);
    }
  }
}
