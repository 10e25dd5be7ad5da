// Helpers the tests share: a headless screen, a scripted clock and keyboard.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/host/services_host.h"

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

// Puts a copy taken by Snapshot back, pixel by pixel where the screen differs,
// with the whole screen as the viewport.
void RestoreScreen(const std::vector<uint8_t>& image);

// A clock and keyboard driven by the test. The time stands still until the
// test moves it; onWait runs whenever the run loop would wait for the next
// second (with the screen settled), and usually moves the time on.
class ScriptedClock final : public Backend {
 public:
  LocalTime now{2025, 3, 5, 3, 14, 0, 0, 0};
  std::function<void()> onWait;
  int waits = 0;

  void Set(int year, int month, int day, int hour, int minute, int second);
  void Advance(long long seconds);
  LocalTime Now() override { return now; }
  void Pump(bool mayBlock, const LocalTime& last, int maxMs) override;
};

// The scripted clock OpenClockScreen installs.
ScriptedClock& TestClock();
