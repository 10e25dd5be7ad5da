// themes.h - the four colour themes of colours 1 to 14.
#pragma once

#include <cstdint>  // table fields

// One row of a theme: a VGA colour register and its 6-bit intensities.
struct PaletteEntry {
  uint8_t DacRegister, Red, Green, Blue;
};

// Rows 1 to 14 recolour drawing colours 1 to 14 (index 0 is unused).
extern const PaletteEntry RedShades[15];
extern const PaletteEntry BlueShades[15];
extern const PaletteEntry MagentaShades[15];
extern const PaletteEntry GreyShades[15];

void SetRedTheme();      // ThemeNumber 1
void SetBlueTheme();     // ThemeNumber 2
void SetMagentaTheme();  // ThemeNumber 3
void SetGreyTheme();     // ThemeNumber 4
// Installs the theme after ThemeNumber's: red, blue, magenta, grey, red.
void NextTheme();
