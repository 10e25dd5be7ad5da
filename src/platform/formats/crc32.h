// crc32.h - the CRC-32 of the built-in images' payloads.
//
// The checksum is zlib's (the reflected polynomial 0xEDB88320, as in PNG and
// gzip). The build picks where it comes from: zlib itself wherever zlib is
// (crc32_zlib.cpp), a small table of our own where it is not, as in the web
// build (crc32_table.cpp). Both give the same value for the same bytes.
#pragma once

#include <cstddef>  // size_t
#include <cstdint>  // the checksum

uint32_t Crc32(const uint8_t* data, size_t size);
