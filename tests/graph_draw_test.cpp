// Lines, bars, circles, ellipses, flood fills and the viewport, checked pixel
// by pixel on the real screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <functional>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "platform/graph/graph_host.h"
#include "platform/graph/graph_internal.h"
#include "support/test_support.h"

namespace {

using Point = std::pair<int, int>;
using PointSet = std::set<Point>;

constexpr uint8_t Solid[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr uint8_t Checker[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
// Bit 7 - i of row i: tells the bit order and the row order apart.
constexpr uint8_t Diagonal[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};

int Px(int x, int y) { return ScreenPixels()[y * ScreenWidth() + x]; }

// A fresh 640 x 480 screen, all colour 0 (or `background`).
void FreshScreen(int background = 0) {
  OpenClockScreen();
  SetFillStyle(SolidFill, background);
  Bar(0, 0, 639, 479);
}

PointSet PixelsOf(int colour) {
  PointSet s;
  for (int y = 0; y < ScreenHeight(); ++y)
    for (int x = 0; x < ScreenWidth(); ++x)
      if (Px(x, y) == colour) s.insert({x, y});
  return s;
}

size_t CountOf(int colour) {
  const uint8_t* p = ScreenPixels();
  return static_cast<size_t>(std::count(p, p + ptrdiff_t{ScreenWidth()} * ScreenHeight(), colour));
}

bool EightConnected(const PointSet& s) {
  if (s.empty()) return true;
  PointSet seen{*s.begin()};
  std::deque<Point> todo{*s.begin()};
  while (!todo.empty()) {
    const auto [x, y] = todo.front();
    todo.pop_front();
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const Point q{x + dx, y + dy};
        if (s.contains(q) && seen.insert(q).second) todo.push_back(q);
      }
  }
  return seen.size() == s.size();
}

// --- Line --------------------------------------------------------------------

struct LineCase {
  int x1, y1, x2, y2;
};

// Lines in every octant, the diagonals, single points and lines that run off
// the screen on one or both ends.
const LineCase Lines[] = {
    {10, 20, 300, 20},       {300, 20, 10, 20},    {50, 5, 50, 400},
    {50, 400, 50, 5},        {7, 7, 7, 7},         {0, 0, 639, 479},
    {639, 0, 0, 479},        {100, 100, 200, 150}, {200, 150, 100, 100},
    {100, 100, 130, 400},    {130, 400, 100, 100}, {5, 300, 600, 297},
    {20, 20, 120, 120},      {120, 20, 20, 120},   {-300, 100, 900, 350},
    {320, -1000, 330, 2000}, {-5, -5, 3, 40},      {-20000, 30000, 20000, -30000},
    {600, 470, 700, 490},
};

// True when (x, y) is the nearest pixel to the line across its main axis,
// within half a pixel.
bool NearTrueLine(const LineCase& l, int x, int y) {
  const int64_t dx = l.x2 - l.x1, dy = l.y2 - l.y1;
  if (dx == 0 && dy == 0) return x == l.x1 && y == l.y1;
  if (std::llabs(dx) >= std::llabs(dy))
    return std::llabs(2 * dx * (y - l.y1) - 2 * dy * (x - l.x1)) <= std::llabs(dx);
  return std::llabs(2 * dy * (x - l.x1) - 2 * dx * (y - l.y1)) <= std::llabs(dy);
}

TEST(LineTest, XorDrawsEachPixelOnceNearestTheTrueLineAndRedrawingRestores) {
  for (const LineCase& l : Lines) {
    SCOPED_TRACE(::testing::Message() << l.x1 << "," << l.y1 << " -> " << l.x2 << "," << l.y2);
    FreshScreen();
    SetWriteMode(XORPut);
    SetColor(5);
    Line(l.x1, l.y1, l.x2, l.y2);
    // Every pixel changed shows exactly the colour: none was written twice.
    const PointSet drawn = PixelsOf(5);
    EXPECT_EQ(drawn.size() + CountOf(0), 640u * 480u);

    const bool xMajor = std::abs(l.x2 - l.x1) >= std::abs(l.y2 - l.y1);
    std::vector<int> perStep(2000, 0);
    for (const auto& [x, y] : drawn) {
      EXPECT_TRUE(NearTrueLine(l, x, y)) << x << "," << y;
      ++perStep[xMajor ? x : y];
    }
    // One pixel per step of the main axis wherever the true line is well
    // inside the screen, both end points included.
    const int lo = std::max(std::min(xMajor ? l.x1 : l.y1, xMajor ? l.x2 : l.y2), 0);
    const int hi = std::min(std::max(xMajor ? l.x1 : l.y1, xMajor ? l.x2 : l.y2), xMajor ? 639 : 479);
    for (int u = lo; u <= hi; ++u) {
      EXPECT_LE(perStep[u], 1) << u;
      const int64_t du = xMajor ? l.x2 - l.x1 : l.y2 - l.y1, dv = xMajor ? l.y2 - l.y1 : l.x2 - l.x1;
      const double v =
          (xMajor ? l.y1 : l.x1) + (du == 0 ? 0.0 : double(u - (xMajor ? l.x1 : l.y1)) * dv / du);
      if (v >= 1 && v <= (xMajor ? 478 : 638)) {
        EXPECT_EQ(perStep[u], 1) << u;
      }
    }
    const auto onScreen = [](int x, int y) { return x >= 0 && x < 640 && y >= 0 && y < 480; };
    if (onScreen(l.x1, l.y1)) {
      EXPECT_EQ(Px(l.x1, l.y1), 5);
    }
    if (onScreen(l.x2, l.y2)) {
      EXPECT_EQ(Px(l.x2, l.y2), 5);
    }

    // The reverse line is the same pixels, and it erases the first.
    Line(l.x2, l.y2, l.x1, l.y1);
    EXPECT_EQ(CountOf(0), 640u * 480u);
  }
}

TEST(LineTest, HorizontalLineCoversBothEndsOnOneRow) {
  FreshScreen();
  Line(10, 20, 30, 20);
  Line(30, 40, 10, 40);
  PointSet expected;
  for (int x = 10; x <= 30; ++x) expected.insert({{x, 20}, {x, 40}});
  EXPECT_EQ(PixelsOf(15), expected);
}

TEST(LineTest, ThickLineIsThreeThinLinesAcrossItsMainAxisAndXorRestoresAnyBackground) {
  const LineCase cases[] = {{522, 136, 573, 136}, {522, 136, 522, 54},  {522, 136, 480, 107},
                            {522, 136, 593, 95},  {522, 136, 509, 185}, {522, 136, 590, 204},
                            {3, 0, 3, 0},         {0, 0, 639, 2}};
  for (const LineCase& l : cases) {
    SCOPED_TRACE(::testing::Message() << l.x1 << "," << l.y1 << " -> " << l.x2 << "," << l.y2);
    FreshScreen();
    Line(l.x1, l.y1, l.x2, l.y2);
    const PointSet thin = PixelsOf(15);
    const bool xMajor = std::abs(l.x2 - l.x1) >= std::abs(l.y2 - l.y1);
    PointSet thick;
    for (const auto& [x, y] : thin)
      for (int o = -1; o <= 1; ++o) {
        const int tx = xMajor ? x : x + o, ty = xMajor ? y + o : y;
        if (tx >= 0 && tx < 640 && ty >= 0 && ty < 480) thick.insert({tx, ty});
      }

    // A background of every colour, as the hands meet it over the scene.
    std::mt19937 random(7);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) PutPixel(x, y, random() & 15);
    const std::vector<uint8_t> before = Snapshot();
    SetWriteMode(XORPut);
    SetColor(3);
    SetLineStyle(SolidLn, 1, ThickWidth);
    Line(l.x1, l.y1, l.x2, l.y2);
    std::vector<uint8_t> expected = before;
    for (const auto& [x, y] : thick) expected[y * 640 + x] ^= 3;
    EXPECT_TRUE(SameScreen(Snapshot(), expected));
    Line(l.x1, l.y1, l.x2, l.y2);
    EXPECT_TRUE(SameScreen(Snapshot(), before));
  }
}

TEST(LineTest, UserPatternCountsPixelsFromTheFirstPoint) {
  FreshScreen();
  SetLineStyle(4, 0x8F00, NormWidth);  // bits 15 and 11-8: pixels 0 and 4-7 of every 16
  Line(10, 20, 45, 20);
  Line(45, 30, 10, 30);
  Line(100, 10, 100, 45);
  PointSet expected;
  for (int i = 0; i <= 35; ++i)
    if (i % 16 == 0 || (i % 16 >= 4 && i % 16 <= 7))
      expected.insert({{10 + i, 20}, {45 - i, 30}, {100, 10 + i}});
  EXPECT_EQ(PixelsOf(15), expected);
}

// --- Bar ---------------------------------------------------------------------

TEST(BarTest, PaintsTheRectangleWithBothCornersWhicheverOrderTheyCome) {
  const LineCase corners[] = {{10, 30, 20, 35}, {20, 35, 10, 30}, {20, 30, 10, 35}, {10, 35, 20, 30}};
  for (const LineCase& c : corners) {
    FreshScreen();
    SetFillStyle(SolidFill, 6);
    Bar(c.x1, c.y1, c.x2, c.y2);
    PointSet expected;
    for (int y = 30; y <= 35; ++y)
      for (int x = 10; x <= 20; ++x) expected.insert({x, y});
    EXPECT_EQ(PixelsOf(6), expected) << c.x1 << "," << c.y1;
  }
}

TEST(BarTest, PatternIsAnchoredToTheScreenAndClearBitsAreColour0) {
  struct Case {
    const uint8_t* pattern;
    bool (*set)(int x, int y);
  };
  const Case cases[] = {
      {Checker, [](int x, int y) { return (x + y) % 2 == 0; }},  // the sky's dither
      {Diagonal, [](int x, int y) { return x % 8 == y % 8; }},
  };
  for (const Case& c : cases) {
    FreshScreen(7);
    SetViewPort(3, 5, 639, 479, ClipOn);  // the tile stays put when the origin moves
    SetFillPattern(c.pattern, 9);
    Bar(0, 0, 40, 30);
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 60; ++x) {
        const bool inside = x >= 3 && x <= 43 && y >= 5 && y <= 35;
        ASSERT_EQ(Px(x, y), inside ? (c.set(x, y) ? 9 : 0) : 7) << x << "," << y;
      }
  }
}

// --- Circles and ellipses ------------------------------------------------------

TEST(EllipseTest, RadiusZeroIsTheCentrePixel) {
  FreshScreen();
  Circle(100, 50, 0);
  FillEllipse(200, 60, 0, 0);
  EXPECT_EQ(PixelsOf(15), (PointSet{{100, 50}, {200, 60}}));
}

// A row's width at the largest radii, where its comparison multiplies numbers
// of 62 bits: the answers are exact (worked out in arbitrary precision), the
// same on 32- and 64-bit targets. Products cut to 64 bits get most of them
// wrong; on the circle rows the next pixel is outside by a part in 2^61.
TEST(EllipseTest, RowWidthsAtTheLargestRadiiAreExact) {
  constexpr int64_t M = (int64_t{1} << 30) - 1, W = 32767;
  struct Case {
    int64_t a, b, t, halfWidth;
  };
  const Case cases[] = {
      {M, M, 0, M},                  // the widest row: the whole radius
      {M, M, 591023188, 896444696},  // x^2 + t^2 = b^2 + b + 1 at x + 1: just outside
      {M, M, 598035628, 891781862},  // the same, another row
      {M, M, M - 1, 56755},          // the last rows of the largest circle
      {M, M, M, 32767},
      {M, M, M + 1, -1},  // past the edge
      {M, 1, 0, M},       // flattest
      {M, 1, 1, 800319902},
      {1, M, 0, 1},  // thinnest
      {1, M, M, 0},
      {M, W, 20000, 850536105},
      {W, M, M - 5, 3},
      {W, W, 0, W},  // the largest 16-bit radius
      {W, W, W, 181},
      {W, 1, 1, 24423},
      {0, 0, 0, 0},    // a point
      {-1, 5, 0, -1},  // no ellipse
      {5, -1, 0, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(graph::EllipseHalfWidth(c.a, c.b, c.t), c.halfWidth) << c.a << " " << c.b << " " << c.t;
}

// Every ring is symmetric both ways and 8-connected; a 4-connected fill from
// its centre stays inside and gives exactly FillEllipse's inside, pattern and all; a circle's
// pixels lie within a pixel of its radius, and Circle draws the same ring.
TEST(EllipseTest, OutlinesAreSymmetricClosedRingsThatFillsCannotLeave) {
  struct Case {
    int a, b;
  };
  std::vector<Case> cases;
  for (int r = 1; r <= 30; ++r) cases.push_back({r, r});
  for (const Case c : {Case{45, 45},
                       {60, 60},
                       {102, 102},
                       {110, 110},
                       {200, 200},
                       {30, 10},
                       {10, 30},
                       {100, 1},
                       {1, 100},
                       {5, 0},
                       {0, 5},
                       {300, 3},
                       {60, 45},
                       {2, 7}})
    cases.push_back(c);
  constexpr int cx = 320, cy = 240;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "radii " << c.a << ", " << c.b);
    FreshScreen();
    SetColor(15);
    SetFillPattern(Checker, 4);
    FillEllipse(cx, cy, c.a, c.b);
    const std::vector<uint8_t> filled = Snapshot();

    FreshScreen();
    SetColor(15);
    SetFillStyle(EmptyFill, 0);
    FillEllipse(cx, cy, c.a, c.b);
    const PointSet ring = PixelsOf(15);
    for (const auto& [x, y] : ring) {
      ASSERT_TRUE(ring.contains({2 * cx - x, y}) && ring.contains({x, 2 * cy - y})) << x << "," << y;
      ASSERT_LE(std::abs(x - cx), c.a);
      ASSERT_LE(std::abs(y - cy), c.b);
    }
    EXPECT_TRUE(ring.contains({cx + c.a, cy}) && ring.contains({cx, cy - c.b}));
    EXPECT_TRUE(EightConnected(ring));
    if (c.a == c.b) {
      for (const auto& [x, y] : ring) EXPECT_LT(std::abs(std::hypot(x - cx, y - cy) - c.a), 1.0);
      const std::vector<uint8_t> outline = Snapshot();
      FreshScreen();
      Circle(cx, cy, c.a);
      EXPECT_TRUE(SameScreen(Snapshot(), outline));
    }

    SetFillPattern(Checker, 4);
    FloodFill(cx, cy, 15);
    EXPECT_TRUE(SameScreen(Snapshot(), filled));
  }
}

TEST(EllipseTest, FillEllipseTakesItsRadiiAsGivenAndCircleFollowsTheAspectRatio) {
  OpenClockScreen(640, 480, 7500, 10000);  // 102 across gives Round(76.5) = 77 down
  Circle(300, 200, 102);
  PointSet s = PixelsOf(15);
  EXPECT_EQ(s.begin()->first, 198);
  EXPECT_EQ(s.rbegin()->first, 402);
  int top = 479, bottom = 0;
  for (const auto& p : s) top = std::min(top, p.second), bottom = std::max(bottom, p.second);
  EXPECT_EQ(top, 123);
  EXPECT_EQ(bottom, 277);

  SetFillStyle(SolidFill, 0);
  Bar(0, 0, 639, 479);
  FillEllipse(300, 200, 102, 102);
  top = 479, bottom = 0;
  for (const auto& p : PixelsOf(15)) top = std::min(top, p.second), bottom = std::max(bottom, p.second);
  EXPECT_EQ(top, 98);
  EXPECT_EQ(bottom, 302);
}

TEST(EllipseTest, DialDiscCoversX412To632AndY26To246) {
  FreshScreen(15);
  SetFillStyle(SolidFill, 0);
  SetColor(0);
  FillEllipse(522, 136, 110, 110);
  const PointSet dial = PixelsOf(0);
  int x1 = 639, x2 = 0, y1 = 479, y2 = 0;
  for (const auto& [x, y] : dial)
    x1 = std::min(x1, x), x2 = std::max(x2, x), y1 = std::min(y1, y), y2 = std::max(y2, y);
  EXPECT_EQ(x1, 412);
  EXPECT_EQ(x2, 632);
  EXPECT_EQ(y1, 26);
  EXPECT_EQ(y2, 246);
  for (int r = 0; r <= 110; ++r) EXPECT_EQ(Px(522 + r, 136), 0);
  EXPECT_EQ(Px(633, 136), 15);
}

TEST(EllipseTest, NineConcentricRingsOfRadii110To102LeaveNoGaps) {
  FreshScreen();
  for (int k = 0; k <= 8; ++k) {
    SetColor(k + 1);  // a colour per ring, so that a gap shows as colour 0
    Circle(522, 136, 110 - k);
  }
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const int d2 = 4 * ((x - 522) * (x - 522) + (y - 136) * (y - 136));  // (2 x distance)^2
      if (d2 >= 203 * 203 && d2 < 221 * 221) {
        ASSERT_NE(Px(x, y), 0) << x << "," << y;
      }
      if (d2 >= 221 * 221) {
        ASSERT_EQ(Px(x, y), 0) << x << "," << y;
      }
    }
}

TEST(EllipseTest, HubFillStaysInsideItsRim) {
  FreshScreen(0);
  SetColor(15);
  SetFillStyle(SolidFill, 15);
  Circle(522, 136, 3);
  FloodFill(522, 136, 15);
  // The disc within radius 3.5, and its rim: the 16 pixels beyond sqrt(5).
  PointSet disc, inside;
  for (int y = -3; y <= 3; ++y)
    for (int x = -3; x <= 3; ++x) {
      const int d2 = x * x + y * y;
      if (d2 <= 10) disc.insert({522 + x, 136 + y});
      if (d2 <= 5) inside.insert({522 + x, 136 + y});
    }
  EXPECT_EQ(PixelsOf(15), disc);
  SetColor(0);
  Circle(522, 136, 3);
  EXPECT_EQ(PixelsOf(15), inside);
  EXPECT_EQ(disc.size() - inside.size(), 16u);
}

// --- FloodFill -----------------------------------------------------------------

TEST(FloodFillTest, FourConnectedFillStopsAtADiagonalLineAndTheScreenEdges) {
  FreshScreen();
  Line(0, 0, 479, 479);
  SetFillStyle(SolidFill, 4);
  FloodFill(300, 10, 15);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) ASSERT_EQ(Px(x, y), x > y ? 4 : x == y ? 15 : 0) << x << "," << y;
}

TEST(FloodFillTest, SeedOnTheBorderOrOffTheScreenFillsNothing) {
  const Point seeds[] = {{100, 100}, {-1, 5}, {640, 5}, {5, -1}, {5, 480}, {-32768, 32767}, {32767, -32768}};
  for (const auto& [x, y] : seeds) {
    FreshScreen();
    Line(0, 100, 639, 100);
    const std::vector<uint8_t> before = Snapshot();
    SetFillStyle(SolidFill, 4);
    FloodFill(x, y, 15);
    EXPECT_TRUE(SameScreen(Snapshot(), before)) << x << "," << y;
  }
}

TEST(FloodFillTest, AClippingViewportBoundsTheFillAndAnUnclippedOneDoesNot) {
  for (const int clip : {ClipOn, ClipOff}) {
    FreshScreen();
    SetViewPort(100, 100, 199, 149, clip);
    SetFillStyle(SolidFill, 4);
    FloodFill(10, 10, 15);
    const size_t expected = clip == ClipOn ? 100u * 50u : 640u * 480u;
    EXPECT_EQ(CountOf(4), expected) << clip;
    if (clip == ClipOn) {
      EXPECT_TRUE(PixelsOf(4).contains({100, 100}) && PixelsOf(4).contains({199, 149}));
    }
  }
}

// Fills that leave pixels in a colour the fill would enter again, or in the
// border colour itself, still end, and paint exactly the region.
TEST(FloodFillTest, EndsAndPaintsTheRegionWhateverThePatternAndColours) {
  struct Case {
    const char* what;
    int region, border;
    const uint8_t* pattern;
    int colour;
  };
  const Case cases[] = {
      {"checker", 0, 15, Checker, 4},           {"fill colour 0", 0, 15, Solid, 0},
      {"the region's colour", 7, 15, Solid, 7}, {"the border's colour", 0, 15, Solid, 15},
      {"empty fill", 5, 15, Diagonal, 0},       {"diagonal pattern", 0, 2, Diagonal, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshScreen(c.region);
    SetColor(c.border);
    Line(50, 40, 250, 40);  // a box with a notch in its right side
    Line(250, 40, 250, 140);
    Line(250, 140, 50, 140);
    Line(50, 140, 50, 40);
    Line(200, 90, 250, 90);
    SetFillPattern(c.pattern, c.colour);
    FloodFill(100, 100, c.border);
    for (int y = 30; y < 150; ++y)
      for (int x = 40; x < 260; ++x) {
        const bool edge = ((y == 40 || y == 140) && x >= 50 && x <= 250) ||
                          ((x == 50 || x == 250) && y >= 40 && y <= 140) || (y == 90 && x >= 200 && x <= 250);
        const bool inside = x > 50 && x < 250 && y > 40 && y < 140 && !edge;
        const int want = edge     ? c.border
                         : inside ? ((c.pattern[y & 7] & (0x80 >> (x & 7))) ? c.colour : 0)
                                  : c.region;
        ASSERT_EQ(Px(x, y), want) << x << "," << y;
      }
  }
}

// Corridors that turn at the screen's edges, every way round, make the fill
// go back along rows and columns it came from.
TEST(FloodFillTest, WholeScreenMazesAndLatticesAreFilledWithoutRecursion) {
  struct Case {
    const char* what;
    bool (*border)(int x, int y);
    int seedX, seedY;
  };
  const Case cases[] = {
      {"columns, left to right", [](int x, int y) { return x % 2 == 1 && (x % 4 == 1 ? y < 479 : y > 0); }, 0,
       0},
      {"columns, right to left",
       [](int x, int y) { return (639 - x) % 2 == 1 && ((639 - x) % 4 == 1 ? y < 479 : y > 0); }, 639, 0},
      {"rows, top to bottom", [](int x, int y) { return y % 2 == 1 && (y % 4 == 1 ? x < 639 : x > 0); }, 0,
       0},
      {"rows, bottom to top",
       [](int x, int y) { return (479 - y) % 2 == 1 && ((479 - y) % 4 == 1 ? x < 639 : x > 0); }, 0, 479},
      {"lattice of dots", [](int x, int y) { return x % 2 == 1 && y % 2 == 1; }, 0, 0},
      {"open screen", [](int, int) { return false; }, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshScreen();
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (c.border(x, y)) PutPixel(x, y, 15);
    SetFillPattern(Checker, 4);
    FloodFill(c.seedX, c.seedY, 15);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        ASSERT_EQ(Px(x, y), c.border(x, y) ? 15 : (x + y) % 2 == 0 ? 4 : 0) << x << "," << y;
  }
}

// The region a 4-connected fill from (sx, sy) covers, found pixel by pixel
// in a copy of the screen, within the rectangle it may touch.
std::vector<bool> PlainFillRegion(const std::vector<uint8_t>& picture, int sx, int sy, int border, int x1,
                                  int y1, int x2, int y2) {
  std::vector<bool> in(picture.size(), false);
  auto inside = [&](int x, int y) { return x >= x1 && x <= x2 && y >= y1 && y <= y2; };
  if (!inside(sx, sy) || picture[sy * 640 + sx] == border) return in;
  std::deque<Point> todo{{sx, sy}};
  in[sy * 640 + sx] = true;
  while (!todo.empty()) {
    const auto [x, y] = todo.front();
    todo.pop_front();
    for (const auto& [nx, ny] : {Point{x - 1, y}, Point{x + 1, y}, Point{x, y - 1}, Point{x, y + 1}}) {
      if (!inside(nx, ny) || in[ny * 640 + nx] || picture[ny * 640 + nx] == border) continue;
      in[ny * 640 + nx] = true;
      todo.push_back({nx, ny});
    }
  }
  return in;
}

// Mazes whose regions split into far more runs than a fill keeps waiting at
// once, so that runs wait aside and are gathered again, held against the
// plain fill: the dots lattice with its full rows broken at random (pockets
// reached from one side only), and random mazes near the point where the
// open pixels stop hanging together.
TEST(FloodFillTest, WholeScreenMazesOfManyRunsPaintExactlyTheRegionAPlainFillFinds) {
  struct Case {
    const char* what;
    bool lattice;
    double borderShare;  // of the pixels not on the lattice's dots
    int vx1, vy1, vx2, vy2, clip;
    int seedX, seedY;  // on the viewport
  };
  const Case cases[] = {
      {"lattice, rows broken", true, 0.3, 0, 0, 639, 479, ClipOn, 320, 240},
      {"lattice, rows broken, clipped", true, 0.3, 37, 11, 600, 470, ClipOn, 200, 200},
      {"lattice, rows broken, unclipped", true, 0.3, 37, 11, 600, 470, ClipOff, 200, 200},
      {"random, 38 % border", false, 0.38, 0, 0, 639, 479, ClipOn, 320, 240},
      {"random, 35 % border", false, 0.35, 0, 0, 639, 479, ClipOn, 320, 240},
  };
  std::mt19937 random(2024);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshScreen();
    std::bernoulli_distribution border(c.borderShare);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (c.lattice && y % 2 == 1 ? x % 2 == 1 : border(random)) PutPixel(x, y, 15);
    const int sx = c.vx1 + c.seedX, sy = c.vy1 + c.seedY;
    PutPixel(sx, sy, 0);
    const std::vector<uint8_t> before = Snapshot();
    const bool clip = c.clip == ClipOn;
    const std::vector<bool> region = PlainFillRegion(before, sx, sy, 15, clip ? c.vx1 : 0, clip ? c.vy1 : 0,
                                                     clip ? c.vx2 : 639, clip ? c.vy2 : 479);
    ASSERT_GT(std::count(region.begin(), region.end(), true), 20000);

    SetViewPort(c.vx1, c.vy1, c.vx2, c.vy2, c.clip);
    SetFillPattern(Checker, 4);
    TakeDamage();
    FloodFill(c.seedX, c.seedY, 15);
    const Damage damage = TakeDamage();
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const int i = y * 640 + x;
        ASSERT_EQ(Px(x, y), region[i] ? ((x + y) % 2 == 0 ? 4 : 0) : before[i]) << x << "," << y;
        if (region[i]) {
          ASSERT_TRUE(x >= damage.x && x < damage.x + damage.width && y >= damage.y &&
                      y < damage.y + damage.height)
              << x << "," << y;
        }
      }
    // The fill leaves nothing behind that would stop the next one.
    SetFillStyle(SolidFill, 9);
    FloodFill(c.seedX, c.seedY, 15);
    for (int i = 0; i < 640 * 480; ++i) ASSERT_EQ(ScreenPixels()[i], region[i] ? 9 : before[i]) << i;
  }
}

// --- Damage --------------------------------------------------------------------

// The display redraws only the damaged rectangle, so it must hold every pixel
// that a drawing changed; and it sends no more than that, so the damage is
// the box of those pixels: not the screen, not the viewport. On a screen of
// colour 6 every pixel these drawings write changes. A patterned line
// reports the run it walks, set bits or not, so its box may reach one
// pattern (16 pixels) past its ends.
TEST(DamageTest, IsTheBoxOfThePixelsADrawingChanges) {
  struct Case {
    const char* what;
    std::function<void()> draw;
    int slack = 0;
  };
  const Case cases[] = {
      {"line", [] { Line(600, 470, 20, 10); }},
      {"line off the screen", [] { Line(-100, 300, 300, 5000); }},
      {"line off the screen's corner", [] { Line(-100, 300, 300, 600); }},
      {"thick XOR lines",
       [] {
         SetLineStyle(SolidLn, 1, ThickWidth);
         SetWriteMode(XORPut);
         Line(522, 136, 480, 107);
         Line(0, 0, 639, 1);
       }},
      {"patterned line",
       [] {
         SetLineStyle(4, 0x00F0, NormWidth);
         Line(10, 400, 630, 410);
       },
       16},
      {"bar past the corner", [] { Bar(630, 470, 700, 500); }},
      {"bar one row high", [] { Bar(200, 100, 203, 100); }},
      {"circle past the edge", [] { Circle(5, 240, 60); }},
      {"circle of radius 0", [] { Circle(320, 100, 0); }},
      {"filled ellipse", [] { FillEllipse(522, 136, 110, 110); }},
      {"flood fill of everything", [] { FloodFill(300, 300, 15); }},
      {"flood fill above a line", [] { FloodFill(300, 245, 9); }},
      {"pixel", [] { PutPixel(17, 3, 2); }},
      {"text", [] { OutTextXY(100, 60, "12:34"); }},
      {"circle clipped to a viewport",
       [] {
         SetViewPort(100, 100, 200, 200, ClipOn);
         Circle(50, 50, 70);
       }},
      {"viewport cleared",
       [] {
         SetViewPort(100, 300, 200, 400, ClipOn);
         ClearViewPort();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshScreen(6);
    SetColor(9);
    Line(0, 250, 639, 250);
    SetColor(15);
    SetFillStyle(SolidFill, 4);
    const std::vector<uint8_t> before = Snapshot();
    TakeDamage();
    c.draw();
    const Damage damage = TakeDamage();
    const std::vector<uint8_t> after = Snapshot();
    int x1 = 640, y1 = 480, x2 = -1, y2 = -1;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        if (before[y * 640 + x] == after[y * 640 + x]) continue;
        x1 = std::min(x1, x);
        y1 = std::min(y1, y);
        x2 = std::max(x2, x);
        y2 = std::max(y2, y);
      }
    EXPECT_FALSE(damage.paletteChanged);
    if (x2 < 0) {
      EXPECT_EQ(damage.width * damage.height, 0)
          << "nothing changed, yet damage at " << damage.x << "," << damage.y;
      continue;
    }
    // Holds every changed pixel ...
    EXPECT_LE(damage.x, x1);
    EXPECT_LE(damage.y, y1);
    EXPECT_GE(damage.x + damage.width - 1, x2);
    EXPECT_GE(damage.y + damage.height - 1, y2);
    // ... and reaches no further than the slack.
    EXPECT_GE(damage.x, x1 - c.slack);
    EXPECT_GE(damage.y, y1 - c.slack);
    EXPECT_LE(damage.x + damage.width - 1, x2 + c.slack);
    EXPECT_LE(damage.y + damage.height - 1, y2 + c.slack);
  }
}

// A register change repaints everything, so it must be reported; and only a
// real one, or every second would repaint the whole window.
TEST(DamageTest, ReportsARegisterChangeOnlyWhenItChanges) {
  struct Case {
    const char* what;
    std::function<void()> change;
    bool paletteChanged;
  };
  const Case cases[] = {
      {"a new register value", [] { SetRGBPalette(7, 1, 2, 3); }, true},
      {"the value it holds",
       [] { SetRGBPalette(7, ColourRegister(7).red, ColourRegister(7).green, ColourRegister(7).blue); },
       false},
      {"the value, above 6 bits",
       [] { SetRGBPalette(7, ColourRegister(7).red + 64, ColourRegister(7).green, ColourRegister(7).blue); },
       false},
      {"a register no colour shows", [] { SetRGBPalette(200, 63, 0, 0); }, true},
      {"no register at all", [] { SetRGBPalette(256, 63, 0, 0); }, false},
      {"a background colour", [] { SetBkColor(3); }, true},
      {"the background it has", [] { SetBkColor(0); }, false},
      {"drawing", [] { Bar(0, 0, 9, 9); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshScreen();
    TakeDamage();
    c.change();
    const Damage damage = TakeDamage();
    EXPECT_EQ(damage.paletteChanged, c.paletteChanged);
    if (c.paletteChanged) {
      // No pixel moved: the picture is repainted for the colour, not the damage.
      EXPECT_EQ(damage.width * damage.height, 0);
    }
    // Taking the damage takes the palette change with it.
    EXPECT_FALSE(TakeDamage().paletteChanged);
  }
  // An opened screen is all new, colours and pixels.
  OpenClockScreen();
  const Damage opened = TakeDamage();
  EXPECT_TRUE(opened.paletteChanged);
  EXPECT_EQ(opened.width, 640);
  EXPECT_EQ(opened.height, 480);
}

// --- Viewport ------------------------------------------------------------------

TEST(ViewportTest, CoordinatesAreRelativeToItsCornerAndClippingFollowsTheFlag) {
  for (const int clip : {ClipOn, ClipOff}) {
    FreshScreen();
    SetViewPort(100, 50, 199, 99, clip);
    PutPixel(0, 0, 5);
    EXPECT_EQ(Px(100, 50), 5);
    EXPECT_EQ(GetPixel(0, 0), 5);
    SetColor(6);
    Line(-10, 10, 200, 10);
    SetFillStyle(SolidFill, 7);
    Bar(90, 30, 120, 60);
    const PointSet line = PixelsOf(6), bar = PixelsOf(7);
    SetColor(15);
    Circle(50, 25, 40);
    const PointSet circle = PixelsOf(15);
    if (clip == ClipOn) {
      EXPECT_EQ(line.size(), 100u);
      EXPECT_EQ(*line.begin(), Point(100, 60));
      EXPECT_EQ(bar.size(), 10u * 20u);  // x 190-199, y 80-99
      EXPECT_EQ(*bar.begin(), Point(190, 80));
      EXPECT_FALSE(circle.empty());
      for (const auto& [x, y] : circle) EXPECT_TRUE(x >= 100 && x <= 199 && y >= 50 && y <= 99);
    } else {
      EXPECT_EQ(line.size(), 211u);
      EXPECT_EQ(*line.begin(), Point(90, 60));
      EXPECT_EQ(bar.size(), 31u * 31u);
      EXPECT_TRUE(circle.count({150, 35}));  // the circle's top, above the viewport
    }
  }
}

TEST(ViewportTest, ClearViewPortPaintsOnlyTheViewportColour0AndKeepsTheFill) {
  FreshScreen(7);
  SetFillPattern(Checker, 9);
  SetViewPort(10, 20, 30, 40, ClipOn);
  ClearViewPort();
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) ASSERT_EQ(Px(x, y), x >= 10 && x <= 30 && y >= 20 && y <= 40 ? 0 : 7);
  Bar(0, 0, 1, 0);
  EXPECT_EQ(Px(10, 20), 9);
  EXPECT_EQ(Px(11, 20), 0);
}

TEST(ViewportTest, GetPixelOffTheScreenGives0) {
  FreshScreen(7);
  const Point points[] = {{-1, 0}, {640, 0}, {0, -1}, {0, 480}, {32767, 32767}, {-32768, -32768}};
  for (const auto& [x, y] : points) EXPECT_EQ(GetPixel(x, y), 0) << x << "," << y;
  SetViewPort(600, 400, 639, 479, ClipOff);
  EXPECT_EQ(GetPixel(39, 79), 7);
  EXPECT_EQ(GetPixel(40, 0), 0);
  EXPECT_EQ(GetPixel(0, 80), 0);
  EXPECT_EQ(GetPixel(-601, 0), 0);
}

}  // namespace
