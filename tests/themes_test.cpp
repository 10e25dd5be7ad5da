#include <gtest/gtest.h>

#include <array>

#include "common/clock_state.h"
#include "platform/graph/graph_host.h"
#include "support/test_support.h"
#include "themes/themes.h"

namespace {

using Registers = std::array<Rgb6, 256>;

Registers AllRegisters() {
  Registers r{};
  for (int i = 0; i < 256; ++i) r[i] = ColourRegister(i);
  return r;
}

bool Same(const Rgb6& a, const Rgb6& b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

// Colours 1 to 14 of each theme, lightest first, as red, green, blue.
constexpr uint8_t Ladder[14] = {60, 58, 56, 54, 52, 50, 48, 45, 43, 40, 37, 34, 31, 27};
constexpr uint8_t MagentaLadder[14] = {60, 58, 56, 54, 52, 50, 48, 45, 43, 40, 37, 33, 29, 25};
constexpr uint8_t GreyLadder[14] = {59, 56, 53, 50, 47, 44, 41, 38, 35, 32, 29, 26, 23, 20};

Rgb6 Expected(int theme, int colour) {
  const int k = colour - 1;
  switch (theme) {
    case 1: return {Ladder[k], 0, 0};
    case 2: return {0, 0, Ladder[k]};
    case 3: return {MagentaLadder[k], 0, MagentaLadder[k]};
    default: return {GreyLadder[k], GreyLadder[k], GreyLadder[k]};
  }
}

// The theme shows on colours 1 to 14, and no other register has changed.
void ExpectInstalled(int theme, const Registers& before) {
  EXPECT_EQ(ThemeNumber, theme);
  Registers expected = before;
  for (int colour = 1; colour <= 14; ++colour) expected[RegisterOfColour(colour)] = Expected(theme, colour);
  const Registers now = AllRegisters();
  for (int reg = 0; reg < 256; ++reg)
    EXPECT_TRUE(Same(now[reg], expected[reg])) << "theme " << theme << ", register " << reg;
}

TEST(ThemesTest, EachThemeRecoloursExactlyColours1To14) {
  OpenClockScreen();
  SetRGBPalette(0, 1, 2, 3);  // markers: the background and white are no theme's
  SetRGBPalette(63, 4, 5, 6);
  void (*const install[])() = {nullptr, SetRedTheme, SetBlueTheme, SetMagentaTheme, SetGreyTheme};
  for (int theme = 1; theme <= 4; ++theme) {
    const Registers before = AllRegisters();
    install[theme]();
    ExpectInstalled(theme, before);
  }
  EXPECT_TRUE(Same(ColourRegister(0), {1, 2, 3}));
  EXPECT_TRUE(Same(ColourRegister(63), {4, 5, 6}));
}

TEST(ThemesTest, NextThemeCyclesRedBlueMagentaGrey) {
  OpenClockScreen();
  SetRedTheme();
  for (int theme : {2, 3, 4, 1, 2}) {
    const Registers before = AllRegisters();
    NextTheme();
    ExpectInstalled(theme, before);
  }
}

TEST(ThemesTest, NextThemeOutsideTheFourWritesNothing) {
  OpenClockScreen();
  for (int16_t number : {int16_t{0}, int16_t{5}, int16_t{-1}}) {
    ThemeNumber = number;
    const Registers before = AllRegisters();
    NextTheme();
    EXPECT_EQ(ThemeNumber, number);
    const Registers after = AllRegisters();
    for (int reg = 0; reg < 256; ++reg) EXPECT_TRUE(Same(after[reg], before[reg])) << number << " " << reg;
  }
}

}  // namespace
