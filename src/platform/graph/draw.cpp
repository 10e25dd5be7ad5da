// Lines, bars, circles, ellipses and flood fills.
//
// Every operation first cuts its work down to the rectangle it may touch (the
// viewport when clipping, else the screen), so arguments anywhere in the
// 16-bit range cost no more than what lands on the screen, and no pixel is
// ever addressed outside it.
#include <algorithm>  // std::min, std::max, std::swap
#include <bit>        // std::countr_zero, finding marks a word at a time
#include <climits>    // INT_MAX, INT_MIN for empty boxes and row ranges
#include <cmath>      // std::sqrt, a first guess at an ellipse row's width
#include <cstddef>    // ptrdiff_t, size_t
#include <cstdint>    // 64-bit coordinates for points far off the screen
#include <cstdlib>    // std::abs
#include <cstring>    // std::memchr, the end of a run at the border colour

#include "platform/graph/graph_internal.h"  // screen state, clipping rectangle, fill colour, damage

namespace {

using graph::g;

// The largest radius an ellipse row is worked out for: twice it plus one is
// under 2^31, so each factor of HalfWidth's comparison is under 2^62 and
// their products fit in Wide.
constexpr int64_t MaxRadius = (int64_t{1} << 30) - 1;

// An unsigned 128-bit number, the exact product of two 64-bit ones. GCC's
// __int128 exists on 64-bit targets only; this is the same on every target.
struct Wide {
  uint64_t high, low;
  friend bool operator<(Wide x, Wide y) { return x.high != y.high ? x.high < y.high : x.low < y.low; }
};
Wide Multiply(uint64_t x, uint64_t y) {
  constexpr uint64_t Low32 = 0xFFFFFFFF;
  const uint64_t xl = x & Low32, xh = x >> 32, yl = y & Low32, yh = y >> 32;
  const uint64_t ll = xl * yl, lh = xl * yh, hl = xh * yl, hh = xh * yh;
  const uint64_t middle = (ll >> 32) + (lh & Low32) + (hl & Low32);  // under 3 * 2^32
  return {hh + (lh >> 32) + (hl >> 32) + (middle >> 32), (middle << 32) | (ll & Low32)};
}

int64_t FloorDiv(int64_t n, int64_t d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }  // d > 0
int64_t CeilDiv(int64_t n, int64_t d) { return -FloorDiv(-n, d); }

struct ClipRect {
  int x1, y1, x2, y2;
};
ClipRect CurrentClip() { return {graph::ClipX1(), graph::ClipY1(), graph::ClipX2(), graph::ClipY2()}; }

// The box of pixels one operation changed, handed to the damage tracking
// once at the end instead of pixel by pixel.
using graph::ChangeBox;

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
  // (2x q)^2 < p^2 (q - s)(q + s), in exact integers: 2x q, p^2 and
  // (q - s)(q + s) are each under 2^62 (MaxRadius), their products 2^124.
  const uint64_t uq = static_cast<uint64_t>(q), us = static_cast<uint64_t>(s), up = static_cast<uint64_t>(p);
  const Wide limit = Multiply(up * up, (uq - us) * (uq + us));
  auto inside = [&](int64_t x) {
    const uint64_t twoXQ = 2 * static_cast<uint64_t>(x) * uq;
    return Multiply(twoXQ, twoXQ) < limit;
  };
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

// --- Flood fill -------------------------------------------------------------

// Sets (or clears) bits xa..xb of a row of bit words.
void MarkBits(uint64_t* row, int xa, int xb, bool set) {
  const int wa = xa >> 6, wb = xb >> 6;
  const uint64_t first = ~uint64_t{0} << (xa & 63), last = ~uint64_t{0} >> (63 - (xb & 63));
  auto apply = [&](int w, uint64_t mask) { row[w] = set ? row[w] | mask : row[w] & ~mask; };
  if (wa == wb) {
    apply(wa, first & last);
    return;
  }
  apply(wa, first);
  for (int w = wa + 1; w < wb; ++w) row[w] = set ? ~uint64_t{0} : 0;
  apply(wb, last);
}

// The first column from x to `last` whose bit is `want`; last + 1 if none.
int FindBit(const uint64_t* row, int x, int last, bool want) {
  if (x > last) return last + 1;
  const uint64_t flip = want ? 0 : ~uint64_t{0};
  int w = x >> 6;
  uint64_t bits = (row[w] ^ flip) & (~uint64_t{0} << (x & 63));
  for (const int lastWord = last >> 6; bits == 0;) {
    if (++w > lastWord) return last + 1;
    bits = row[w] ^ flip;
  }
  return std::min(w * 64 + std::countr_zero(bits), last + 1);
}

// A 4-connected fill of the region around a seed, a run of open pixels (not
// the border colour, not yet painted by this fill) at a time. Each run is
// painted whole and marked, so the fill ends whatever colours it leaves, and
// pushes at most four spans of the rows beside it to look along.
//
// The stack of spans has a fixed size. A span that finds it full is marked
// in fillPending instead, and when the stack runs dry the marked spans are
// gathered row by row and looked at from both sides, having lost the row
// they came from. So a fill of any maze needs no memory beyond what InitGraph
// sized, and a bit per pixel of marks rather than a record per pixel.
class SpanFill {
 public:
  SpanFill(const ClipRect& c, int16_t border)
      : c_(c),
        border_(border),
        borderByte_(border >= 0 && border <= 255 ? border : -1),
        words_(g.fillRowWords),
        painted_(g.fillPainted.data()),
        pending_(g.fillPending.data()) {}

  // The seed is an open pixel on the clip rectangle.
  void Run(int sx, int sy) {
    Look({static_cast<uint16_t>(sy), static_cast<uint16_t>(sx), static_cast<uint16_t>(sx), 0});
    do {
      while (top_ > 0) Look(g.fillStack[--top_]);
    } while (GatherPending());
    // Only the rows painted hold marks: clear them for the next fill.
    if (box_.y1 <= box_.y2)
      std::fill(painted_ + words_ * static_cast<size_t>(box_.y1),
                painted_ + words_ * (static_cast<size_t>(box_.y2) + 1), uint64_t{0});
    box_.Report();
  }

 private:
  bool Open(const uint8_t* row, const uint64_t* marks, int x) const {
    return row[x] != border_ && ((marks[x >> 6] >> (x & 63)) & 1) == 0;
  }
  // The first open pixel from x to `last`; last + 1 if none. Words of
  // painted pixels are passed whole.
  int NextOpen(const uint8_t* row, const uint64_t* marks, int x, int last) const {
    while (x <= last) {
      const uint64_t word = marks[x >> 6];
      if (word == ~uint64_t{0}) {
        x = (x | 63) + 1;
        continue;
      }
      if (((word >> (x & 63)) & 1) == 0 && row[x] != border_) return x;
      ++x;
    }
    return last + 1;
  }
  // The last pixel of the open run through x, on the clip rectangle.
  int RunEnd(const uint8_t* row, const uint64_t* marks, int x) const {
    int end = c_.x2;
    if (x == end || !Open(row, marks, x + 1)) return x;  // short runs, without a call
    if (borderByte_ >= 0) {
      const void* hit = std::memchr(row + x + 1, borderByte_, static_cast<size_t>(end - x));
      if (hit != nullptr) end = static_cast<int>(static_cast<const uint8_t*>(hit) - row) - 1;
    }
    return FindBit(marks, x + 1, end, true) - 1;
  }

  // Paints every open run that meets span s, and pushes the spans beside them.
  void Look(const graph::FillSpan s) {
    const int y = s.y;
    uint8_t* const row = g.pixels + static_cast<ptrdiff_t>(y) * g.width;
    uint64_t* const marks = painted_ + words_ * static_cast<size_t>(y);
    for (int x = NextOpen(row, marks, s.x1, s.x2); x <= s.x2;) {
      int left = x;
      while (left > c_.x1 && Open(row, marks, left - 1)) --left;
      const int right = RunEnd(row, marks, x);
      FillRow(y, left, right);
      MarkBits(marks, left, right, true);
      box_.AddRow(y, left, right);
      for (const int dy : {-1, 1}) {
        const int next = y + dy;
        if (next < c_.y1 || next > c_.y2) continue;
        if (s.dy != 0 && dy == -s.dy) {
          // The row the span came from is painted over s.x1..s.x2 already.
          if (left < s.x1) Push(next, left, s.x1 - 1, dy);
          if (right > s.x2) Push(next, s.x2 + 1, right, dy);
        } else {
          Push(next, left, right, dy);
        }
      }
      x = NextOpen(row, marks, right + 1, s.x2);
    }
  }

  void Push(int y, int xa, int xb, int dy) {
    if (top_ < graph::FillStackSpans) {
      g.fillStack[top_++] = {static_cast<uint16_t>(y), static_cast<uint16_t>(xa), static_cast<uint16_t>(xb),
                             static_cast<int16_t>(dy)};
      return;
    }
    MarkBits(pending_ + words_ * static_cast<size_t>(y), xa, xb, true);
    pendingY1_ = std::min(pendingY1_, y);
    pendingY2_ = std::max(pendingY2_, y);
  }

  // Moves marked spans onto the stack, up to half of it so that looking at
  // them has room to push; false when none were marked.
  bool GatherPending() {
    if (pendingY1_ > pendingY2_) return false;
    for (int y = pendingY1_; y <= pendingY2_; ++y) {
      uint64_t* const marks = pending_ + words_ * static_cast<size_t>(y);
      for (int x = FindBit(marks, c_.x1, c_.x2, true); x <= c_.x2; x = FindBit(marks, x, c_.x2, true)) {
        if (top_ == graph::FillStackSpans / 2) {
          pendingY1_ = y;
          return true;
        }
        const int end = FindBit(marks, x, c_.x2, false) - 1;
        MarkBits(marks, x, end, false);
        g.fillStack[top_++] = {static_cast<uint16_t>(y), static_cast<uint16_t>(x), static_cast<uint16_t>(end),
                               0};
        x = end + 1;
      }
    }
    pendingY1_ = INT_MAX;
    pendingY2_ = INT_MIN;
    return true;
  }

  const ClipRect c_;
  const int16_t border_;
  const int borderByte_;  // the border as memchr wants it; -1 when no pixel can have it
  const size_t words_;    // bit words a row
  uint64_t* const painted_;
  uint64_t* const pending_;
  size_t top_ = 0;
  int pendingY1_ = INT_MAX, pendingY2_ = INT_MIN;  // rows with pending marks
  ChangeBox box_;
};

// A line as a walk along its main axis u, which moves by one at every step,
// while the minor axis v follows: at step k (0 to n) the walk is at
// u0 + k, v0 + sv * m(k), with m(k) = floor((2kd + n) / 2n), the nearest
// pixel to the true line with halves away from the start.
struct LineWalk {
  bool xMajor;       // u is x
  bool reversed;     // walked from the caller's second point
  int64_t u0, v0;    // the start, in absolute screen coordinates
  int64_t n, d, sv;  // steps, minor distance, minor direction
  int spread;        // pixels either side across the main axis: 1 when thick
};

// The walk from (ax, ay) to (bx, by). It starts from the end with the smaller
// main coordinate, so that a line and its reverse are the same pixels; the
// user pattern still counts from the caller's first point.
LineWalk OrientLine(int64_t ax, int64_t ay, int64_t bx, int64_t by) {
  const bool xMajor = std::abs(bx - ax) >= std::abs(by - ay);
  const bool reversed = xMajor ? bx < ax : by < ay;
  if (reversed) {
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  const int64_t dv = xMajor ? by - ay : bx - ax;
  // A thick line is three thin ones side by side across the main axis.
  return {xMajor,
          reversed,
          xMajor ? ax : ay,
          xMajor ? ay : ax,
          xMajor ? bx - ax : by - ay,
          std::abs(dv),
          dv < 0 ? -1 : 1,
          g.thickness == ThickWidth ? 1 : 0};
}

struct StepRange {
  int64_t k0, k1;
};

// The steps whose pixels can reach the clip rectangle, worked out rather
// than walked, so a line from one 16-bit extreme to the other costs no more
// than its part on the screen. False when no step can.
bool ClipWalk(const LineWalk& w, const ClipRect& c, StepRange& steps) {
  const int64_t uLo = w.xMajor ? c.x1 : c.y1, uHi = w.xMajor ? c.x2 : c.y2;
  const int64_t vLo = (w.xMajor ? c.y1 : c.x1) - w.spread, vHi = (w.xMajor ? c.y2 : c.x2) + w.spread;
  int64_t k0 = std::max<int64_t>(0, uLo - w.u0), k1 = std::min(w.n, uHi - w.u0);
  // The minor offsets m(k) that land inside, counted along sv.
  const int64_t mLo = w.sv > 0 ? vLo - w.v0 : w.v0 - vHi, mHi = w.sv > 0 ? vHi - w.v0 : w.v0 - vLo;
  if (mHi < 0) return false;
  if (w.d == 0) {
    if (mLo > 0) return false;
  } else {
    if (mLo > 0) k0 = std::max(k0, CeilDiv(2 * w.n * mLo - w.n, 2 * w.d));
    k1 = std::min(k1, FloorDiv(2 * w.n * (mHi + 1) - w.n - 1, 2 * w.d));
  }
  steps = {k0, k1};
  return k0 <= k1;
}

// Walks steps k0..k1 in the current colour, write mode and pattern, dropping
// the pixels across the main axis that fall off the clip rectangle, and
// reports the damage.
void WalkLine(const LineWalk& w, const ClipRect& c, const StepRange& steps) {
  const bool xMajor = w.xMajor;
  const int64_t n = w.n, d = w.d, sv = w.sv, k0 = steps.k0, k1 = steps.k1;
  const int spread = w.spread;
  const int64_t twoN = n > 0 ? 2 * n : 1;
  const int64_t start = 2 * k0 * d + n;
  int64_t err = start % twoN, v = w.v0 + sv * (start / twoN);
  // Pixels are addressed by index; one off the screen is never read.
  const int64_t width = g.width;
  const int64_t mainStep = xMajor ? 1 : width, minorStep = xMajor ? sv * width : sv;
  const int64_t acrossStep = xMajor ? width : 1;
  const int64_t vMin = xMajor ? c.y1 : c.x1, vMax = xMajor ? c.y2 : c.x2;
  int64_t at = xMajor ? v * width + w.u0 + k0 : (w.u0 + k0) * width + v;
  const int64_t vFirst = v;

  const uint16_t pattern = g.linePattern;
  const uint8_t colour = static_cast<uint8_t>(g.colour & 15);
  const uint8_t keep = g.writeMode == XORPut ? 0x0F : 0x00;  // XOR keeps the old colour's bits
  uint8_t* const pixels = g.pixels;
  bool changed = false;
  for (int64_t k = k0; k <= k1; ++k) {
    const int64_t i = w.reversed ? n - k : k;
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
  const int64_t vLast = w.v0 + sv * ((2 * k1 * d + n) / twoN);
  const int64_t va = std::max(std::min(vFirst, vLast) - spread, vMin);
  const int64_t vb = std::min(std::max(vFirst, vLast) + spread, vMax);
  const int ua = static_cast<int>(w.u0 + k0), ub = static_cast<int>(w.u0 + k1);
  if (xMajor) {
    graph::TouchRect(ua, static_cast<int>(va), ub, static_cast<int>(vb));
  } else {
    graph::TouchRect(static_cast<int>(va), ua, static_cast<int>(vb), ub);
  }
}

}  // namespace

int64_t graph::EllipseHalfWidth(int64_t a, int64_t b, int64_t t) { return HalfWidth(a, b, t); }

void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (!g.open) return;
  const LineWalk walk = OrientLine(int64_t{g.view.x1} + x1, int64_t{g.view.y1} + y1, int64_t{g.view.x1} + x2,
                                   int64_t{g.view.y1} + y2);
  const ClipRect c = CurrentClip();
  StepRange steps{};
  if (ClipWalk(walk, c, steps)) WalkLine(walk, c, steps);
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
  const size_t words = g.fillRowWords * static_cast<size_t>(g.height);
  if (g.fillRowWords * 64 < static_cast<size_t>(g.width) || g.fillPainted.size() != words ||
      g.fillPending.size() != words)
    return;
  const ClipRect c = CurrentClip();
  const int sx = g.view.x1 + x, sy = g.view.y1 + y;
  if (sx < c.x1 || sx > c.x2 || sy < c.y1 || sy > c.y2) return;
  if (g.pixels[sy * g.width + sx] == border) return;
  SpanFill fill(c, border);
  fill.Run(sx, sy);
}
