// Lines, bars, circles, ellipses and flood fills.
//
// Every operation first cuts its work down to the rectangle it may touch (the
// viewport when clipping, else the screen), so arguments anywhere in the
// 16-bit range cost no more than what lands on the screen, and no pixel is
// ever addressed outside it.
#include <algorithm>  // std::min, std::max, std::swap
#include <climits>    // INT_MAX, INT_MIN for empty change boxes
#include <cmath>      // std::sqrt, a first guess at an ellipse row's width
#include <cstddef>    // ptrdiff_t, size_t
#include <cstdint>    // 64-bit coordinates for points far off the screen
#include <cstdlib>    // std::abs

#include "platform/graph_internal.h"  // screen state, clipping rectangle, fill colour, damage

namespace {

using graph::g;

__extension__ typedef __int128 Wide;  // exact products of squared radii

// The largest radius an ellipse row is worked out for; the squares of twice
// it, multiplied together, still fit in Wide.
constexpr int64_t MaxRadius = (int64_t{1} << 30) - 1;

int64_t FloorDiv(int64_t n, int64_t d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }  // d > 0
int64_t CeilDiv(int64_t n, int64_t d) { return -FloorDiv(-n, d); }

struct ClipRect {
  int x1, y1, x2, y2;
};
ClipRect CurrentClip() { return {graph::ClipX1(), graph::ClipY1(), graph::ClipX2(), graph::ClipY2()}; }

// The box of pixels one operation changed, handed to the damage tracking
// once at the end instead of pixel by pixel.
struct ChangeBox {
  int x1 = INT_MAX, y1 = INT_MAX, x2 = INT_MIN, y2 = INT_MIN;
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
  void Report() const {
    if (x1 <= x2) graph::TouchRect(x1, y1, x2, y2);
  }
};

// One row of the current fill, pattern anchored to the screen. The span is
// already clipped.
void FillRow(int y, int xa, int xb) {
  const uint8_t bits = g.fillPattern[y & 7];
  const uint8_t colour = static_cast<uint8_t>(g.fillColour & 15);
  uint8_t* row = g.pixels + static_cast<ptrdiff_t>(y) * g.width;
  if (bits == 0xFF) {
    std::fill(row + xa, row + xb + 1, colour);
    return;
  }
  uint8_t tile[8];
  for (int i = 0; i < 8; ++i) tile[i] = (bits & (0x80 >> i)) ? colour : 0;
  for (int x = xa; x <= xb; ++x) row[x] = tile[x & 7];
}

// A run of one colour on row y, cut to the clip rectangle.
void SolidRow(const ClipRect& c, int64_t y, int64_t xa, int64_t xb, uint8_t colour, ChangeBox& box) {
  xa = std::max<int64_t>(xa, c.x1);
  xb = std::min<int64_t>(xb, c.x2);
  if (xa > xb) return;
  uint8_t* row = g.pixels + y * g.width;
  std::fill(row + xa, row + xb + 1, colour);
  box.AddRow(static_cast<int>(y), static_cast<int>(xa), static_cast<int>(xb));
}

// Half the width of row t (counted from the centre) of the digital ellipse
// with radii a and b: the largest x with (x, t) strictly inside the real
// ellipse of half-axes a + 1/2 and b + 1/2; -1 when the row is empty. The
// ellipse of radii a - 1, b - 1 so ends exactly where the ring of a, b
// begins, and concentric rings one pixel apart leave no gaps.
int64_t HalfWidth(int64_t a, int64_t b, int64_t t) {
  if (a < 0 || b < 0) return -1;
  const int64_t p = 2 * a + 1, q = 2 * b + 1, s = 2 * t;
  if (s >= q) return -1;
  // (2x)^2 q^2 < p^2 (q^2 - s^2), in exact integers.
  const Wide q2 = Wide{q} * q;
  const Wide limit = Wide{p} * p * ((Wide{q} - s) * (Wide{q} + s));
  auto inside = [&](int64_t x) { return Wide{2 * x} * (2 * x) * q2 < limit; };
  const double guess = 0.5 * static_cast<double>(p) *
                       std::sqrt(static_cast<double>(q - s) * static_cast<double>(q + s)) /
                       static_cast<double>(q);
  int64_t x = std::min<int64_t>(static_cast<int64_t>(guess), a);
  while (x > 0 && !inside(x)) --x;
  while (x < a && inside(x + 1)) ++x;
  return x;
}

// The ellipse of radii a, b about the absolute point (cx, cy), row by row: its
// outline in `outline` and, when `fill` is set, its inside in the current
// fill. On each row the outline reaches inwards at least as far as the next
// row out begins, so it is a closed 8-connected ring that a 4-connected fill
// cannot cross, and it is symmetric about the centre both ways.
void DrawEllipse(int64_t cx, int64_t cy, int64_t a, int64_t b, uint8_t outline, bool fill) {
  if (!g.open) return;
  a = std::min(a, MaxRadius);
  b = std::min(b, MaxRadius);
  const ClipRect c = CurrentClip();
  const int64_t top = std::max<int64_t>(cy - b, c.y1), bottom = std::min<int64_t>(cy + b, c.y2);
  ChangeBox box;
  for (int64_t y = top; y <= bottom; ++y) {
    const int64_t t = std::abs(y - cy);
    const int64_t outer = HalfWidth(a, b, t);
    const int64_t inner = std::min({HalfWidth(a - 1, b - 1, t), HalfWidth(a, b, t + 1), outer - 1});
    if (inner < 0) {
      SolidRow(c, y, cx - outer, cx + outer, outline, box);
      continue;
    }
    SolidRow(c, y, cx - outer, cx - inner - 1, outline, box);
    SolidRow(c, y, cx + inner + 1, cx + outer, outline, box);
    if (!fill) continue;
    const int64_t xa = std::max<int64_t>(cx - inner, c.x1), xb = std::min<int64_t>(cx + inner, c.x2);
    if (xa > xb) continue;
    FillRow(static_cast<int>(y), static_cast<int>(xa), static_cast<int>(xb));
    box.AddRow(static_cast<int>(y), static_cast<int>(xa), static_cast<int>(xb));
  }
  box.Report();
}

}  // namespace

void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (!g.open) return;
  int64_t ax = int64_t{g.view.x1} + x1, ay = int64_t{g.view.y1} + y1;
  int64_t bx = int64_t{g.view.x1} + x2, by = int64_t{g.view.y1} + y2;

  // The main axis moves by one at every step, the other follows it. The walk
  // starts from the end with the smaller main coordinate, so that a line and
  // its reverse are the same pixels; the user pattern still counts from the
  // caller's first point.
  const bool xMajor = std::abs(bx - ax) >= std::abs(by - ay);
  const bool reversed = xMajor ? bx < ax : by < ay;
  if (reversed) {
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  const int64_t u0 = xMajor ? ax : ay, v0 = xMajor ? ay : ax;
  const int64_t n = xMajor ? bx - ax : by - ay;
  const int64_t dv = xMajor ? by - ay : bx - ax;
  const int64_t sv = dv < 0 ? -1 : 1, d = std::abs(dv);
  // A thick line is three thin ones side by side across the main axis.
  const int spread = g.thickness == ThickWidth ? 1 : 0;

  // At step k the minor offset is m(k) = floor((2kd + n) / 2n): the nearest
  // pixel to the true line, halves away from the start. Only the steps whose
  // pixels can reach the clip rectangle are walked.
  const ClipRect c = CurrentClip();
  const int64_t uLo = xMajor ? c.x1 : c.y1, uHi = xMajor ? c.x2 : c.y2;
  const int64_t vLo = (xMajor ? c.y1 : c.x1) - spread, vHi = (xMajor ? c.y2 : c.x2) + spread;
  int64_t k0 = std::max<int64_t>(0, uLo - u0), k1 = std::min(n, uHi - u0);
  const int64_t mLo = sv > 0 ? vLo - v0 : v0 - vHi, mHi = sv > 0 ? vHi - v0 : v0 - vLo;
  if (mHi < 0) return;
  if (d == 0) {
    if (mLo > 0) return;
  } else {
    if (mLo > 0) k0 = std::max(k0, CeilDiv(2 * n * mLo - n, 2 * d));
    k1 = std::min(k1, FloorDiv(2 * n * (mHi + 1) - n - 1, 2 * d));
  }
  if (k0 > k1) return;

  const int64_t twoN = n > 0 ? 2 * n : 1;
  const int64_t start = 2 * k0 * d + n;
  int64_t err = start % twoN, v = v0 + sv * (start / twoN);
  // Pixels are addressed by index; one off the screen is never read.
  const int64_t width = g.width;
  const int64_t mainStep = xMajor ? 1 : width, minorStep = xMajor ? sv * width : sv;
  const int64_t acrossStep = xMajor ? width : 1;
  const int64_t vMin = xMajor ? c.y1 : c.x1, vMax = xMajor ? c.y2 : c.x2;
  int64_t at = xMajor ? v * width + u0 + k0 : (u0 + k0) * width + v;
  const int64_t vFirst = v;

  const uint16_t pattern = g.linePattern;
  const uint8_t colour = static_cast<uint8_t>(g.colour & 15);
  const uint8_t keep = g.writeMode == XORPut ? 0x0F : 0x00;  // XOR keeps the old colour's bits
  uint8_t* const pixels = g.pixels;
  bool changed = false;
  for (int64_t k = k0; k <= k1; ++k) {
    const int64_t i = reversed ? n - k : k;
    if ((pattern >> (15 - (i & 15))) & 1) {
      for (int o = -spread; o <= spread; ++o) {
        if (v + o < vMin || v + o > vMax) continue;
        uint8_t& p = pixels[at + o * acrossStep];
        const uint8_t next = static_cast<uint8_t>((p & keep) ^ colour);
        changed |= p != next;
        p = next;
      }
    }
    at += mainStep;
    err += 2 * d;
    if (err >= twoN) {
      err -= twoN;
      v += sv;
      at += minorStep;
    }
  }
  if (!changed) return;
  const int64_t vLast = v0 + sv * ((2 * k1 * d + n) / twoN);
  const int64_t va = std::max(std::min(vFirst, vLast) - spread, vMin);
  const int64_t vb = std::min(std::max(vFirst, vLast) + spread, vMax);
  const int ua = static_cast<int>(u0 + k0), ub = static_cast<int>(u0 + k1);
  if (xMajor) {
    graph::TouchRect(ua, static_cast<int>(va), ub, static_cast<int>(vb));
  } else {
    graph::TouchRect(static_cast<int>(va), ua, static_cast<int>(vb), ub);
  }
}

void Bar(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (!g.open) return;
  const ClipRect c = CurrentClip();
  const int xa = std::max(g.view.x1 + std::min(x1, x2), c.x1);
  const int xb = std::min(g.view.x1 + std::max(x1, x2), c.x2);
  const int ya = std::max(g.view.y1 + std::min(y1, y2), c.y1);
  const int yb = std::min(g.view.y1 + std::max(y1, y2), c.y2);
  if (xa > xb || ya > yb) return;
  for (int y = ya; y <= yb; ++y) FillRow(y, xa, xb);
  graph::TouchRect(xa, ya, xb, yb);
}

void Circle(int16_t x, int16_t y, uint16_t radius) {
  // The vertical radius follows the screen's aspect ratio, rounded with
  // halves away from zero.
  const int64_t xasp = g.mode.xAspect, yasp = g.mode.yAspect;
  const int64_t yRadius = yasp == 0 ? radius : (2 * int64_t{radius} * xasp + yasp) / (2 * yasp);
  DrawEllipse(int64_t{g.view.x1} + x, int64_t{g.view.y1} + y, radius, yRadius,
              static_cast<uint8_t>(g.colour & 15), false);
}

void FillEllipse(int16_t x, int16_t y, uint16_t xRadius, uint16_t yRadius) {
  DrawEllipse(int64_t{g.view.x1} + x, int64_t{g.view.y1} + y, xRadius, yRadius,
              static_cast<uint8_t>(g.colour & 15), true);
}

void FloodFill(int16_t x, int16_t y, int16_t border) {
  if (!g.open) return;
  const size_t cells = static_cast<size_t>(g.width) * static_cast<size_t>(g.height);
  if (g.fillMarks.size() != cells || g.fillStack.size() != cells) return;
  const ClipRect c = CurrentClip();
  const int sx = g.view.x1 + x, sy = g.view.y1 + y;
  if (sx < c.x1 || sx > c.x2 || sy < c.y1 || sy > c.y2) return;
  const int width = g.width;
  uint8_t* const pixels = g.pixels;
  if (pixels[sy * width + sx] == border) return;

  // Each pixel is marked once it is queued and once it is painted, so the
  // fill ends whatever colours it leaves behind (a pattern, colour 0, the
  // region's own colour), and the stack never holds a pixel twice. The marks
  // are stamps of this fill, so they need no clearing between fills.
  if (g.fillStamp >= 0xFD) {
    std::fill(g.fillMarks.begin(), g.fillMarks.end(), uint8_t{0});
    g.fillStamp = 0;
  }
  g.fillStamp = static_cast<uint8_t>(g.fillStamp + 2);
  const uint8_t queued = g.fillStamp, painted = static_cast<uint8_t>(g.fillStamp + 1);
  uint8_t* const marks = g.fillMarks.data();
  graph::FillSeed* const stack = g.fillStack.data();
  size_t top = 0;
  auto open = [&](int i) { return pixels[i] != border && marks[i] != painted; };

  // Queues the first pixel of every open run of row `next` within columns
  // xa to xb, found from the run left..right of the row beside it.
  auto queueRuns = [&](int next, int xa, int xb, int left, int right, int16_t fromDy) {
    const int rowStart = next * width;
    for (int i = rowStart + xa, end = rowStart + xb; i <= end;) {
      while (i <= end && !open(i)) ++i;
      if (i > end) break;
      if (marks[i] != queued) {
        marks[i] = queued;
        stack[top++] = {static_cast<uint16_t>(i - rowStart), static_cast<uint16_t>(next),
                        static_cast<uint16_t>(left), static_cast<uint16_t>(right), fromDy};
      }
      while (i <= end && open(i)) ++i;
    }
  };

  marks[sy * width + sx] = queued;
  stack[top++] = {static_cast<uint16_t>(sx), static_cast<uint16_t>(sy), 0, 0, 0};
  ChangeBox box;
  while (top > 0) {
    const graph::FillSeed s = stack[--top];
    const int row = s.y, rowStart = row * width;
    if (marks[rowStart + s.x] == painted) continue;
    int left = s.x, right = left;
    while (left > c.x1 && open(rowStart + left - 1)) --left;
    while (right < c.x2 && open(rowStart + right + 1)) ++right;
    std::fill(marks + rowStart + left, marks + rowStart + right + 1, painted);
    FillRow(row, left, right);
    box.AddRow(row, left, right);

    // The row this run was found from needs looking at only where the run
    // reaches past the run it was found from.
    for (const int16_t dy : {int16_t{-1}, int16_t{1}}) {
      const int next = row + dy;
      if (next < c.y1 || next > c.y2) continue;
      const int16_t back = static_cast<int16_t>(-dy);
      if (dy != s.fromDy) {
        queueRuns(next, left, right, left, right, back);
        continue;
      }
      if (left < s.fromLeft) queueRuns(next, left, s.fromLeft - 1, left, right, back);
      if (right > s.fromRight) queueRuns(next, s.fromRight + 1, right, left, right, back);
    }
  }
  box.Report();
}
