/*
 * Gives tests a headless screen whose time moves only when they move it. OpenClockScreen rebuilds
 * the shared state on each call: it puts the one scripted clock back to its defaults, then
 * registers a driver image built for the wanted mode and opens the screen on it.
 */
#include "support/test_support.h"

#include "app/startup.h"
#include "common/calendar.h"  // MakeLocalTime, AddSeconds
#include "platform/formats/bgi_image.h"
#include "platform/graph/graph_host.h"

namespace {

ScriptedClock clock_;
// At namespace scope so that the driver's bytes outlive the OpenClockScreen call that registers
// them.
std::vector<uint8_t> driverImage;

void ThrowHalt(int code) { throw HaltCalled{code}; }

}  // namespace

void InstallThrowingHalt() { SetHaltHandler(ThrowHalt); }

ScriptedClock& TestClock() { return clock_; }

void OpenClockScreen(int width, int height, uint16_t xasp, uint16_t yasp) {
  InstallThrowingHalt();
  ResetClockState();
  // Assigned in place, so references from TestClock stay good, but an onWait set earlier is gone
  // and waits is 0 again.
  clock_ = ScriptedClock{};
  SetBackend(&clock_);
  SetDisplay(nullptr);
  driverImage =
      BuildDriverImage({static_cast<uint16_t>(width), static_cast<uint16_t>(height), xasp, yasp, 16});
  BuiltinImageSet saved = BuiltinImages;
  BuiltinImages.driver = {driverImage.data(), driverImage.size()};
  RegisterBuiltins();
  BuiltinImages = saved;
  InitClockScreen();
}

std::vector<uint8_t> Snapshot() {
  const uint8_t* p = ScreenPixels();
  return std::vector<uint8_t>(p, p + static_cast<size_t>(ScreenWidth()) * ScreenHeight());
}

std::span<const uint8_t> LiveScreen() {
  return {ScreenPixels(), static_cast<size_t>(ScreenWidth()) * static_cast<size_t>(ScreenHeight())};
}

void RestoreScreen(const std::vector<uint8_t>& image) {
  // PutPixel counts from the viewport's corner, so the viewport must be the whole screen: at width
  // 640, index 1290 is (10, 2).
  SetViewPort(0, 0, GetMaxX(), GetMaxY(), ClipOn);
  const uint8_t* p = ScreenPixels();
  const int width = ScreenWidth();
  for (size_t i = 0; i < image.size(); ++i)
    if (p[i] != image[i])
      PutPixel(static_cast<int16_t>(i % width), static_cast<int16_t>(i / width), image[i]);
}

void ScriptedClock::Set(int year, int month, int day, int hour, int minute, int second) {
  MakeLocalTime(year, month, day, hour, minute, second, now);
}

void ScriptedClock::Advance(long long seconds) { now = AddSeconds(now, seconds); }

void ScriptedClock::PresentAndWait(const LocalTime&, int) {
  ++waits;
  if (onWait) onWait();
}
