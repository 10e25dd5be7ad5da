// The web build's CRC-32 (a table of our own: it has no zlib) against
// zlib's, which made the checksums in the built-in images it checks. A
// program of its own, as each build links one Crc32.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/formats/crc32.h"

namespace {

uint32_t Zlib(const std::vector<uint8_t>& bytes) {
  return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size())));
}

TEST(Crc32TableTest, GivesZlibsValue) {
  const std::vector<uint8_t> check = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(Crc32(check.data(), check.size()), 0xCBF43926U);  // the standard check value
  EXPECT_EQ(Crc32(nullptr, 0), 0U);
  for (int value = 0; value < 256; ++value) {
    const std::vector<uint8_t> one = {static_cast<uint8_t>(value)};
    ASSERT_EQ(Crc32(one.data(), 1), Zlib(one)) << "byte " << value;
  }
  std::mt19937 random(20261225);
  for (int run = 0; run < 200; ++run) {
    std::vector<uint8_t> bytes(random() % 70000);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    ASSERT_EQ(Crc32(bytes.data(), bytes.size()), Zlib(bytes)) << bytes.size() << " bytes";
  }
}

}  // namespace
