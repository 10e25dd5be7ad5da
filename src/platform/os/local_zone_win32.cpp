// The local zone through Win32: Windows' own zone, with the rules for each
// year (the dynamic time zone), not msvcrt's localtime, which reads TZ by
// POSIX rules it half knows and takes a Windows zone's long name for one.
#include <windows.h>  // GetDynamicTimeZoneInformation, GetTimeZoneInformationForYear, SystemTimeToTzSpecificLocalTime

#include <cstring>  // memcmp: the zone as it was

#include "platform/os/local_zone.h"

namespace {

// Windows counts 100 ns ticks from 1601-01-01; the clock seconds from 1970.
constexpr long long EpochTicks = 116444736000000000LL, TicksPerSecond = 10000000LL;
// What a FILETIME holds as a SYSTEMTIME: up to the year 30827.
constexpr long long LastSecond = (0x7FFFFFFFFFFFFFFFLL - EpochTicks) / TicksPerSecond;

// The zone as Windows has it now. It is asked again each new second: a zone
// changed in the settings shows within the second, and the call only reads.
const DYNAMIC_TIME_ZONE_INFORMATION& Zone(long long second) {
  static DYNAMIC_TIME_ZONE_INFORMATION zone{};
  static long long askedAt = 0;
  static bool asked = false;
  if (!asked || second != askedAt) {
    if (GetDynamicTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID) zone = {};
    asked = true;
    askedAt = second;
  }
  return zone;
}

// The zone's rules for `year` (a country's changes of its dates or offset
// are kept by year); the zone's current rules where Windows has none.
// Asking reads the registry, so the answer is kept until the zone or the
// year differs: the clock reads the time many times a second.
TIME_ZONE_INFORMATION RulesFor(const DYNAMIC_TIME_ZONE_INFORMATION& zone, int year) {
  static DYNAMIC_TIME_ZONE_INFORMATION keptZone{};
  static TIME_ZONE_INFORMATION kept{};
  static int keptYear = -1;
  if (year == keptYear && std::memcmp(&zone, &keptZone, sizeof zone) == 0) return kept;
  TIME_ZONE_INFORMATION rules{};
  DYNAMIC_TIME_ZONE_INFORMATION copy = zone;
  if (!GetTimeZoneInformationForYear(static_cast<USHORT>(year), &copy, &rules)) {
    rules.Bias = zone.Bias;
    rules.StandardDate = zone.StandardDate;
    rules.StandardBias = zone.StandardBias;
    rules.DaylightDate = zone.DaylightDate;
    rules.DaylightBias = zone.DaylightBias;
  }
  keptZone = zone;
  keptYear = year;
  kept = rules;
  return rules;
}

}  // namespace

bool ZoneFieldsOf(long long seconds, LocalTime& fields) {
  if (seconds < -EpochTicks / TicksPerSecond || seconds > LastSecond) return false;
  const unsigned long long ticks = static_cast<unsigned long long>(seconds * TicksPerSecond + EpochTicks);
  const FILETIME utcTicks{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME utc{}, local{};
  if (!FileTimeToSystemTime(&utcTicks, &utc)) return false;
  // The year's rules by the UTC year; a moment whose local year differs
  // (New Year's Eve) is in the middle of winter or summer in every zone.
  const TIME_ZONE_INFORMATION rules = RulesFor(Zone(seconds), utc.wYear);
  if (!SystemTimeToTzSpecificLocalTime(&rules, &utc, &local)) return false;
  fields = {local.wYear, local.wMonth,  local.wDay,    local.wDayOfWeek,
            local.wHour, local.wMinute, local.wSecond, 0};
  return true;
}

bool ZoneMomentOf(const LocalTime& fields, long long& seconds) {
  if (fields.year < 1601 || fields.year > 30827) return false;
  const SYSTEMTIME local{static_cast<WORD>(fields.year),
                         static_cast<WORD>(fields.month),
                         0,
                         static_cast<WORD>(fields.day),
                         static_cast<WORD>(fields.hour),
                         static_cast<WORD>(fields.minute),
                         static_cast<WORD>(fields.second),
                         0};
  SYSTEMTIME utc{};
  FILETIME utcTicks{};
  const TIME_ZONE_INFORMATION rules = RulesFor(Zone(0), fields.year);
  if (!TzSpecificLocalTimeToSystemTime(&rules, &local, &utc) || !SystemTimeToFileTime(&utc, &utcTicks))
    return false;
  const long long ticks = static_cast<long long>(
      (static_cast<unsigned long long>(utcTicks.dwHighDateTime) << 32) | utcTicks.dwLowDateTime);
  const long long moment = (ticks - EpochTicks) / TicksPerSecond;
  // Windows moves a moment the clocks skipped on by the hour; the way back
  // to local time tells it from a real one, as it does on Linux.
  LocalTime back{};
  if (!ZoneFieldsOf(moment, back) || back.year != fields.year || back.month != fields.month ||
      back.day != fields.day || back.hour != fields.hour || back.minute != fields.minute ||
      back.second != fields.second)
    return false;
  seconds = moment;
  return true;
}
