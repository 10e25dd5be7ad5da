#include "common/calendar.h"

#include <chrono>  // the proleptic Gregorian calendar

namespace {

std::chrono::year_month_day DateOf(int year, int month, int day) {
  return {std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
          std::chrono::day{static_cast<unsigned>(day)}};
}

}  // namespace

bool MakeLocalTime(int year, int month, int day, int hour, int minute, int second, LocalTime& out) {
  if (month < 1 || month > 12 || day < 1 || day > 31) return false;
  const std::chrono::year_month_day date = DateOf(year, month, day);
  if (!date.ok()) return false;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return false;
  const std::chrono::weekday weekday{std::chrono::sys_days{date}};
  out = {year, month, day, static_cast<int>(weekday.c_encoding()), hour, minute, second, 0};
  return true;
}

long long CalendarSeconds(const LocalTime& t) {
  using namespace std::chrono;
  const sys_seconds moment =
      sys_days{DateOf(t.year, t.month, t.day)} + hours{t.hour} + minutes{t.minute} + seconds{t.second};
  return moment.time_since_epoch().count();
}

LocalTime AddSeconds(const LocalTime& t, long long seconds) {
  using namespace std::chrono;
  const sys_seconds moment{std::chrono::seconds{CalendarSeconds(t) + seconds}};
  const sys_days day = floor<days>(moment);
  const year_month_day date{day};
  const hh_mm_ss<std::chrono::seconds> time{moment - day};
  LocalTime out{};
  MakeLocalTime(static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
                static_cast<int>(static_cast<unsigned>(date.day())), static_cast<int>(time.hours().count()),
                static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()), out);
  out.hundredths = t.hundredths;
  return out;
}
