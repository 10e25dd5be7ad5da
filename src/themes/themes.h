// themes.h - the colour themes of colours 1 to 14, as one table.
//
// A theme is a name and fourteen shades; everything that lists, names or
// steps through the themes (NextTheme, --theme and --help, the screen saver's
// settings file, the tests) iterates Themes, so a theme is added by adding
// its shades and one row below (docs/ARCHITECTURE.md, "Adding a theme").
#pragma once

#include <cstdint>      // table fields
#include <string>       // the names, listed
#include <string_view>  // a name looked up

// One row of a theme: a VGA colour register and its 6-bit intensities.
struct PaletteEntry {
  uint8_t DacRegister, Red, Green, Blue;
};

// Rows 1 to 14 recolour drawing colours 1 to 14 (index 0 is unused).
//
// The rule every theme keeps, checked by tests/themes_test.cpp:
// - row k's DacRegister is the register colour k shows through, so no theme
//   writes registers 0 and 63: the background and white are no theme's;
// - lightest first: no channel grows from one row to the next, and each
//   row is darker than the one before, since the sky and the balls are
//   drawn lightest at the horizon and in the middle;
// - any two shades differ by at least 2 of 64 in some channel, so that they
//   stay distinct on a display of five bits a channel (at 6-bit steps of 1,
//   two shades would fall on one 5-bit level).
extern const PaletteEntry RedShades[15];
extern const PaletteEntry BlueShades[15];
extern const PaletteEntry MagentaShades[15];
extern const PaletteEntry GreyShades[15];

struct Theme {
  const char* Name;            // as --theme takes it and the saver's settings pass it
  const char* Label;           // as the saver's settings show it, with " theme" after
  const PaletteEntry* Shades;  // 15 rows, as above
};

// In the order NextTheme steps through them; ThemeNumber n is Themes[n - 1].
constexpr int ThemeCount = 4;
extern const Theme Themes[ThemeCount];

void SetRedTheme();      // ThemeNumber 1
void SetBlueTheme();     // ThemeNumber 2
void SetMagentaTheme();  // ThemeNumber 3
void SetGreyTheme();     // ThemeNumber 4
// Installs the theme after ThemeNumber's: red, blue, magenta, grey, red.
// Does nothing when ThemeNumber names no theme.
void NextTheme();

// Installs theme `number` (1 to ThemeCount); any other number does nothing.
void InstallTheme(int number);
// The number of the theme called `name`, or 0 when none is.
int ThemeNamed(std::string_view name);
// The names in order, between `separator`s and with `last` before the last
// one: ThemeNames(", ", " or ") is "red, blue, magenta or grey".
std::string ThemeNames(std::string_view separator, std::string_view last);
