// Helpers the tests share: a headless screen, a scripted clock and keyboard
// (test_support.cpp, which the benchmarks use too); screen comparison and
// printers for failures (checks.cpp, for the tests alone: it needs GoogleTest).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "hands/hands.h"
#include "platform/graph/graph_host.h"  // ScreenWidth
#include "platform/host/host.h"

// How GoogleTest prints the library's values when a comparison fails.
void PrintTo(const Rgb6& colour, std::ostream* out);
void PrintTo(const LocalTime& time, std::ostream* out);
void PrintTo(const HandPoints& hands, std::ostream* out);

// Thrown by the tests' Halt handler in place of ending the process.
struct HaltCalled {
  int code;
};
void InstallThrowingHalt();

// Registers the built-in images (with a driver of the given mode) and runs
// InitClockScreen, headless. Resets the services to a scripted clock.
void OpenClockScreen(int width = 640, int height = 480, uint16_t xasp = 10000, uint16_t yasp = 10000);

// A copy of the screen's colour numbers.
std::vector<uint8_t> Snapshot();

// The screen's colour numbers as they stand, without a copy.
std::span<const uint8_t> LiveScreen();

// Whether two pictures, `width` pixels to a row, are the same pixel for
// pixel; when not, how many pixels differ, the box that holds them and the
// first of them. For any kind of pixel: colour numbers, or a window's.
template <typename Pixel>
testing::AssertionResult SamePixels(std::span<const Pixel> actual, std::span<const Pixel> expected,
                                    int width) {
  if (actual.size() == expected.size() && std::equal(actual.begin(), actual.end(), expected.begin()))
    return testing::AssertionSuccess();
  if (actual.size() != expected.size() || width <= 0 || actual.size() % static_cast<size_t>(width) != 0)
    return testing::AssertionFailure()
           << "the pictures differ in size: " << actual.size() << " pixels, expected " << expected.size()
           << " (" << width << " to a row)";
  const size_t w = static_cast<size_t>(width);
  size_t differing = 0, first = 0, x1 = w, y1 = actual.size(), x2 = 0, y2 = 0;
  for (size_t i = 0; i < actual.size(); ++i) {
    if (actual[i] == expected[i]) continue;
    if (differing++ == 0) first = i;
    x1 = std::min(x1, i % w);
    x2 = std::max(x2, i % w);
    y1 = std::min(y1, i / w);
    y2 = std::max(y2, i / w);
  }
  // Colour numbers read best as numbers, a window's pixels in hexadecimal.
  auto value = [](Pixel p) {
    std::ostringstream text;
    if (sizeof(Pixel) > 1) text << "0x" << std::hex;
    text << +p;
    return text.str();
  };
  return testing::AssertionFailure() << differing << " of " << w << " x " << actual.size() / w
                                     << " pixels differ, within (" << x1 << ", " << y1 << ") - (" << x2
                                     << ", " << y2 << "), " << x2 - x1 + 1 << " x " << y2 - y1 + 1
                                     << "; the first, at (" << first % w << ", " << first / w << "), is "
                                     << value(actual[first]) << ", expected " << value(expected[first]);
}

// Whether two whole screens of colour numbers, `width` to a row, are the same
// pixel for pixel. When not, says how many pixels differ, the box that holds
// them and the first of them, and writes both pictures as PNGs, in the
// colours the screen shows now, into the folder DESKCLOCK_TEST_OUTPUT names
// (CTest sets it to a folder in the build tree), as
// Suite.Test-N-actual.png and -expected.png. Use it wherever a test compares
// a whole screen: EXPECT_TRUE(SameScreen(Snapshot(), expected)).
testing::AssertionResult SameScreen(std::span<const uint8_t> actual, std::span<const uint8_t> expected,
                                    int width = ScreenWidth());

// Puts a copy taken by Snapshot back, pixel by pixel where the screen differs,
// with the whole screen as the viewport.
void RestoreScreen(const std::vector<uint8_t>& image);

// A clock and keyboard driven by the test. The time stands still until the
// test moves it; onWait runs whenever the run loop would wait for the next
// second (with the screen settled), and usually moves the time on.
class ScriptedClock final : public host::Backend {
 public:
  LocalTime now{2025, 3, 5, 3, 14, 0, 0, 0};
  std::function<void()> onWait;
  int waits = 0;

  void Set(int year, int month, int day, int hour, int minute, int second);
  void Advance(long long seconds);
  LocalTime Now() override { return now; }
  void PresentAndWait(const LocalTime& last, int maxMs) override;
};

// The scripted clock OpenClockScreen installs.
ScriptedClock& TestClock();
