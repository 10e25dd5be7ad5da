#include "platform/formats/bgi_image.h"

#include <cstring>  // memcmp, memcpy

#include "platform/formats/crc32.h"          // the payload checksum
#include "platform/formats/little_endian.h"  // the header's fields

bool ParseImage(const uint8_t* image, size_t size, ImageView& out) {
  if (image == nullptr || size < ImageHeaderSize) return false;
  if (std::memcmp(image, "DKBI", 4) != 0) return false;
  if (Get16(image + 12) != ImageVersion) return false;
  const uint32_t payloadSize = Get32(image + 16);
  if (payloadSize != size - ImageHeaderSize) return false;
  for (int i = 24; i < 32; ++i)
    if (image[i] != 0) return false;
  // The name is 1 to 8 printable characters followed only by NULs.
  size_t nameLength = 0;
  while (nameLength < 8 && image[4 + nameLength] != 0) {
    if (image[4 + nameLength] < 0x21 || image[4 + nameLength] > 0x7e) return false;
    ++nameLength;
  }
  if (nameLength == 0) return false;
  for (size_t i = nameLength; i < 8; ++i)
    if (image[4 + i] != 0) return false;
  if (Crc32(image + ImageHeaderSize, payloadSize) != Get32(image + 20)) return false;

  out.name = std::string_view(reinterpret_cast<const char*>(image + 4), nameLength);
  out.kind = Get16(image + 14);
  out.payload = image + ImageHeaderSize;
  out.payloadSize = payloadSize;
  return true;
}

std::vector<uint8_t> BuildImage(std::string_view name, uint16_t kind, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> image(ImageHeaderSize + payload.size(), 0);
  std::memcpy(image.data(), "DKBI", 4);
  for (size_t i = 0; i < 8 && i < name.size(); ++i) image[4 + i] = static_cast<uint8_t>(name[i]);
  std::vector<uint8_t> fields;
  Put16(fields, ImageVersion);
  Put16(fields, kind);
  Put32(fields, static_cast<uint32_t>(payload.size()));
  Put32(fields, Crc32(payload.data(), payload.size()));
  std::memcpy(image.data() + 12, fields.data(), fields.size());
  if (!payload.empty()) std::memcpy(image.data() + ImageHeaderSize, payload.data(), payload.size());
  return image;
}

std::vector<uint8_t> BuildDriverImage(const DriverMode& mode) {
  std::vector<uint8_t> payload;
  for (uint16_t v : {mode.width, mode.height, mode.xAspect, mode.yAspect, mode.colours}) Put16(payload, v);
  return BuildImage("EGAVGA", ImageKindDriver, payload);
}

bool ParseDriverPayload(const ImageView& image, DriverMode& out) {
  if (image.kind != ImageKindDriver || image.payloadSize != 10) return false;
  const uint8_t* p = image.payload;
  DriverMode mode{Get16(p), Get16(p + 2), Get16(p + 4), Get16(p + 6), Get16(p + 8)};
  // The screen is addressed with 16-bit coordinates and 4-bit colours.
  if (mode.width == 0 || mode.height == 0 || mode.width > 4096 || mode.height > 4096) return false;
  if (mode.xAspect == 0 || mode.yAspect == 0 || mode.colours != 16) return false;
  out = mode;
  return true;
}
