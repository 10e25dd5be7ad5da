// Text: the metrics the clock's layout is built on, where the ink lands, and
// how text meets colours, clipping and the viewport.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/formats/bgi_image.h"
#include "platform/graph/graph_host.h"
#include "support/test_support.h"

namespace {

struct Box {
  int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;
  bool Empty() const { return x2 < x1; }
  void Add(int x, int y) {
    x1 = std::min(x1, x);
    y1 = std::min(y1, y);
    x2 = std::max(x2, x);
    y2 = std::max(y2, y);
  }
};

// The bounding box of every pixel that is not colour 0, on the whole screen
// or in a window of it.
Box InkBox(int x1 = 0, int y1 = 0, int x2 = 1 << 30, int y2 = 1 << 30) {
  Box box;
  const uint8_t* p = ScreenPixels();
  for (int y = std::max(y1, 0); y <= std::min(y2, ScreenHeight() - 1); ++y)
    for (int x = std::max(x1, 0); x <= std::min(x2, ScreenWidth() - 1); ++x)
      if (p[y * ScreenWidth() + x] != 0) box.Add(x, y);
  return box;
}

std::string Digits(int n) { return std::to_string(n); }

TEST(TextTest, SmallFontAtSize4HasTheDatePanelsWidths) {
  OpenClockScreen();
  SetTextStyle(SmallFont, HorizDir, 4);
  ASSERT_EQ(GraphResult(), grOk);
  struct Case {
    const char* text;
    int width;
  };
  const Case cases[] = {
      {"Sunday  AM", 60},
      {"Monday  PM", 60},
      {"Tuesday  AM", 66},
      {"Wednesday  PM", 78},
      {"Thursday  AM", 72},
      {"Friday  PM", 59},
      {"Saturday  AM", 71},
      {"Saturday  PM", 71},
      {"  AM", 24},
      {"  PM", 24},
      {"05.03.2025", 58},
      {"12.11.2025", 55},
      {"               ", 90},  // the panel box's width reference
  };
  for (const Case& c : cases) EXPECT_EQ(TextWidth(c.text), c.width) << c.text;

  // Every letter of the day names and AM/PM, every digit but 1, and the space are 6 wide.
  for (char c : std::string(" SundayMoTesWhrFiAP0123456789.")) {
    const bool narrow = c == '1' || c == 'i' || c == 't' || c == '.';
    EXPECT_EQ(TextWidth(std::string(1, c)), narrow ? 5 : 6) << c;
  }
  for (const char* text : {"", "A", "gyp", "Wednesday  PM"}) EXPECT_EQ(TextHeight(text), 8) << text;
}

TEST(TextTest, TriplexAtSize1FitsTheNumeralOffsets) {
  OpenClockScreen();
  SetTextStyle(TriplexFont, HorizDir, 1);
  ASSERT_EQ(GraphResult(), grOk);
  EXPECT_EQ(TextHeight("A"), 16);
  for (int n = 1; n <= 12; ++n) {
    const int width = TextWidth(Digits(n));
    if (n < 10) {
      EXPECT_TRUE(width == 9 || width == 10) << n << ": " << width;
    } else {
      EXPECT_TRUE(width == 18 || width == 19) << n << ": " << width;
    }
  }
}

TEST(TextTest, BitmapFontIsEightPixelsPerByteAtSizes0And1AndScalesBeyond) {
  OpenClockScreen();
  struct Case {
    int16_t size;
    const char* text;
    int width, height;
  };
  const Case cases[] = {
      {0, "            ", 96, 8},  // the caption's width reference: 12 spaces
      {0, "    ", 32, 8},
      {0, "               ", 120, 8},
      {1, "\x9F\x20\x92\x85\x81\x9F\x20\x8B\x9E\x81\x8B\x9E", 96, 8},
      {1, "", 0, 8},
      {3, "ab", 48, 24},
  };
  for (const Case& c : cases) {
    SetTextStyle(DefaultFont, HorizDir, c.size);
    EXPECT_EQ(TextWidth(c.text), c.width) << c.size << " '" << c.text << "'";
    EXPECT_EQ(TextHeight(c.text), c.height) << c.size;
  }
}

TEST(TextTest, OtherSizesScaleInProportion) {
  OpenClockScreen();
  struct Case {
    int16_t font, size;
    const char* text;
    int width, height;
  };
  const Case cases[] = {
      {SmallFont, 8, "Friday  PM", 118, 16},  {SmallFont, 8, "05.03.2025", 116, 16},
      {SmallFont, 2, "Sunday  AM", 30, 4},    {TriplexFont, 2, "12", 38, 32},
      {TriplexFont, 4, "7", 38, 64},          {DefaultFont, 2, "!!! ", 64, 16},
      {SmallFont, 40, "Sunday  AM", 150, 20},  // sizes stop at 10
  };
  for (const Case& c : cases) {
    SetTextStyle(c.font, HorizDir, c.size);
    EXPECT_EQ(TextWidth(c.text), c.width) << c.font << "/" << c.size << " " << c.text;
    EXPECT_EQ(TextHeight(c.text), c.height) << c.font << "/" << c.size;
  }
}

// Each glyph's ink lies in its text box, right of and below the point given;
// together the glyphs fill the box's rows from the first to the last at the
// size a font is drawn for, and scale with it at others.
TEST(TextTest, InkLiesInTheBoxBelowAndRightOfTheTopLeftCorner) {
  OpenClockScreen();
  struct Case {
    int16_t font, size;
    int emptyRowsBelow;
  };
  const Case cases[] = {{DefaultFont, 0, 0}, {DefaultFont, 2, 0}, {TriplexFont, 1, 0},
                        {TriplexFont, 2, 1}, {SmallFont, 4, 0},   {SmallFont, 8, 1}};
  constexpr int X = 200, Y = 150;
  for (const Case& c : cases) {
    SetTextStyle(c.font, HorizDir, c.size);
    const int height = TextHeight("A");
    const int last = c.font == DefaultFont ? 255 : 126;
    Box all;
    for (int code = 32; code <= last; ++code) {
      const std::string text(1, static_cast<char>(code));
      ClearViewPort();
      OutTextXY(X, Y, text);
      const Box ink = InkBox(X - 40, Y - 40, X + 200, Y + 200);
      // Every stroked glyph but the space shows; some 8 x 8 cells are blank.
      EXPECT_TRUE(!ink.Empty() || code == ' ' || c.font == DefaultFont) << c.font << " code " << code;
      if (ink.Empty()) continue;
      all.Add(ink.x1, ink.y1);
      all.Add(ink.x2, ink.y2);
      EXPECT_GE(ink.x1, X) << c.font << "/" << c.size << " code " << code;
      EXPECT_GE(ink.y1, Y) << c.font << "/" << c.size << " code " << code;
      EXPECT_LT(ink.x2, X + TextWidth(text)) << c.font << "/" << c.size << " code " << code;
      EXPECT_LT(ink.y2, Y + height) << c.font << "/" << c.size << " code " << code;
    }
    EXPECT_EQ(all.y1, Y) << c.font << "/" << c.size;
    EXPECT_EQ(all.y2, Y + height - 1 - c.emptyRowsBelow) << c.font << "/" << c.size;
  }
}

// The layout's texts drawn where the clock draws them: each stays in the box
// its metrics give, and is not empty.
TEST(TextTest, TheClocksTextsStayInTheirBoxes) {
  OpenClockScreen();
  struct Case {
    int16_t font, size, x, y;
    const char* text;
  };
  const Case cases[] = {
      {DefaultFont, 0, 474, 85, "\x9F\x20\x92\x85\x81\x9F\x20\x8B\x9E\x81\x8B\x9E"},
      {DefaultFont, 0, 506, 97, "!!! "},
      {DefaultFont, 0, 199, 463,
       "\x8A\xAB\xA0\xA2\xA8\xE8\xA5\xA9\x20\x43\x74\x72\x6C\x20\xA8\xA7\xAC\xA5\xAD\xA8\x20\xE6\xA2\xA5\xE2"
       "\x20"
       "\x21\x21\x21"},
      {TriplexFont, 1, 609, 126, "3"},
      {TriplexFont, 1, 439, 80, "10"},
      {SmallFont, 4, 483, 170, "Wednesday  PM"},
      {SmallFont, 4, 493, 180, "05.03.2025"},
  };
  for (const Case& c : cases) {
    ClearViewPort();
    SetTextStyle(c.font, HorizDir, c.size);
    OutTextXY(c.x, c.y, c.text);
    const Box ink = InkBox();
    ASSERT_FALSE(ink.Empty()) << c.text;
    EXPECT_GE(ink.x1, c.x) << c.text;
    EXPECT_GE(ink.y1, c.y) << c.text;
    EXPECT_LE(ink.x2, c.x + TextWidth(c.text) - 1) << c.text;
    EXPECT_LE(ink.y2, c.y + TextHeight(c.text) - 1) << c.text;
  }
}

// The 8 x 8 cells are the console font's own bits, cell for cell, scaled.
TEST(TextTest, BitmapGlyphsAreThePsfBitsOfCodePage866) {
  std::FILE* file = std::fopen(DESKCLOCK_PSF_8X8, "rb");
  ASSERT_NE(file, nullptr) << DESKCLOCK_PSF_8X8;
  std::vector<uint8_t> psf(4 + 256 * 8);
  ASSERT_EQ(std::fread(psf.data(), 1, psf.size(), file), psf.size());
  std::fclose(file);

  OpenClockScreen();
  const uint8_t bytes[] = {0x9F, 0x92, 0x85, 0x81, 0x8B, 0x9E, 0x8A, 0xE6, 0xE8, 0xA2, 0x21, 0x43};
  for (int size : {1, 2}) {
    SetTextStyle(DefaultFont, HorizDir, static_cast<int16_t>(size));
    ClearViewPort();
    const std::string text(reinterpret_cast<const char*>(bytes), sizeof bytes);
    SetColor(9);
    OutTextXY(3, 5, text);
    for (size_t i = 0; i < sizeof bytes; ++i) {
      for (int row = 0; row < 8 * size; ++row) {
        for (int col = 0; col < 8 * size; ++col) {
          const bool bit = (psf[4 + 8 * bytes[i] + row / size] & (0x80 >> (col / size))) != 0;
          const int x = 3 + static_cast<int>(i) * 8 * size + col, y = 5 + row;
          ASSERT_EQ(GetPixel(static_cast<int16_t>(x), static_cast<int16_t>(y)), bit ? 9u : 0u)
              << "byte " << std::hex << int{bytes[i]} << std::dec << " size " << size << " row " << row
              << " col " << col;
        }
      }
    }
  }
}

// Text copies the current colour over whatever was there, in thin strokes,
// whatever the write mode and line style say.
TEST(TextTest, TextSetsPixelsInTheCurrentColourWhateverTheLineSettings) {
  OpenClockScreen();
  SetTextStyle(TriplexFont, HorizDir, 1);
  SetColor(12);
  OutTextXY(100, 100, "12");
  const std::vector<uint8_t> plain = Snapshot();

  SetFillStyle(SolidFill, 5);
  Bar(90, 90, 140, 130);
  SetWriteMode(XORPut);
  SetLineStyle(SolidLn, 1, ThickWidth);
  SetColor(12);
  OutTextXY(100, 100, "12");
  OutTextXY(100, 100, "12");  // a second copy changes nothing
  std::vector<uint8_t> expected(plain.size());
  int ink = 0;
  for (size_t i = 0; i < plain.size(); ++i) {
    const int x = static_cast<int>(i % 640), y = static_cast<int>(i / 640);
    const bool inBar = x >= 90 && x <= 140 && y >= 90 && y <= 130;
    expected[i] = plain[i] == 12 ? 12 : inBar ? 5 : 0;
    ink += plain[i] == 12;
  }
  EXPECT_TRUE(SameScreen(Snapshot(), expected));
  EXPECT_GT(ink, 20);
}

// Clipping cuts text like any drawing and never reaches outside the screen,
// and the viewport's corner is the origin of the point given.
TEST(TextTest, ClippedTextIsTheSameTextCut) {
  OpenClockScreen();
  SetTextStyle(SmallFont, HorizDir, 4);
  OutTextXY(10, 10, "Wednesday");
  const std::vector<uint8_t> whole = Snapshot();

  ClearViewPort();
  SetViewPort(20, 12, 40, 15, ClipOn);
  OutTextXY(-10, -2, "Wednesday");
  SetViewPort(0, 0, 639, 479, ClipOn);
  const std::vector<uint8_t> cut = Snapshot();
  std::vector<uint8_t> expected(whole.size());
  int kept = 0;
  for (size_t i = 0; i < whole.size(); ++i) {
    const int x = static_cast<int>(i % 640), y = static_cast<int>(i / 640);
    const bool inside = x >= 20 && x <= 40 && y >= 12 && y <= 15;
    expected[i] = inside ? whole[i] : 0;
    kept += cut[i] != 0;
  }
  EXPECT_TRUE(SameScreen(cut, expected));
  EXPECT_GT(kept, 0);

  // Far off every edge, at the largest size, and a text too long to measure.
  const std::string longText(20000, 'W');
  for (int16_t font : {DefaultFont, TriplexFont, SmallFont}) {
    SetTextStyle(font, HorizDir, 10);
    EXPECT_EQ(TextWidth(longText), 0xFFFF) << font;
    for (const auto& [x, y] :
         {std::pair<int16_t, int16_t>{-32768, -32768}, {32767, 32767}, {-300, 470}, {630, -40}})
      OutTextXY(x, y, longText);
    SetTextStyle(font, VertDir, 10);
    OutTextXY(600, 470, longText);
    OutTextXY(-32768, 32767, longText);
  }
  EXPECT_TRUE(ScreenGuardsIntact());
}

// Vertical text is the horizontal text turned a quarter turn anticlockwise
// inside the same top-left corner.
TEST(TextTest, VerticalTextIsHorizontalTextTurned) {
  OpenClockScreen();
  for (int16_t font : {DefaultFont, TriplexFont, SmallFont}) {
    SetTextStyle(font, HorizDir, font == SmallFont ? 4 : 1);
    const char* text = "Fri 12";
    const int width = TextWidth(text), height = TextHeight(text);
    ClearViewPort();
    OutTextXY(50, 60, text);
    const std::vector<uint8_t> across = Snapshot();
    SetTextStyle(font, VertDir, font == SmallFont ? 4 : 1);
    EXPECT_EQ(TextWidth(text), width);
    ClearViewPort();
    OutTextXY(300, 100, text);
    const std::vector<uint8_t> up = Snapshot();
    int ink = 0;
    for (int v = 0; v < height; ++v) {
      for (int u = 0; u < width; ++u) {
        const uint8_t a = across[(60 + v) * 640 + 50 + u];
        ASSERT_EQ(up[(100 + width - 1 - u) * 640 + 300 + v], a) << font << " " << u << "," << v;
        ink += a != 0;
      }
    }
    EXPECT_GT(ink, 0) << font;
    const Box box = InkBox();
    EXPECT_GE(box.x1, 300);
    EXPECT_LE(box.x2, 300 + height - 1);
    EXPECT_GE(box.y1, 100);
    EXPECT_LE(box.y2, 100 + width - 1);
  }
}

TEST(TextTest, AnUnknownFontNumberFallsBackToTheBitmapFont) {
  OpenClockScreen();
  for (int16_t font : {3, 11, -1}) {
    SetTextStyle(font, HorizDir, 1);
    EXPECT_EQ(GraphResult(), grInvalidFontNum) << font;
    EXPECT_EQ(TextWidth("ab"), 16) << font;
    EXPECT_EQ(TextHeight("ab"), 8) << font;
  }
}

// Without any stroked font registered: both stroked fonts are refused and
// the bitmap font stands in for them.
bool StrokedFontsFallBack() {
  const std::vector<uint8_t> driver = BuildDriverImage({640, 480, 10000, 10000, 16});
  RegisterBGIdriver(driver.data(), driver.size());
  int16_t d = VGA, m = VGAHi;
  InitGraph(d, m, "");
  bool ok = GraphResult() == grOk;
  for (int16_t font : {TriplexFont, SmallFont}) {
    SetTextStyle(font, HorizDir, 1);
    ok = ok && GraphResult() == grFontNotFound && TextWidth("ab") == 16 && TextHeight("ab") == 8;
    ClearViewPort();
    OutTextXY(0, 0, "!");
    const Box ink = InkBox();
    ok = ok && !ink.Empty() && ink.x2 < 8 && ink.y2 < 8;
  }
  return ok;
}

// Registration lasts for the process, so this runs in a fresh one.
TEST(TextDeathTest, AStrokedFontThatWasNotRegisteredFallsBackToTheBitmapFont) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(StrokedFontsFallBack() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

}  // namespace
