// The screen, its palette, its settings and single pixels. Lines, shapes and
// fills live in draw.cpp, text in text.cpp.
#include <algorithm>  // std::fill, std::min, std::max
#include <cstring>    // memcpy

#include "platform/graph/graph_internal.h"

namespace graph {

State g;

namespace {

const Display* display = nullptr;
bool driverRegistered = false;
DriverMode registeredMode{};

constexpr uint8_t GuardByte = 0xA5;

// The library's default palette: colours 0-15 through these registers.
constexpr uint8_t DefaultColourRegister[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

// What a VGA's first 64 colour registers hold at start-up: the register
// number's bits 5..0 are low red, low green, low blue, high red, high green,
// high blue; a high bit is worth 42 and a low bit 21.
Rgb6 StartupRegister(int reg) {
  if (reg < 0 || reg > 63) return {0, 0, 0};
  auto channel = [reg](int highBit, int lowBit) {
    return static_cast<uint8_t>(((reg >> highBit) & 1) * 42 + ((reg >> lowBit) & 1) * 21);
  };
  return {channel(2, 5), channel(1, 4), channel(0, 3)};
}

}  // namespace

}  // namespace graph

using graph::g;

int16_t RegisterBGIdriver(const uint8_t* image, size_t size) {
  ImageView view;
  DriverMode mode;
  if (!ParseImage(image, size, view) || view.name != "EGAVGA" || !ParseDriverPayload(view, mode)) {
    g.result = grInvalidDriver;
    return grInvalidDriver;
  }
  graph::registeredMode = mode;
  graph::driverRegistered = true;
  return VGA;
}

void InitGraph(int16_t& graphDriver, int16_t& graphMode, std::string_view /*driverPath*/) {
  // The driver is registered from memory; there is no file to look for.
  if (!graph::driverRegistered) {
    g.result = grFileNotFound;
    graphDriver = grFileNotFound;
    return;
  }
  if (graphDriver != VGA || graphMode != VGAHi) {
    g.result = grInvalidMode;
    graphDriver = grInvalidMode;
    return;
  }
  if (g.open) CloseGraph();

  const DriverMode mode = graph::registeredMode;
  if (graph::display != nullptr && !graph::display->Open(mode.width, mode.height)) {
    g.result = grNotDetected;
    graphDriver = grNotDetected;
    return;
  }

  g.mode = mode;
  g.width = mode.width;
  g.height = mode.height;
  const size_t cells = static_cast<size_t>(g.width) * static_cast<size_t>(g.height);
  g.memory.assign(cells + size_t{2} * graph::Guard, graph::GuardByte);
  g.pixels = g.memory.data() + graph::Guard;
  std::fill(g.pixels, g.pixels + cells, uint8_t{0});
  g.fillRowWords = (static_cast<size_t>(g.width) + 63) / 64;
  g.fillPainted.assign(g.fillRowWords * static_cast<size_t>(g.height), 0);
  g.fillPending.assign(g.fillRowWords * static_cast<size_t>(g.height), 0);

  for (int r = 0; r < 256; ++r) g.registers[r] = graph::StartupRegister(r);
  std::memcpy(g.colourRegister, graph::DefaultColourRegister, sizeof g.colourRegister);

  g.colour = 15;
  g.bkColour = 0;
  g.writeMode = CopyPut;
  g.lineStyle = SolidLn;
  g.linePattern = 0xFFFF;
  g.thickness = NormWidth;
  std::fill(std::begin(g.fillPattern), std::end(g.fillPattern), uint8_t{0xFF});
  g.fillColour = 15;
  g.font = DefaultFont;
  g.direction = HorizDir;
  g.charSize = 1;
  g.view = {0, 0, g.width - 1, g.height - 1, true};
  g.damage = {0, 0, g.width - 1, g.height - 1};
  g.paletteChanged = true;
  g.open = true;
  g.result = grOk;
}

int16_t GraphResult() {
  const int16_t r = g.result;
  g.result = grOk;
  return r;
}

void CloseGraph() {
  if (!g.open) return;
  g.open = false;
  if (graph::display != nullptr) graph::display->Close();
}

int16_t GetMaxX() { return static_cast<int16_t>(g.width - 1); }
int16_t GetMaxY() { return static_cast<int16_t>(g.height - 1); }

void GetAspectRatio(uint16_t& xasp, uint16_t& yasp) {
  xasp = g.mode.xAspect;
  yasp = g.mode.yAspect;
}

void SetRGBPalette(int16_t reg, int16_t red, int16_t green, int16_t blue) {
  if (reg < 0 || reg > 255) {
    g.result = grError;
    return;
  }
  const Rgb6 value{static_cast<uint8_t>(red & 63), static_cast<uint8_t>(green & 63),
                   static_cast<uint8_t>(blue & 63)};
  Rgb6& r = g.registers[reg];
  if (r.red != value.red || r.green != value.green || r.blue != value.blue) {
    r = value;
    g.paletteChanged = true;
  }
}

void SetColor(int16_t colour) {
  if (colour < 0 || colour > 15) {
    g.result = grError;
    return;
  }
  g.colour = colour;
}

int16_t GetColor() { return g.colour; }

void SetBkColor(int16_t colour) {
  // As the library has it, the background colour 0 is shown through the
  // register of the colour given; 0 keeps it black.
  if (colour < 0 || colour > 15) {
    g.result = grError;
    return;
  }
  g.bkColour = colour;
  const uint8_t reg = colour == 0 ? graph::DefaultColourRegister[0] : g.colourRegister[colour];
  if (g.colourRegister[0] != reg) {
    g.colourRegister[0] = reg;
    g.paletteChanged = true;
  }
}

void SetFillStyle(int16_t pattern, int16_t colour) {
  if (colour < 0 || colour > 15 || (pattern != EmptyFill && pattern != SolidFill)) {
    g.result = grError;
    return;
  }
  std::fill(std::begin(g.fillPattern), std::end(g.fillPattern),
            uint8_t{pattern == SolidFill ? uint8_t{0xFF} : uint8_t{0x00}});
  g.fillColour = colour;
}

void SetFillPattern(const uint8_t pattern[8], int16_t colour) {
  if (pattern == nullptr || colour < 0 || colour > 15) {
    g.result = grError;
    return;
  }
  std::memcpy(g.fillPattern, pattern, 8);
  g.fillColour = colour;
}

void SetLineStyle(int16_t lineStyle, uint16_t pattern, int16_t thickness) {
  // Solid lines and user bit patterns (style 4); thin or thick.
  if ((lineStyle != SolidLn && lineStyle != 4) || (thickness != NormWidth && thickness != ThickWidth)) {
    g.result = grError;
    return;
  }
  g.lineStyle = lineStyle;
  g.linePattern = lineStyle == SolidLn ? 0xFFFF : pattern;
  g.thickness = thickness;
}

void SetWriteMode(int16_t mode) {
  if (mode != CopyPut && mode != XORPut) {
    g.result = grError;
    return;
  }
  g.writeMode = mode;
}

void SetViewPort(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t clip) {
  if (!g.open || x1 < 0 || y1 < 0 || x1 > x2 || y1 > y2 || x2 >= g.width || y2 >= g.height) {
    g.result = grError;
    return;
  }
  g.view = {x1, y1, x2, y2, clip != 0};
}

void ClearViewPort() {
  if (!g.open) return;
  const graph::Viewport& v = g.view;
  for (int y = v.y1; y <= v.y2; ++y) {
    uint8_t* const row = g.pixels + ptrdiff_t{y} * g.width;
    std::fill(row + v.x1, row + v.x2 + 1, 0);
  }
  graph::TouchRect(v.x1, v.y1, v.x2, v.y2);
}

uint16_t GetPixel(int16_t x, int16_t y) {
  if (!g.open) return 0;
  const int ax = g.view.x1 + x, ay = g.view.y1 + y;
  if (ax < 0 || ay < 0 || ax >= g.width || ay >= g.height) return 0;
  return g.pixels[ay * g.width + ax];
}

void PutPixel(int16_t x, int16_t y, uint16_t colour) {
  graph::Plot(g.view.x1 + x, g.view.y1 + y, static_cast<uint8_t>(colour & 15));
}

void SetDisplay(const graph::Display* d) { graph::display = d; }
bool GraphIsOpen() { return g.open; }
int ScreenWidth() { return g.width; }
int ScreenHeight() { return g.height; }
const uint8_t* ScreenPixels() { return g.pixels; }

Rgb6 ColourRegister(int reg) { return reg >= 0 && reg < 256 ? g.registers[reg] : Rgb6{0, 0, 0}; }
int RegisterOfColour(int colour) { return colour >= 0 && colour < 16 ? g.colourRegister[colour] : 0; }
Rgb6 ShownColour(int colour) { return ColourRegister(RegisterOfColour(colour)); }

Damage TakeDamage() {
  Damage d{0, 0, 0, 0, g.paletteChanged};
  if (!g.damage.Empty()) {
    d.x = g.damage.x1;
    d.y = g.damage.y1;
    d.width = g.damage.x2 - g.damage.x1 + 1;
    d.height = g.damage.y2 - g.damage.y1 + 1;
  }
  g.damage = {};
  g.paletteChanged = false;
  return d;
}

bool ScreenGuardsIntact() {
  if (g.memory.empty()) return true;
  const size_t cells = static_cast<size_t>(g.width) * static_cast<size_t>(g.height);
  for (int i = 0; i < graph::Guard; ++i)
    if (g.memory[i] != graph::GuardByte || g.memory[graph::Guard + cells + i] != graph::GuardByte)
      return false;
  return true;
}
