// screen_check - compares a screenshot of the X server with a --snapshot of
// the clock, for the end-to-end tests. The screenshot is raw 8-bit RGB
// (ImageMagick's "rgb:" format), of the whole 640 x 480 root window unless
// a size is given.
//
//   same SNAPSHOT.png SHOT.rgb
//       exit 0 when every pixel of the shot is its snapshot colour number in
//       the snapshot's palette; otherwise prints how many differ, exit 1.
//   fitted SNAPSHOT.png SHOT.rgb WIDTH HEIGHT
//       the same for a WIDTH x HEIGHT shot, which must show the snapshot
//       fitted there, centred on black: at the largest whole scale, each
//       snapshot pixel a block of its colour; or where it does not fit,
//       scaled down to the largest size of its shape, each pixel the
//       average in linear light of the snapshot pixels it covers (within
//       two of 255 a channel). Both are worked out here, not by the
//       clock's painter.
//   placed SNAPSHOT.png SHOT.rgb WIDTH HEIGHT X,Y,W,H...
//       a WIDTH x HEIGHT shot in which each area X,Y,W,H (a window, or a
//       monitor's part of one) shows the snapshot at the largest whole scale
//       that fits it, centred on black; an area smaller than the picture
//       shows it scaled down, as fitted does. Prints what differs, exit 1.
//   found SNAPSHOT.png SHOT.rgb WIDTH HEIGHT SCALE
//       where in a WIDTH x HEIGHT shot the snapshot shows at whole SCALE,
//       exactly: prints the top-left corner as X,Y (the first, row by row),
//       exit 1 when it shows nowhere. For a window the compositor placed.
//   filled SNAPSHOT.png SHOT.rgb WIDTH HEIGHT [X,Y,W,H...]
//       a WIDTH x HEIGHT shot in which each area (the whole shot when none
//       is given) shows the snapshot filled: at the largest 4 : 3 size that
//       fits, worked out here, centred on black. Each pixel shown that no
//       seam between two of the snapshot's pixels falls inside must be its
//       snapshot colour exactly; one that a seam falls inside, a mix of the
//       colours it covers (each channel between theirs). An area smaller
//       than the picture shows it scaled down, as fitted does. Prints the
//       size and place of each, and what differs (exit 1).
//   theme SNAPSHOT.png SHOT.rgb X Y W H
//       looks at that part of the shot, where the snapshot's colour numbers
//       say what each pixel is. Colours 0 and 15 must show black and white,
//       and colours 1 to 14 the colour of some theme (else exit 1). Prints
//       "theme N" when all of 1 to 14 show theme N's table, "mixed" when
//       not one table explains them all.
#include <algorithm>  // std::min, std::max, std::clamp
#include <cmath>      // pow, lround: light, and the DAC's 6 bits as 8
#include <cstdio>     // printing, reading the shot, the areas
#include <cstdlib>    // atoi
#include <cstring>    // strcmp
#include <string>     // error texts
#include <utility>    // std::pair
#include <vector>     // the shot

#include "platform/formats/png_snapshot.h"  // ReadPngSnapshot
#include "themes/themes.h"                  // the theme tables

namespace {

struct Shot {
  int width = 640, height = 480;
  std::vector<uint8_t> rgb;
};

bool ReadShot(const char* path, Shot& shot) {
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  shot.rgb.resize(static_cast<size_t>(shot.width) * shot.height * 3);
  const size_t got = std::fread(shot.rgb.data(), 1, shot.rgb.size(), file);
  const bool more = std::fgetc(file) != EOF;
  std::fclose(file);
  return got == shot.rgb.size() && !more;
}

bool Shows(const uint8_t* p, Rgb8 c) { return p[0] == c.red && p[1] == c.green && p[2] == c.blue; }

// The pictures expected are worked out here, with nothing of the painter's:
// a check built on the code it checks passes whatever that code does.

// A 6-bit DAC value as 8 bits, the nearest of 0..255.
uint8_t Dac8(uint8_t sixBit) { return static_cast<uint8_t>(std::lround((sixBit & 63) * 255.0 / 63.0)); }

Rgb8 ThemeColour(int theme, int colour) {
  const PaletteEntry& e = Themes[theme - 1].Shades[colour];
  return {Dac8(e.Red), Dac8(e.Green), Dac8(e.Blue)};
}

// sRGB's curve, both ways, on 0..1.
double ToLinear(uint8_t channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
uint8_t FromLinear(double l) {
  const double c = l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
  return static_cast<uint8_t>(std::lround(std::clamp(c, 0.0, 1.0) * 255));
}

// The largest size of the 4 : 3 picture in W x H: the side that runs out
// first is filled, the other rounded to the shape. Centred.
struct Fit {
  long long width, height, left, top;
};
Fit ShapeIn(long long w, long long h) {
  long long pw = w, ph = h;
  if (w * 480 <= h * 640)
    ph = (w * 480 + 320) / 640;
  else
    pw = (h * 640 + 240) / 480;
  return {pw, ph, (w - pw) / 2, (h - ph) / 2};
}

// How far apart two channels may be in a picture scaled down: what is
// expected is mixed here in floating point, the painter rounds its light
// to 12 bits, which moves a channel by at most one.
constexpr int MixSlack = 2;

int Same(const IndexedImage& snapshot, const Shot& shot) {
  long differ = 0;
  for (size_t i = 0; i < snapshot.pixels.size(); ++i) {
    if (!Shows(&shot.rgb[i * 3], snapshot.palette[snapshot.pixels[i] & 15])) ++differ;
  }
  if (differ == 0) return 0;
  std::printf("%ld pixels differ\n", differ);
  return 1;
}

// One area at the largest whole scale, worked out here rather than asked of
// the painter; the number of pixels that differ.
long WholeScale(const IndexedImage& snapshot, const Shot& shot, int x0, int y0, int w, int h) {
  const int scale = std::min(w / 640, h / 480);
  const int left = x0 + (w - 640 * scale) / 2, top = y0 + (h - 480 * scale) / 2;
  long differ = 0;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) {
      const bool inside = x >= left && y >= top && x < left + 640 * scale && y < top + 480 * scale;
      const size_t at =
          static_cast<size_t>((y - top) / scale) * 640 + static_cast<size_t>((x - left) / scale);
      const Rgb8 want = inside ? snapshot.palette[snapshot.pixels[at] & 15] : Rgb8{0, 0, 0};
      if (!Shows(&shot.rgb[(static_cast<size_t>(y) * shot.width + x) * 3], want)) ++differ;
    }
  }
  return differ;
}

// One area smaller than the picture, which shows it scaled down at the
// largest size of its shape, centred on black: each pixel shown is the
// average of the snapshot's pixels under it, weighted by the part of it each
// covers, in linear light. The number of pixels further off than MixSlack;
// the first few are printed.
long ScaledDown(const IndexedImage& snapshot, const Shot& shot, int x0, int y0, int w, int h) {
  const Fit fit = ShapeIn(w, h);
  double light[16][3];
  for (int c = 0; c < 16; ++c) {
    const Rgb8& p = snapshot.palette[c];
    light[c][0] = ToLinear(p.red);
    light[c][1] = ToLinear(p.green);
    light[c][2] = ToLinear(p.blue);
  }
  // Pixel p shown of a side of `size` spans [p * side, (p + 1) * side) in
  // units of 1 / size of a snapshot pixel; snapshot pixel k spans
  // [k * size, (k + 1) * size).
  auto overlap = [](long long p, long long k, long long size, long long side) {
    return std::max(0LL, std::min((p + 1) * side, (k + 1) * size) - std::max(p * side, k * size));
  };
  long wrong = 0;
  int worst = 0;
  for (long long y = 0; y < h; ++y) {
    for (long long x = 0; x < w; ++x) {
      const uint8_t* p = &shot.rgb[(static_cast<size_t>(y0 + y) * shot.width + x0 + x) * 3];
      uint8_t want[3] = {0, 0, 0};
      const long long px = x - fit.left, py = y - fit.top;
      if (px >= 0 && py >= 0 && px < fit.width && py < fit.height) {
        double sum[3] = {0, 0, 0};
        for (long long sy = py * 480 / fit.height; sy <= ((py + 1) * 480 - 1) / fit.height; ++sy) {
          const long long wy = overlap(py, sy, fit.height, 480);
          for (long long sx = px * 640 / fit.width; sx <= ((px + 1) * 640 - 1) / fit.width; ++sx) {
            const double weight = static_cast<double>(wy * overlap(px, sx, fit.width, 640));
            const double* l = light[snapshot.pixels[sy * 640 + sx] & 15];
            for (int i = 0; i < 3; ++i) sum[i] += weight * l[i];
          }
        }
        for (int i = 0; i < 3; ++i) want[i] = FromLinear(sum[i] / (640.0 * 480.0));
      }
      int off = 0;
      for (int i = 0; i < 3; ++i) off = std::max(off, std::abs(p[i] - want[i]));
      worst = std::max(worst, off);
      if (off > MixSlack && wrong++ < 5)
        std::printf("pixel %lld,%lld shows %d,%d,%d, not about %d,%d,%d\n", x0 + x, y0 + y, p[0], p[1], p[2],
                    want[0], want[1], want[2]);
    }
  }
  if (wrong > 0)
    std::printf(
        "area %d,%d,%d,%d scaled down to %lld x %lld at %lld,%lld: %ld pixels off by more than %d (%d)\n", x0,
        y0, w, h, fit.width, fit.height, x0 + fit.left, y0 + fit.top, wrong, MixSlack, worst);
  return wrong;
}

// The whole shot as the picture fitted into it: at the largest whole scale,
// or scaled down where the picture does not fit.
int Fitted(const IndexedImage& snapshot, const Shot& shot) {
  const bool whole = shot.width >= 640 && shot.height >= 480;
  const long differ = whole ? WholeScale(snapshot, shot, 0, 0, shot.width, shot.height)
                            : ScaledDown(snapshot, shot, 0, 0, shot.width, shot.height);
  if (differ == 0) return 0;
  std::printf("%ld pixels differ\n", differ);
  return 1;
}

// An area X,Y,W,H of the shot; false, said, when the text is none.
bool ReadArea(const char* text, const Shot& shot, int& x0, int& y0, int& w, int& h) {
  if (std::sscanf(text, "%d,%d,%d,%d", &x0, &y0, &w, &h) == 4 && x0 >= 0 && y0 >= 0 && w >= 1 && h >= 1 &&
      x0 + w <= shot.width && y0 + h <= shot.height)
    return true;
  std::printf("%s: no area of the shot\n", text);
  return false;
}

int Placed(const IndexedImage& snapshot, const Shot& shot, char** areas, int count) {
  long differ = 0;
  for (int a = 0; a < count; ++a) {
    int x0 = 0, y0 = 0, w = 0, h = 0;
    if (!ReadArea(areas[a], shot, x0, y0, w, h)) return 1;
    const bool whole = w >= 640 && h >= 480;
    const long here =
        whole ? WholeScale(snapshot, shot, x0, y0, w, h) : ScaledDown(snapshot, shot, x0, y0, w, h);
    if (here > 0)
      std::printf("area %s %s: %ld pixels differ\n", areas[a], whole ? "whole" : "scaled down", here);
    differ += here;
  }
  return differ == 0 ? 0 : 1;
}

// Whether the snapshot at `scale` lies in the shot with its corner at x0, y0:
// a few pixels spread over the picture first, then every one.
bool ShowsAt(const IndexedImage& snapshot, const Shot& shot, int x0, int y0, int scale) {
  auto matches = [&](int x, int y) {
    const size_t at = (static_cast<size_t>(y0 + y) * shot.width + x0 + x) * 3;
    return Shows(&shot.rgb[at],
                 snapshot.palette[snapshot.pixels[static_cast<size_t>(y / scale) * 640 + x / scale] & 15]);
  };
  for (int y = 0; y < 480 * scale; y += 37 * scale)
    for (int x = 0; x < 640 * scale; x += 41 * scale)
      if (!matches(x, y)) return false;
  for (int y = 0; y < 480 * scale; ++y)
    for (int x = 0; x < 640 * scale; ++x)
      if (!matches(x, y)) return false;
  return true;
}

int Found(const IndexedImage& snapshot, const Shot& shot, int scale) {
  if (scale < 1 || 640 * scale > shot.width || 480 * scale > shot.height) {
    std::printf("the picture at scale %d does not fit the shot\n", scale);
    return 1;
  }
  for (int y = 0; y + 480 * scale <= shot.height; ++y)
    for (int x = 0; x + 640 * scale <= shot.width; ++x)
      if (ShowsAt(snapshot, shot, x, y, scale)) {
        std::printf("%d,%d\n", x, y);
        return 0;
      }
  std::printf("the picture at scale %d shows nowhere\n", scale);
  return 1;
}

// One area filled, worked out from the seams: snapshot pixel k of a side of
// `side` pixels spans k * size / side to (k + 1) * size / side pixels
// shown. The number of pixels that are wrong; the first few are printed.
long Filled(const IndexedImage& snapshot, const Shot& shot, int x0, int y0, int w, int h) {
  if (w < 640 || h < 480) return ScaledDown(snapshot, shot, x0, y0, w, h);
  const long long W = w, H = h;
  long long pw = W, ph = H;  // the side that runs out first is filled
  if (W * 480 <= H * 640)
    ph = (W * 480 + 320) / 640;
  else
    pw = (H * 640 + 240) / 480;
  const long long left = (W - pw) / 2, top = (H - ph) / 2;
  std::printf("area %d,%d,%d,%d: the picture %lld x %lld at %lld,%lld\n", x0, y0, w, h, pw, ph, x0 + left,
              y0 + top);
  // The snapshot pixels that pixel p shown of a side covers, first and last.
  auto covered = [](long long p, long long size, long long side) {
    return std::pair{p * side / size, ((p + 1) * side - 1) / size};
  };
  long wrong = 0, mixed = 0;
  for (long long y = 0; y < H; ++y) {
    for (long long x = 0; x < W; ++x) {
      const uint8_t* p = &shot.rgb[(static_cast<size_t>(y0 + y) * shot.width + x0 + x) * 3];
      bool good = true;
      if (x < left || y < top || x >= left + pw || y >= top + ph) {
        good = Shows(p, Rgb8{0, 0, 0});
      } else {
        const auto [sx1, sx2] = covered(x - left, pw, 640);
        const auto [sy1, sy2] = covered(y - top, ph, 480);
        uint8_t low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
        bool one = true;
        const Rgb8 first = snapshot.palette[snapshot.pixels[sy1 * 640 + sx1] & 15];
        for (long long sy = sy1; sy <= sy2; ++sy) {
          for (long long sx = sx1; sx <= sx2; ++sx) {
            const Rgb8 c = snapshot.palette[snapshot.pixels[sy * 640 + sx] & 15];
            one = one && c.red == first.red && c.green == first.green && c.blue == first.blue;
            const uint8_t channels[3] = {c.red, c.green, c.blue};
            for (int i = 0; i < 3; ++i) {
              low[i] = std::min(low[i], channels[i]);
              high[i] = std::max(high[i], channels[i]);
            }
          }
        }
        if (one) {
          good = Shows(p, first);
        } else {
          ++mixed;
          for (int i = 0; i < 3; ++i) good = good && p[i] >= low[i] && p[i] <= high[i];
        }
      }
      if (!good && wrong++ < 5)
        std::printf("pixel %lld,%lld shows %d,%d,%d\n", x0 + x, y0 + y, p[0], p[1], p[2]);
    }
  }
  std::printf("area %d,%d,%d,%d: %ld pixels mixed at seams, %ld wrong\n", x0, y0, w, h, mixed, wrong);
  return wrong;
}

int FilledAreas(const IndexedImage& snapshot, const Shot& shot, char** areas, int count) {
  if (count == 0) return Filled(snapshot, shot, 0, 0, shot.width, shot.height) == 0 ? 0 : 1;
  long wrong = 0;
  for (int a = 0; a < count; ++a) {
    int x0 = 0, y0 = 0, w = 0, h = 0;
    if (!ReadArea(areas[a], shot, x0, y0, w, h)) return 1;
    wrong += Filled(snapshot, shot, x0, y0, w, h);
  }
  return wrong == 0 ? 0 : 1;
}

int WhichTheme(const IndexedImage& snapshot, const Shot& shot, int x0, int y0, int w, int h) {
  if (x0 < 0 || y0 < 0 || w < 1 || h < 1 || x0 + w > shot.width || y0 + h > shot.height) {
    std::printf("the part lies outside the screen\n");
    return 1;
  }
  // Which themes every pixel seen so far agrees with, bit t-1 for theme t.
  unsigned agree = (1u << ThemeCount) - 1;
  bool seen[16] = {};
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) {
      const size_t i = static_cast<size_t>(y) * shot.width + x;
      const int colour = snapshot.pixels[i] & 15;
      const uint8_t* p = &shot.rgb[i * 3];
      seen[colour] = true;
      if (colour == 0 || colour == 15) {
        if (!Shows(p, colour == 0 ? Rgb8{0, 0, 0} : Rgb8{255, 255, 255})) {
          std::printf("colour %d at (%d, %d) shows %d,%d,%d\n", colour, x, y, p[0], p[1], p[2]);
          return 1;
        }
        continue;
      }
      unsigned here = 0;
      for (int t = 1; t <= ThemeCount; ++t) {
        if (Shows(p, ThemeColour(t, colour))) here |= 1u << (t - 1);
      }
      if (here == 0) {
        std::printf("colour %d at (%d, %d) shows %d,%d,%d, which is no theme's\n", colour, x, y, p[0], p[1],
                    p[2]);
        return 1;
      }
      agree &= here;
    }
  }
  for (int c = 1; c <= 14; ++c) {
    if (!seen[c]) {
      std::printf("colour %d is not in the part\n", c);
      return 1;
    }
  }
  for (int t = 1; t <= ThemeCount; ++t) {
    if (agree == 1u << (t - 1)) {
      std::printf("theme %d\n", t);
      return 0;
    }
  }
  std::printf("mixed\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool same = argc == 4 && std::strcmp(argv[1], "same") == 0;
  const bool theme = argc == 8 && std::strcmp(argv[1], "theme") == 0;
  const bool fitted = argc == 6 && std::strcmp(argv[1], "fitted") == 0;
  const bool placed = argc >= 7 && std::strcmp(argv[1], "placed") == 0;
  const bool found = argc == 7 && std::strcmp(argv[1], "found") == 0;
  const bool filled = argc >= 6 && std::strcmp(argv[1], "filled") == 0;
  if (!same && !theme && !fitted && !placed && !found && !filled) {
    std::fprintf(stderr,
                 "usage: screen_check same SNAPSHOT.png SHOT.rgb\n"
                 "       screen_check fitted SNAPSHOT.png SHOT.rgb WIDTH HEIGHT\n"
                 "       screen_check placed SNAPSHOT.png SHOT.rgb WIDTH HEIGHT X,Y,W,H...\n"
                 "       screen_check found SNAPSHOT.png SHOT.rgb WIDTH HEIGHT SCALE\n"
                 "       screen_check filled SNAPSHOT.png SHOT.rgb WIDTH HEIGHT [X,Y,W,H...]\n"
                 "       screen_check theme SNAPSHOT.png SHOT.rgb X Y W H\n");
    return 2;
  }
  IndexedImage snapshot;
  std::string error;
  if (!ReadPngSnapshot(argv[2], snapshot, error) || snapshot.width != 640 || snapshot.height != 480) {
    std::printf("%s: not a 640 x 480 snapshot %s\n", argv[2], error.c_str());
    return 2;
  }
  Shot shot;
  if (fitted || placed || found || filled) {
    shot.width = std::atoi(argv[4]);
    shot.height = std::atoi(argv[5]);
  }
  if (shot.width < 1 || shot.height < 1 || shot.width > 16384 || shot.height > 16384 ||
      !ReadShot(argv[3], shot)) {
    std::printf("%s: not %d x %d raw RGB\n", argv[3], shot.width, shot.height);
    return 2;
  }
  if (same) return Same(snapshot, shot);
  if (fitted) return Fitted(snapshot, shot);
  if (placed) return Placed(snapshot, shot, argv + 6, argc - 6);
  if (found) return Found(snapshot, shot, std::atoi(argv[6]));
  if (filled) return FilledAreas(snapshot, shot, argv + 6, argc - 6);
  return WhichTheme(snapshot, shot, std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]),
                    std::atoi(argv[7]));
}
