#include "platform/os/local_zone.h"

#include <ctime>  // localtime_r, mktime, tzset

// The clock shows dates to year 9999 and past; a 32-bit time_t (armhf
// without _TIME_BITS=64, cmake/BuildFlags.cmake) would wrap in 2038.
static_assert(sizeof(time_t) >= 8,
              "time_t must be 64 bits: build with -D_FILE_OFFSET_BITS=64 -D_TIME_BITS=64");

bool ZoneFieldsOf(long long seconds, LocalTime& fields) {
  // localtime_r reads the zone once and keeps it; tzset reads it again when
  // it changed (with TZ unset, one stat of /etc/localtime), so that a clock
  // left running follows a new zone within the second. Once a second is
  // plenty, and costs nothing between readings.
  static long long zoneCheckedAt = 0;
  static bool zoneChecked = false;
  if (!zoneChecked || seconds != zoneCheckedAt) {
    tzset();
    zoneChecked = true;
    zoneCheckedAt = seconds;
  }
  const auto t = static_cast<time_t>(seconds);
  tm local{};
  if (localtime_r(&t, &local) == nullptr) return false;
  fields = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday,
            local.tm_hour,        local.tm_min,     local.tm_sec,  0};
  return true;
}

bool ZoneMomentOf(const LocalTime& fields, long long& seconds) {
  const LocalTime& t = fields;
  std::tm named{};
  named.tm_year = t.year - 1900;
  named.tm_mon = t.month - 1;
  named.tm_mday = t.day;
  named.tm_hour = t.hour;
  named.tm_min = t.minute;
  named.tm_sec = t.second;
  named.tm_isdst = -1;
  const std::time_t epoch = std::mktime(&named);
  // mktime moves a skipped moment on, and its error value is a moment too:
  // the way back to local time tells both apart from a real answer.
  std::tm back{};
  if (localtime_r(&epoch, &back) == nullptr || back.tm_year + 1900 != t.year || back.tm_mon + 1 != t.month ||
      back.tm_mday != t.day || back.tm_hour != t.hour || back.tm_min != t.minute || back.tm_sec != t.second)
    return false;
  seconds = static_cast<long long>(epoch);
  return true;
}
