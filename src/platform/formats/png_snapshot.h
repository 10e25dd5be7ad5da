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

// Writes the picture to `path` whole or not at all, as ReplaceFile
// (platform/os/atomic_file.h) replaces a file: a regular file and nothing else, the old
// file kept on any failure and on a stop signal during the write, and
// `error` saying why.
bool WritePngSnapshot(const std::string& path, const IndexedImage& image, std::string& error);

// Writes the picture to standard output, which a pipe or a redirection may
// be: there is nothing to replace, so the bytes go as they come; false,
// with `error`, when they could not all be written.
bool WritePngToStandardOutput(const IndexedImage& image, std::string& error);

// Reads a palette PNG of at most 16 colours back into a picture.
bool ReadPngSnapshot(const std::string& path, IndexedImage& image, std::string& error);
