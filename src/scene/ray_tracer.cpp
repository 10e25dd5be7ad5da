#include "scene/ray_tracer.h"

#include "common/clock_state.h"    // ScreenMaxY and the two fill switches
#include "platform/graph/graph.h"  // GetPixel, PutPixel, FloodFill

int16_t RayCount = 0;
void (*TraceProbe)(TraceEvent, int16_t, int16_t, int16_t) = nullptr;

namespace {

// The tracer's arithmetic is 16-bit and wraps; int promotion would hide that.
int16_t Wrap(int value) { return static_cast<int16_t>(value); }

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
  RayCount = Wrap(RayCount + 1);
  if (RayCount == 8) RayCount = 9;
  int16_t fillNext = (RayCount % 2 != 0) ? 1 : 0;

  // Starting at row 1 keeps rows 0 to 2 from ever counting as crossings.
  int16_t lastCrossingY = 1;
  int16_t anchorX = x1, anchorY = y1;
  int16_t errorX = 0, errorY = 0;
  int16_t x = x1, y = y1;

  const int16_t dx = Wrap(x2 - x1), dy = Wrap(y2 - y1);
  const int16_t stepX = Sign(dx), stepY = Sign(dy);
  const int16_t absDx = Wrap(dx < 0 ? -dx : dx), absDy = Wrap(dy < 0 ? -dy : dy);
  const int16_t n = absDx > absDy ? absDx : absDy;
  const int16_t h = Wrap(n / 2);

  Report(TraceEvent::Start, x2, y2, fillNext);
  for (int k = 0; k <= n; ++k) {
    const uint16_t pixel = GetPixel(x, y);
    const bool bottomRow = static_cast<int32_t>(y) == ScreenMaxY;
    // A line met on two consecutive rows, or run along, counts once.
    if ((pixel == static_cast<uint16_t>(colour) && Wrap(lastCrossingY + 1) < y) || bottomRow) {
      Report(TraceEvent::Crossing, x, y, fillNext);
      lastCrossingY = y;
      if (bottomRow) PutPixel(x, y, static_cast<uint16_t>(colour));
      if (fillNext == 1) {
        if (RightSideFill == 0) {
          Fill(Wrap(x - 1), Wrap(y - 1), colour);
        } else {
          // The anchor fills the left-hand cell beside the one skipped on the
          // right, one filling crossing late: the centre of the floor.
          if (AnchorFill == 1) Fill(Wrap(anchorX - 2), Wrap(anchorY + 1), colour);
          Fill(Wrap(x + 1), Wrap(y - 1), colour);
          anchorX = x;
          anchorY = y;
        }
      }
      fillNext = fillNext == 0 ? 1 : 0;
    } else {
      PutPixel(x, y, static_cast<uint16_t>(colour));
    }

    errorX = Wrap(errorX + absDx);
    if (errorX > h) {
      errorX = Wrap(errorX - n);
      x = Wrap(x + stepX);
    }
    errorY = Wrap(errorY + absDy);
    if (errorY > h) {
      errorY = Wrap(errorY - n);
      y = Wrap(y + stepY);
    }
  }
}
