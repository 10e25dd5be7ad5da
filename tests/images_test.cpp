// The built-in font images: accepted as built, refused when damaged, and a
// stroked font drawn exactly as its payload says.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/formats/bgi_image.h"
#include "platform/formats/builtin_images.h"
#include "platform/formats/stroke_font.h"
#include "platform/graph/graph_host.h"
#include "support/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A stroked font of three glyphs, 'A' to 'C', at 64 units a pixel:
//   'A' 3 pixels wide, a diagonal from its top-left corner two pixels down;
//   'B' 1 pixel wide and blank;
//   'C' 2 pixels wide, a one-pixel bar on the middle row and a dot above it.
StrokeFontData HandMadeFont() {
  return {'A',
          64,
          192,
          128,
          {{192, {{0, 0, true}, {128, 128, false}}},
           {64, {}},
           {128, {{0, 64, true}, {64, 64, false}, {32, 0, true}}}}};
}
// Where its parts lie in the payload.
constexpr size_t FirstCharAt = 0, CountAt = 2, UnitsAt = 4, HeightAt = 6, BaselineAt = 8, PointsAt = 10;
constexpr size_t RowAt(size_t glyph) { return StrokeFontHeaderSize + StrokeGlyphRowSize * glyph; }
constexpr size_t PointAt(size_t point) { return RowAt(3) + StrokePointSize * point; }

void Put16(Bytes& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

struct FontImage {
  const uint8_t* data;
  size_t size;
};
std::vector<FontImage> BuiltinFonts() {
  return {{TriplexFontImage, TriplexFontImageSize}, {SmallFontImage, SmallFontImageSize}};
}

class ImagesTest : public ::testing::Test {
 protected:
  void SetUp() override { OpenClockScreen(); }
  // A font registered here must not stay in place of the built-in one.
  void TearDown() override {
    ASSERT_EQ(RegisterBGIfont(TriplexFontImage, TriplexFontImageSize), TriplexFont);
    ASSERT_EQ(RegisterBGIfont(SmallFontImage, SmallFontImageSize), SmallFont);
  }
};

TEST_F(ImagesTest, TheBuiltInFontsAreAcceptedUnderTheirNumbers) {
  EXPECT_EQ(RegisterBGIfont(TriplexFontImage, TriplexFontImageSize), TriplexFont);
  EXPECT_EQ(RegisterBGIfont(SmallFontImage, SmallFontImageSize), SmallFont);
  EXPECT_EQ(GraphResult(), grOk);

  // Both hold the printable ASCII range; every glyph but the space has strokes.
  for (const auto& [image, size] : BuiltinFonts()) {
    ImageView view;
    StrokeFont font;
    ASSERT_TRUE(ParseImage(image, size, view));
    ASSERT_TRUE(ParseStrokeFont(view, font));
    EXPECT_EQ(font.firstChar, 32);
    EXPECT_EQ(font.charCount, 95);
    for (int code = 32; code <= 126; ++code) {
      const StrokeGlyph glyph = GlyphOf(font, static_cast<uint8_t>(code));
      EXPECT_GT(glyph.advance, 0) << view.name << " " << code;
      EXPECT_EQ(glyph.pointCount == 0, code == ' ') << view.name << " " << code;
    }
    EXPECT_EQ(GlyphOf(font, 127).advance, 0);
  }
}

// The checksum and the header checks between them leave no byte unguarded.
TEST_F(ImagesTest, EverySingleByteCorruptionOfABuiltInFontIsRefused) {
  for (const auto& [image, size] : BuiltinFonts()) {
    Bytes damaged(image, image + size);
    for (size_t i = 0; i < size; ++i) {
      const uint8_t change = static_cast<uint8_t>(1 + (i * 37) % 255);
      damaged[i] ^= change;
      ASSERT_LT(RegisterBGIfont(damaged.data(), damaged.size()), 0) << "byte " << i << " of " << size;
      damaged[i] ^= change;
    }
    ASSERT_LT(RegisterBGIfont(damaged.data(), size - 1), 0);
  }
  EXPECT_EQ(GraphResult(), grInvalidFont);

  // A refused image leaves the font registered before it in place.
  SetTextStyle(SmallFont, HorizDir, 4);
  EXPECT_EQ(GraphResult(), grOk);
  EXPECT_EQ(TextWidth("Sunday  AM"), 60);
}

// Payloads whose checksum is right but whose contents do not hold together.
TEST_F(ImagesTest, InconsistentPayloadsAreRefused) {
  const Bytes good = EncodeStrokeFont(HandMadeFont());
  ASSERT_EQ(good.size(), PointAt(5));
  const Bytes sound = BuildImage("TRIP", ImageKindFont, good);
  ASSERT_EQ(RegisterBGIfont(sound.data(), sound.size()), TriplexFont) << "the fixture itself must be sound";

  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
  };
  const Case cases[] = {
      {"empty", [](Bytes& b) { b.clear(); }},
      {"cut inside the header", [](Bytes& b) { b.resize(StrokeFontHeaderSize - 1); }},
      {"last point cut off", [](Bytes& b) { b.resize(b.size() - StrokePointSize); }},
      {"a byte too many", [](Bytes& b) { b.push_back(0); }},
      {"no characters", [](Bytes& b) { Put16(b, CountAt, 0); }},
      {"characters past 255", [](Bytes& b) { Put16(b, FirstCharAt, 254); }},
      {"more characters than rows", [](Bytes& b) { Put16(b, CountAt, 4); }},
      {"no units per pixel", [](Bytes& b) { Put16(b, UnitsAt, 0); }},
      {"no line height", [](Bytes& b) { Put16(b, HeightAt, 0); }},
      {"baseline below the line", [](Bytes& b) { Put16(b, BaselineAt, 193); }},
      {"point count beyond the points", [](Bytes& b) { Put16(b, PointsAt, 6); }},
      {"glyphs sharing points", [](Bytes& b) { Put16(b, RowAt(2) + 2, 1); }},
      {"a point owned by no glyph", [](Bytes& b) { Put16(b, RowAt(0) + 4, 1); }},
      {"a glyph running past the points", [](Bytes& b) { Put16(b, RowAt(2) + 4, 4); }},
      {"a point right of its advance", [](Bytes& b) { Put16(b, PointAt(1), 193); }},
      {"a point below the line", [](Bytes& b) { Put16(b, PointAt(1) + 2, 193); }},
      {"a glyph starting with a line", [](Bytes& b) { Put16(b, PointAt(2), 0); }},
  };
  for (const Case& c : cases) {
    Bytes payload = good;
    c.damage(payload);
    const Bytes image = BuildImage("TRIP", ImageKindFont, payload);
    EXPECT_EQ(RegisterBGIfont(image.data(), image.size()), grInvalidFont) << c.what;
  }

  // Sound payloads under a wrong name or kind, and images that are none.
  const Bytes driver = BuildDriverImage({640, 480, 10000, 10000, 16});
  const std::pair<const char*, Bytes> others[] = {
      {"unknown name", BuildImage("GOTH", ImageKindFont, good)},
      {"longer name", BuildImage("TRIPLEX", ImageKindFont, good)},
      {"driver kind", BuildImage("LITT", ImageKindDriver, good)},
      {"the driver", driver},
      {"header only", Bytes(driver.begin(), driver.begin() + ImageHeaderSize)},
  };
  for (const auto& [what, image] : others)
    EXPECT_EQ(RegisterBGIfont(image.data(), image.size()), grInvalidFont) << what;
  EXPECT_EQ(RegisterBGIfont(nullptr, 100), grInvalidFont);
}

// Points land at the pen position plus their units scaled to the nearest
// pixel, a stroke's first point is drawn even alone, and sizes scale it all.
TEST_F(ImagesTest, AStrokedFontDrawsExactlyItsStrokes) {
  const Bytes image = BuildImage("LITT", ImageKindFont, EncodeStrokeFont(HandMadeFont()));
  ASSERT_EQ(RegisterBGIfont(image.data(), image.size()), SmallFont);
  struct Case {
    int16_t size;
    int width, height;
    std::set<std::pair<int, int>> pixels;  // relative to the point given
  };
  const Case cases[] = {
      // 'A' at 0, 'B' at 3, 'C' at 4, 'A' at 6; C's dot is at 4.5, which rounds up.
      {1, 9, 3, {{0, 0}, {1, 1}, {2, 2}, {4, 1}, {5, 1}, {5, 0}, {6, 0}, {7, 1}, {8, 2}}},
      {2,
       18,
       6,
       {{0, 0},
        {1, 1},
        {2, 2},
        {3, 3},
        {4, 4},
        {8, 2},
        {9, 2},
        {10, 2},
        {9, 0},
        {12, 0},
        {13, 1},
        {14, 2},
        {15, 3},
        {16, 4}}},
  };
  for (const Case& c : cases) {
    SetTextStyle(SmallFont, HorizDir, c.size);
    ClearViewPort();
    SetColor(6);
    EXPECT_EQ(TextWidth("ABCA"), c.width);
    EXPECT_EQ(TextHeight("ABCA"), c.height);
    EXPECT_EQ(TextWidth("AZ~"), c.width * 3 / 9) << "characters outside the font have no width";
    OutTextXY(30, 40, "ABCAZ~");
    std::set<std::pair<int, int>> drawn;
    const uint8_t* p = ScreenPixels();
    for (int y = 0; y < ScreenHeight(); ++y)
      for (int x = 0; x < ScreenWidth(); ++x)
        if (p[y * ScreenWidth() + x] != 0) {
          EXPECT_EQ(p[y * ScreenWidth() + x], 6);
          drawn.insert({x - 30, y - 40});
        }
    EXPECT_EQ(drawn, c.pixels) << "size " << c.size;
  }
}

// The 8 x 8 table is the console font's first 256 glyphs, bit for bit.
TEST(BuiltinCellsTest, TheBitmapCellsAreThePsfGlyphs) {
  std::FILE* file = std::fopen(DESKCLOCK_PSF_8X8, "rb");
  ASSERT_NE(file, nullptr) << DESKCLOCK_PSF_8X8;
  Bytes psf(4 + 256 * 8);
  ASSERT_EQ(std::fread(psf.data(), 1, psf.size(), file), psf.size());
  std::fclose(file);
  ASSERT_EQ(psf[0], 0x36);
  ASSERT_EQ(psf[1], 0x04);
  ASSERT_EQ(psf[3], 8);
  for (int c = 0; c < 256; ++c)
    for (int row = 0; row < 8; ++row)
      ASSERT_EQ(Bitmap8x8Font[c][row], psf[4 + 8 * c + row]) << c << " " << row;
}

}  // namespace
