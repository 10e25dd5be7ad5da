#include "platform/os/local_zone.h"

#include <ctime>             // localtime_r, tzset, tm_gmtoff
#include <initializer_list>  // the offsets tried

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

namespace {

bool NamesTheSame(const std::tm& local, const LocalTime& t) {
  return local.tm_year + 1900 == t.year && local.tm_mon + 1 == t.month && local.tm_mday == t.day &&
         local.tm_hour == t.hour && local.tm_min == t.minute && local.tm_sec == t.second;
}

}  // namespace

bool ZoneMomentOf(const LocalTime& fields, long long& seconds) {
  // The fields read as UTC, less the zone's offset from UTC at the moment
  // they name, are that moment. Around a change of the offset they name two
  // moments (the clocks put back) or none (put forward), and mktime keeps
  // whichever its search meets first, by a summer flag that some zones
  // set in winter (Europe/Dublin). So every offset in force from a day and
  // a half before to a day and a half after is tried (no zone is more than
  // that from UTC, nor changes twice in that time), each answer checked by
  // the way back to local time, and the latest kept: of the two readings of
  // a repeated time, the one once the clocks have gone back.
  tzset();  // a zone changed since the last reading
  const long long asUtc = CalendarSeconds(fields);
  constexpr long long Reach = 36LL * 3600;
  bool found = false;
  for (const long long probe : {asUtc - Reach, asUtc, asUtc + Reach}) {
    const auto at = static_cast<std::time_t>(probe);
    std::tm there{};
    if (localtime_r(&at, &there) == nullptr) continue;
    const auto moment = static_cast<std::time_t>(asUtc - there.tm_gmtoff);
    std::tm back{};
    if (localtime_r(&moment, &back) == nullptr || !NamesTheSame(back, fields)) continue;
    if (!found || moment > seconds) seconds = static_cast<long long>(moment);
    found = true;
  }
  return found;
}
