// Whatever the arguments and the viewport, drawing stays inside the screen's
// memory and, when clipping, inside the viewport.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string_view>
#include <vector>

#include "app/startup.h"
#include "platform/formats/bgi_image.h"
#include "platform/graph/graph_host.h"
#include "support/test_support.h"

namespace {

// Draws, styles and viewports picked at random, with coordinates anywhere in
// 16 bits, at the 16-bit extremes and near the screen's edges.
class RandomCalls {
 public:
  RandomCalls(int width, int height, unsigned seed) : width_(width), height_(height), random_(seed) {}

  int16_t Coord() {
    const int16_t extremes[] = {-32768,
                                -32767,
                                -1,
                                0,
                                1,
                                32766,
                                32767,
                                static_cast<int16_t>(width_ - 1),
                                static_cast<int16_t>(width_),
                                static_cast<int16_t>(height_ - 1),
                                static_cast<int16_t>(height_)};
    switch (random_() % 4) {
      case 0: return static_cast<int16_t>(random_());
      case 1: return extremes[random_() % std::size(extremes)];
      default: return static_cast<int16_t>(static_cast<int>(random_() % (width_ + 80)) - 40);
    }
  }
  uint16_t Radius() {
    return random_() % 3 == 0 ? static_cast<uint16_t>(random_()) : static_cast<uint16_t>(random_() % 100);
  }
  int16_t Colour() { return static_cast<int16_t>(random_() % 16); }

  // One drawing call.
  void Draw() {
    switch (random_() % 7) {
      case 0:
      case 1: Line(Coord(), Coord(), Coord(), Coord()); break;
      case 2: Circle(Coord(), Coord(), Radius()); break;
      case 3: FillEllipse(Coord(), Coord(), Radius(), Radius()); break;
      case 4: Bar(Coord(), Coord(), Coord(), Coord()); break;
      case 5: FloodFill(Coord(), Coord(), static_cast<int16_t>(random_() % 17)); break;
      default: PutPixel(Coord(), Coord(), Colour()); break;
    }
  }

  // One change of style or colour.
  void Style() {
    switch (random_() % 5) {
      case 0: SetColor(Colour()); break;
      case 1: SetWriteMode(static_cast<int16_t>(random_() % 2)); break;
      case 2:
        SetLineStyle(random_() % 2 ? SolidLn : 4, static_cast<uint16_t>(random_()),
                     random_() % 2 ? NormWidth : ThickWidth);
        break;
      case 3: {
        uint8_t pattern[8];
        for (uint8_t& b : pattern) b = static_cast<uint8_t>(random_());
        SetFillPattern(pattern, Colour());
        break;
      }
      default: SetFillStyle(static_cast<int16_t>(random_() % 2), Colour()); break;
    }
  }

  // A viewport, valid or not (an invalid one is refused and the old one stays).
  void Viewport() {
    if (random_() % 4 == 0) {
      SetViewPort(Coord(), Coord(), Coord(), Coord(), static_cast<int16_t>(random_() % 2));
      return;
    }
    int x1 = static_cast<int>(random_() % width_), x2 = static_cast<int>(random_() % width_);
    int y1 = static_cast<int>(random_() % height_), y2 = static_cast<int>(random_() % height_);
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    SetViewPort(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                static_cast<int16_t>(y2), static_cast<int16_t>(random_() % 2));
  }

  unsigned Next() { return random_(); }

 private:
  int width_, height_;
  std::mt19937 random_;
};

TEST(GraphSafetyTest, RandomCallsNeverWriteOutsideTheScreen) {
  struct Case {
    int width, height, calls;
  };
  for (const Case c : {Case{96, 64, 200000}, Case{640, 480, 10000}}) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
    OpenClockScreen(c.width, c.height);
    RandomCalls calls(c.width, c.height, 1987);
    for (int i = 0; i < c.calls; ++i) {
      const unsigned what = calls.Next() % 10;
      if (what < 7) {
        calls.Draw();
      } else if (what < 9) {
        calls.Style();
      } else if (calls.Next() % 8 == 0) {
        ClearViewPort();
      } else {
        calls.Viewport();
      }
      ASSERT_LT(GetPixel(calls.Coord(), calls.Coord()), 16);
      ASSERT_TRUE(ScreenGuardsIntact()) << "after call " << i;
    }
  }
}

TEST(GraphSafetyTest, AClippingViewportKeepsEveryDrawingInside) {
  struct Box {
    int16_t x1, y1, x2, y2;
  };
  for (const Box v : {Box{0, 0, 0, 0}, Box{95, 63, 95, 63}, Box{10, 5, 40, 50}, Box{0, 20, 95, 21}}) {
    SCOPED_TRACE(::testing::Message() << v.x1 << "," << v.y1 << " - " << v.x2 << "," << v.y2);
    OpenClockScreen(96, 64);
    SetViewPort(v.x1, v.y1, v.x2, v.y2, ClipOn);
    RandomCalls calls(96, 64, 7);
    for (int i = 0; i < 20000; ++i) {
      if (calls.Next() % 4 == 0) {
        calls.Style();
      } else {
        calls.Draw();
      }
    }
    const std::vector<uint8_t> screen = Snapshot();
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 96; ++x)
        if (x < v.x1 || x > v.x2 || y < v.y1 || y > v.y2) {
          ASSERT_EQ(screen[y * 96 + x], 0) << x << "," << y;
        }
    EXPECT_TRUE(ScreenGuardsIntact());
  }
}

// The 16-bit extremes, under viewports at the corners of the screen, with
// clipping on and off: nothing lands outside the screen (or the viewport).
TEST(GraphSafetyTest, ExtremeArgumentsUnderEveryViewport) {
  const std::function<void()> draws[] = {
      [] { Line(-32768, -32768, 32767, 32767); },
      [] {
        SetLineStyle(SolidLn, 1, ThickWidth);
        SetWriteMode(XORPut);
        Line(32767, -32768, -32768, 32767);
      },
      [] {
        SetLineStyle(4, 0xA5C3, ThickWidth);
        Line(-32768, 0, 32767, 1);
        Line(0, 32767, 1, -32768);
      },
      [] { Circle(0, 0, 65535); },
      [] { Circle(-32768, -32768, 65535); },
      [] { Circle(32767, 32767, 65535); },
      [] { FillEllipse(320, 240, 65535, 65535); },
      [] { FillEllipse(-32768, 240, 65535, 1); },
      [] { FillEllipse(320, 32767, 1, 65535); },
      [] { Bar(-32768, -32768, 32767, 32767); },
      [] { FloodFill(-32768, -32768, 15); },
      [] { FloodFill(32767, 32767, 0); },
      [] {
        FloodFill(0, 0, 16);  // a border no pixel has: the whole clip rectangle
        FloodFill(-1, -1, 15);
      },
      [] { PutPixel(-32768, 32767, 15); },
  };
  struct View {
    int16_t x1, y1, x2, y2, clip;
  };
  const View views[] = {{0, 0, 639, 479, ClipOn},      {0, 0, 639, 479, ClipOff},
                        {639, 479, 639, 479, ClipOn},  {639, 479, 639, 479, ClipOff},
                        {0, 0, 0, 0, ClipOff},         {300, 200, 400, 300, ClipOn},
                        {300, 200, 400, 300, ClipOff}, {0, 479, 639, 479, ClipOn}};
  for (const View& v : views) {
    for (size_t d = 0; d < std::size(draws); ++d) {
      SCOPED_TRACE(::testing::Message()
                   << "draw " << d << " in " << v.x1 << "," << v.y1 << " clip " << v.clip);
      OpenClockScreen();
      SetFillStyle(SolidFill, 4);
      SetViewPort(v.x1, v.y1, v.x2, v.y2, v.clip);
      draws[d]();
      ASSERT_TRUE(ScreenGuardsIntact());
      if (v.clip != ClipOn) continue;
      const std::vector<uint8_t> screen = Snapshot();
      for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
          if (x < v.x1 || x > v.x2 || y < v.y1 || y > v.y2) {
            ASSERT_EQ(screen[y * 640 + x], 0) << x << "," << y;
          }
    }
  }
}

// What the extremes draw where they do reach the screen: clipping them does
// not move a pixel.
TEST(GraphSafetyTest, HugeShapesDrawTheirOnScreenPartExactly) {
  OpenClockScreen();
  Line(-32768, -32768, 32767, 32767);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) ASSERT_EQ(GetPixel(x, y), x == y ? 15 : 0) << x << "," << y;

  OpenClockScreen();
  Circle(320, 240, 65535);  // its ring lies far outside
  EXPECT_TRUE(SameScreen(Snapshot(), std::vector<uint8_t>(size_t{640} * 480, 0)));
  SetFillStyle(SolidFill, 4);
  FillEllipse(320, 240, 65535, 65535);
  EXPECT_TRUE(SameScreen(Snapshot(), std::vector<uint8_t>(size_t{640} * 480, 4)));

  // A ring of radius 32300 centred far above the screen crosses it as a
  // shallow arc: every column has its pixels, each within a pixel of the
  // true circle.
  OpenClockScreen();
  Circle(320, -32000, 32300);
  for (int x = 0; x < 640; ++x) {
    int count = 0;
    for (int y = 0; y < 480; ++y) {
      if (GetPixel(x, y) != 15) continue;
      ++count;
      EXPECT_LT(std::abs(std::hypot(x - 320.0, y + 32000.0) - 32300.0), 1.0) << x << "," << y;
    }
    EXPECT_GE(count, 1) << x;
  }
}

// --- Refused arguments -------------------------------------------------------

// What a call could have changed, as drawing and reading back show it: the
// colour, background, fill, line, write mode, viewport and text style all
// mark the screen the probe draws; the registers and the mode are read.
struct Observed {
  std::vector<uint8_t> screen;
  std::vector<Rgb6> registers;
  std::vector<int> palette;  // the register each colour 0-15 is shown through
  int colour = 0, maxX = 0, maxY = 0;
  uint16_t xAspect = 0, yAspect = 0;
  int reopenedMaxX = 0, reopenedMaxY = 0;  // what the registered driver opens
  bool operator==(const Observed&) const = default;
};

Observed Probe() {
  Observed o;
  o.colour = GetColor();
  Bar(-3, -3, 120, 90);
  Line(-5, 3, 500, 260);  // across the bar and out of the viewport
  Line(30, 200, 30, -10);
  Circle(200, 120, 70);
  FillEllipse(300, 200, 40, 20);
  OutTextXY(5, 100, "Ab1");
  o.screen = Snapshot();
  for (int r = 0; r < 256; ++r) o.registers.push_back(ColourRegister(r));
  for (int c = 0; c < 16; ++c) o.palette.push_back(RegisterOfColour(c));
  o.maxX = GetMaxX();
  o.maxY = GetMaxY();
  GetAspectRatio(o.xAspect, o.yAspect);
  int16_t driver = VGA, mode = VGAHi;
  InitGraph(driver, mode, "");
  o.reopenedMaxX = GetMaxX();
  o.reopenedMaxY = GetMaxY();
  return o;
}

void ExpectSame(const Observed& actual, const Observed& expected) {
  EXPECT_TRUE(SameScreen(actual.screen, expected.screen, 640)) << "the probe's drawing";
  EXPECT_EQ(actual.registers, expected.registers);
  EXPECT_EQ(actual.palette, expected.palette);
  EXPECT_EQ(actual.colour, expected.colour);
  EXPECT_EQ((std::vector<int>{actual.maxX, actual.maxY, actual.xAspect, actual.yAspect}),
            (std::vector<int>{expected.maxX, expected.maxY, expected.xAspect, expected.yAspect}));
  EXPECT_EQ((std::vector<int>{actual.reopenedMaxX, actual.reopenedMaxY}),
            (std::vector<int>{expected.reopenedMaxX, expected.reopenedMaxY}));
}

// Every setting away from its default, so that a refusal that resets one
// shows as well as one that takes the bad value.
void Settings() {
  static const uint8_t Checker[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
  OpenClockScreen();
  SetViewPort(20, 10, 400, 300, ClipOn);
  SetColor(9);
  SetBkColor(3);
  SetFillPattern(Checker, 12);
  SetLineStyle(4, 0xF0F0, ThickWidth);
  SetWriteMode(XORPut);
  SetTextStyle(SmallFont, VertDir, 3);
  SetRGBPalette(60, 1, 2, 3);
  ASSERT_EQ(GraphResult(), grOk);
}

// Each refusal: the code it leaves, and nothing else changed. Beside it, the
// nearest call that is accepted, which must change what the probe sees, so
// that "nothing changed" is not merely a probe that sees nothing; and which
// leaves the refusal's code standing.
TEST(GraphResultTest, ARefusedCallLeavesItsCodeAndChangesNothing) {
  static const uint8_t Stripes[8] = {0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0};
  static std::vector<uint8_t> damaged, small, damagedFont;
  damaged = BuildDriverImage({640, 480, 10000, 10000, 16});
  damaged.back() ^= 1;
  small = BuildDriverImage({320, 200, 8333, 10000, 16});
  damagedFont.assign(BuiltinImages.small.data, BuiltinImages.small.data + BuiltinImages.small.size);
  damagedFont[damagedFont.size() / 2] ^= 0x40;

  struct Refusal {
    const char* call;
    std::function<void()> refused, accepted;
    int16_t result;
  };
  auto initGraph = [](int16_t driver, int16_t mode, int16_t expectDriver) {
    return [=] {
      int16_t d = driver, m = mode;
      InitGraph(d, m, "");
      EXPECT_EQ(d, expectDriver) << "InitGraph's driver";
    };
  };
  const Refusal refusals[] = {
      {"SetRGBPalette(-1)", [] { SetRGBPalette(-1, 5, 5, 5); }, [] { SetRGBPalette(0, 5, 5, 5); }, grError},
      {"SetRGBPalette(256)", [] { SetRGBPalette(256, 5, 5, 5); }, [] { SetRGBPalette(255, 5, 5, 5); },
       grError},
      {"SetColor(-1)", [] { SetColor(-1); }, [] { SetColor(0); }, grError},
      {"SetColor(16)", [] { SetColor(16); }, [] { SetColor(15); }, grError},
      {"SetBkColor(-1)", [] { SetBkColor(-1); }, [] { SetBkColor(0); }, grError},
      {"SetBkColor(16)", [] { SetBkColor(16); }, [] { SetBkColor(15); }, grError},
      {"SetFillStyle(2, 4)", [] { SetFillStyle(2, 4); }, [] { SetFillStyle(SolidFill, 4); }, grError},
      {"SetFillStyle(SolidFill, 16)", [] { SetFillStyle(SolidFill, 16); },
       [] { SetFillStyle(SolidFill, 15); }, grError},
      {"SetFillStyle(EmptyFill, -1)", [] { SetFillStyle(EmptyFill, -1); }, [] { SetFillStyle(EmptyFill, 0); },
       grError},
      {"SetFillPattern(nullptr)", [] { SetFillPattern(nullptr, 4); }, [] { SetFillPattern(Stripes, 4); },
       grError},
      {"SetFillPattern(16)", [] { SetFillPattern(Stripes, 16); }, [] { SetFillPattern(Stripes, 15); },
       grError},
      {"SetLineStyle(1)", [] { SetLineStyle(1, 0, ThickWidth); },
       [] { SetLineStyle(SolidLn, 0, ThickWidth); }, grError},
      {"SetLineStyle(thickness 2)", [] { SetLineStyle(SolidLn, 0, 2); },
       [] { SetLineStyle(SolidLn, 0, NormWidth); }, grError},
      {"SetWriteMode(2)", [] { SetWriteMode(2); }, [] { SetWriteMode(CopyPut); }, grError},
      {"SetWriteMode(-1)", [] { SetWriteMode(-1); }, [] { SetWriteMode(CopyPut); }, grError},
      {"SetViewPort(x1 < 0)", [] { SetViewPort(-1, 0, 100, 100, ClipOn); },
       [] { SetViewPort(0, 0, 100, 100, ClipOn); }, grError},
      {"SetViewPort(x1 > x2)", [] { SetViewPort(50, 0, 40, 100, ClipOn); },
       [] { SetViewPort(40, 0, 50, 100, ClipOn); }, grError},
      {"SetViewPort(y1 > y2)", [] { SetViewPort(0, 60, 100, 50, ClipOn); },
       [] { SetViewPort(0, 50, 100, 60, ClipOn); }, grError},
      {"SetViewPort(x2 off the screen)", [] { SetViewPort(0, 0, 640, 100, ClipOff); },
       [] { SetViewPort(0, 0, 639, 100, ClipOff); }, grError},
      {"SetViewPort(y2 off the screen)", [] { SetViewPort(0, 0, 100, 480, ClipOn); },
       [] { SetViewPort(0, 0, 100, 479, ClipOn); }, grError},
      {"InitGraph(driver 0)", initGraph(0, VGAHi, grInvalidMode), initGraph(VGA, VGAHi, VGA), grInvalidMode},
      {"InitGraph(mode 1)", initGraph(VGA, 1, grInvalidMode), initGraph(VGA, VGAHi, VGA), grInvalidMode},
      {"RegisterBGIdriver(damaged)",
       [] { EXPECT_EQ(RegisterBGIdriver(damaged.data(), damaged.size()), grInvalidDriver); },
       [] { EXPECT_EQ(RegisterBGIdriver(small.data(), small.size()), VGA); }, grInvalidDriver},
      {"RegisterBGIdriver(nothing)", [] { EXPECT_EQ(RegisterBGIdriver(nullptr, 0), grInvalidDriver); },
       [] { EXPECT_EQ(RegisterBGIdriver(small.data(), small.size()), VGA); }, grInvalidDriver},
      // Registering a font again changes nothing to be seen: no accepted twin.
      {"RegisterBGIfont(damaged)",
       [] { EXPECT_EQ(RegisterBGIfont(damagedFont.data(), damagedFont.size()), grInvalidFont); }, nullptr,
       grInvalidFont},
  };
  Settings();
  const Observed before = Probe();
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.call);
    Settings();
    r.refused();
    EXPECT_EQ(GraphResult(), r.result);
    EXPECT_EQ(GraphResult(), grOk) << "GraphResult clears the code";
    ExpectSame(Probe(), before);
    if (!r.accepted) continue;

    Settings();
    r.accepted();
    EXPECT_EQ(GraphResult(), grOk) << "the accepted call";
    EXPECT_FALSE(Probe() == before) << "the probe does not see what the accepted call changes";

    Settings();
    r.refused();
    r.accepted();
    const bool clears = std::string_view(r.call).starts_with("InitGraph");
    EXPECT_EQ(GraphResult(), clears ? int16_t{grOk} : r.result) << "after the accepted call";
  }
  // A closed screen has no viewport to set.
  CloseGraph();
  SetViewPort(0, 0, 10, 10, ClipOn);
  EXPECT_EQ(GraphResult(), grError);
}

}  // namespace
