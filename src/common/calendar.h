// calendar.h - a local date and time of day, and the arithmetic of the
// calendar over it.
//
// The lowest layer of all: it knows no clock, screen or time zone, so the
// services, the snapshot clock, the command line and the tests share it.
#pragma once

struct LocalTime {
  int year, month, day, dayOfWeek;  // dayOfWeek 0 = Sunday
  int hour, minute, second, hundredths;
  bool operator==(const LocalTime&) const = default;
};

// The moment year-month-day hour:minute:second with its day of the week.
// False when there is no such day in the calendar or no such time of day.
bool MakeLocalTime(int year, int month, int day, int hour, int minute, int second, LocalTime& out);

// `t` moved on by `seconds`, across days, months and years.
LocalTime AddSeconds(const LocalTime& t, long long seconds);

// Seconds from 1970-01-01 00:00:00 to `t` on the calendar, every day 86400
// seconds long: for telling how far apart two moments are, not a time zone's
// epoch.
long long CalendarSeconds(const LocalTime& t);
