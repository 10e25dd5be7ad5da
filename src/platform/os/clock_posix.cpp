#include "platform/os/clock.h"

#include <time.h>  // clock_gettime, nanosleep

#include <cerrno>  // EINTR

WallTime WallClockNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return {static_cast<long long>(now.tv_sec), now.tv_nsec};
}

long long MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void SleepMs(int ms) {
  if (ms <= 0) return;
  timespec request{ms / 1000, (ms % 1000) * 1000000L}, left{};
  while (nanosleep(&request, &left) != 0 && errno == EINTR) request = left;
}
