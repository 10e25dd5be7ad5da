// The tests' checks that need GoogleTest: screen comparison, printers.
// Apart from test_support.cpp, so that the benchmarks link without it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "platform/formats/png_snapshot.h"
#include "platform/graph/graph_host.h"
#include "platform/host/picture.h"
#include "support/test_support.h"

namespace {

// A failing check may run once a second through a month of clock time:
// pictures of the first few differences in a test are all anyone looks at.
constexpr int PicturesPerTest = 3;

// Writes a screen as a PNG in the colours shown now; says where, or why not.
std::string WritePicture(const std::filesystem::path& path, std::span<const uint8_t> pixels, int width) {
  IndexedImage image;
  image.width = width;
  image.height = static_cast<int>(pixels.size() / static_cast<size_t>(width));
  image.pixels.assign(pixels.begin(), pixels.end());
  for (uint8_t& p : image.pixels) p &= 15;
  for (int i = 0; i < 16; ++i) {
    const Rgb6 shown = ShownColour(i);
    image.palette[i] = {Intensity8(shown.red), Intensity8(shown.green), Intensity8(shown.blue)};
  }
  std::string error;
  if (!WritePngSnapshot(path.string(), image, error))
    return path.string() + " could not be written: " + error;
  return path.string();
}

// Both pictures in the test's output folder, or why there are none.
std::string KeepPictures(std::span<const uint8_t> actual, std::span<const uint8_t> expected, int width) {
  const char* folder = std::getenv("DESKCLOCK_TEST_OUTPUT");
  if (folder == nullptr || *folder == '\0') return "no pictures: DESKCLOCK_TEST_OUTPUT names no folder";
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string name =
      test == nullptr ? "outside-a-test" : std::string(test->test_suite_name()) + "." + test->name();
  std::replace(name.begin(), name.end(), '/', '_');  // parameterised names
  static std::map<std::string, int> kept;
  const int n = ++kept[name];
  if (n > PicturesPerTest)
    return "no more pictures: the first " + std::to_string(PicturesPerTest) + " are kept";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return std::string("no pictures: ") + folder + ": " + error.message();
  const std::filesystem::path stem = std::filesystem::path(folder) / (name + "-" + std::to_string(n));
  return "pictures: " + WritePicture(stem.string() + "-actual.png", actual, width) + " and " +
         WritePicture(stem.string() + "-expected.png", expected, width);
}

}  // namespace

void PrintTo(const Rgb6& colour, std::ostream* out) {
  *out << "Rgb6{" << int{colour.red} << ", " << int{colour.green} << ", " << int{colour.blue} << "}";
}

void PrintTo(const LocalTime& t, std::ostream* out) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%02d, day of the week %d", t.year, t.month,
                t.day, t.hour, t.minute, t.second, t.hundredths, t.dayOfWeek);
  *out << text;
}

void PrintTo(const HandPoints& h, std::ostream* out) {
  const char* const names[] = {"hour", "minute", "second"};
  const Hand* const hands[] = {&h.Hour, &h.Minute, &h.Second};
  for (int i = 0; i < 3; ++i) {
    const Hand& hand = *hands[i];
    *out << (i > 0 ? ", " : "") << names[i] << " (" << hand.Tip.x << ", " << hand.Tip.y << ") tail ("
         << hand.Tail.x << ", " << hand.Tail.y << ")";
  }
}

testing::AssertionResult SameScreen(std::span<const uint8_t> actual, std::span<const uint8_t> expected,
                                    int width) {
  testing::AssertionResult same = SamePixels(actual, expected, width);
  if (!same && actual.size() == expected.size() && width > 0 &&
      actual.size() % static_cast<size_t>(width) == 0)
    same << "; " << KeepPictures(actual, expected, width);
  return same;
}
