// clock.h - the system's clocks, and sleeping.
//
// The wall clock is what the clock shows (through the local zone,
// local_zone.h); the monotonic clock measures waits and intervals, which a
// wall clock set back or forward must not stretch or cut short.
#pragma once

// A moment of the wall clock: seconds since the epoch (1970-01-01 00:00:00
// UTC, leap seconds not counted) and the nanoseconds since that second
// began, 0 to 999999999.
struct WallTime {
  long long seconds = 0;
  long nanoseconds = 0;
};

// The wall clock now.
WallTime WallClockNow();

// Milliseconds on a clock that only goes forward, from a start of its own:
// only the difference of two readings means anything.
long long MonotonicMs();

// Sleeps for `ms` milliseconds (nothing for 0 or less), carrying on after
// a signal whose handler returns.
void SleepMs(int ms);
