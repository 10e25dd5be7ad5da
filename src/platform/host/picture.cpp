#include "platform/host/picture.h"

#include <algorithm>  // std::min, std::max
#include <bit>        // std::endian, for 3-byte pixels; countr_zero for masks
#include <cmath>      // pow, lround: the light tables
#include <cstring>    // memcpy
#include <vector>     // the columns of a filled picture

namespace {

// One pixel's value as it lies in memory. Three-byte pixels keep the order a
// surface keeps them in: low byte first on a little-endian machine.
struct StoredValue {
  uint8_t bytes[4];
};

StoredValue Store(uint32_t value, int bytesPerPixel) {
  StoredValue s{};
  switch (bytesPerPixel) {
    case 1: s.bytes[0] = static_cast<uint8_t>(value); break;
    case 2: {
      const uint16_t v = static_cast<uint16_t>(value);
      std::memcpy(s.bytes, &v, 2);
      break;
    }
    case 3:
      for (int i = 0; i < 3; ++i) {
        const int shift = std::endian::native == std::endian::little ? 8 * i : 8 * (2 - i);
        s.bytes[i] = static_cast<uint8_t>(value >> shift);
      }
      break;
    default: std::memcpy(s.bytes, &value, 4); break;
  }
  return s;
}

// The value a pixel holds, as Store put it there.
uint32_t Load(const uint8_t* in, int bytesPerPixel) {
  switch (bytesPerPixel) {
    case 1: return in[0];
    case 2: {
      uint16_t v = 0;
      std::memcpy(&v, in, 2);
      return v;
    }
    case 3: {
      uint32_t value = 0;
      for (int i = 0; i < 3; ++i) {
        const int shift = std::endian::native == std::endian::little ? 8 * i : 8 * (2 - i);
        value |= uint32_t{in[i]} << shift;
      }
      return value;
    }
    default: {
      uint32_t v = 0;
      std::memcpy(&v, in, 4);
      return v;
    }
  }
}

// `count` pixels of one target row into `out`, from pixel `sx` of the
// screen row `source`, entered at `phase` of its `scale` copies; `stored`
// holds each colour's pixel value.
template <int Bytes>
void PaintRow(uint8_t* out, int count, const uint8_t* source, int sx, int phase, int scale,
              const StoredValue stored[16]) {
  for (int i = 0; i < count; ++i) {
    std::memcpy(out, stored[source[sx] & 15].bytes, Bytes);
    out += Bytes;
    if (++phase == scale) {
      phase = 0;
      ++sx;
    }
  }
}

// --- Scaling down -------------------------------------------------------------

// Screens larger than this on a side are not scaled down: the weights below
// stay far inside 64 bits.
constexpr long long MaxScaledSide = 65535;

// Light is mixed linearly: an 8-bit channel as 12-bit linear light and back.
// Both ways round, so an unmixed colour comes back exactly as it went in.
constexpr int LinearMax = 4095;
struct LightTables {
  uint16_t linear[256];
  uint8_t channel[LinearMax + 1];
};

const LightTables& Light() {
  static const LightTables tables = [] {
    LightTables t{};
    for (int v = 0; v < 256; ++v) {
      const double c = v / 255.0;
      const double l = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
      t.linear[v] = static_cast<uint16_t>(std::lround(l * LinearMax));
    }
    for (int i = 0; i <= LinearMax; ++i) {
      const double l = static_cast<double>(i) / LinearMax;
      const double c = l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
      t.channel[i] = static_cast<uint8_t>(std::lround(c * 255));
    }
    return t;
  }();
  return tables;
}

// One channel of a pixel value: where it lies and its largest value.
struct Channel {
  int shift;
  uint32_t max;
};

Channel ChannelOf(uint32_t mask) {
  if (mask == 0) return {0, 0};
  const int shift = std::countr_zero(mask);
  return {shift, mask >> shift};
}

uint8_t Unpack(uint32_t value, Channel c) {
  if (c.max == 0) return 0;
  return static_cast<uint8_t>((uint64_t{(value >> c.shift) & c.max} * 255 + c.max / 2) / c.max);
}

uint32_t Pack(uint8_t v, Channel c) {
  return static_cast<uint32_t>((uint64_t{v} * c.max + 127) / 255) << c.shift;
}

// The screen pixels one target pixel covers, and how much of it each. In
// units of 1 / size of a screen pixel, target pixel p spans [p * screen,
// (p + 1) * screen) and screen pixel s spans [s * size, (s + 1) * size):
// the overlaps are whole numbers and add up to `screen` for every p.
struct Span {
  long long first, last, start, end, size;
  long long Weight(long long s) const { return std::min(end, (s + 1) * size) - std::max(start, s * size); }
};

Span SpanOf(long long p, long long screen, long long size) {
  const long long start = p * screen, end = start + screen;
  return {start / size, (end - 1) / size, start, end, size};
}

template <int Bytes>
void StoreAt(uint8_t* out, uint32_t value) {
  const StoredValue s = Store(value, Bytes);
  std::memcpy(out, s.bytes, Bytes);
}

void StoreAt(uint8_t* out, int bytes, uint32_t value) {
  switch (bytes) {
    case 1: StoreAt<1>(out, value); break;
    case 2: StoreAt<2>(out, value); break;
    case 3: StoreAt<3>(out, value); break;
    default: StoreAt<4>(out, value); break;
  }
}

// A weighted sum of linear light as a pixel value: each channel's sum times
// `inverse` (one over the weights' total), rounded, back to 8 bits, packed.
template <typename Acc>
uint32_t MixedValue(const LightTables& light, const Acc sum[3], double inverse, const Channel channels[3]) {
  uint32_t value = 0;
  for (int i = 0; i < 3; ++i) {
    // The sum is never negative, so adding a half rounds to nearest, without
    // a call to lround for every channel of every pixel.
    // NOLINTNEXTLINE(bugprone-incorrect-roundings)
    const auto index = static_cast<long long>(static_cast<double>(sum[i]) * inverse + 0.5);
    value |= Pack(light.channel[std::min<long long>(index, LinearMax)], channels[i]);
  }
  return value;
}

// Scaled down through colour masks: each target pixel the linear-light
// average of the screen pixels it covers. Painted in strips of columns whose
// first screen column is worked out once for every row, and in `Acc`, 32
// bits wherever the sums fit, as they do for the 640 x 480 screen.
template <typename Acc>
void MixScaledDown(const PixelTarget& target, const Placement& at, const uint8_t* screen, long long sw,
                   long long sh, const PixelRect& rect, const uint32_t linear[16][3],
                   const Channel channels[3]) {
  const long long w = at.width, h = at.height;
  const LightTables& light = Light();
  const double inverse = 1.0 / static_cast<double>(sw * sh);
  const int bpp = target.bytesPerPixel;
  constexpr int Strip = 256;
  long long firsts[Strip];
  for (long long x1 = rect.x; x1 < rect.x + rect.width; x1 += Strip) {
    const long long x2 = std::min(x1 + Strip, static_cast<long long>(rect.x) + rect.width);
    for (long long tx = x1; tx < x2; ++tx) firsts[tx - x1] = (tx - at.left) * sw / w;
    for (long long ty = rect.y; ty < rect.y + rect.height; ++ty) {
      const Span down = SpanOf(ty - at.top, sh, h);
      uint8_t* out = target.pixels + ty * target.pitch + x1 * bpp;
      for (long long tx = x1; tx < x2; ++tx, out += bpp) {
        const long long start = (tx - at.left) * sw, end = start + sw, first = firsts[tx - x1];
        Acc sum[3] = {0, 0, 0};
        for (long long sy = down.first; sy <= down.last; ++sy) {
          const Acc wy = static_cast<Acc>(down.Weight(sy));
          const uint8_t* row = screen + sy * sw;
          for (long long sx = first, edge = first * w; edge < end; ++sx, edge += w) {
            const Acc weight = wy * static_cast<Acc>(std::min(end, edge + w) - std::max(start, edge));
            const uint32_t* l = linear[row[sx] & 15];
            sum[0] += weight * l[0];
            sum[1] += weight * l[1];
            sum[2] += weight * l[2];
          }
        }
        StoreAt(out, bpp, MixedValue(light, sum, inverse, channels));
      }
    }
  }
}

// Scaled down with no colour masks: each target pixel the colour that
// covers most of it.
void PickScaledDown(const PixelTarget& target, const Placement& at, const uint8_t* screen, long long sw,
                    long long sh, const PixelRect& rect, const uint32_t values[16]) {
  const int bpp = target.bytesPerPixel;
  for (long long ty = rect.y; ty < rect.y + rect.height; ++ty) {
    const Span down = SpanOf(ty - at.top, sh, at.height);
    uint8_t* out = target.pixels + ty * target.pitch + static_cast<long long>(rect.x) * bpp;
    for (long long tx = rect.x; tx < rect.x + rect.width; ++tx, out += bpp) {
      const Span across = SpanOf(tx - at.left, sw, at.width);
      uint64_t cover[16] = {};
      for (long long sy = down.first; sy <= down.last; ++sy) {
        const uint64_t wy = static_cast<uint64_t>(down.Weight(sy));
        const uint8_t* row = screen + sy * sw;
        for (long long sx = across.first; sx <= across.last; ++sx)
          cover[row[sx] & 15] += wy * static_cast<uint64_t>(across.Weight(sx));
      }
      StoreAt(out, bpp, values[std::max_element(cover, cover + 16) - cover]);
    }
  }
}

// --- Filled: sharp between whole scales --------------------------------------

// One target pixel of a picture scaled up along one side, in the units of
// Span: the screen pixel that covers its start, and how much of it that
// pixel covers, of `screen` units in all; the next screen pixel covers the
// rest. A target pixel no seam falls inside has all of it from one.
struct Tap {
  long long first, weight;
};

Tap TapOf(long long p, long long screen, long long size) {
  const long long start = p * screen, first = start / size;
  return {first, std::min((first + 1) * size, start + screen) - start};
}

// One target row of a picture scaled up, from screen rows `upper` and
// `lower` (the same row when no seam falls inside it), weighted wy[0] and
// wy[1]. A pixel that a single colour covers is that colour's value exactly,
// as at a whole scale; only one a seam between two colours falls inside is
// mixed, in linear light, by how much of it each covers.
template <int Bytes>
void SharpRow(uint8_t* out, const std::vector<Tap>& across, const uint8_t* upper, const uint8_t* lower,
              const long long wy[2], long long sw, double inverse, const StoredValue stored[16],
              const uint32_t linear[16][3], const Channel channels[3]) {
  const LightTables& light = Light();
  for (const Tap& a : across) {
    const long long second = a.weight < sw ? a.first + 1 : a.first;
    const int colours[4] = {upper[a.first] & 15, upper[second] & 15, lower[a.first] & 15, lower[second] & 15};
    if (colours[0] == colours[1] && colours[0] == colours[2] && colours[0] == colours[3]) {
      std::memcpy(out, stored[colours[0]].bytes, Bytes);
      out += Bytes;
      continue;
    }
    const long long wx[2] = {a.weight, sw - a.weight};
    uint64_t sum[3] = {0, 0, 0};
    for (int k = 0; k < 4; ++k) {
      const uint64_t weight = static_cast<uint64_t>(wx[k & 1] * wy[k >> 1]);
      const uint32_t* l = linear[colours[k]];
      sum[0] += weight * l[0];
      sum[1] += weight * l[1];
      sum[2] += weight * l[2];
    }
    StoreAt<Bytes>(out, MixedValue(light, sum, inverse, channels));
    out += Bytes;
  }
}

// Scaled up through colour masks: each target pixel covers at most two
// screen pixels a side. Rows that lie wholly in the same screen row are
// alike: the first is painted, the rest copied.
void PaintSharp(const PixelTarget& target, const Placement& at, const uint8_t* screen, long long sw,
                long long sh, const PixelRect& rect, const uint32_t values[16], const uint32_t linear[16][3],
                const Channel channels[3]) {
  const double inverse = 1.0 / static_cast<double>(sw * sh);
  const int bpp = target.bytesPerPixel;
  const size_t rowBytes = static_cast<size_t>(rect.width) * static_cast<size_t>(bpp);
  StoredValue stored[16];
  for (int c = 0; c < 16; ++c) stored[c] = Store(values[c], bpp);
  std::vector<Tap> across(static_cast<size_t>(rect.width));
  for (int i = 0; i < rect.width; ++i) across[i] = TapOf(rect.x + i - at.left, sw, at.width);
  const uint8_t* previous = nullptr;
  long long previousRow = -1;
  for (long long ty = rect.y; ty < rect.y + rect.height; ++ty) {
    const Tap down = TapOf(ty - at.top, sh, at.height);
    uint8_t* out = target.pixels + ty * target.pitch + static_cast<long long>(rect.x) * bpp;
    const bool wholeRow = down.weight == sh;
    if (wholeRow && down.first == previousRow) {
      std::memcpy(out, previous, rowBytes);
      continue;
    }
    previous = out;
    previousRow = wholeRow ? down.first : -1;
    const uint8_t* upper = screen + down.first * sw;
    // A row that lies wholly in one screen row reads no row below it, which
    // may be past the screen.
    const uint8_t* lower = wholeRow ? upper : upper + sw;
    const long long wy[2] = {down.weight, sh - down.weight};
    switch (bpp) {
      case 1: SharpRow<1>(out, across, upper, lower, wy, sw, inverse, stored, linear, channels); break;
      case 2: SharpRow<2>(out, across, upper, lower, wy, sw, inverse, stored, linear, channels); break;
      case 3: SharpRow<3>(out, across, upper, lower, wy, sw, inverse, stored, linear, channels); break;
      default: SharpRow<4>(out, across, upper, lower, wy, sw, inverse, stored, linear, channels); break;
    }
  }
}

// Mixed pixels are packed from their colour channels alone: alpha set
// after them, opaque.
void Opaque(const PixelTarget& target, const PixelRect& rect) {
  for (int y = rect.y; y < rect.y + rect.height; ++y) {
    uint8_t* out = target.pixels + static_cast<ptrdiff_t>(y) * target.pitch +
                   static_cast<ptrdiff_t>(rect.x) * target.bytesPerPixel;
    for (int x = 0; x < rect.width; ++x, out += target.bytesPerPixel)
      StoreAt(out, target.bytesPerPixel, Load(out, target.bytesPerPixel) | target.alphaMask);
  }
}

PixelRect PaintScaled(const PixelTarget& target, const Placement& at, const uint8_t* screen, int screenWidth,
                      int screenHeight, long long ax1, long long ay1, long long ax2, long long ay2,
                      const uint32_t values[16]) {
  const long long w = at.width, h = at.height, sw = screenWidth, sh = screenHeight;
  if (w <= 0 || h <= 0 || sw > MaxScaledSide || sh > MaxScaledSide) return {0, 0, 0, 0};
  // The area outward to whole target pixels, then what of it the target holds.
  const long long tx1 = std::max(at.left + ax1 * w / sw, 0LL);
  const long long ty1 = std::max(at.top + ay1 * h / sh, 0LL);
  const long long tx2 = std::min(at.left + (ax2 * w + sw - 1) / sw, static_cast<long long>(target.width));
  const long long ty2 = std::min(at.top + (ay2 * h + sh - 1) / sh, static_cast<long long>(target.height));
  if (tx1 >= tx2 || ty1 >= ty2) return {0, 0, 0, 0};
  const PixelRect rect{static_cast<int>(tx1), static_cast<int>(ty1), static_cast<int>(tx2 - tx1),
                       static_cast<int>(ty2 - ty1)};

  const Channel channels[3] = {ChannelOf(target.redMask), ChannelOf(target.greenMask),
                               ChannelOf(target.blueMask)};
  if (channels[0].max == 0 && channels[1].max == 0 && channels[2].max == 0) {
    PickScaledDown(target, at, screen, sw, sh, rect, values);
    return rect;
  }
  const LightTables& light = Light();
  uint32_t linear[16][3];
  for (int c = 0; c < 16; ++c)
    for (int i = 0; i < 3; ++i) linear[c][i] = light.linear[Unpack(values[c], channels[i])];
  if (w >= sw && h >= sh)
    PaintSharp(target, at, screen, sw, sh, rect, values, linear, channels);
  else if (sw * sh * LinearMax <= 0xFFFFFFFFLL)
    MixScaledDown<uint32_t>(target, at, screen, sw, sh, rect, linear, channels);
  else
    MixScaledDown<uint64_t>(target, at, screen, sw, sh, rect, linear, channels);
  if (target.alphaMask != 0) Opaque(target, rect);
  return rect;
}

// Fills a rectangle of the target (inside it) with one value.
template <int Bytes>
void StoreRun(uint8_t* out, int count, const StoredValue& stored) {
  for (int i = 0; i < count; ++i, out += Bytes) std::memcpy(out, stored.bytes, Bytes);
}

// One value over a rectangle of the target: the first row a pixel at a
// time, the others copies of it (a whole window's black is 5 MB at
// 1280 x 1024, and a store of unknown size a pixel took milliseconds).
void Fill(const PixelTarget& target, int x, int y, int width, int height, uint32_t value) {
  if (width <= 0 || height <= 0) return;
  const int bpp = target.bytesPerPixel;
  const StoredValue stored = Store(value, bpp);
  uint8_t* first = target.pixels + static_cast<long long>(y) * target.pitch + static_cast<long long>(x) * bpp;
  switch (bpp) {
    case 1: StoreRun<1>(first, width, stored); break;
    case 2: StoreRun<2>(first, width, stored); break;
    case 3: StoreRun<3>(first, width, stored); break;
    default: StoreRun<4>(first, width, stored); break;
  }
  const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(bpp);
  for (int ty = 1; ty < height; ++ty)
    std::memcpy(first + static_cast<long long>(ty) * target.pitch, first, rowBytes);
}

}  // namespace

void FillTarget(const PixelTarget& target, uint32_t value) {
  Fill(target, 0, 0, target.width, target.height, value);
}

int FitScale(int areaWidth, int areaHeight, int pictureWidth, int pictureHeight) {
  if (pictureWidth <= 0 || pictureHeight <= 0 || areaWidth <= 0 || areaHeight <= 0) return 0;
  return std::min(areaWidth / pictureWidth, areaHeight / pictureHeight);
}

uint8_t Intensity8(uint8_t sixBit) {
  const int v = sixBit & 63;
  return static_cast<uint8_t>((v * 255 * 2 + 63) / 126);
}

Placement CentrePicture(int targetWidth, int targetHeight, int pictureWidth, int pictureHeight, int scale) {
  // An odd spare pixel goes to the right and the bottom, also when the
  // picture overhangs the target (the division rounds down, not to zero).
  auto floorHalf = [](long long v) { return v >= 0 ? v / 2 : -((1 - v) / 2); };
  const long long left = floorHalf(targetWidth - static_cast<long long>(pictureWidth) * scale);
  const long long top = floorHalf(targetHeight - static_cast<long long>(pictureHeight) * scale);
  return {scale, static_cast<int>(left), static_cast<int>(top)};
}

namespace {

// The picture at the largest size of its shape in the target: the side that
// runs out first is filled; the other follows the picture's shape, rounded,
// and never beyond the target. Centred, at scale 0.
Placement ShapeFit(int targetWidth, int targetHeight, int pictureWidth, int pictureHeight) {
  const long long tw = targetWidth, th = targetHeight, pw = pictureWidth, ph = pictureHeight;
  long long w = tw, h = th;
  if (tw * ph <= th * pw)
    h = std::clamp((tw * ph + pw / 2) / pw, 1LL, th);
  else
    w = std::clamp((th * pw + ph / 2) / ph, 1LL, tw);
  return {0, static_cast<int>((tw - w) / 2), static_cast<int>((th - h) / 2), static_cast<int>(w),
          static_cast<int>(h)};
}

}  // namespace

Placement FitPicture(int targetWidth, int targetHeight, int pictureWidth, int pictureHeight) {
  if (targetWidth <= 0 || targetHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0)
    return {0, 0, 0, 0, 0};
  const int scale = FitScale(targetWidth, targetHeight, pictureWidth, pictureHeight);
  if (scale >= 1) return CentrePicture(targetWidth, targetHeight, pictureWidth, pictureHeight, scale);
  return ShapeFit(targetWidth, targetHeight, pictureWidth, pictureHeight);
}

Placement FillPicture(int targetWidth, int targetHeight, int pictureWidth, int pictureHeight) {
  const Placement fit = FitPicture(targetWidth, targetHeight, pictureWidth, pictureHeight);
  if (fit.scale == 0) return fit;
  const Placement filled = ShapeFit(targetWidth, targetHeight, pictureWidth, pictureHeight);
  // A size that is a whole scale is painted as one, exactly.
  if (filled.width == pictureWidth * fit.scale && filled.height == pictureHeight * fit.scale) return fit;
  return filled;
}

Placement PlacePicture(PictureFit fit, int targetWidth, int targetHeight, int pictureWidth,
                       int pictureHeight) {
  return fit == PictureFit::Fill ? FillPicture(targetWidth, targetHeight, pictureWidth, pictureHeight)
                                 : FitPicture(targetWidth, targetHeight, pictureWidth, pictureHeight);
}

PixelRect PaintPicture(const PixelTarget& target, const Placement& at, const uint8_t* screen, int screenWidth,
                       int screenHeight, PixelRect area, const uint32_t values[16]) {
  const int bpp = target.bytesPerPixel;
  const int s = at.scale;
  if (target.pixels == nullptr || screen == nullptr || s < 0 || bpp < 1 || bpp > 4) return {0, 0, 0, 0};

  // The area on the screen, then where it lands, then what of that the
  // target holds; 64-bit so that no placement can overflow.
  const long long ax1 = std::max(area.x, 0), ay1 = std::max(area.y, 0);
  const long long ax2 =
      std::min(static_cast<long long>(area.x) + area.width, static_cast<long long>(screenWidth));
  const long long ay2 =
      std::min(static_cast<long long>(area.y) + area.height, static_cast<long long>(screenHeight));
  if (ax1 >= ax2 || ay1 >= ay2) return {0, 0, 0, 0};
  if (s == 0) return PaintScaled(target, at, screen, screenWidth, screenHeight, ax1, ay1, ax2, ay2, values);
  const long long tx1 = std::max(at.left + ax1 * s, 0LL);
  const long long ty1 = std::max(at.top + ay1 * s, 0LL);
  const long long tx2 = std::min(at.left + ax2 * s, static_cast<long long>(target.width));
  const long long ty2 = std::min(at.top + ay2 * s, static_cast<long long>(target.height));
  if (tx1 >= tx2 || ty1 >= ty2) return {0, 0, 0, 0};

  StoredValue stored[16];
  for (int c = 0; c < 16; ++c) stored[c] = Store(values[c], bpp);

  const int count = static_cast<int>(tx2 - tx1);
  const size_t rowBytes = static_cast<size_t>(count) * static_cast<size_t>(bpp);
  const int sx = static_cast<int>((tx1 - at.left) / s), phase = static_cast<int>((tx1 - at.left) % s);
  uint8_t* previous = nullptr;
  for (long long ty = ty1; ty < ty2; ++ty) {
    uint8_t* out = target.pixels + ty * target.pitch + tx1 * bpp;
    // The rows of one screen row are alike: paint the first, copy the rest.
    if (previous != nullptr && (ty - at.top) % s != 0) {
      std::memcpy(out, previous, rowBytes);
      previous = out;
      continue;
    }
    const uint8_t* source = screen + ((ty - at.top) / s) * screenWidth;
    switch (bpp) {
      case 1: PaintRow<1>(out, count, source, sx, phase, s, stored); break;
      case 2: PaintRow<2>(out, count, source, sx, phase, s, stored); break;
      case 3: PaintRow<3>(out, count, source, sx, phase, s, stored); break;
      default: PaintRow<4>(out, count, source, sx, phase, s, stored); break;
    }
    previous = out;
  }
  return {static_cast<int>(tx1), static_cast<int>(ty1), count, static_cast<int>(ty2 - ty1)};
}

Placement PaintWholeTarget(const PixelTarget& target, const uint8_t* screen, int screenWidth,
                           int screenHeight, const uint32_t values[16], uint32_t black, PictureFit fit) {
  const Placement at = PlacePicture(fit, target.width, target.height, screenWidth, screenHeight);
  if (target.pixels == nullptr || target.bytesPerPixel < 1 || target.bytesPerPixel > 4) return at;
  const int w = at.scale > 0 ? screenWidth * at.scale : at.width;
  const int h = at.scale > 0 ? screenHeight * at.scale : at.height;
  // Black only where the picture is not: above, below, left and right.
  Fill(target, 0, 0, target.width, at.top, black);
  Fill(target, 0, at.top + h, target.width, target.height - at.top - h, black);
  Fill(target, 0, at.top, at.left, h, black);
  Fill(target, at.left + w, at.top, target.width - at.left - w, h, black);
  const PixelRect painted =
      PaintPicture(target, at, screen, screenWidth, screenHeight, {0, 0, screenWidth, screenHeight}, values);
  // A screen too large to scale paints nothing: its place is black too,
  // not whatever the memory held.
  if (painted.width == 0) Fill(target, at.left, at.top, w, h, black);
  return at;
}

uint32_t PixelValueOf(Rgb6 colour, const ChannelMasks& masks) {
  // Up to 8 bits the intensity's top bits, as SDL_MapRGB and X map them;
  // mixing unpacks and packs those back to the same value. Above, the
  // intensity scaled to the channel's range as a mixed pixel is packed, so
  // that full white is all ones and an unmixed colour the same value at
  // any scale: shifted, it would come back from a mixing one step lower.
  auto place = [](uint8_t sixBit, uint32_t mask) -> uint32_t {
    if (mask == 0) return 0;
    const Channel c = ChannelOf(mask);
    const int bits = std::popcount(c.max);
    const uint32_t v = Intensity8(sixBit);
    return bits > 8 ? Pack(static_cast<uint8_t>(v), c) : (v >> (8 - bits)) << c.shift;
  };
  return place(colour.red, masks.red) | place(colour.green, masks.green) | place(colour.blue, masks.blue) |
         masks.alpha;
}

PixelRect Union(const PixelRect& a, const PixelRect& b) {
  if (a.width <= 0 || a.height <= 0) return b;
  if (b.width <= 0 || b.height <= 0) return a;
  const int x1 = std::min(a.x, b.x), y1 = std::min(a.y, b.y);
  const int x2 = std::max(a.x + a.width, b.x + b.width), y2 = std::max(a.y + a.height, b.y + b.height);
  return {x1, y1, x2 - x1, y2 - y1};
}

PixelRect AreaToPaint(PendingPicture& pending, const ChannelMasks& masks, uint32_t values[16]) {
  for (int c = 0; c < 16; ++c) values[c] = PixelValueOf(ShownColour(c), masks);
  const Damage damage = TakeDamage();
  pending.area = Union(pending.area, {damage.x, damage.y, damage.width, damage.height});
  pending.paletteChanged = pending.paletteChanged || damage.paletteChanged;
  const bool recolour = pending.paletteChanged && !std::equal(values, values + 16, pending.shownValues);
  if (pending.whole || recolour) return {0, 0, ScreenWidth(), ScreenHeight()};
  return pending.area;
}

void MarkShown(PendingPicture& pending, const uint32_t values[16]) {
  pending.area = {0, 0, 0, 0};
  pending.paletteChanged = false;
  pending.whole = false;
  std::copy(values, values + 16, pending.shownValues);
}
