// png_snapshot.h - pictures of the screen as palette PNG files (libpng).
//
// A picture keeps what the screen holds: the colour number of every pixel,
// and the 16 colours those numbers are shown in at that moment. Written as a
// PNG with a 16-entry palette and 4-bit pixels, a reader recovers both.
#pragma once

#include <array>    // the 16 palette entries
#include <cstdint>  // pixel and intensity bytes
#include <string>   // paths and error texts
#include <vector>   // the pixels

struct Rgb8 {
  uint8_t red, green, blue;
};

struct IndexedImage {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;     // row-major colour numbers 0-15
  std::array<Rgb8, 16> palette{};  // what colour number i looks like
};

// Writes the picture to `path` whole or not at all: it goes to a new file in
// the same folder, reaches the disk, and only then takes the path's place.
// On failure what was at the path stays as it was, no new file is left
// behind, and `error` says why (for example "No such file or directory").
bool WritePngSnapshot(const std::string& path, const IndexedImage& image, std::string& error);

// Reads a palette PNG of at most 16 colours back into a picture.
bool ReadPngSnapshot(const std::string& path, IndexedImage& image, std::string& error);
