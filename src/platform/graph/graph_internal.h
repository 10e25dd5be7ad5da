// graph_internal.h - the graphics library's state, shared by its .cpp files.
//
// Not for the clock's own code: it draws through graph.h only.
#pragma once

#include <algorithm>  // std::min, std::max for the boxes of changed pixels
#include <array>      // FloodFill's stack of spans, of fixed size
#include <climits>    // INT_MAX, INT_MIN: an empty box
#include <cstddef>    // size_t
#include <cstdint>    // pixel and register types, the fill's bit words
#include <vector>     // screen memory and fill marks, sized once per InitGraph

#include "platform/formats/bgi_image.h"  // DriverMode
#include "platform/graph/graph_host.h"   // public types, Rgb6, Damage

namespace graph {

constexpr int Guard = 64;  // bytes of guard zone on each side of the screen

struct Viewport {
  int x1, y1, x2, y2;  // absolute screen corners, inclusive
  bool clip;
};

// A box of pixels that changed, absolute and inclusive; empty (x1 > x2)
// until the first Add.
struct ChangeBox {
  int x1 = INT_MAX, y1 = INT_MAX, x2 = INT_MIN, y2 = INT_MIN;
  bool Empty() const { return x1 > x2; }
  void Add(int x, int y) {
    x1 = std::min(x1, x);
    x2 = std::max(x2, x);
    y1 = std::min(y1, y);
    y2 = std::max(y2, y);
  }
  void AddRow(int y, int xa, int xb) {
    Add(xa, y);
    Add(xb, y);
  }
  // Hands the box to the damage the display takes (after State below).
  void Report() const;
};

// Columns x1..x2 of row y, which FloodFill is to look along for open runs.
// They were found from the run x1..x2 of row y - dy, painted already, so that
// row needs no second look there; dy is 0 when there is no such run.
struct FillSpan {
  uint16_t y, x1, x2;
  int16_t dy;
};

// Spans FloodFill keeps on its stack. The clock's own fills need at most 150;
// beyond this, spans wait as marks in fillPending (see FloodFill).
constexpr size_t FillStackSpans = 1024;

struct State {
  bool open = false;
  int16_t result = grOk;
  DriverMode mode = VgaHiMode;
  int width = 0, height = 0;

  // Screen memory with guard zones: memory[Guard .. Guard + width*height).
  std::vector<uint8_t> memory;
  uint8_t* pixels = nullptr;

  Rgb6 registers[256]{};
  uint8_t colourRegister[16]{};  // the palette: colour -> register

  int16_t colour = 15;
  int16_t bkColour = 0;
  int16_t writeMode = CopyPut;
  int16_t lineStyle = SolidLn;
  uint16_t linePattern = 0xFFFF;
  int16_t thickness = NormWidth;
  uint8_t fillPattern[8]{};
  int16_t fillColour = 15;
  int16_t font = DefaultFont, direction = HorizDir, charSize = 1;
  Viewport view{};

  // FloodFill's work areas, all zero between fills: a bit per pixel for
  // "painted by this fill" and one for "still to look at, the stack was
  // full", rows of fillRowWords words each; and its stack of spans.
  size_t fillRowWords = 0;
  std::vector<uint64_t> fillPainted;
  std::vector<uint64_t> fillPending;
  std::array<FillSpan, FillStackSpans> fillStack{};

  // Damage since the display last took it.
  ChangeBox damage;
  bool paletteChanged = false;
};

extern State g;

// Marks an absolute screen pixel as changed.
inline void Touch(int x, int y) { g.damage.Add(x, y); }
// Marks a rectangle (absolute, inclusive, already clipped) as changed.
inline void TouchRect(int x1, int y1, int x2, int y2) {
  if (x1 > x2 || y1 > y2) return;
  g.damage.Add(x1, y1);
  g.damage.Add(x2, y2);
}
inline void ChangeBox::Report() const {
  if (!Empty()) TouchRect(x1, y1, x2, y2);
}

// The rectangle a drawing may touch: the viewport when clipping, else the screen.
inline int ClipX1() { return g.view.clip ? (g.view.x1 > 0 ? g.view.x1 : 0) : 0; }
inline int ClipY1() { return g.view.clip ? (g.view.y1 > 0 ? g.view.y1 : 0) : 0; }
inline int ClipX2() { return g.view.clip && g.view.x2 < g.width - 1 ? g.view.x2 : g.width - 1; }
inline int ClipY2() { return g.view.clip && g.view.y2 < g.height - 1 ? g.view.y2 : g.height - 1; }
inline bool Visible(int x, int y) {
  return g.open && x >= ClipX1() && x <= ClipX2() && y >= ClipY1() && y <= ClipY2();
}

// Half the width of row t of the digital ellipse of radii a, b (0 to 2^30 -
// 1), as the ellipses are drawn (draw.cpp); -1 when the row is empty. Its
// products of squared radii take 124 bits: the tests hold it exact there.
int64_t EllipseHalfWidth(int64_t a, int64_t b, int64_t t);

// Sets an absolute pixel in copy mode; dropped when not visible.
inline void Plot(int x, int y, uint8_t colour) {
  if (!Visible(x, y)) return;
  uint8_t& p = g.pixels[y * g.width + x];
  colour &= 15;
  if (p != colour) {
    p = colour;
    Touch(x, y);
  }
}

}  // namespace graph
