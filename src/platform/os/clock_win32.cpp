// The clocks on Windows: the system time to the 100 ns it counts, a tick
// count that no change of the clock moves, and Sleep.
#include "platform/os/clock.h"

#include <windows.h>  // GetSystemTimePreciseAsFileTime, GetTickCount64, Sleep

namespace {

// Windows counts 100 ns ticks from 1601-01-01; the clock seconds from 1970.
constexpr long long EpochTicks = 116444736000000000LL, TicksPerSecond = 10000000LL;

}  // namespace

WallTime WallClockNow() {
  FILETIME now{};
  GetSystemTimePreciseAsFileTime(&now);
  const long long ticks = static_cast<long long>((static_cast<unsigned long long>(now.dwHighDateTime) << 32) |
                                                 now.dwLowDateTime) -
                          EpochTicks;
  return {ticks / TicksPerSecond, static_cast<long>(ticks % TicksPerSecond) * 100};
}

long long MonotonicMs() { return static_cast<long long>(GetTickCount64()); }

void SleepMs(int ms) {
  if (ms > 0) Sleep(static_cast<DWORD>(ms));
}
