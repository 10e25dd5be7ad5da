// SPDX-License-Identifier: MIT
// mkicon - the desktop and window icons.
//
//   mkicon cut SNAPSHOT.png ICON.png LEFT TOP SIZE
//       a square cut out of a deskclock snapshot, palette and all: the dial
//       itself, for the largest icon
//   mkicon dial ICON.png SIZE
//       a plain dial (ring, marks, two hands) that still reads at 16 px
//   mkicon source ICON.cpp SIZE...
//       the plain dial at each size as colour numbers of one palette in
//       C++, for the window to name (window_icon.h)
//   mkicon maskable ICON.png SIZE
//       the plain dial inside the safe circle of a maskable icon (the
//       middle 80 %), on black to the edges, for a web app's launcher
//
// The plain dial needs no snapshot, so the program can carry it: its
// colours are the red theme's brightest and darkest reds, black and white.
#include <array>    // hand end points
#include <cmath>    // the dial's geometry
#include <cstdio>   // messages, the C++ source
#include <cstdlib>  // strtol
#include <cstring>  // strcmp
#include <string>   // error texts
#include <vector>   // the icons of a source

#include "platform/formats/png_snapshot.h"  // ReadPngSnapshot, WritePngSnapshot

namespace {

constexpr double Pi = 3.14159265358979323846;

// Distance from (px, py) to the segment from the origin to (ex, ey).
double ToSegment(double px, double py, double ex, double ey) {
  const double t = std::fmax(0.0, std::fmin(1.0, (px * ex + py * ey) / (ex * ex + ey * ey)));
  return std::hypot(px - t * ex, py - t * ey);
}

// The clock at 10:08 as in the large icons, reduced to what stays legible
// when every pixel counts: a red ring on dark red, a black face, a white
// mark at 12, 3, 6 and 9 (all twelve from 32 px), white hour and minute
// hands, and a red second hand from 32 px. Each pixel is tested at its
// centre, so the shapes stay crisp instead of blurring into the background.
IndexedImage PlainDial(int size) {
  IndexedImage icon;
  icon.width = icon.height = size;
  constexpr uint8_t black = 0, red = 1, darkRed = 2, white = 3;
  icon.palette[black] = {0, 0, 0};
  icon.palette[red] = {243, 0, 0};
  icon.palette[darkRed] = {109, 0, 0};
  icon.palette[white] = {255, 255, 255};
  icon.pixels.assign(static_cast<size_t>(size) * size, black);
  const double radius = size / 2.0, ring = std::fmax(1.4, size / 14.0);
  const double line = size < 32 ? 0.75 : size / 36.0;  // half a hand's width
  const bool detailed = size >= 32;
  const auto hand = [&](double turns, double length) {
    return std::array<double, 2>{std::sin(2 * Pi * turns) * length, -std::cos(2 * Pi * turns) * length};
  };
  const auto hourHand = hand((10 + 8 / 60.0) / 12, radius * 0.5);
  const auto minuteHand = hand(8 / 60.0, radius * 0.78);
  const auto secondHand = hand(36 / 60.0, radius * 0.8);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double px = x + 0.5 - radius, py = y + 0.5 - radius;
      const double r = std::hypot(px, py);
      uint8_t colour = darkRed;
      if (r <= radius - 0.25) colour = red;
      if (r <= radius - 0.25 - ring) {
        colour = black;
        const double angle = std::atan2(px, -py) / (2 * Pi) * 12;  // in hours, 0 at the top
        const double nearestHour = std::round(angle);
        const bool quarter = static_cast<long>(nearestHour) % 3 == 0;
        const double across = std::fabs(angle - nearestHour) * 2 * Pi / 12 * r;
        const double markFrom = radius - ring - (quarter ? radius * 0.28 : radius * 0.14);
        if ((quarter || detailed) && r >= markFrom && across <= (quarter ? line * 1.3 : line)) colour = white;
        if (ToSegment(px, py, hourHand[0], hourHand[1]) <= line * 1.4 ||
            ToSegment(px, py, minuteHand[0], minuteHand[1]) <= line)
          colour = white;
        if (detailed && ToSegment(px, py, secondHand[0], secondHand[1]) <= line * 0.6) colour = red;
      }
      icon.pixels[static_cast<size_t>(y) * size + x] = colour;
    }
  }
  return icon;
}

// The plain dial at 76 % of `size`, inside the circle of 80 % that every
// launcher's mask keeps, on black: the launcher cuts its own shape out of
// the black.
IndexedImage MaskableDial(int size) {
  const int inner = size * 19 / 25;
  const IndexedImage dial = PlainDial(inner);
  IndexedImage icon;
  icon.width = icon.height = size;
  icon.palette = dial.palette;
  icon.pixels.assign(static_cast<size_t>(size) * size, 0);  // 0 is black
  const int offset = (size - inner) / 2;
  const double radius = inner / 2.0;
  for (int y = 0; y < inner; ++y) {
    for (int x = 0; x < inner; ++x) {
      // The dial's dark red corners stay black.
      if (std::hypot(x + 0.5 - radius, y + 0.5 - radius) > radius - 0.25) continue;
      icon.pixels[static_cast<size_t>(y + offset) * size + x + offset] =
          dial.pixels[static_cast<size_t>(y) * inner + x];
    }
  }
  return icon;
}

// The icons as C++: one palette (the plain dial's, 0xAARRGGBB) and each
// icon's colour numbers, row by row, a byte a pixel.
// Written beside the path and renamed over it, so a failed run leaves no
// half a file for the next build to take as done.
bool WriteSource(const std::string& path, const std::vector<IndexedImage>& icons) {
  const std::string partial = path + ".partial";
  FILE* out = std::fopen(partial.c_str(), "w");
  if (out == nullptr) return false;
  const IndexedImage& first = icons.front();
  std::fprintf(out,
               "// Generated by tools/mkicon. Do not edit.\n"
               "#include \"platform/x11/window_icon.h\"\n\n"
               "extern const uint32_t WindowIconPalette[4] = {");
  for (int c = 0; c < 4; ++c) {
    const Rgb8 colour = first.palette[c];
    std::fprintf(out, "%s0xFF%02X%02X%02Xu", c == 0 ? "" : ", ", colour.red, colour.green, colour.blue);
  }
  std::fprintf(out, "};\n");
  for (const IndexedImage& icon : icons) {
    std::fprintf(out, "\nstatic const uint8_t Icon%d[] = {", icon.width);
    for (size_t i = 0; i < icon.pixels.size(); ++i)
      std::fprintf(out, "%s%d,", i % 32 == 0 ? "\n  " : " ", icon.pixels[i] & 3);
    std::fprintf(out, "\n};\n");
  }
  std::fprintf(out, "\nextern const WindowIcon WindowIcons[] = {");
  for (const IndexedImage& icon : icons) std::fprintf(out, "{%d, Icon%d}, ", icon.width, icon.width);
  std::fprintf(out, "};\nextern const int WindowIconCount = %zu;\n", icons.size());
  const bool written = std::ferror(out) == 0;
  if (std::fclose(out) == 0 && written && std::rename(partial.c_str(), path.c_str()) == 0) return true;
  std::remove(partial.c_str());
  return false;
}

long Number(const char* text) { return std::strtol(text, nullptr, 10); }

int Usage() {
  std::fprintf(stderr,
               "usage: mkicon cut SNAPSHOT.png ICON.png LEFT TOP SIZE\n"
               "       mkicon dial ICON.png SIZE\n"
               "       mkicon source ICON.cpp SIZE...\n"
               "       mkicon maskable ICON.png SIZE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  const bool cut = std::strcmp(argv[1], "cut") == 0;
  const bool dial = std::strcmp(argv[1], "dial") == 0, source = std::strcmp(argv[1], "source") == 0;
  const bool maskable = std::strcmp(argv[1], "maskable") == 0;
  if (!(cut && argc == 7) && !((dial || maskable) && argc == 4) && !source) return Usage();
  if (source) {
    std::vector<IndexedImage> icons;
    for (int i = 3; i < argc; ++i) {
      const long across = Number(argv[i]);
      if (across < 8 || across > 1024) {
        std::fprintf(stderr, "mkicon: a plain dial is 8 to 1024 pixels across\n");
        return 1;
      }
      icons.push_back(PlainDial(static_cast<int>(across)));
    }
    if (!WriteSource(argv[2], icons)) {
      std::fprintf(stderr, "mkicon: %s: cannot write\n", argv[2]);
      return 1;
    }
    return 0;
  }

  const char* output = argv[cut ? 3 : 2];
  const long size = Number(argv[cut ? 6 : 3]);
  IndexedImage icon;
  std::string error;
  if (cut) {
    IndexedImage snapshot;
    if (!ReadPngSnapshot(argv[2], snapshot, error)) {
      std::fprintf(stderr, "mkicon: %s: %s\n", argv[2], error.c_str());
      return 1;
    }
    const long left = Number(argv[4]), top = Number(argv[5]);
    if (left < 0 || top < 0 || size < 1 || left + size > snapshot.width || top + size > snapshot.height) {
      std::fprintf(stderr, "mkicon: the square does not lie inside the %d x %d snapshot\n", snapshot.width,
                   snapshot.height);
      return 1;
    }
    icon.width = icon.height = static_cast<int>(size);
    icon.palette = snapshot.palette;
    icon.pixels.resize(static_cast<size_t>(size) * size);
    for (long y = 0; y < size; ++y) {
      for (long x = 0; x < size; ++x) {
        icon.pixels[y * size + x] = snapshot.pixels[(top + y) * snapshot.width + left + x];
      }
    }
  } else {
    if (size < 8 || size > 1024) {
      std::fprintf(stderr, "mkicon: a plain dial is 8 to 1024 pixels across\n");
      return 1;
    }
    icon = maskable ? MaskableDial(static_cast<int>(size)) : PlainDial(static_cast<int>(size));
  }
  if (!WritePngSnapshot(output, icon, error)) {
    std::fprintf(stderr, "mkicon: %s: %s\n", output, error.c_str());
    return 1;
  }
  return 0;
}
