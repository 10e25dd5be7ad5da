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

// Writes the picture to `path` whole or not at all, as a regular file and
// nothing else. A symbolic link is followed to the file it names, which
// gets the picture while the link stays. The picture goes to a new file in
// the target's folder, reaches the disk, and only then takes the target's
// place, with the old file's permission bits (and owner and group, where
// the process may keep them). In a folder whose permissions forbid a new
// file, an existing file that may be written is written in place instead,
// encoded first and its room reserved, so that only the disk can fail it.
//
// Refused, touching nothing: a path that holds anything but a regular file
// ("not a regular file (a folder)", "... (a FIFO)", ...), a dangling link,
// a path through something that is not a folder ("not a folder") or
// through one that is missing ("no such folder"). On any failure what was
// at the path stays as it was, no new file is left behind, and `error`
// says why. SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGXFSZ are held back
// while the new file exists, and acted on once it is renamed or removed,
// so a signal cannot leave it behind either.
bool WritePngSnapshot(const std::string& path, const IndexedImage& image, std::string& error);

// Writes the picture to standard output, which a pipe or a redirection may
// be: there is nothing to replace, so the bytes go as they come; false,
// with `error`, when they could not all be written.
bool WritePngToStandardOutput(const IndexedImage& image, std::string& error);

// Whether standard output is a terminal, which a picture has no place on.
bool StandardOutputIsTerminal();

// Reads a palette PNG of at most 16 colours back into a picture.
bool ReadPngSnapshot(const std::string& path, IndexedImage& image, std::string& error);
