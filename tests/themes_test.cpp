#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "common/clock_state.h"
#include "platform/graph/graph_host.h"
#include "platform/host/picture.h"  // Intensity8: what a window shows a shade as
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

// The rule a theme must keep to be drawn as the scene expects and shown as
// fourteen shades; a new theme that breaks it fails here, not on a screen.
TEST(ThemesTest, EveryThemeKeepsTheShadeRule) {
  OpenClockScreen();  // the default palette, which says which register shows a colour
  std::set<std::string> names;
  for (const Theme& theme : Themes) {
    SCOPED_TRACE(theme.Name);
    const std::string name = theme.Name;
    EXPECT_TRUE(names.insert(name).second) << "two themes are called " << name;
    // A word of small letters: typed after --theme, and an XML attribute.
    EXPECT_FALSE(name.empty());
    for (char c : name) EXPECT_TRUE(c >= 'a' && c <= 'z') << name;
    EXPECT_NE(std::string(theme.Label), "");
    for (int k = 1; k <= 14; ++k) {
      const PaletteEntry& row = theme.Shades[k];
      // The register colour k shows through: never 0's or 15's.
      EXPECT_EQ(row.DacRegister, RegisterOfColour(k)) << "row " << k;
      for (uint8_t v : {row.Red, row.Green, row.Blue}) EXPECT_LE(v, 63) << "row " << k;
      if (k == 1) continue;
      const PaletteEntry& lighter = theme.Shades[k - 1];
      EXPECT_TRUE(row.Red <= lighter.Red && row.Green <= lighter.Green && row.Blue <= lighter.Blue &&
                  row.Red + row.Green + row.Blue < lighter.Red + lighter.Green + lighter.Blue)
          << "row " << k << " is not darker than row " << k - 1;
    }
    for (int a = 1; a <= 14; ++a) {
      for (int b = a + 1; b <= 14; ++b) {
        const PaletteEntry &x = theme.Shades[a], &y = theme.Shades[b];
        auto apart = [](int u, int v) { return u > v ? u - v : v - u; };
        EXPECT_GE(std::max({apart(x.Red, y.Red), apart(x.Green, y.Green), apart(x.Blue, y.Blue)}), 2)
            << "rows " << a << " and " << b;
        // What that is for: five bits a channel, as a 16-bit display has.
        auto five = [](uint8_t v) { return Intensity8(v) >> 3; };
        EXPECT_TRUE(five(x.Red) != five(y.Red) || five(x.Green) != five(y.Green) ||
                    five(x.Blue) != five(y.Blue))
            << "rows " << a << " and " << b << " look the same at five bits a channel";
      }
    }
  }
}

// The theme's rows show on colours 1 to 14, and no other register has changed.
void ExpectInstalled(int theme, const Registers& before) {
  EXPECT_EQ(ThemeNumber, theme);
  Registers expected = before;
  const PaletteEntry* rows = Themes[theme - 1].Shades;
  for (int k = 1; k <= 14; ++k) expected[rows[k].DacRegister] = {rows[k].Red, rows[k].Green, rows[k].Blue};
  const Registers now = AllRegisters();
  for (int reg = 0; reg < 256; ++reg)
    EXPECT_TRUE(Same(now[reg], expected[reg])) << "theme " << theme << ", register " << reg;
}

TEST(ThemesTest, EachThemeRecoloursExactlyColours1To14) {
  OpenClockScreen();
  SetRGBPalette(0, 1, 2, 3);  // markers: the background and white are no theme's
  SetRGBPalette(63, 4, 5, 6);
  // The named setters and InstallTheme are one and the same.
  void (*const install[])() = {nullptr, SetRedTheme, SetBlueTheme, SetMagentaTheme, SetGreyTheme};
  for (int theme = 1; theme <= ThemeCount; ++theme) {
    for (int twice = 0; twice < 2; ++twice) {
      const Registers before = AllRegisters();
      if (theme < 5 && twice == 0)
        install[theme]();
      else
        InstallTheme(theme);
      ExpectInstalled(theme, before);
    }
  }
  EXPECT_TRUE(Same(ColourRegister(0), {1, 2, 3}));
  EXPECT_TRUE(Same(ColourRegister(63), {4, 5, 6}));
  EXPECT_STREQ(Themes[0].Name, "red");  // the scene's own theme comes first
}

TEST(ThemesTest, NextThemeStepsThroughTheTableAndBack) {
  OpenClockScreen();
  SetRedTheme();
  for (int step = 1; step <= ThemeCount + 1; ++step) {
    const Registers before = AllRegisters();
    NextTheme();
    ExpectInstalled(step % ThemeCount + 1, before);
  }
}

TEST(ThemesTest, NextThemeOutsideTheTableWritesNothing) {
  OpenClockScreen();
  for (int16_t number : {int16_t{0}, int16_t{ThemeCount + 1}, int16_t{-1}}) {
    ThemeNumber = number;
    const Registers before = AllRegisters();
    NextTheme();
    InstallTheme(number);
    EXPECT_EQ(ThemeNumber, number);
    const Registers after = AllRegisters();
    for (int reg = 0; reg < 256; ++reg) EXPECT_TRUE(Same(after[reg], before[reg])) << number << " " << reg;
  }
}

TEST(ThemesTest, NamesAreLookedUpAndListedFromTheTable) {
  for (int n = 1; n <= ThemeCount; ++n) EXPECT_EQ(ThemeNamed(Themes[n - 1].Name), n);
  for (const char* other : {"", "Red", "red ", "purple", "re"}) EXPECT_EQ(ThemeNamed(other), 0) << other;
  EXPECT_EQ(ThemeNames(", ", " or "), "red, blue, magenta or grey");
}

std::string FileText(const std::string& relative) {
  std::ifstream file(std::string(DESKCLOCK_SOURCE_DIR) + "/" + relative);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The files that list the themes for a user list the table, in its order.
TEST(ThemesTest, TheSaverSettingsAndTheDocsListEveryTheme) {
  std::string select = "  <select id=\"theme\">\n";
  for (int n = 1; n <= ThemeCount; ++n) {
    const Theme& t = Themes[n - 1];
    select += std::string("    <option id=\"") + t.Name + "\" _label=\"" + t.Label + " theme\"";
    // The first is the clock's own: chosen by giving no option at all.
    if (n > 1) select += std::string(" arg-set=\"--theme ") + t.Name + "\"";
    select += "/>\n";
  }
  select += "  </select>\n";
  const std::string xml = FileText("data/saver/deskclock.xml");
  ASSERT_FALSE(xml.empty()) << "data/saver/deskclock.xml cannot be read";
  EXPECT_NE(xml.find(select), std::string::npos) << "the saver's theme list should read\n" << select;

  EXPECT_NE(FileText("README.md").find("`--theme " + ThemeNames("\\|", "\\|") + "`"), std::string::npos);
  // The manual's --theme entry, up to the next one.
  const std::string page = FileText("data/deskclock.6");
  const size_t from = page.find(".BI \\-\\-theme ");
  ASSERT_NE(from, std::string::npos) << "the manual has no --theme entry";
  const std::string entry = page.substr(from, page.find(".TP", from) - from);
  for (const Theme& t : Themes) {
    const std::string name = t.Name;
    EXPECT_TRUE(entry.find("\n.B " + name) != std::string::npos ||
                entry.find("\n.BR " + name) != std::string::npos)
        << name << " is not in the manual's --theme entry:\n"
        << entry;
  }
}

}  // namespace
