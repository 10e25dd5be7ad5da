#include "support/test_support.h"

#include <chrono>

#include "app/startup.h"
#include "platform/formats/bgi_image.h"
#include "platform/graph/graph_host.h"

namespace {

ScriptedClock clock_;
std::vector<uint8_t> driverImage;

void ThrowHalt(int code) { throw HaltCalled{code}; }

}  // namespace

void InstallThrowingHalt() { SetHaltHandler(ThrowHalt); }

ScriptedClock& TestClock() { return clock_; }

void OpenClockScreen(int width, int height, uint16_t xasp, uint16_t yasp) {
  InstallThrowingHalt();
  ResetServices();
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
  SetViewPort(0, 0, GetMaxX(), GetMaxY(), ClipOn);
  const uint8_t* p = ScreenPixels();
  const int width = ScreenWidth();
  for (size_t i = 0; i < image.size(); ++i)
    if (p[i] != image[i])
      PutPixel(static_cast<int16_t>(i % width), static_cast<int16_t>(i / width), image[i]);
}

void ScriptedClock::Set(int year, int month, int day, int hour, int minute, int second) {
  using namespace std::chrono;
  const year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                            std::chrono::day{static_cast<unsigned>(day)}};
  now = {year, month, day, static_cast<int>(weekday{sys_days{date}}.c_encoding()), hour, minute, second, 0};
}

void ScriptedClock::Advance(long long seconds) {
  using namespace std::chrono;
  const year_month_day date{std::chrono::year{now.year}, std::chrono::month{static_cast<unsigned>(now.month)},
                            std::chrono::day{static_cast<unsigned>(now.day)}};
  const sys_seconds t = sys_days{date} + hours{now.hour} + minutes{now.minute} +
                        std::chrono::seconds{now.second} + std::chrono::seconds{seconds};
  const sys_days day = floor<days>(t);
  const year_month_day ymd{day};
  const hh_mm_ss<std::chrono::seconds> tod{t - day};
  Set(static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
      static_cast<int>(static_cast<unsigned>(ymd.day())), static_cast<int>(tod.hours().count()),
      static_cast<int>(tod.minutes().count()), static_cast<int>(tod.seconds().count()));
}

void ScriptedClock::PresentAndWait(const LocalTime&, int) {
  ++waits;
  if (onWait) onWait();
}
