#include "platform/picture.h"

#include <algorithm>  // std::min, std::max
#include <bit>        // std::endian, for 3-byte pixels
#include <cstring>    // memcpy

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

// One target row from tx1 to tx2 (exclusive), screen pixel sx entered at
// `phase` of its `scale` copies.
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

}  // namespace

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

PixelRect PaintPicture(const PixelTarget& target, const Placement& at, const uint8_t* screen, int screenWidth,
                       int screenHeight, PixelRect area, const uint32_t values[16]) {
  const int bpp = target.bytesPerPixel;
  const int s = at.scale;
  if (target.pixels == nullptr || screen == nullptr || s < 1 || bpp < 1 || bpp > 4) return {0, 0, 0, 0};

  // The area on the screen, then where it lands, then what of that the
  // target holds; 64-bit so that no placement can overflow.
  const long long ax1 = std::max(area.x, 0), ay1 = std::max(area.y, 0);
  const long long ax2 =
      std::min(static_cast<long long>(area.x) + area.width, static_cast<long long>(screenWidth));
  const long long ay2 =
      std::min(static_cast<long long>(area.y) + area.height, static_cast<long long>(screenHeight));
  if (ax1 >= ax2 || ay1 >= ay2) return {0, 0, 0, 0};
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
