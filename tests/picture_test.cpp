#include "platform/picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(PictureTest, FitScaleIsTheLargestWholeScaleThatFits) {
  struct Case {
    int areaWidth, areaHeight, scale;
  };
  const Case cases[] = {
      {640, 480, 1},   {639, 480, 0},   {640, 479, 0},  {1280, 1024, 2}, {1920, 1080, 2},
      {2560, 1440, 3}, {3840, 2160, 4}, {1152, 921, 1}, {1279, 960, 1},  {0, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FitScale(c.areaWidth, c.areaHeight, 640, 480), c.scale) << c.areaWidth << "x" << c.areaHeight;
}

TEST(PictureTest, SixBitIntensitiesRoundToEightBits) {
  struct Case {
    uint8_t six, eight;
  };
  // 21 and 42 are the EGA's low and high intensities; 32 * 255 / 63 = 129.52.
  const Case cases[] = {{0, 0}, {1, 4}, {21, 85}, {31, 125}, {32, 130}, {42, 170}, {62, 251}, {63, 255}};
  for (const Case& c : cases) EXPECT_EQ(Intensity8(c.six), c.eight) << int{c.six};
}

TEST(PictureTest, CentringLeavesEqualBlackMargins) {
  struct Case {
    int targetWidth, targetHeight, scale, left, top;
  };
  const Case cases[] = {
      {1280, 1024, 2, 0, 32},  {1920, 1080, 2, 320, 60},
      {640, 480, 1, 0, 0},     {641, 481, 1, 0, 0},  // the odd pixel goes right and down
      {600, 400, 1, -20, -40},                       // larger than the target: its middle shows
      {639, 479, 1, -1, -1},
  };
  for (const Case& c : cases) {
    const Placement p = CentrePicture(c.targetWidth, c.targetHeight, 640, 480, c.scale);
    EXPECT_EQ(p.scale, c.scale);
    EXPECT_EQ(p.left, c.left) << c.targetWidth;
    EXPECT_EQ(p.top, c.top) << c.targetHeight;
  }
}

// A target with guard bytes around it, painted from a small screen.
class PaintTest : public ::testing::Test {
 protected:
  static constexpr int ScreenW = 4, ScreenH = 3;
  static constexpr int Guard = 32;
  static constexpr uint8_t GuardByte = 0xEE;

  // Colour c shows as value 0x100 * c + 0x11, easy to tell apart.
  uint32_t values[16];
  uint8_t screen[ScreenW * ScreenH] = {
      1, 2,  3,  4,     //
      5, 6,  7,  8,     //
      9, 10, 11, 0x1C,  // a stray high bit: shown as colour 12
  };
  std::vector<uint8_t> memory;
  PixelTarget target{};

  void SetUp() override {
    for (int c = 0; c < 16; ++c) values[c] = 0x100u * c + 0x11u;
  }

  void MakeTarget(int width, int height, int bytesPerPixel, int padding = 3) {
    const int pitch = width * bytesPerPixel + padding;
    memory.assign(static_cast<size_t>(pitch) * height + 2 * Guard, GuardByte);
    target = {memory.data() + Guard, width, height, pitch, bytesPerPixel};
  }

  uint32_t At(int x, int y) const {
    uint32_t v = 0;
    std::memcpy(&v, target.pixels + y * target.pitch + x * target.bytesPerPixel, target.bytesPerPixel);
    return v;
  }

  bool GuardsIntact() const {
    for (int i = 0; i < Guard; ++i)
      if (memory[i] != GuardByte || memory[memory.size() - 1 - i] != GuardByte) return false;
    // The padding at the end of every row is no pixel either.
    for (int y = 0; y < target.height; ++y)
      for (int b = target.width * target.bytesPerPixel; b < target.pitch; ++b)
        if (target.pixels[y * target.pitch + b] != GuardByte) return false;
    return true;
  }

  // The colour of the screen pixel that target pixel (x, y) shows, or -1.
  int Expected(const Placement& at, int x, int y) const {
    const int dx = x - at.left, dy = y - at.top;
    if (dx < 0 || dy < 0 || dx >= ScreenW * at.scale || dy >= ScreenH * at.scale) return -1;
    return screen[(dy / at.scale) * ScreenW + dx / at.scale] & 15;
  }
};

TEST_F(PaintTest, EachScreenPixelBecomesAScaleByScaleBlock) {
  MakeTarget(12, 9, 4);
  const Placement at{2, 2, 1};
  const PixelRect r = PaintPicture(target, at, screen, ScreenW, ScreenH, {0, 0, ScreenW, ScreenH}, values);
  EXPECT_EQ(r.x, 2);
  EXPECT_EQ(r.y, 1);
  EXPECT_EQ(r.width, 8);
  EXPECT_EQ(r.height, 6);
  // Row 1 of the target is the top of screen row 0: 1 1 2 2 3 3 4 4 from x = 2.
  const uint32_t row1[12] = {0xEEEEEEEE, 0xEEEEEEEE, 0x111, 0x111, 0x211,      0x211,
                             0x311,      0x311,      0x411, 0x411, 0xEEEEEEEE, 0xEEEEEEEE};
  for (int x = 0; x < 12; ++x) EXPECT_EQ(At(x, 1), row1[x]) << x;
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 12; ++x) {
      const int c = Expected(at, x, y);
      EXPECT_EQ(At(x, y), c < 0 ? 0xEEEEEEEEu : values[c]) << x << "," << y;
    }
  EXPECT_TRUE(GuardsIntact());
}

TEST_F(PaintTest, AnAreaRepaintsOnlyItsOwnBlocks) {
  MakeTarget(12, 9, 4);
  const Placement at{2, 2, 1};
  const PixelRect r = PaintPicture(target, at, screen, ScreenW, ScreenH, {1, 1, 2, 1}, values);
  EXPECT_EQ(r.x, 4);
  EXPECT_EQ(r.y, 3);
  EXPECT_EQ(r.width, 4);
  EXPECT_EQ(r.height, 2);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 12; ++x) {
      const bool inside = x >= 4 && x < 8 && y >= 3 && y < 5;
      EXPECT_EQ(At(x, y), inside ? values[Expected(at, x, y)] : 0xEEEEEEEEu) << x << "," << y;
    }
}

TEST_F(PaintTest, PlacementsOverTheEdgesStayInsideTheTarget) {
  struct Case {
    Placement at;
    PixelRect area;
  };
  const Case cases[] = {
      {{3, -4, -2}, {0, 0, ScreenW, ScreenH}},      // overhangs top left; blocks cut mid-way
      {{3, 3, 4}, {0, 0, ScreenW, ScreenH}},        // overhangs bottom right
      {{5, -7, -3}, {-100, -100, 1000, 1000}},      // area far larger than the screen
      {{1, 0, 0}, {3, 2, 30000, 30000}},            // area running off the screen
      {{2, 1000, 1000}, {0, 0, ScreenW, ScreenH}},  // nothing lands in the target
      {{2, -2000000000, 0}, {0, 0, ScreenW, ScreenH}},
  };
  for (const Case& c : cases) {
    MakeTarget(7, 5, 4);
    PaintPicture(target, c.at, screen, ScreenW, ScreenH, c.area, values);
    for (int y = 0; y < target.height; ++y)
      for (int x = 0; x < target.width; ++x) {
        const int colour = Expected(c.at, x, y);
        const bool inArea = colour >= 0 && (x - c.at.left) / c.at.scale >= c.area.x &&
                            (y - c.at.top) / c.at.scale >= c.area.y;
        EXPECT_EQ(At(x, y), inArea ? values[colour] : 0xEEEEEEEEu)
            << "placement " << c.at.left << "," << c.at.top << " pixel " << x << "," << y;
      }
    EXPECT_TRUE(GuardsIntact()) << c.at.left << "," << c.at.top;
  }
}

TEST_F(PaintTest, NarrowPixelsKeepTheirByteOrder) {
  for (int bytes : {1, 2, 3}) {
    MakeTarget(4, 3, bytes);
    values[2] = 0x00ABCDEF;
    PaintPicture(target, {1, 0, 0}, screen, ScreenW, ScreenH, {1, 0, 1, 1}, values);
    const uint8_t* p = target.pixels + bytes;  // screen pixel (1, 0), colour 2
    const uint32_t mask = bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1;
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);  // little-endian host
    EXPECT_EQ(v, 0x00ABCDEFu & mask) << bytes;
    EXPECT_EQ(p[bytes], GuardByte) << bytes;  // the next pixel is untouched
    EXPECT_TRUE(GuardsIntact()) << bytes;
  }
}

}  // namespace
