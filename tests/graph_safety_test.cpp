// Whatever the arguments and the viewport, drawing stays inside the screen's
// memory and, when clipping, inside the viewport.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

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
  EXPECT_TRUE(SameScreen(Snapshot(), std::vector<uint8_t>(640 * 480, 0)));
  SetFillStyle(SolidFill, 4);
  FillEllipse(320, 240, 65535, 65535);
  EXPECT_TRUE(SameScreen(Snapshot(), std::vector<uint8_t>(640 * 480, 4)));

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

}  // namespace
