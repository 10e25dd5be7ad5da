// The local zone in the web build: the browser's, through JavaScript's Date
// (web_page.js), which counts milliseconds in a double: emscripten's C
// library keeps time in 32 bits and would end every clock in January 2038.
#include "platform/os/local_zone.h"

#include <cmath>  // isfinite

extern "C" {
// Writes year, month, day, day of the week, hour, minute, second; 0 when
// Date cannot hold the moment.
int deskclock_zone_fields(double seconds, int fields[7]);
// The moment, or NaN when the zone has none of that name.
double deskclock_zone_moment(int year, int month, int day, int hour, int minute, int second);
}

bool ZoneFieldsOf(long long seconds, LocalTime& fields) {
  int f[7] = {};
  if (deskclock_zone_fields(static_cast<double>(seconds), f) == 0) return false;
  fields = {f[0], f[1], f[2], f[3], f[4], f[5], f[6], 0};
  return true;
}

bool ZoneMomentOf(const LocalTime& fields, long long& seconds) {
  const double moment =
      deskclock_zone_moment(fields.year, fields.month, fields.day, fields.hour, fields.minute, fields.second);
  if (!std::isfinite(moment)) return false;
  seconds = static_cast<long long>(moment);
  return true;
}
