// local_zone.h - the local time zone: the date and time of a moment, and the
// moment of a date and time.
//
// The build picks where the zone comes from: the C library natively
// (local_zone_posix.cpp: localtime_r, the zone read again when it
// changed), the browser in the web build (platform/web/local_zone_web.cpp:
// JavaScript's Date), whose C library counts seconds in 32 bits and would
// stop in January 2038.
#pragma once

#include "common/calendar.h"  // LocalTime

// The date, day of the week and time of day of the moment `seconds` after
// the epoch in the local zone (hundredths 0). False when the zone cannot
// tell (a moment past what it counts).
bool ZoneFieldsOf(long long seconds, LocalTime& fields);

// The moment the local zone names by `fields` (its date and time of day),
// as seconds since the epoch. False when the zone has no such moment: the
// clocks were put forward over it. Of a time named twice (the clocks put
// back) it gives the later moment, as the clocks show it once they have
// gone back (standard time), in every zone.
bool ZoneMomentOf(const LocalTime& fields, long long& seconds);
