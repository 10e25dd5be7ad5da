#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "common/clock_state.h"
#include "face/face.h"
#include "platform/graph/graph_host.h"
#include "support/test_support.h"

namespace {

constexpr int Width = 640;
constexpr uint8_t Backdrop = 9;  // stands in for the scene, so the dial's black shows

struct Corner {
  int x, y;
};
constexpr Corner ExpectedCorner[12] = {{568, 46},  {598, 81},  {609, 126}, {595, 172}, {563, 204}, {518, 218},
                                       {471, 204}, {439, 172}, {425, 126}, {439, 80},  {471, 48},  {514, 34}};

uint8_t At(const std::vector<uint8_t>& screen, int x, int y) {
  return screen[static_cast<size_t>(y) * Width + x];
}

// The face drawn over a screen of one colour.
std::vector<uint8_t> FaceOverBackdrop() {
  OpenClockScreen();
  for (int y = 0; y <= ScreenMaxY; ++y)
    for (int x = 0; x <= ScreenMaxX; ++x)
      PutPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), Backdrop);
  DrawClockFace();
  return Snapshot();
}

// The face's texts alone, drawn where they belong on a clean screen.
std::vector<uint8_t> TextsAlone() {
  OpenClockScreen();
  SetColor(15);
  SetTextStyle(TriplexFont, HorizDir, 1);
  const std::string_view numerals[12] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};
  for (int n = 0; n < 12; ++n)
    OutTextXY(static_cast<int16_t>(ExpectedCorner[n].x), static_cast<int16_t>(ExpectedCorner[n].y),
              numerals[n]);
  SetTextStyle(DefaultFont, HorizDir, 0);
  OutTextXY(474, 85, "\x9F\x20\x92\x85\x81\x9F\x20\x8B\x9E\x81\x8B\x9E");  // Я ТЕБЯ ЛЮБЛЮ
  OutTextXY(506, 97, "!!! ");
  OutTextXY(199, 463,
            "\x8A\xAB\xA0\xA2\xA8\xE8\xA5\xA9 "
            "Ctrl \xA8\xA7\xAC\xA5\xAD\xA8 \xE6\xA2\xA5\xE2 !!!");  // Клавишей Ctrl измени цвет !!!
  return Snapshot();
}

int WhitePixels(const std::vector<uint8_t>& screen, int y1, int y2) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = 0; x < Width; ++x) n += At(screen, x, y) == 15;
  return n;
}

TEST(FaceTest, NumeralCornersAt640x480) {
  OpenClockScreen();
  for (int n = 1; n <= 12; ++n) {
    const NumeralPosition p = NumeralCorner(n);
    EXPECT_EQ(p.x, ExpectedCorner[n - 1].x) << "numeral " << n;
    EXPECT_EQ(p.y, ExpectedCorner[n - 1].y) << "numeral " << n;
  }
}

TEST(FaceTest, RingsDialHubAndCrown) {
  const std::vector<uint8_t> face = FaceOverBackdrop();
  const int cx = 522, cy = 136;

  // Out from the centre in the four directions: radii 110 to 102.
  const int directions[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  for (const auto& d : directions) {
    for (int r = 102; r <= 110; ++r) {
      const uint8_t expected = r >= 108 ? 0 : r >= 105 ? 7 : 15;
      EXPECT_EQ(At(face, cx + d[0] * r, cy + d[1] * r), expected)
          << "radius " << r << " towards " << d[0] << "," << d[1];
    }
    // Just beyond the dial the scene stays, except where the crown stands.
    if (d[0] != 1) {
      EXPECT_EQ(At(face, cx + d[0] * 111, cy + d[1] * 111), Backdrop);
    }
  }

  // Hub: white inside a black rim of radius 3.
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) EXPECT_EQ(At(face, cx + dx, cy + dy), 15) << dx << "," << dy;
  EXPECT_EQ(At(face, cx - 3, cy), 0);
  EXPECT_EQ(At(face, cx + 3, cy), 0);
  EXPECT_EQ(At(face, cx, cy - 3), 0);
  EXPECT_EQ(At(face, cx, cy + 3), 0);

  // Crown: x 632 to 637, white on the odd rows 127 to 145, black on the even
  // rows 128 to 146, with the scene around it.
  for (int y = 127; y <= 146; ++y)
    for (int x = 632; x <= 637; ++x)
      EXPECT_EQ(At(face, x, y), y % 2 == 1 ? 15 : 0) << "crown at " << x << "," << y;
  for (int y = 126; y <= 147; ++y) EXPECT_EQ(At(face, 638, y), Backdrop) << "row " << y;
  for (int x = 633; x <= 637; ++x) {
    EXPECT_EQ(At(face, x, 126), Backdrop) << "column " << x;
    EXPECT_EQ(At(face, x, 147), Backdrop) << "column " << x;
  }
}

// Inside the white rings the face is black but for the hub, the numerals
// and the caption: a fill that leaked past the hub, or a text out of place,
// shows here.
TEST(FaceTest, InsideTheRingsOnlyHubNumeralsAndCaption) {
  const std::vector<uint8_t> face = FaceOverBackdrop();
  const std::vector<uint8_t> texts = TextsAlone();
  ASSERT_GT(WhitePixels(texts, 85, 104), 0);
  int mismatches = 0;
  for (int y = 136 - 100; y <= 136 + 100; ++y) {
    for (int x = 522 - 100; x <= 522 + 100; ++x) {
      const int d2 = (x - 522) * (x - 522) + (y - 136) * (y - 136);
      if (d2 >= 100 * 100 || d2 <= 4 * 4) continue;
      if (At(face, x, y) != At(texts, x, y) && ++mismatches <= 10)
        ADD_FAILURE() << "at " << x << "," << y << ": face " << int{At(face, x, y)} << ", texts alone "
                      << int{At(texts, x, y)};
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(FaceTest, HintAt199x463) {
  const std::vector<uint8_t> face = FaceOverBackdrop();
  const std::vector<uint8_t> texts = TextsAlone();
  ASSERT_GT(WhitePixels(texts, 463, 470), 0);
  EXPECT_EQ(WhitePixels(texts, 440, 462) + WhitePixels(texts, 471, 479), 0);
  int mismatches = 0;
  for (int y = 440; y <= 479; ++y)
    for (int x = 0; x < Width; ++x) {
      const uint8_t expected = At(texts, x, y) == 15 ? 15 : Backdrop;
      if (At(face, x, y) != expected && ++mismatches <= 10) ADD_FAILURE() << "hint at " << x << "," << y;
    }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
