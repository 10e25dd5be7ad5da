// What the clock's drawing costs: the start-up picture, the pieces of it, a
// tick of the running clock and a theme step as the display shows it, beside
// a memset of the whole screen as the yardstick of the same run.
//
// The run loop is driven for real, through the scripted clock the tests use:
// the clock's wait for the next second is where one pass ends and the next
// begins, so a tick is measured as the loop runs it, with its GetTime and
// shift-state readings.
#include <benchmark/benchmark.h>  // the benchmark framework

#include <chrono>   // manual timing of single passes
#include <cstdint>  // pixels
#include <cstring>  // memset, the yardstick
#include <vector>   // the 32-bit picture a display converts into

#include "app/run_loop.h"                 // RunClock
#include "common/clock_state.h"           // ThemeNumber, reset between runs
#include "face/face.h"                    // DrawClockFace
#include "platform/graph/graph_host.h"    // the screen and its drawing operations
#include "platform/host/picture.h"        // PaintPicture, the display's painter
#include "platform/host/services_host.h"  // keystrokes and the Ctrl state
#include "scene/scene.h"                  // DrawScene
#include "support/test_support.h"         // OpenClockScreen, the scripted clock
#include "themes/themes.h"                // NextTheme

namespace {

// The benchmarks that need a fresh screen for every run time only the drawing
// (pausing the framework's timer costs more than a tick).
using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Thrown from the scripted clock's wait to leave RunClock right there.
struct StopRun {};

// A fresh screen and clock, as the program has them before its first picture.
void FreshClock() {
  OpenClockScreen();  // the clock's state reset as a fresh process has it
  TestClock().Set(2025, 3, 5, 14, 10, 30);
}

// The picture the running clock draws over: scene and face.
void FreshPicture() {
  FreshClock();
  DrawScene();
  DrawClockFace();
}

// Runs the clock until its next wait, where the start is complete.
void StartRunClock() {
  TestClock().onWait = [] { throw StopRun{}; };
  try {
    RunClock();
  } catch (const StopRun&) {
  }
  TestClock().onWait = nullptr;
}

// For the benchmarks that run the clock's loop: it must wait (where each pass
// ends) until the benchmark has run its iterations, and only then return.
void RunClockFor(benchmark::State& state, const bool& finished) {
  RunClock();
  TestClock().onWait = nullptr;
  if (!finished) state.SkipWithError("the run loop returned before its passes were run");
}

// Everything the user sees before the first tick: scene, face, the first date
// panel and the first hands.
void BM_StartupPicture(benchmark::State& state) {
  for (auto _ : state) {
    FreshClock();
    const auto start = Clock::now();
    DrawScene();
    DrawClockFace();
    StartRunClock();
    state.SetIterationTime(Seconds(Clock::now() - start));
    benchmark::DoNotOptimize(ScreenPixels()[0]);
  }
}
BENCHMARK(BM_StartupPicture)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_DrawScene(benchmark::State& state) {
  for (auto _ : state) {
    FreshClock();
    const auto start = Clock::now();
    DrawScene();
    state.SetIterationTime(Seconds(Clock::now() - start));
    benchmark::DoNotOptimize(ScreenPixels()[0]);
  }
}
BENCHMARK(BM_DrawScene)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One fill over an empty screen, every pixel reached; the colours alternate
// so that each fill changes every pixel again.
void BM_FloodFillWholeScreen(benchmark::State& state) {
  FreshClock();
  int16_t colour = 1;
  for (auto _ : state) {
    SetFillStyle(SolidFill, colour);
    FloodFill(320, 240, 15);
    colour = static_cast<int16_t>(3 - colour);
    benchmark::DoNotOptimize(ScreenPixels()[0]);
  }
}
BENCHMARK(BM_FloodFillWholeScreen)->Unit(benchmark::kMicrosecond);

// The same over a lattice of border dots (odd columns of odd rows): a run on
// every other row is split into 320, the most spans a fill has waiting.
void BM_FloodFillLattice(benchmark::State& state) {
  FreshClock();
  for (int y = 1; y < 480; y += 2)
    for (int x = 1; x < 640; x += 2) PutPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), 15);
  int16_t colour = 1;
  for (auto _ : state) {
    SetFillStyle(SolidFill, colour);
    FloodFill(0, 0, 15);
    colour = static_cast<int16_t>(3 - colour);
    benchmark::DoNotOptimize(ScreenPixels()[0]);
  }
}
BENCHMARK(BM_FloodFillLattice)->Unit(benchmark::kMicrosecond);

// One pass of the running clock in which only the second hand moves: the
// seconds run from 1 to 59 within one minute, again and again. The clock's
// start is done before the first wait, where timing begins.
void BM_SecondTick(benchmark::State& state) {
  FreshPicture();
  ScriptedClock& clock = TestClock();
  bool finished = false;
  clock.onWait = [&] {
    if (!state.KeepRunning()) {
      finished = true;
      PushKeystroke('q');
      clock.Advance(1);
      return;
    }
    if (clock.now.second == 59)
      clock.now.second = 1;
    else
      clock.Advance(1);
  };
  RunClockFor(state, finished);
}
BENCHMARK(BM_SecondTick)->Unit(benchmark::kMicrosecond);

// One pass at a new minute: hour and minute hands move, then the second hand.
// The passes between (to the 59th second of the next minute) are not timed.
void BM_MinuteTick(benchmark::State& state) {
  FreshPicture();
  TestClock().Set(2025, 3, 5, 14, 10, 59);
  ScriptedClock& clock = TestClock();
  Clock::time_point passStart{};
  bool timing = false, finished = false;
  clock.onWait = [&] {
    if (timing) {
      state.SetIterationTime(Seconds(Clock::now() - passStart));
      timing = false;
    }
    if (clock.now.second == 59) {
      if (!state.KeepRunning()) {
        finished = true;
        PushKeystroke('q');
        clock.Advance(1);
        return;
      }
      // Stay within one hour so that no pass rewrites the date panel.
      if (clock.now.minute == 58) clock.now.minute = 0;
      clock.Advance(1);
      timing = true;
      passStart = Clock::now();
    } else {
      clock.Advance(59);
    }
  };
  RunClockFor(state, finished);
}
BENCHMARK(BM_MinuteTick)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_NextTheme(benchmark::State& state) {
  FreshPicture();
  for (auto _ : state) {
    NextTheme();
    benchmark::DoNotOptimize(ThemeNumber);
  }
}
BENCHMARK(BM_NextTheme)->Unit(benchmark::kMicrosecond);

// A theme step as the window shows it: the palette read once, then every
// colour number of the screen painted as a 32-bit pixel into memory laid out
// as a window surface, at scale 1 and 2 (full screen on 1280 x 1024), by the
// display's own painter.
void BM_NextThemeShown(benchmark::State& state) {
  FreshPicture();
  const int scale = static_cast<int>(state.range(0));
  const int width = ScreenWidth() * scale, height = ScreenHeight() * scale;
  std::vector<uint8_t> surface(static_cast<size_t>(width) * height * 4);
  const PixelTarget target{surface.data(), width, height, width * 4, 4};
  const Placement at = CentrePicture(width, height, ScreenWidth(), ScreenHeight(), scale);
  const PixelRect whole{0, 0, ScreenWidth(), ScreenHeight()};
  for (auto _ : state) {
    NextTheme();
    uint32_t values[16];
    for (int c = 0; c < 16; ++c) {
      const Rgb6 rgb = ShownColour(c);
      values[c] = (uint32_t{Intensity8(rgb.red)} << 16) | (uint32_t{Intensity8(rgb.green)} << 8) |
                  Intensity8(rgb.blue);
    }
    PaintPicture(target, at, ScreenPixels(), ScreenWidth(), ScreenHeight(), whole, values);
    benchmark::DoNotOptimize(surface.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_NextThemeShown)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The same on a screen smaller than the picture (320 x 240, 400 x 300): the
// picture scaled down, every target pixel mixed from the screen pixels it
// covers. Then a second's damage at that size: the dial's whole box, more
// than any hand's move, grown to whole target pixels. Filled (--fill) at the
// picture's size on 1366 x 768, 1600 x 900 and 1920 x 1200, where only the
// pixels a seam falls inside are mixed.
void ShownScaled(benchmark::State& state, bool themeStep, PictureFit fit) {
  FreshPicture();
  const int width = static_cast<int>(state.range(0)), height = width * 3 / 4;
  std::vector<uint8_t> surface(static_cast<size_t>(width) * height * 4);
  const PixelTarget target{surface.data(), width, height, width * 4, 4, 0xFF0000, 0xFF00, 0xFF};
  const Placement at = PlacePicture(fit, width, height, ScreenWidth(), ScreenHeight());
  const PixelRect area =
      themeStep ? PixelRect{0, 0, ScreenWidth(), ScreenHeight()} : PixelRect{410, 24, 224, 224};
  for (auto _ : state) {
    if (themeStep) NextTheme();
    uint32_t values[16];
    for (int c = 0; c < 16; ++c) {
      const Rgb6 rgb = ShownColour(c);
      values[c] = (uint32_t{Intensity8(rgb.red)} << 16) | (uint32_t{Intensity8(rgb.green)} << 8) |
                  Intensity8(rgb.blue);
    }
    PaintPicture(target, at, ScreenPixels(), ScreenWidth(), ScreenHeight(), area, values);
    benchmark::DoNotOptimize(surface.data());
    benchmark::ClobberMemory();
  }
}
void BM_NextThemeScaledDown(benchmark::State& state) { ShownScaled(state, true, PictureFit::WholeScale); }
BENCHMARK(BM_NextThemeScaledDown)->Arg(320)->Arg(400)->Unit(benchmark::kMicrosecond);
void BM_DialScaledDown(benchmark::State& state) { ShownScaled(state, false, PictureFit::WholeScale); }
BENCHMARK(BM_DialScaledDown)->Arg(320)->Arg(400)->Unit(benchmark::kMicrosecond);
void BM_NextThemeFilled(benchmark::State& state) { ShownScaled(state, true, PictureFit::Fill); }
BENCHMARK(BM_NextThemeFilled)->Arg(1024)->Arg(1200)->Arg(1600)->Unit(benchmark::kMicrosecond);
void BM_DialFilled(benchmark::State& state) { ShownScaled(state, false, PictureFit::Fill); }
BENCHMARK(BM_DialFilled)->Arg(1024)->Arg(1200)->Arg(1600)->Unit(benchmark::kMicrosecond);

// The yardstick: the cheapest way to touch every byte of a 640 x 480 screen.
void BM_MemsetScreen(benchmark::State& state) {
  std::vector<uint8_t> screen(size_t{640} * 480);
  int value = 0;
  for (auto _ : state) {
    std::memset(screen.data(), value++ & 15, screen.size());
    benchmark::DoNotOptimize(screen.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemsetScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
