// bgi_image.h - the byte images of the built-in driver and fonts.
//
// The clock carries its screen driver and its two stroked fonts inside the
// executable and registers them from memory, so nothing is ever looked up on
// disk. Each image is a 32-byte header followed by a payload:
//
//   offset  size  field
//        0     4  magic "DKBI"
//        4     8  internal name, NUL-padded: "EGAVGA", "TRIP", "LITT"
//       12     2  format version (ImageVersion), little-endian
//       14     2  kind: 1 screen driver, 2 stroked font
//       16     4  payload size in bytes
//       20     4  CRC-32 of the payload (zlib's, crc32.h)
//       24     8  zero
//
// A driver's payload is its one mode: width, height, x aspect, y aspect and
// colour count, five little-endian 16-bit values. A stroked font's payload is
// described in platform/formats/stroke_font.h.
#pragma once

#include <cstddef>      // size_t
#include <cstdint>      // fixed-width header fields
#include <string_view>  // internal names
#include <vector>       // images built for the executable's tables and tests

constexpr uint16_t ImageVersion = 1;
constexpr uint16_t ImageKindDriver = 1;
constexpr uint16_t ImageKindFont = 2;
constexpr size_t ImageHeaderSize = 32;

struct ImageView {
  std::string_view name;
  uint16_t kind;
  const uint8_t* payload;
  size_t payloadSize;
};

// Checks an image whole: magic, version, sizes, checksum and a NUL-padded
// name. False for anything damaged or unknown; `out` is then untouched.
bool ParseImage(const uint8_t* image, size_t size, ImageView& out);

// Wraps a payload in a header with the given name and kind.
std::vector<uint8_t> BuildImage(std::string_view name, uint16_t kind, const std::vector<uint8_t>& payload);

struct DriverMode {
  uint16_t width, height, xAspect, yAspect, colours;
};
// The one mode the clock opens, the VGA's VGAHi: 640 x 480 square pixels in
// 16 colours. The built-in driver holds it; the hosts fit its picture.
constexpr DriverMode VgaHiMode{640, 480, 10000, 10000, 16};
std::vector<uint8_t> BuildDriverImage(const DriverMode& mode);
bool ParseDriverPayload(const ImageView& image, DriverMode& out);
