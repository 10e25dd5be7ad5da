#include <zlib.h>  // crc32

#include "platform/formats/crc32.h"

uint32_t Crc32(const uint8_t* data, size_t size) {
  // zlib takes a length of 32 bits: a longer payload goes in pieces.
  uLong crc = crc32(0L, Z_NULL, 0);
  while (size > 0) {
    const auto piece = static_cast<uInt>(size < 0x40000000 ? size : 0x40000000);
    crc = crc32(crc, data, piece);
    data += piece;
    size -= piece;
  }
  return static_cast<uint32_t>(crc);
}
