// mkicon - cuts a square out of a deskclock snapshot, for the desktop icon.
//
//   mkicon SNAPSHOT.png ICON.png LEFT TOP SIZE
//
// The palette and the colour numbers are kept as they are.
#include <cstdio>   // messages
#include <cstdlib>  // strtol
#include <string>   // error texts

#include "platform/formats/png_snapshot.h"  // ReadPngSnapshot, WritePngSnapshot

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: mkicon SNAPSHOT.png ICON.png LEFT TOP SIZE\n");
    return 2;
  }
  const long left = std::strtol(argv[3], nullptr, 10), top = std::strtol(argv[4], nullptr, 10);
  const long size = std::strtol(argv[5], nullptr, 10);
  IndexedImage snapshot, icon;
  std::string error;
  if (!ReadPngSnapshot(argv[1], snapshot, error)) {
    std::fprintf(stderr, "mkicon: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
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
  if (!WritePngSnapshot(argv[2], icon, error)) {
    std::fprintf(stderr, "mkicon: %s: %s\n", argv[2], error.c_str());
    return 1;
  }
  return 0;
}
