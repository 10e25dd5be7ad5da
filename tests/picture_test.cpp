#include "platform/host/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include "support/test_support.h"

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

// A colour's value in each layout a display has: the 8-bit intensity cut to
// 5 or 6 bits, or spread over 10 with full intensity the whole channel.
TEST(PictureTest, PixelValuesFillEachChannelsBits) {
  struct Case {
    ChannelMasks masks;
    Rgb6 colour;
    uint32_t value;
  };
  const ChannelMasks rgb888{0xFF0000, 0x00FF00, 0x0000FF}, bgr888{0x0000FF, 0x00FF00, 0xFF0000},
      rgb565{0xF800, 0x07E0, 0x001F}, rgb555{0x7C00, 0x03E0, 0x001F},
      rgb30{0x3FF00000, 0x000FFC00, 0x000003FF}, argb{0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000};
  const Case cases[] = {
      {rgb888, {0, 0, 0}, 0},
      {rgb888, {63, 63, 63}, 0xFFFFFF},
      {rgb888, {42, 21, 0}, 0xAA5500},
      {bgr888, {42, 21, 0}, 0x0055AA},
      {argb, {0, 0, 0}, 0xFF000000},
      {rgb565, {63, 63, 63}, 0xFFFF},
      {rgb565, {42, 21, 0}, (0xAAu >> 3) << 11 | (0x55u >> 2) << 5},
      {rgb555, {42, 21, 63}, (0xAAu >> 3) << 10 | (0x55u >> 3) << 5 | 0x1F},
      {rgb30, {63, 63, 63}, 0x3FFFFFFF},
      {rgb30, {42, 21, 0}, 682u << 20 | 341u << 10},
      {rgb30, {0, 0, 1}, (4u << 2) | (4u >> 6)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PixelValueOf(c.colour, c.masks), c.value)
        << std::hex << c.masks.red << " " << int{c.colour.red} << "," << int{c.colour.green} << ","
        << int{c.colour.blue};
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
    memory.assign(static_cast<size_t>(pitch) * height + size_t{2} * Guard, GuardByte);
    target = {memory.data() + Guard, width, height, pitch, bytesPerPixel};
  }

  uint32_t At(int x, int y) const {
    uint32_t v = 0;
    std::memcpy(&v, target.pixels + ptrdiff_t{y} * target.pitch + ptrdiff_t{x} * target.bytesPerPixel,
                target.bytesPerPixel);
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

// --- Scaled down --------------------------------------------------------------

// A placement as expected in a target of that size: its scale and corner,
// and its size where it is scaled (scale 0).
void ExpectPlacement(const Placement& got, const Placement& expected, int targetWidth, int targetHeight) {
  SCOPED_TRACE(testing::Message() << targetWidth << "x" << targetHeight);
  EXPECT_EQ(got.scale, expected.scale);
  EXPECT_EQ(got.left, expected.left);
  EXPECT_EQ(got.top, expected.top);
  if (got.scale == 0) {
    EXPECT_EQ(got.width, expected.width);
    EXPECT_EQ(got.height, expected.height);
  }
}

TEST(PictureTest, FitPictureScalesWholeWhereItCanAndDownWhereItMust) {
  struct Case {
    int targetWidth, targetHeight;
    Placement at;
  };
  const Case cases[] = {
      {640, 480, {1, 0, 0}},
      {1280, 1024, {2, 0, 32}},
      {1920, 1080, {2, 320, 60}},
      {320, 240, {0, 0, 0, 320, 240}},
      {400, 300, {0, 0, 0, 400, 300}},
      {500, 400, {0, 0, 12, 500, 375}},   // the width runs out first
      {800, 300, {0, 200, 0, 400, 300}},  // the height does
      {639, 480, {0, 0, 0, 639, 479}},    // 479.25 rows round down
      {1, 1, {0, 0, 0, 1, 1}},            // never less than a pixel
      {0, 240, {0, 0, 0, 0, 0}},
      {320, -1, {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    ExpectPlacement(FitPicture(c.targetWidth, c.targetHeight, 640, 480), c.at, c.targetWidth, c.targetHeight);
  }
}

// A 640 x 480 screen of colour numbers shown in a 32-bit true-colour
// target; colour c is grey level 17 * c unless a test says otherwise.
class ScaleDownTest : public ::testing::Test {
 protected:
  static constexpr int W = 640, H = 480;
  std::vector<uint8_t> screen = std::vector<uint8_t>(size_t{W} * H, 0);
  uint32_t values[16];
  std::vector<uint32_t> memory;

  void SetUp() override {
    for (int c = 0; c < 16; ++c) values[c] = Grey(17 * c);
  }
  static uint32_t Grey(int v) { return static_cast<uint32_t>(v * 0x010101); }

  PixelTarget Target(int width, int height) {
    memory.assign(static_cast<size_t>(width) * height, 0xEEEEEEEE);
    return {reinterpret_cast<uint8_t*>(memory.data()), width, height, width * 4, 4, 0xFF0000, 0xFF00, 0xFF};
  }
  uint32_t At(const PixelTarget& t, int x, int y) const {
    return memory[static_cast<size_t>(y) * t.width + x];
  }
  void Set(int x, int y, uint8_t colour) { screen[static_cast<size_t>(y) * W + x] = colour; }
};

TEST_F(ScaleDownTest, AColourAloneComesBackExactly) {
  // Mixing in linear light must not shift a colour that is not mixed: every
  // 8-bit level, and every level of a 16-bit 5-6-5 target.
  for (int base = 0; base < 256; base += 16) {
    for (int c = 0; c < 16; ++c) values[c] = Grey(base + c);
    for (int i = 0; i < W * H; ++i)
      screen[i] = static_cast<uint8_t>((i / W / 30) & 15);  // bands 30 rows tall
    const PixelTarget t = Target(320, 240);
    PaintWholeTarget(t, screen.data(), W, H, values, 0);
    for (int band = 0; band < 16; ++band)  // a row in the middle of each band
      EXPECT_EQ(At(t, 100, band * 15 + 7), values[band]) << "level " << base + band;
  }
  std::vector<uint16_t> pixels(size_t{40} * 30);
  const PixelTarget t565{reinterpret_cast<uint8_t*>(pixels.data()), 40, 30, 80, 2, 0xF800, 0x07E0, 0x001F};
  for (uint32_t v : {0x0000u, 0xFFFFu, 0x1234u, 0x8410u, 0xF81Fu, 0x07E0u}) {
    for (uint32_t& value : values) value = v;
    PaintWholeTarget(t565, screen.data(), W, H, values, 0);
    EXPECT_EQ(pixels[15 * 40 + 20], v) << std::hex << v;
  }
}

// An unmixed colour is one pixel value whether the picture is shown at a
// whole scale, scaled down or filled between scales, on channels of every
// depth the clock takes (10 bits: a 30-bit X display), and a target with
// alpha gets it opaque in the pixels it mixes too. Shifting a 10-bit white
// to 0x3FC where mixing packs it as 0x3FB would show the dial's white two
// ways at once.
TEST_F(ScaleDownTest, AnUnmixedColourIsOneValueAtEveryScaleAndOpaque) {
  struct Case {
    const char* name;
    ChannelMasks masks;
  };
  const Case cases[] = {
      {"8 bits", {0xFF0000, 0x00FF00, 0x0000FF}},
      {"8 bits with alpha", {0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000}},
      {"10 bits (x2r10g10b10)", {0x3FF00000, 0x000FFC00, 0x000003FF}},
      {"10 bits with alpha", {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000}},
      {"10 bits, blue first", {0x000003FF, 0x000FFC00, 0x3FF00000}},
      {"5-6-5 in 32 bits", {0xF800, 0x07E0, 0x001F}},
  };
  const Rgb6 colours[] = {{63, 63, 63}, {0, 0, 0}, {42, 21, 0}, {21, 63, 63}, {1, 2, 3}, {33, 62, 17}};
  for (const Case& c : cases) {
    for (const Rgb6 colour : colours) {
      SCOPED_TRACE(testing::Message() << c.name << " colour " << int{colour.red} << "," << int{colour.green}
                                      << "," << int{colour.blue});
      const uint32_t value = PixelValueOf(colour, c.masks);
      for (uint32_t& v : values) v = value;
      for (const auto& [width, height, fit] :
           {std::tuple{640, 480, PictureFit::WholeScale}, std::tuple{320, 240, PictureFit::WholeScale},
            std::tuple{437, 291, PictureFit::WholeScale}, std::tuple{1001, 751, PictureFit::Fill}}) {
        PixelTarget t = Target(width, height);
        t.redMask = c.masks.red;
        t.greenMask = c.masks.green;
        t.blueMask = c.masks.blue;
        t.alphaMask = c.masks.alpha;
        const Placement at = PaintWholeTarget(t, screen.data(), W, H, values, c.masks.alpha, fit);
        EXPECT_EQ(At(t, at.left + 5, at.top + 5), value) << width << " x " << height;
      }
    }
  }
  // White on 10 bits is all ones.
  EXPECT_EQ(PixelValueOf({63, 63, 63}, {0x3FF00000, 0x000FFC00, 0x000003FF}), 0x3FFFFFFFu);
}

TEST_F(ScaleDownTest, OnePixelLinesAndTextStayVisible) {
  // White lines one pixel thin on black, on odd and even rows and columns,
  // and a line of 8 x 8 text: dropping rows or columns would lose some of
  // them; averaging keeps each one as a stroke of at least a third of white.
  for (int x = 0; x < W; ++x) Set(x, 101, 15), Set(x, 240, 15);
  for (int y = 0; y < H; ++y) Set(333, y, 15), Set(50, y, 15);
  for (int i = 0; i < 200; ++i) Set(400 + i, 300 + i / 3, 15);  // shallow diagonal
  // "Я" in the 8 x 8 font's shape: a 1-pixel stroke glyph at an odd place.
  const char* glyph[8] = {"..####..", ".#...#..", ".#...#..", "..####..",
                          "...#.#..", "..#..#..", ".#...#..", "........"};
  for (int r = 0; r < 8; ++r)
    for (int k = 0; k < 8; ++k)
      if (glyph[r][k] == '#') Set(201 + k, 401 + r, 15);

  values[15] = Grey(255);
  for (const auto& [targetWidth, targetHeight] : {std::pair{320, 240}, std::pair{400, 300}}) {
    // Named apart: a lambda may not capture a structured binding before C++20,
    // and clang 14, which the lint runs, does not yet allow it.
    const int width = targetWidth, height = targetHeight;
    const PixelTarget t = Target(width, height);
    const Placement at = PaintWholeTarget(t, screen.data(), W, H, values, 0);
    ASSERT_EQ(at.scale, 0);
    // The brightest target pixel near screen point (x, y).
    auto brightest = [&](int x, int y) {
      const int tx = x * at.width / W, ty = y * at.height / H;
      uint32_t best = 0;
      for (int j = std::max(0, ty - 1); j <= std::min(height - 1, ty + 1); ++j)
        for (int i = std::max(0, tx - 1); i <= std::min(width - 1, tx + 1); ++i)
          best = std::max(best, At(t, i, j) & 0xFF);
      return best;
    };
    for (int x = 0; x < W; x += 7) {
      EXPECT_GE(brightest(x, 101), 85u) << width << ": row 101 at x " << x;
      EXPECT_GE(brightest(x, 240), 85u) << width << ": row 240 at x " << x;
    }
    for (int y = 0; y < H; y += 7) {
      EXPECT_GE(brightest(333, y), 85u) << width << ": column 333 at y " << y;
      EXPECT_GE(brightest(50, y), 85u) << width << ": column 50 at y " << y;
    }
    for (int i = 0; i < 200; i += 5)
      EXPECT_GE(brightest(400 + i, 300 + i / 3), 85u) << width << ": diagonal " << i;
    for (int r = 0; r < 8; ++r)
      for (int k = 0; k < 8; ++k)
        if (glyph[r][k] == '#') {
          EXPECT_GE(brightest(201 + k, 401 + r), 85u) << width << ": glyph " << r << "," << k;
        }
    // Far from every line the floor stays black.
    EXPECT_EQ(At(t, at.width * 150 / W, at.height * 180 / H), 0u) << width;
  }
}

TEST_F(ScaleDownTest, AWholeNumberScaleIsTheExactPainting) {
  for (int i = 0; i < W * H; ++i) screen[i] = static_cast<uint8_t>((i * 7 + i / W) & 15);
  const PixelTarget t = Target(1920, 1080);
  const Placement at = PaintWholeTarget(t, screen.data(), W, H, values, 0x123456);
  ASSERT_EQ(at.scale, 2);
  const std::vector<uint32_t> whole = memory;
  const PixelTarget exact = Target(1920, 1080);
  for (uint32_t& v : memory) v = 0x123456;  // the margins
  PaintPicture(exact, CentrePicture(1920, 1080, W, H, 2), screen.data(), W, H, {0, 0, W, H}, values);
  EXPECT_TRUE(SamePixels<uint32_t>(whole, memory, 1920));
}

TEST_F(ScaleDownTest, DamageRepaintsTheWholeTargetPixelsItTouches) {
  for (int i = 0; i < W * H; ++i) screen[i] = static_cast<uint8_t>((i * 5 + i / W * 3) & 15);
  struct Case {
    int width, height;
    PictureFit fit;
  };
  // Scaled down, and filled between whole scales.
  const Case cases[] = {{320, 240, PictureFit::WholeScale},
                        {400, 300, PictureFit::WholeScale},
                        {517, 333, PictureFit::WholeScale},
                        {1366, 768, PictureFit::Fill},
                        {1001, 733, PictureFit::Fill}};
  for (const auto& [width, height, fit] : cases) {
    const PixelTarget t = Target(width, height);
    const Placement at = PaintWholeTarget(t, screen.data(), W, H, values, 0, fit);
    std::vector<uint8_t> before = screen;
    // A change whose edges fall inside target pixels, as a hand's does.
    const PixelRect damage{211, 77, 93, 61};
    for (int y = damage.y; y < damage.y + damage.height; ++y)
      for (int x = damage.x; x < damage.x + damage.width; ++x)
        Set(x, y, static_cast<uint8_t>(15 - screen[y * W + x]));
    const std::vector<uint32_t> old = memory;
    const PixelRect r = PaintPicture(t, at, screen.data(), W, H, damage, values);
    const std::vector<uint32_t> patched = memory;
    PaintWholeTarget(t, screen.data(), W, H, values, 0, fit);
    EXPECT_TRUE(SamePixels<uint32_t>(patched, memory, width)) << width << ": the damage left a stale pixel";
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const bool inside = x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
        if (!inside) {
          ASSERT_EQ(patched[y * width + x], old[y * width + x])
              << width << ": wrote outside " << x << "," << y;
        }
      }
    screen = before;
  }
}

// --- Filled -------------------------------------------------------------------

TEST(PictureTest, FillPictureTakesTheLargestSizeOfTheShapeThatFits) {
  struct Case {
    int targetWidth, targetHeight;
    Placement at;
  };
  const Case cases[] = {
      {1366, 768, {0, 171, 0, 1024, 768}},  // the height runs out: 1.6 times
      {1600, 900, {0, 200, 0, 1200, 900}},  // 2.5 times
      {1920, 1200, {0, 160, 0, 1600, 1200}},
      {1920, 1080, {0, 240, 0, 1440, 1080}},
      {1000, 1000, {0, 0, 125, 1000, 750}},  // the width runs out
      {1001, 733, {0, 12, 0, 977, 733}},     // 977.33 columns round down
      {641, 481, {0, 0, 0, 641, 481}},       // 480.75 rows round up
      {1280, 1024, {2, 0, 32}},              // a whole scale is painted as one
      {640, 480, {1, 0, 0}},
      {3840, 2160, {0, 480, 0, 2880, 2160}},  // 4.5 times
      {320, 240, {0, 0, 0, 320, 240}},        // smaller than the picture: scaled down
      {500, 400, {0, 0, 12, 500, 375}},
      {0, 480, {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Placement p = FillPicture(c.targetWidth, c.targetHeight, 640, 480);
    const Placement q = PlacePicture(PictureFit::Fill, c.targetWidth, c.targetHeight, 640, 480);
    ExpectPlacement(p, c.at, c.targetWidth, c.targetHeight);
    EXPECT_TRUE(p.scale == q.scale && p.left == q.left && p.top == q.top && p.width == q.width &&
                p.height == q.height);
  }
}

// sRGB's 8-bit level of a share of linear light, as a display shows it.
int LevelOfLight(double share) {
  const double c = share <= 0.0031308 ? share * 12.92 : 1.055 * std::pow(share, 1 / 2.4) - 0.055;
  return static_cast<int>(std::lround(c * 255));
}

TEST_F(ScaleDownTest, FilledPixelsAreWholeBlocksMixedOnlyAtTheSeams) {
  // Random colours of every channel, so that a mix of the wrong pixels, or
  // by the wrong side's weights, shows in some channel.
  std::mt19937 random(18);
  for (uint8_t& p : screen) p = static_cast<uint8_t>(random() % 16);
  for (uint32_t& v : values) v = random() & 0xFFFFFF;
  for (const auto& [tw, th] : {std::pair{1366, 768}, std::pair{1600, 900}, std::pair{1920, 1200},
                               std::pair{1001, 733}, std::pair{700, 700}}) {
    const int width = tw, height = th;
    const PixelTarget t = Target(width, height);
    const Placement at = PaintWholeTarget(t, screen.data(), W, H, values, 0x010203, PictureFit::Fill);
    ASSERT_EQ(at.scale, 0) << width;
    // The screen pixels a target column or row covers, from the seams
    // between screen pixels: seam k lies at k * size / W target pixels.
    auto covered = [](long long p, long long size, long long side) {
      const long long first = p * side / size, last = ((p + 1) * side - 1) / size;
      return std::pair{first, last};
    };
    long mixed = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const uint32_t got = At(t, x, y);
        const bool in = x >= at.left && x < at.left + at.width && y >= at.top && y < at.top + at.height;
        if (!in) {
          ASSERT_EQ(got, 0x010203u) << width << ": margin " << x << "," << y;
          continue;
        }
        const auto [x1, x2] = covered(x - at.left, at.width, W);
        const auto [y1, y2] = covered(y - at.top, at.height, H);
        ASSERT_LE(x2 - x1, 1) << "a pixel wider than a screen pixel";
        ASSERT_LE(y2 - y1, 1) << "a pixel taller than a screen pixel";
        uint32_t low = 0xFFFFFF, high = 0;  // channel by channel
        bool one = true;
        for (long long sy = y1; sy <= y2; ++sy)
          for (long long sx = x1; sx <= x2; ++sx) {
            const uint32_t v = values[screen[sy * W + sx]];
            one = one && v == values[screen[y1 * W + x1]];
            for (int shift : {0, 8, 16}) {
              const uint32_t c = (v >> shift) & 0xFF;
              low = (low & ~(0xFFu << shift)) | (std::min(c, (low >> shift) & 0xFF) << shift);
              high = (high & ~(0xFFu << shift)) | (std::max(c, (high >> shift) & 0xFF) << shift);
            }
          }
        // No seam inside (or only one between pixels of one colour): the
        // colour, exactly. A seam inside: a mix of what it covers.
        if (one) {
          ASSERT_EQ(got, values[screen[y1 * W + x1]]) << width << ": pixel " << x << "," << y;
          continue;
        }
        ++mixed;
        for (int shift : {0, 8, 16}) {
          ASSERT_GE((got >> shift) & 0xFF, (low >> shift) & 0xFF) << width << ": pixel " << x << "," << y;
          ASSERT_LE((got >> shift) & 0xFF, (high >> shift) & 0xFF) << width << ": pixel " << x << "," << y;
        }
      }
    EXPECT_GT(mixed, 0) << width;
  }
}

TEST_F(ScaleDownTest, AFilledSeamMixesInLinearLightByWhatEachSideCovers) {
  // One white column and one white row on black, filled 1.6 times: screen
  // column 101 spans target columns 161.6 to 163.2, row 333 rows 532.8 to
  // 534.4. The seam pixels hold 0.4 and 0.2 of white, in light.
  for (int y = 0; y < H; ++y) Set(101, y, 15);
  for (int x = 0; x < W; ++x) Set(x, 333, 15);
  values[15] = Grey(255);
  const PixelTarget t = Target(1024, 768);
  const Placement at = PaintWholeTarget(t, screen.data(), W, H, values, 0, PictureFit::Fill);
  ASSERT_EQ(at.width, 1024);
  struct Case {
    int x, y;
    double white;
  };
  const Case
      cases[] =
          {
              {160, 100, 0},   {161, 100, 0.4}, {162, 100, 1},    {163, 100, 0.2},
              {164, 100, 0},   {500, 531, 0},   {500, 532, 0.2},  {500, 533, 1},
              {500, 534, 0.4}, {500, 535, 0},   {161, 532, 0.52},  // where the two cross: 0.4 + 0.2 - 0.4 *
                                                                   // 0.2 of it
          };
  for (const Case& c : cases) {
    const uint32_t v = At(t, c.x, c.y);
    const int level = LevelOfLight(c.white);
    EXPECT_EQ(v, Grey(static_cast<int>(v & 0xFF))) << c.x << "," << c.y << ": not grey";
    EXPECT_NEAR(static_cast<int>(v & 0xFF), level, 1) << c.x << "," << c.y;
  }
}

TEST_F(PaintTest, ScaledDownPlacementsStayInsideTheTarget) {
  // Sizes and placements of all kinds, through every pixel size, with and
  // without colour masks: nothing outside the target's pixels is touched.
  const Placement placements[] = {{0, 0, 0, 3, 2},
                                  {0, -1, -1, 7, 5},
                                  {0, 5, 3, 4, 4},
                                  {0, -9, 0, 2, 1},
                                  {0, 0, 0, 70, 50},
                                  {0, 2000000000, 0, 5, 5},
                                  {0, -2000000000, -5, 2000000000, 9},
                                  {0, 1, 1, 0, 3}};
  for (int bytes = 1; bytes <= 4; ++bytes)
    for (bool masks : {false, true})
      for (const Placement& at : placements) {
        MakeTarget(7, 5, bytes);
        if (masks) target.redMask = 0x3, target.greenMask = 0xC, target.blueMask = 0x30;
        const PixelRect r = PaintPicture(target, at, screen, ScreenW, ScreenH, {-5, -5, 100, 100}, values);
        EXPECT_TRUE(GuardsIntact()) << bytes << " " << at.left << "," << at.top << " " << at.width;
        EXPECT_GE(r.x, 0);
        EXPECT_LE(r.x + r.width, 7);
        EXPECT_LE(r.y + r.height, 5);
      }
}

TEST_F(PaintTest, WithoutMasksAScaledDownPixelTakesTheColourCoveringMostOfIt) {
  // Each pixel of a 2 x 1 picture covers two screen columns and all three
  // rows: four of the left six are colour 9, five of the right six colour 3.
  uint8_t mostlyNine[ScreenW * ScreenH] = {9, 9, 3, 3, 9, 1, 3, 3, 5, 9, 3, 4};
  MakeTarget(2, 1, 4);
  PaintPicture(target, {0, 0, 0, 2, 1}, mostlyNine, ScreenW, ScreenH, {0, 0, ScreenW, ScreenH}, values);
  EXPECT_EQ(At(0, 0), values[9]);
  EXPECT_EQ(At(1, 0), values[3]);
  EXPECT_TRUE(GuardsIntact());
}

// --- Any sizes ----------------------------------------------------------------

// Whether FitPicture's placement of a pw x ph picture in a tw x th target is
// the largest whole scale that fits, else the largest picture of its shape
// (to half a pixel) that fits, filling one side; centred either way.
testing::AssertionResult FitsAndCentres(int tw, int th, int pw, int ph) {
  const Placement p = FitPicture(tw, th, pw, ph);
  long long w = p.width, h = p.height;
  const long long s = p.scale, pwl = pw, phl = ph;
  if (s >= 1) {
    w = pwl * s, h = phl * s;
    if (w > tw || h > th || (pwl * (s + 1) <= tw && phl * (s + 1) <= th))
      return testing::AssertionFailure() << "scale " << s << " is not the largest that fits";
  } else {
    if (pw <= tw && ph <= th) return testing::AssertionFailure() << "scaled down though scale 1 fits";
    if (w < 1 || w > tw || h < 1 || h > th || (w != tw && h != th))
      return testing::AssertionFailure() << "scaled down to " << w << " x " << h;
    // Rounded to the nearest pixel on the side that follows, unless that
    // would leave no pixel at all.
    const long long error = std::abs(w * phl - h * pwl), most = std::max(pwl, phl);
    if (error > (std::min(w, h) == 1 ? most : most / 2))
      return testing::AssertionFailure() << w << " x " << h << " is not the picture's shape";
  }
  if (p.left != (tw - w) / 2 || p.top != (th - h) / 2)
    return testing::AssertionFailure()
           << w << " x " << h << " at " << p.left << "," << p.top << " is not centred";
  return testing::AssertionSuccess();
}

// Whether `after` differs from `before` only in the pixels of `painted`, a
// rectangle of the target whose first byte lies at `origin` in the memory.
testing::AssertionResult ChangedOnlyIn(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after,
                                       long long origin, const PixelTarget& t, const PixelRect& painted) {
  for (size_t i = 0; i < after.size(); ++i) {
    if (after[i] == before[i]) continue;
    const long long offset = static_cast<long long>(i) - origin;
    const long long y = offset >= 0 ? offset / t.pitch : -1, x = (offset - y * t.pitch) / t.bytesPerPixel;
    const bool inside = offset >= 0 && y < t.height &&
                        offset - y * t.pitch < static_cast<long long>(t.width) * t.bytesPerPixel &&
                        x >= painted.x && x < painted.x + painted.width && y >= painted.y &&
                        y < painted.y + painted.height;
    if (!inside)
      return testing::AssertionFailure()
             << "byte " << offset << " from the target's first changed"
             << " (pixel " << x << "," << y << "), outside the " << painted.width << " x " << painted.height
             << " painted at " << painted.x << "," << painted.y;
  }
  return testing::AssertionSuccess();
}

TEST(PictureTest, AnySizePlacementAndDamageStaysInsideAndRepaintsExactly) {
  // The picture in windows and on screens of the sizes that matter, and in
  // sizes no screen has, for any picture.
  struct Size {
    int w, h;
  };
  const Size targets[] = {{1, 1},         {639, 479},     {641, 481},         {640, 479},
                          {65535, 1},     {1, 65535},     {65535, 479},       {65535, 65535},
                          {INT_MAX, 479}, {479, INT_MAX}, {INT_MAX, INT_MAX}, {1279, 961}};
  const Size pictures[] = {{640, 480}, {1, 1}, {3, 1000}, {65535, 1}, {INT_MAX, INT_MAX}};
  for (const Size& t : targets)
    for (const Size& p : pictures)
      EXPECT_TRUE(FitsAndCentres(t.w, t.h, p.w, p.h)) << p.w << " x " << p.h << " in " << t.w << " x " << t.h;

  // Random screens, of stray high bits too, painted into an area anywhere in
  // a block of random bytes, with every pixel size, odd pitches, colour
  // masks or none, at placements of every kind; then damage anywhere, or
  // nowhere, repainted. Each round has its own seed, printed on failure.
  constexpr int Guard = 64;
  const uint32_t masksOf[][3] = {{0, 0, 0},
                                 {0xE0, 0x1C, 0x03},
                                 {0xF800, 0x07E0, 0x001F},
                                 {0xFF0000, 0xFF00, 0xFF},
                                 {0x3FF00000, 0xFFC00, 0x3FF}};
  const int extremes[] = {INT_MIN, -2000000000, -65536, 65535, 2000000000, INT_MAX};
  for (unsigned seed = 1; seed <= 3000; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    auto between = [&](long long low, long long high) {  // low .. high, both included
      return static_cast<int>(low + static_cast<long long>(random() % static_cast<uint64_t>(high - low + 1)));
    };
    auto extreme = [&] { return extremes[random() % std::size(extremes)]; };

    // Now and then a large screen of one colour, whose sums need 64 bits
    // when scaled down, or one as wide as a screen may be to be scaled down,
    // or wider.
    int sw = between(1, 24), sh = between(1, 18);
    bool uniform = random() % 4 == 0;
    switch (random() % 150) {
      case 0: sw = between(1500, 2000), sh = between(1000, 1200), uniform = true; break;
      case 1: sw = between(65535, 65536), sh = between(1, 2); break;
      default: break;
    }
    const auto only = static_cast<uint8_t>(random());
    std::vector<uint8_t> screen(static_cast<size_t>(sw) * sh);
    for (uint8_t& p : screen) p = uniform ? only : static_cast<uint8_t>(random());

    const int bpp = between(1, 4);
    int width = between(1, 48), height = between(1, 36);
    if (random() % 150 == 0) width = 65535, height = between(1, 3);  // the widest window
    const int pitch = width * bpp + between(0, 9);
    std::vector<uint8_t> memory(static_cast<size_t>(pitch) * height + size_t{2} * Guard);
    for (uint8_t& b : memory) b = static_cast<uint8_t>(random());
    PixelRect a{between(0, width - 1), between(0, height - 1), 0, 0};
    a.width = random() % 3 == 0 ? width - a.x : between(1, width - a.x);  // often at the edges
    a.height = random() % 3 == 0 ? height - a.y : between(1, height - a.y);
    const long long origin = Guard + static_cast<long long>(a.y) * pitch + static_cast<long long>(a.x) * bpp;
    const bool masked = random() % 3 != 0;
    const uint32_t* m = masksOf[masked ? (bpp == 4 && random() % 2 ? 4 : bpp) : 0];
    const PixelTarget target{memory.data() + origin, a.width, a.height, pitch, bpp, m[0], m[1], m[2]};
    SCOPED_TRACE(testing::Message() << sw << " x " << sh << " screen into " << a.width << " x " << a.height
                                    << " at " << a.x << "," << a.y << " of " << width << " x " << height
                                    << ", " << bpp << " bytes a pixel, pitch " << pitch);
    ASSERT_TRUE(FitsAndCentres(a.width, a.height, sw, sh));

    // Colours as a display maps them: 8-bit channels through the masks.
    const uint32_t keep = bpp == 4 ? 0xFFFFFFFFu : (1u << (8 * bpp)) - 1;
    uint32_t values[16];
    for (uint32_t& v : values) {
      v = static_cast<uint32_t>(random()) & keep;
      if (!masked) continue;
      v = 0;
      for (int i = 0; i < 3; ++i) {
        const int shift = std::countr_zero(m[i]);
        v |= static_cast<uint32_t>((uint64_t{random() % 256} * (m[i] >> shift) + 127) / 255) << shift;
      }
    }
    const uint32_t black = static_cast<uint32_t>(random()) & keep;

    Placement at{};
    const bool whole = random() % 8 == 0;
    switch (whole ? 0 : random() % 4) {
      case 0: at = FitPicture(a.width, a.height, sw, sh); break;
      case 1: at = CentrePicture(a.width, a.height, sw, sh, between(1, 4)); break;
      case 2: at = {between(1, 5), between(-6LL * sw, a.width + 5), between(-6LL * sh, a.height + 5)}; break;
      default:
        at = {0, between(-30, a.width + 5), between(-30, a.height + 5), between(1, 80), between(1, 60)};
    }
    if (!whole && random() % 16 == 0) at.left = extreme();
    if (!whole && random() % 16 == 0) at.top = extreme();
    if (!whole && at.scale == 0 && random() % 16 == 0) at.width = std::max(extreme(), 1);
    if (!whole && at.scale > 0 && random() % 32 == 0) at.scale = std::max(extreme(), 1);
    SCOPED_TRACE(testing::Message() << "scale " << at.scale << " at " << at.left << "," << at.top << " ("
                                    << at.width << " x " << at.height << ")");

    // Where the whole picture lands in the target.
    const long long pictureW = at.scale > 0 ? static_cast<long long>(sw) * at.scale : at.width;
    const long long pictureH = at.scale > 0 ? static_cast<long long>(sh) * at.scale : at.height;
    const long long x1 = std::max<long long>(at.left, 0), y1 = std::max<long long>(at.top, 0);
    const long long x2 = std::min(at.left + pictureW, static_cast<long long>(a.width));
    const long long y2 = std::min(at.top + pictureH, static_cast<long long>(a.height));
    PixelRect landed{0, 0, 0, 0};
    if (x1 < x2 && y1 < y2 && (at.scale > 0 || (sw <= 65535 && sh <= 65535)))
      landed = {static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2 - x1),
                static_cast<int>(y2 - y1)};
    auto pixel = [&](long long x, long long y) {
      uint32_t v = 0;
      std::memcpy(&v, target.pixels + y * pitch + x * bpp, bpp);  // a little-endian host
      return v;
    };
    auto inside = [](const PixelRect& r, long long x, long long y) {
      return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
    };

    if (whole) {
      // A window's black before its pictures: every pixel of the target,
      // nothing around it.
      const std::vector<uint8_t> before = memory;
      FillTarget(target, black);
      ASSERT_TRUE(ChangedOnlyIn(before, memory, origin, target, {0, 0, a.width, a.height}));
      for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) ASSERT_EQ(pixel(x, y), black) << "filled pixel " << x << "," << y;
      memory = before;
    }
    const std::vector<uint8_t> blank = memory;
    if (whole) {
      PaintWholeTarget(target, screen.data(), sw, sh, values, black);
      ASSERT_TRUE(ChangedOnlyIn(blank, memory, origin, target, {0, 0, a.width, a.height}));
      for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
          if (!inside(landed, x, y)) {
            ASSERT_EQ(pixel(x, y), black) << "margin pixel " << x << "," << y;
          }
    }
    const std::vector<uint8_t> margins = memory;
    const PixelRect all = PaintPicture(target, at, screen.data(), sw, sh, {0, 0, sw, sh}, values);
    ASSERT_TRUE(ChangedOnlyIn(margins, memory, origin, target, all));
    if (whole) {
      ASSERT_TRUE(memory == margins) << "PaintWholeTarget painted another picture";
    }
    ASSERT_EQ(all.width > 0, landed.width > 0);
    if (landed.width > 0) {
      ASSERT_EQ(all.x, landed.x);
      ASSERT_EQ(all.y, landed.y);
      ASSERT_EQ(all.width, landed.width);
      ASSERT_EQ(all.height, landed.height);
    }
    // Whole scales are exact blocks; a screen of one colour is that colour
    // scaled down too, however its pixels are weighed.
    for (int y = landed.y; y < landed.y + landed.height && (at.scale > 0 || uniform); ++y)
      for (int x = landed.x; x < landed.x + landed.width; ++x) {
        const long long sx = at.scale > 0 ? (x - static_cast<long long>(at.left)) / at.scale : 0;
        const long long sy = at.scale > 0 ? (y - static_cast<long long>(at.top)) / at.scale : 0;
        ASSERT_EQ(pixel(x, y), values[screen[sy * sw + sx] & 15] & keep) << "pixel " << x << "," << y;
      }

    // Damage anywhere: over the edges, outside, empty, or at the extremes.
    PixelRect damage{between(-sw, 2LL * sw), between(-sh, 2LL * sh), between(-3, 2LL * sw),
                     between(-3, 2LL * sh)};
    if (random() % 16 == 0) damage.x = extreme();
    if (random() % 16 == 0) damage.width = extreme();
    if (random() % 16 == 0) damage.y = extreme(), damage.height = extreme();
    const long long dx1 = std::max(damage.x, 0), dy1 = std::max(damage.y, 0);
    const long long dx2 =
        std::min(static_cast<long long>(damage.x) + damage.width, static_cast<long long>(sw));
    const long long dy2 =
        std::min(static_cast<long long>(damage.y) + damage.height, static_cast<long long>(sh));
    for (long long y = dy1; y < dy2; ++y)
      for (long long x = dx1; x < dx2; ++x) screen[y * sw + x] = static_cast<uint8_t>(random());
    const std::vector<uint8_t> old = memory;
    const PixelRect r = PaintPicture(target, at, screen.data(), sw, sh, damage, values);
    SCOPED_TRACE(testing::Message() << "damage " << damage.width << " x " << damage.height << " at "
                                    << damage.x << "," << damage.y);
    ASSERT_TRUE(ChangedOnlyIn(old, memory, origin, target, r));
    if (dx1 >= dx2 || dy1 >= dy2) {
      ASSERT_EQ(r.width, 0);
    }
    if (r.width > 0) {
      ASSERT_TRUE(inside(landed, r.x, r.y) && inside(landed, r.x + r.width - 1, r.y + r.height - 1));
    }
    const std::vector<uint8_t> patched = memory;
    PaintPicture(target, at, screen.data(), sw, sh, {0, 0, sw, sh}, values);
    ASSERT_TRUE(memory == patched) << "the damage left a stale pixel";
  }
}

}  // namespace
