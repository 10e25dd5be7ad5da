#include "themes/themes.h"

#include "common/clock_state.h"    // ThemeNumber
#include "platform/graph/graph.h"  // SetRGBPalette

// Row k recolours colour k, from the lightest shade (1) to the darkest (14).
const PaletteEntry RedShades[15] = {
    {0, 0, 0, 0},   {1, 60, 0, 0},  {2, 58, 0, 0},  {3, 56, 0, 0},  {4, 54, 0, 0},
    {5, 52, 0, 0},  {20, 50, 0, 0}, {7, 48, 0, 0},  {56, 45, 0, 0}, {57, 43, 0, 0},
    {58, 40, 0, 0}, {59, 37, 0, 0}, {60, 34, 0, 0}, {61, 31, 0, 0}, {62, 27, 0, 0},
};
const PaletteEntry BlueShades[15] = {
    {0, 0, 0, 0},   {1, 0, 0, 60},  {2, 0, 0, 58},  {3, 0, 0, 56},  {4, 0, 0, 54},
    {5, 0, 0, 52},  {20, 0, 0, 50}, {7, 0, 0, 48},  {56, 0, 0, 45}, {57, 0, 0, 43},
    {58, 0, 0, 40}, {59, 0, 0, 37}, {60, 0, 0, 34}, {61, 0, 0, 31}, {62, 0, 0, 27},
};
const PaletteEntry MagentaShades[15] = {
    {0, 0, 0, 0},    {1, 60, 0, 60},  {2, 58, 0, 58},  {3, 56, 0, 56},  {4, 54, 0, 54},
    {5, 52, 0, 52},  {20, 50, 0, 50}, {7, 48, 0, 48},  {56, 45, 0, 45}, {57, 43, 0, 43},
    {58, 40, 0, 40}, {59, 37, 0, 37}, {60, 33, 0, 33}, {61, 29, 0, 29}, {62, 25, 0, 25},
};
const PaletteEntry GreyShades[15] = {
    {0, 0, 0, 0},     {1, 59, 59, 59},  {2, 56, 56, 56},  {3, 53, 53, 53},  {4, 50, 50, 50},
    {5, 47, 47, 47},  {20, 44, 44, 44}, {7, 41, 41, 41},  {56, 38, 38, 38}, {57, 35, 35, 35},
    {58, 32, 32, 32}, {59, 29, 29, 29}, {60, 26, 26, 26}, {61, 23, 23, 23}, {62, 20, 20, 20},
};

const Theme Themes[ThemeCount] = {
    {"red", "Red", RedShades},
    {"blue", "Blue", BlueShades},
    {"magenta", "Magenta", MagentaShades},
    {"grey", "Grey", GreyShades},
};

void InstallTheme(int number) {
  if (number < 1 || number > ThemeCount) return;
  const PaletteEntry* table = Themes[number - 1].Shades;
  ThemeNumber = static_cast<int16_t>(number);  // first, before any register
  for (int k = 1; k <= 14; ++k)
    SetRGBPalette(table[k].DacRegister, table[k].Red, table[k].Green, table[k].Blue);
}

void SetRedTheme() { InstallTheme(1); }
void SetBlueTheme() { InstallTheme(2); }
void SetMagentaTheme() { InstallTheme(3); }
void SetGreyTheme() { InstallTheme(4); }

void NextTheme() {
  // A number outside the table is no theme installed by us: leave the
  // registers alone.
  if (ThemeNumber < 1 || ThemeNumber > ThemeCount) return;
  InstallTheme(ThemeNumber % ThemeCount + 1);
}

int ThemeNamed(std::string_view name) {
  for (int i = 0; i < ThemeCount; ++i) {
    if (name == Themes[i].Name) return i + 1;
  }
  return 0;
}

std::string ThemeNames(std::string_view separator, std::string_view last) {
  std::string names;
  for (int i = 0; i < ThemeCount; ++i) {
    if (i > 0) names += i == ThemeCount - 1 ? last : separator;
    names += Themes[i].Name;
  }
  return names;
}
