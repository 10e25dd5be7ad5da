#include "app/geometry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GeometryTest, ReadsEveryPartOrAnyOfThem) {
  struct Case {
    const char* text;
    bool hasWidth, hasHeight;
    int width, height;
    bool hasPosition;
    int x, y;
    bool fromRight, fromBottom;
  };
  const Case cases[] = {
      {"800x600+10+20", true, true, 800, 600, true, 10, 20, false, false},
      {"=800x600", true, true, 800, 600, false, 0, 0, false, false},
      {"1280X960", true, true, 1280, 960, false, 0, 0, false, false},
      {"800", true, false, 800, 0, false, 0, 0, false, false},
      {"x600", false, true, 0, 600, false, 0, 0, false, false},
      {"+0+0", false, false, 0, 0, true, 0, 0, false, false},
      {"-0-0", false, false, 0, 0, true, 0, 0, true, true},
      {"-15+7", false, false, 0, 0, true, 15, 7, true, false},
      {"640x480-1-2", true, true, 640, 480, true, 1, 2, true, true},
      {"x480+3-4", false, true, 0, 480, true, 3, 4, false, true},
      {"0640x0480", true, true, 640, 480, false, 0, 0, false, false},  // decimal, not octal
      {"1000000x1000000+1000000-1000000", true, true, 1000000, 1000000, true, 1000000, 1000000, false, true},
  };
  for (const Case& c : cases) {
    WindowGeometry g;
    ASSERT_EQ(ReadGeometry("--geometry", c.text, g), "") << c.text;
    EXPECT_EQ(g.hasWidth, c.hasWidth) << c.text;
    EXPECT_EQ(g.hasHeight, c.hasHeight) << c.text;
    EXPECT_EQ(g.hasPosition, c.hasPosition) << c.text;
    EXPECT_EQ(g.width, c.hasWidth ? c.width : 0) << c.text;
    EXPECT_EQ(g.height, c.hasHeight ? c.height : 0) << c.text;
    if (c.hasPosition) {
      EXPECT_EQ(g.x, c.x) << c.text;
      EXPECT_EQ(g.y, c.y) << c.text;
      EXPECT_EQ(g.fromRight, c.fromRight) << c.text;
      EXPECT_EQ(g.fromBottom, c.fromBottom) << c.text;
    }
  }
}

TEST(GeometryTest, RefusesAnythingElseAndLeavesTheGeometryAlone) {
  struct Case {
    std::string text;
    const char* says;
  };
  const Case cases[] = {
      {"", "is not a geometry"},
      {"=", "is not a geometry"},
      {"x", "is not a geometry"},
      {"800x", "is not a geometry"},
      {"800x600x4", "is not a geometry"},
      {"800x600+", "is not a geometry"},
      {"+10", "is not a geometry"},  // X and Y come together
      {"+10+", "is not a geometry"},
      {"++10+10", "is not a geometry"},
      {"+-10+10", "is not a geometry"},
      {"800x-600", "is not a geometry"},
      {"-800x600", "is not a geometry"},
      {" 800x600", "is not a geometry"},
      {"800x600 ", "is not a geometry"},
      {"800 x 600", "is not a geometry"},
      {"800x600+1+2+3", "is not a geometry"},
      {"0x800", "has no pixels"},
      {"800x0+0+0", "has no pixels"},
      {"0", "has no pixels"},
      {"1000001x600", "larger than any desktop"},
      {"800x600+99999999999999999999+0", "larger than any desktop"},
      {"\xEF\xBC\x98"
       "00x600",
       "is not a geometry"},  // a full-width digit
      {std::string("800x600\0+1+1", 12), "is not a geometry"},
      {"800x600\n+1+1", "\\n"},  // shown escaped, on one line
      {std::string(5000, '9'), "larger than any desktop"},
  };
  for (const Case& c : cases) {
    WindowGeometry g;
    g.width = 123;
    const std::string problem = ReadGeometry("--geometry", c.text, g);
    EXPECT_TRUE(problem.starts_with("--geometry: ")) << problem;
    EXPECT_NE(problem.find(c.says), std::string::npos) << c.text << ": " << problem;
    EXPECT_LT(problem.size(), 160u) << problem;
    EXPECT_EQ(g.width, 123) << c.text;
    EXPECT_FALSE(g.hasWidth || g.hasHeight || g.hasPosition) << c.text;
  }
}

}  // namespace
