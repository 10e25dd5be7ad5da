#include <gtest/gtest.h>

#include <tuple>
#include <utility>
#include <vector>

#include "common/clock_state.h"
#include "platform/graph/graph_host.h"
#include "scene/ray_tracer.h"
#include "scene/scene.h"
#include "support/test_support.h"

namespace {

using Point = std::pair<int, int>;
using Crossing = std::tuple<int, int, int>;  // x, y, FillNext before it flips

struct Event {
  TraceEvent kind;
  int x, y, fillNext;
  int rayCount;  // tells the calls of one scene apart
};
std::vector<Event> events;

void Record(TraceEvent kind, int16_t x, int16_t y, int16_t fillNext) {
  events.push_back({kind, x, y, fillNext, RayCount});
}

std::vector<Crossing> CrossingsOf(int rayCount) {
  std::vector<Crossing> out;
  for (const Event& e : events)
    if (e.kind == TraceEvent::Crossing && e.rayCount == rayCount) out.emplace_back(e.x, e.y, e.fillNext);
  return out;
}

std::vector<Point> SeedsOf(int rayCount) {
  std::vector<Point> out;
  for (const Event& e : events)
    if (e.kind == TraceEvent::Seed && e.rayCount == rayCount) out.emplace_back(e.x, e.y);
  return out;
}

// Runs of one colour down a column: first row, last row, colour.
std::vector<Crossing> ColumnRuns(int x, int fromY) {
  std::vector<Crossing> runs;
  for (int y = fromY; y < ScreenHeight(); ++y) {
    const int c = GetPixel(static_cast<int16_t>(x), static_cast<int16_t>(y));
    if (!runs.empty() && std::get<2>(runs.back()) == c)
      std::get<1>(runs.back()) = y;
    else
      runs.emplace_back(y, y, c);
  }
  return runs;
}

void HorizontalRun(int y, int x1, int x2) {
  for (int x = x1; x <= x2; ++x) PutPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), 15);
}

constexpr int LineRows[] = {94, 103, 108, 114, 122, 134, 154, 191, 261, 397};

// The horizon and the floor lines of the scene, and the start pixel the first
// ray leaves for all the others: what calls 7 and 14 meet along their way.
void DrawFloorLinesByHand() {
  for (int y : LineRows) HorizontalRun(y, 0, 639);
  PutPixel(319, 95, 15);
}

// Each pair of crossings alternates fill, starting with a fill.
std::vector<Crossing> Alternating(const std::vector<Point>& points) {
  std::vector<Crossing> out;
  for (size_t i = 0; i < points.size(); ++i)
    out.emplace_back(points[i].first, points[i].second, i % 2 == 0 ? 1 : 0);
  return out;
}

const std::vector<Point> Call7Crossings = {{319, 95},  {315, 103}, {312, 108}, {308, 114},
                                           {304, 122}, {297, 134}, {286, 154}, {266, 191},
                                           {227, 261}, {151, 397}, {106, 479}};
const std::vector<Point> Call7Seeds = {{318, 94}, {311, 107}, {303, 121}, {285, 153}, {226, 260}, {105, 478}};
const std::vector<Point> Call14Crossings = {{319, 95},  {323, 103}, {326, 108}, {330, 114},
                                            {334, 122}, {341, 134}, {352, 154}, {372, 191},
                                            {411, 261}, {487, 397}, {532, 479}};
// Anchor seed, then right-hand seed, at each of the six filling crossings.
const std::vector<Point> Call14Seeds = {{317, 96},  {320, 94},  {317, 96},  {327, 107},
                                        {324, 109}, {335, 121}, {332, 123}, {353, 153},
                                        {350, 155}, {412, 260}, {409, 262}, {533, 478}};

class RayTracerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenClockScreen();
    RayCount = 0;
    events.clear();
    TraceProbe = Record;
  }
  void TearDown() override {
    TraceProbe = nullptr;
    RightSideFill = 0;
    AnchorFill = 0;
  }
};

TEST_F(RayTracerTest, SeventhCallAloneMeetsTheFloorLinesAndFillsLeftStrips) {
  for (int16_t anchorFill : {0, 1}) {  // without the right side, the anchor plays no part
    SCOPED_TRACE(anchorFill);
    OpenClockScreen();
    events.clear();
    DrawFloorLinesByHand();
    RayCount = 6;
    AnchorFill = anchorFill;
    TraceRay(319, 95, 106, 479, 15);

    EXPECT_EQ(RayCount, 7);
    EXPECT_EQ(CrossingsOf(7), Alternating(Call7Crossings));
    EXPECT_EQ(SeedsOf(7), Call7Seeds);

    // Every second strip left of the ray is filled; the seed on the horizon
    // fills nothing, so the sky stays empty; nothing right of the ray fills.
    const std::vector<Crossing> leftEdge = {{95, 102, 0},  {103, 108, 15}, {109, 113, 0}, {114, 122, 15},
                                            {123, 133, 0}, {134, 154, 15}, {155, 190, 0}, {191, 261, 15},
                                            {262, 396, 0}, {397, 479, 15}};
    EXPECT_EQ(ColumnRuns(0, 95), leftEdge);
    EXPECT_EQ(ColumnRuns(0, 0).front(), Crossing(0, 93, 0));
    int filledRight = 0;
    for (int y = 0; y < 480; ++y) filledRight += GetPixel(639, static_cast<int16_t>(y)) == 15;
    EXPECT_EQ(filledRight, 10) << "only the ten lines reach the right edge";
    EXPECT_TRUE(ScreenGuardsIntact());
  }
}

TEST_F(RayTracerTest, FourteenthCallAloneFillsRightAndThroughTheAnchor) {
  DrawFloorLinesByHand();
  PutPixel(317, 96, 15);  // where an earlier ray passes
  RayCount = 14;
  RightSideFill = 1;
  AnchorFill = 1;
  TraceRay(319, 95, 532, 479, 15);

  EXPECT_EQ(RayCount, 15);
  EXPECT_EQ(CrossingsOf(15), Alternating(Call14Crossings));
  EXPECT_EQ(SeedsOf(15), Call14Seeds);
}

// The scene's own seventh and fourteenth calls, with the rays before them on
// the screen, must meet the same crossings and seeds.
TEST_F(RayTracerTest, SceneMakesTheSameSeventhAndFourteenthCalls) {
  DrawScene();
  EXPECT_EQ(CrossingsOf(7), Alternating(Call7Crossings));
  EXPECT_EQ(SeedsOf(7), Call7Seeds);
  EXPECT_EQ(CrossingsOf(15), Alternating(Call14Crossings));
  EXPECT_EQ(SeedsOf(15), Call14Seeds);
  EXPECT_EQ(RayCount, 15);
}

TEST_F(RayTracerTest, CounterSkipsEightAndItsParityGivesTheFirstFill) {
  struct Case {
    int16_t before, after, firstFill;
  };
  const Case cases[] = {{0, 1, 1}, {1, 2, 0},   {6, 7, 1},   {7, 9, 1},
                        {8, 9, 1}, {13, 14, 0}, {14, 15, 1}, {32767, -32768, 0}};
  for (const Case& c : cases) {
    events.clear();
    RayCount = c.before;
    TraceRay(600, 200, 600, 200, 15);
    EXPECT_EQ(RayCount, c.after) << c.before;
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().kind, TraceEvent::Start);
    EXPECT_EQ(events.front().fillNext, c.firstFill) << c.before;
  }
}

// One point (N = 0): whether it counts as a crossing, by its row and pixel.
TEST_F(RayTracerTest, SinglePointCrossesOnItsColourFromRowThreeAndAlwaysOnTheBottomRow) {
  struct Case {
    int16_t y;
    uint16_t before;  // the pixel's colour beforehand
    bool crossing;
  };
  const Case cases[] = {
      {50, 15, true}, {50, 0, false}, {50, 7, false}, {3, 15, true},   {2, 15, false},
      {0, 15, false}, {479, 7, true}, {479, 0, true}, {478, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    OpenClockScreen();
    events.clear();
    RayCount = 0;
    PutPixel(40, c.y, c.before);
    TraceRay(40, c.y, 40, c.y, 15);
    EXPECT_EQ(CrossingsOf(1).size(), c.crossing ? 1u : 0u) << c.before;
    const std::vector<Point> seeds = c.crossing ? std::vector<Point>{{39, c.y - 1}} : std::vector<Point>{};
    EXPECT_EQ(SeedsOf(1), seeds) << c.before;
    EXPECT_EQ(GetPixel(40, c.y), 15);
  }
}

// A wall just left of the ray takes every seed, so nothing floods the path.
TEST_F(RayTracerTest, NextCrossingMustLieTwoRowsFurtherDown) {
  for (int y = 0; y < 480; ++y) PutPixel(9, static_cast<int16_t>(y), 15);
  for (int y = 0; y <= 9; ++y) PutPixel(10, static_cast<int16_t>(y), 15);
  HorizontalRun(20, 10, 30);  // a line met on two consecutive rows
  HorizontalRun(21, 10, 30);
  PutPixel(10, 30, 15);
  TraceRay(10, 0, 10, 35, 15);
  EXPECT_EQ(CrossingsOf(1), (std::vector<Crossing>{
                                {10, 3, 1}, {10, 5, 0}, {10, 7, 1}, {10, 9, 0}, {10, 20, 1}, {10, 30, 0}}));
  EXPECT_EQ(SeedsOf(1), (std::vector<Point>{{9, 2}, {9, 6}, {9, 19}}));

  // Running along a line counts it once, at its first pixel.
  HorizontalRun(59, 0, 639);
  HorizontalRun(60, 20, 40);
  RayCount = 0;
  events.clear();
  TraceRay(10, 60, 50, 60, 15);
  EXPECT_EQ(CrossingsOf(1), (std::vector<Crossing>{{20, 60, 1}}));
  EXPECT_EQ(SeedsOf(1), (std::vector<Point>{{19, 59}}));
}

// Everything above the bottom row is a wall here, so the seeds fill nothing
// and the bottom row shows what the ray itself plotted.
TEST_F(RayTracerTest, EveryPointOnTheBottomRowIsACrossingAndIsPlotted) {
  for (int y = 0; y <= 478; ++y) HorizontalRun(y, 0, 639);
  PutPixel(15, 479, 7);
  PutPixel(16, 479, 15);
  TraceRay(10, 478, 16, 479, 15);
  // (14, 479) comes a row after the crossing at 478: the bottom row overrides.
  EXPECT_EQ(CrossingsOf(1), (std::vector<Crossing>{{10, 478, 1}, {14, 479, 0}, {15, 479, 1}, {16, 479, 0}}));
  EXPECT_EQ(SeedsOf(1), (std::vector<Point>{{9, 477}, {14, 478}}));
  for (int x = 0; x < 640; ++x)
    EXPECT_EQ(GetPixel(static_cast<int16_t>(x), 479), x >= 14 && x <= 16 ? 15 : 0) << x;
}

TEST_F(RayTracerTest, UpwardRayCrossesOnlyAtItsStart) {
  HorizontalRun(50, 0, 40);
  HorizontalRun(30, 0, 40);
  PutPixel(20, 100, 15);
  TraceRay(20, 100, 20, 10, 15);
  EXPECT_EQ(CrossingsOf(1), (std::vector<Crossing>{{20, 100, 1}}));
  // From the bottom row upward: the start is a crossing by its row alone.
  TraceRay(30, 479, 30, 400, 15);
  EXPECT_EQ(CrossingsOf(2), (std::vector<Crossing>{{30, 479, 0}}));
}

// A vertical ray down through three short lines, under each setting of the
// two switches: which side it fills, and when the anchor joins in.
TEST_F(RayTracerTest, SwitchesChooseTheSideAndTheAnchor) {
  struct Case {
    int16_t rightSide, anchor;
    std::vector<Point> seeds;
  };
  const std::vector<Point> left = {{49, 9}, {49, 29}};
  const std::vector<Point> right = {{51, 9}, {51, 29}};
  // The first anchor seed is beside the start point; the anchor then moves to
  // the filling crossing at row 10 and stays there over the skipped one.
  const std::vector<Point> anchored = {{48, 6}, {51, 9}, {48, 11}, {51, 29}};
  const Case cases[] = {
      {0, 0, left},  {0, 1, left},     {1, 0, right},     {2, 0, right},
      {1, 2, right}, {1, 1, anchored}, {-1, 1, anchored},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rightSide << "," << c.anchor);
    OpenClockScreen();
    events.clear();
    RayCount = 0;
    for (int y = 0; y < 480; ++y) {  // a box keeps each fill off the ray's path
      PutPixel(40, static_cast<int16_t>(y), 15);
      PutPixel(60, static_cast<int16_t>(y), 15);
    }
    for (int y : {10, 20, 30}) HorizontalRun(y, 40, 60);
    RightSideFill = c.rightSide;
    AnchorFill = c.anchor;
    TraceRay(50, 5, 50, 40, 15);
    EXPECT_EQ(CrossingsOf(1), (std::vector<Crossing>{{50, 10, 1}, {50, 20, 0}, {50, 30, 1}}));
    EXPECT_EQ(SeedsOf(1), c.seeds);
  }
}

// On an empty screen a ray plots exactly x1 + StepX q(k|dx|/N), and so for
// y, where q rounds halves toward the start.
TEST_F(RayTracerTest, PixelsFollowTheClosedFormInEveryDirection) {
  auto q = [](int num, int den) { return den == 0 ? 0 : (2 * num + den - 1) / (2 * den); };
  for (int ex : {-9, -4, -1, 0, 1, 2, 7}) {
    for (int ey : {-8, -3, -1, 0, 1, 4, 9}) {
      SCOPED_TRACE(testing::Message() << ex << "," << ey);
      OpenClockScreen();
      TraceRay(100, 100, static_cast<int16_t>(100 + ex), static_cast<int16_t>(100 + ey), 15);
      const int adx = ex < 0 ? -ex : ex, ady = ey < 0 ? -ey : ey;
      const int n = adx > ady ? adx : ady;
      const int sx = (ex > 0) - (ex < 0), sy = (ey > 0) - (ey < 0);
      std::vector<uint8_t> expected(static_cast<size_t>(640) * 480, 0);
      for (int k = 0; k <= n; ++k)
        expected[static_cast<size_t>(100 + sy * q(k * ady, n)) * 640 +
                 static_cast<size_t>(100 + sx * q(k * adx, n))] = 15;
      EXPECT_TRUE(SameScreen(Snapshot(), expected));
      EXPECT_EQ(GetPixel(static_cast<int16_t>(100 + ex), static_cast<int16_t>(100 + ey)), 15);
    }
  }
}

TEST_F(RayTracerTest, RaysOffTheScreenStayInsideIt) {
  TraceRay(-10, 5, 10, 5, 15);
  for (int x = 0; x <= 10; ++x) EXPECT_EQ(GetPixel(static_cast<int16_t>(x), 5), 15) << x;
  EXPECT_EQ(GetPixel(11, 5), 0);
  TraceRay(-100, -100, 800, 700, 15);
  TraceRay(-32768, 479, 32767, 0, 15);  // dx wraps to -1 in 16 bits
  TraceRay(700, 479, -50, 479, 15);     // along the bottom row, seeds past both edges
  EXPECT_TRUE(ScreenGuardsIntact());
}

}  // namespace
