#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "common/clock_state.h"
#include "platform/graph/graph_host.h"
#include "scene/ray_tracer.h"
#include "scene/scene.h"
#include "support/test_support.h"
#include "themes/themes.h"

namespace {

using Span = std::tuple<int, int, int>;  // first, last, colour

bool IsBlack(Rgb6 c) { return c.red == 0 && c.green == 0 && c.blue == 0; }
bool IsWhite(Rgb6 c) { return c.red == 63 && c.green == 63 && c.blue == 63; }

bool RedThemeShown() {
  for (int k = 1; k <= 14; ++k) {
    const Rgb6 c = ShownColour(k);
    if (c.red != RedShades[k].Red || c.green != RedShades[k].Green || c.blue != RedShades[k].Blue)
      return false;
  }
  return true;
}

// What the probes saw during one DrawScene.
struct Seen {
  struct Ray {
    int rayCount, endX, endY, firstFill, rightSide, anchor;
  };
  std::vector<Ray> rays;
  std::vector<std::pair<int, int>> crossings;  // with the call's RayCount
  std::set<int> fullRowsAtFirstCrossing;
  bool whiteWhileTracing = false;
  std::vector<uint8_t> atFloor, atSky, atBalls;
  bool floorHidden = false, skyUnderRed = false, ballsUnderRed = false;
} seen;

void OnTrace(TraceEvent kind, int16_t x, int16_t y, int16_t fillNext) {
  if (!IsBlack(ColourRegister(63))) seen.whiteWhileTracing = true;
  if (kind == TraceEvent::Start) {
    seen.rays.push_back({RayCount, x, y, fillNext, RightSideFill, AnchorFill});
  } else if (kind == TraceEvent::Crossing) {
    if (seen.crossings.empty()) {
      const uint8_t* p = ScreenPixels();
      for (int row = 0; row < ScreenHeight(); ++row) {
        bool full = true;
        for (int col = 0; col < ScreenWidth() && full; ++col) full = p[row * ScreenWidth() + col] == 15;
        if (full) seen.fullRowsAtFirstCrossing.insert(row);
      }
    }
    seen.crossings.emplace_back(RayCount, x * 1000 + y);
  }
}

void OnLayer(SceneLayer layer) {
  switch (layer) {
    case SceneLayer::Floor:
      seen.atFloor = Snapshot();
      seen.floorHidden = IsBlack(ColourRegister(63));
      break;
    case SceneLayer::Sky:
      seen.atSky = Snapshot();
      seen.skyUnderRed = IsWhite(ColourRegister(63)) && RedThemeShown();
      break;
    case SceneLayer::Balls:
      seen.atBalls = Snapshot();
      seen.ballsUnderRed = IsWhite(ColourRegister(63)) && RedThemeShown();
      break;
  }
}

class SceneTest : public ::testing::Test {
 protected:
  static void Draw(int width = 640, int height = 480) {
    OpenClockScreen(width, height);
    RayCount = 0;
    seen = Seen{};
    TraceProbe = OnTrace;
    SceneProbe = OnLayer;
    DrawScene();
    TraceProbe = nullptr;
    SceneProbe = nullptr;
  }
  void TearDown() override {
    TraceProbe = nullptr;
    SceneProbe = nullptr;
  }

  // Runs of one colour in a picture, along a row or down a column.
  static std::vector<Span> RowRuns(const std::vector<uint8_t>& picture, int y) {
    std::vector<Span> runs;
    for (int x = 0; x < 640; ++x) Extend(runs, x, picture[static_cast<size_t>(y) * 640 + x]);
    return runs;
  }
  static std::vector<Span> ColumnRuns(const std::vector<uint8_t>& picture, int x, int fromY) {
    std::vector<Span> runs;
    for (int y = fromY; y < 480; ++y) Extend(runs, y, picture[static_cast<size_t>(y) * 640 + x]);
    return runs;
  }
  static void Extend(std::vector<Span>& runs, int at, int colour) {
    if (!runs.empty() && std::get<2>(runs.back()) == colour)
      std::get<1>(runs.back()) = at;
    else
      runs.emplace_back(at, at, colour);
  }
};

TEST_F(SceneTest, RayRowsGrowByHalfTheStep) {
  OpenClockScreen();
  int16_t rows[7];
  ComputeRayRows(rows);
  EXPECT_EQ(std::vector<int>(rows, rows + 7), (std::vector<int>{95, 101, 113, 134, 171, 235, 347}));
}

TEST_F(SceneTest, FourteenRaysInOrderWithTheirFirstFillsAndSwitches) {
  Draw();
  struct Ray {
    int endX, endY, rayCount, firstFill, rightSide, anchor;
  };
  const Ray expected[] = {
      {0, 96, 1, 1, 0, 0},     {0, 104, 2, 0, 0, 0},    {0, 118, 3, 1, 0, 0},    {0, 143, 4, 0, 0, 0},
      {0, 187, 5, 1, 0, 0},    {0, 263, 6, 0, 0, 0},    {106, 479, 7, 1, 0, 0},  {639, 96, 9, 1, 1, 0},
      {639, 104, 10, 0, 1, 0}, {639, 118, 11, 1, 1, 0}, {639, 143, 12, 0, 1, 0}, {639, 187, 13, 1, 1, 0},
      {639, 263, 14, 0, 1, 0}, {532, 479, 15, 1, 1, 1},
  };
  ASSERT_EQ(seen.rays.size(), 14u);
  for (int i = 0; i < 14; ++i) {
    SCOPED_TRACE(i + 1);
    const Ray& e = expected[i];
    const Seen::Ray& r = seen.rays[static_cast<size_t>(i)];
    EXPECT_EQ(std::make_pair(r.endX, r.endY), std::make_pair(e.endX, e.endY));
    EXPECT_EQ(r.rayCount, e.rayCount);
    EXPECT_EQ(r.firstFill, e.firstFill);
    EXPECT_EQ(std::make_pair(r.rightSide, r.anchor), std::make_pair(e.rightSide, e.anchor));
  }

  // The first ray meets nothing; every later one starts with a crossing on
  // the pixel the first left at the common start point.
  std::set<int> startCrossed;
  for (const auto& [count, at] : seen.crossings) {
    EXPECT_NE(count, 1);
    if (at == 319 * 1000 + 95) startCrossed.insert(count);
  }
  EXPECT_EQ(startCrossed, (std::set<int>{2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15}));
}

// The horizon and the nine floor lines, one pixel thick, are all there is
// across the whole screen when the rays begin; their gaps below the start
// row do not depend on the screen height.
TEST_F(SceneTest, FloorLinesLieAtDoublingGapsBelowTheStartRow) {
  struct Case {
    int width, height, vanishY;
  };
  for (const Case& c : {Case{640, 480, 95}, Case{800, 600, 119}}) {
    SCOPED_TRACE(c.height);
    Draw(c.width, c.height);
    std::set<int> expected = {c.vanishY - 1};
    for (int gap : {8, 13, 19, 27, 39, 59, 96, 166, 302}) expected.insert(c.vanishY + gap);
    EXPECT_EQ(seen.fullRowsAtFirstCrossing, expected);
  }
}

TEST_F(SceneTest, FinishedFloorBeforeTheSky) {
  Draw();
  const std::vector<uint8_t>& floor = seen.atSky;
  ASSERT_EQ(floor.size(), 640u * 480u);

  EXPECT_EQ(RowRuns(floor, 329), (std::vector<Span>{{0, 188, 0}, {189, 449, 15}, {450, 639, 0}}));
  EXPECT_EQ(RowRuns(floor, 438), (std::vector<Span>{{0, 129, 15}, {130, 508, 0}, {509, 639, 15}}));
  EXPECT_EQ(RowRuns(floor, 226),
            (std::vector<Span>{{0, 69, 0}, {70, 246, 15}, {247, 391, 0}, {392, 569, 15}, {570, 639, 0}}));
  EXPECT_EQ(RowRuns(floor, 99), (std::vector<Span>{{0, 194, 15},
                                                   {195, 256, 0},
                                                   {257, 295, 15},
                                                   {296, 303, 0},
                                                   {304, 312, 15},
                                                   {313, 316, 0},
                                                   {317, 317, 15},
                                                   {318, 320, 0},
                                                   {321, 321, 15},
                                                   {322, 325, 0},
                                                   {326, 334, 15},
                                                   {335, 342, 0},
                                                   {343, 381, 15},
                                                   {382, 443, 0},
                                                   {444, 639, 15}}));
  // Down the middle the cells alternate; each floor line merges with the
  // filled cells beside it.
  EXPECT_EQ(ColumnRuns(floor, 319, 96), (std::vector<Span>{{96, 102, 0},
                                                           {103, 103, 15},
                                                           {104, 107, 0},
                                                           {108, 114, 15},
                                                           {115, 121, 0},
                                                           {122, 134, 15},
                                                           {135, 153, 0},
                                                           {154, 191, 15},
                                                           {192, 260, 0},
                                                           {261, 397, 15},
                                                           {398, 479, 0}}));

  // Above the horizon nothing: the start fills' seeds on the horizon and on
  // earlier rays filled nothing. And the floor is black and white only.
  for (int y = 0; y < 94; ++y) EXPECT_EQ(RowRuns(floor, y), (std::vector<Span>{{0, 639, 0}})) << y;
  for (size_t i = 0; i < floor.size(); ++i)
    if (floor[i] != 0 && floor[i] != 15) FAIL() << "colour " << int{floor[i]} << " at " << i;
}

// The bottom-right ray's first two anchor seeds land on an earlier ray, so
// the cell just below the start point is the one top cell left unfilled.
TEST_F(SceneTest, CentralTopCellStaysBlack) {
  Draw();
  const std::vector<uint8_t>& floor = seen.atSky;
  EXPECT_EQ(floor[96 * 640 + 317], 15);
  // The cell as a 4-connected region of colour 0 around (319, 99).
  std::vector<std::pair<int, int>> todo = {{319, 99}};
  std::set<std::pair<int, int>> cell;
  while (!todo.empty()) {
    const auto [x, y] = todo.back();
    todo.pop_back();
    if (x < 0 || x >= 640 || y < 0 || y >= 480 || floor[static_cast<size_t>(y) * 640 + x] != 0) continue;
    if (!cell.insert({x, y}).second) continue;
    todo.insert(todo.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
  }
  ASSERT_FALSE(cell.empty());
  for (const auto& [x, y] : cell) {
    EXPECT_TRUE(y >= 96 && y <= 102 && x >= 312 && x <= 326) << x << "," << y;
  }
  EXPECT_TRUE(cell.contains({319, 96}) && cell.contains({319, 102}));
}

TEST_F(SceneTest, FloorIsHiddenUntilDoneAndTheRestIsPaintedUnderTheRedTheme) {
  Draw();
  EXPECT_TRUE(seen.floorHidden);
  EXPECT_TRUE(SameScreen(seen.atFloor, std::vector<uint8_t>(size_t{640} * 480, 0)))
      << "nothing drawn before colour 15 is dark";
  EXPECT_FALSE(seen.whiteWhileTracing);
  EXPECT_TRUE(seen.skyUnderRed);
  EXPECT_TRUE(seen.ballsUnderRed);
  EXPECT_NE(seen.atBalls, seen.atSky) << "the sky is painted before the balls";

  EXPECT_TRUE(IsWhite(ColourRegister(63)));
  EXPECT_TRUE(RedThemeShown());
  EXPECT_EQ(ThemeNumber, 1);
  EXPECT_EQ(RayCount, 15);
  EXPECT_EQ(RightSideFill, 1);
  EXPECT_EQ(AnchorFill, 1);
  EXPECT_EQ(GetColor(), 1);
  EXPECT_TRUE(ScreenGuardsIntact());
}

// Each band repaints the last row of the one above; the last band covers the
// horizon line and the start row.
// Whatever an earlier scene left in the ray count and the tracer's switches,
// the next one draws the same picture: a clock started again in one process
// (the web page, the tests) has the floor the first one had.
TEST_F(SceneTest, EveryCallDrawsTheSamePicture) {
  OpenClockScreen();
  DrawScene();
  const std::vector<uint8_t> first = Snapshot();
  for (const int16_t leftCount : {int16_t{15}, int16_t{6}}) {
    OpenClockScreen();
    RayCount = leftCount;
    RightSideFill = 1;
    AnchorFill = 1;
    DrawScene();
    EXPECT_TRUE(SameScreen(Snapshot(), first)) << "with RayCount " << leftCount << " left over";
  }
}

TEST_F(SceneTest, SkyBandsAreDitheredFromDarkAtTheTopToLightAtTheHorizon) {
  Draw();
  const Span bands[] = {{0, 6, 14},  {6, 13, 13}, {13, 20, 12}, {20, 27, 11}, {27, 33, 10},
                        {33, 40, 9}, {40, 47, 8}, {47, 54, 7},  {54, 61, 6},  {61, 67, 5},
                        {67, 74, 4}, {74, 81, 3}, {81, 88, 2},  {88, 95, 1}};
  int colourOfRow[96] = {};
  for (const auto& [first, last, colour] : bands)
    for (int y = first; y <= last; ++y) colourOfRow[y] = colour;
  const uint8_t* p = ScreenPixels();
  for (int y = 0; y <= 95; ++y) {
    int wrong = 0;
    for (int x = 0; x < 640; ++x) wrong += p[y * 640 + x] != ((x + y) % 2 == 0 ? colourOfRow[y] : 0);
    EXPECT_EQ(wrong, 0) << "row " << y;
  }
  EXPECT_TRUE(std::equal(seen.atBalls.begin() + ptrdiff_t{96} * 640, seen.atBalls.end(),
                         seen.atSky.begin() + ptrdiff_t{96} * 640))
      << "the floor shows from row 96";
}

// On each ball, circle i (colour 15 - i) reaches its own centre column's top
// and bottom and its left end on the centre row; nothing inside covers them.
TEST_F(SceneTest, BallsAreFourteenNestedCirclesShiftedRight) {
  Draw();
  struct Ball {
    int x, y, radius, step;
  };
  const Ball balls[] = {
      {230, 150, 30, 2}, {407, 150, 30, 2}, {318, 190, 45, 3}, {100, 290, 60, 4}, {540, 290, 60, 4}};
  const uint8_t* p = ScreenPixels();
  auto at = [p](int x, int y) { return int{p[y * 640 + x]}; };
  for (const Ball& b : balls) {
    SCOPED_TRACE(b.x);
    for (int i = 1; i <= 14; ++i) {
      const int r = b.radius - (i - 1) * b.step, cx = b.x + i, colour = 15 - i;
      EXPECT_EQ(at(cx, b.y - r), colour) << i;
      EXPECT_EQ(at(cx, b.y + r), colour) << i;
      EXPECT_EQ(at(cx - r, b.y), colour) << i;
    }
    EXPECT_EQ(at(b.x + 14, b.y), 1);
    EXPECT_EQ(at(b.x + 14 + b.radius - 13 * b.step, b.y), 1) << "innermost right end";
    for (int outside :
         {at(b.x + 1, b.y - b.radius - 1), at(b.x - b.radius, b.y), at(b.x + b.radius + 2, b.y)})
      EXPECT_TRUE(outside == 0 || outside == 15) << outside;
  }
}

TEST_F(SceneTest, BallEdgeCases) {
  OpenClockScreen();
  // Below radius 14 the step is 0: fourteen full-size circles, each one
  // pixel further right, so the centre row shows one column of each.
  DrawBall(300, 300, 10, 1);
  for (int i = 1; i <= 14; ++i) EXPECT_EQ(GetPixel(static_cast<int16_t>(300 + i - 10), 300), 15 - i) << i;
  EXPECT_EQ(GetPixel(290, 300), 0);
  EXPECT_EQ(GetPixel(324, 300), 1);
  EXPECT_EQ(GetPixel(325, 300), 0);

  // The checker pattern leaves every other pixel inside colour 0; the
  // outlines are solid.
  DrawBall(100, 100, 28, 2);  // innermost circle: centre (114, 100), radius 2
  EXPECT_EQ(GetPixel(114, 100), 1);
  EXPECT_EQ(GetPixel(115, 100), 0);
  EXPECT_EQ(GetPixel(116, 100), 1);
  EXPECT_EQ(GetPixel(73, 100), 14);

  // Patterns has no other rows: nothing is drawn.
  const std::vector<uint8_t> before = Snapshot();
  DrawBall(400, 300, 20, 3);
  DrawBall(400, 300, 20, -1);
  EXPECT_TRUE(SameScreen(Snapshot(), before));
}

}  // namespace
