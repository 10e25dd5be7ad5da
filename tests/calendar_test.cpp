#include <gtest/gtest.h>

#include <cstdlib>  // setenv, unsetenv, getenv
#include <ctime>    // tzset
#include <string>   // the TZ kept aside

#include "common/calendar.h"              // AddSeconds, CalendarSeconds
#include "platform/host/services_host.h"  // LocalTime, LocalTimeFromEpoch
#include "support/test_support.h"         // PrintTo for LocalTime

// The snapshot clock and every scripted clock of the tests move through this
// one calendar, so it is checked here against dates worked out by hand.

namespace {

struct Step {
  LocalTime from;
  long long seconds;
  LocalTime to;
};

}  // namespace

TEST(CalendarTest, AddSecondsCrossesDaysMonthsLeapDaysAndYearsBothWays) {
  const Step steps[] = {
      {{2024, 2, 28, 3, 23, 59, 59, 0}, 1, {2024, 2, 29, 4, 0, 0, 0, 0}},   // into a leap day
      {{2024, 2, 29, 4, 23, 59, 59, 0}, 1, {2024, 3, 1, 5, 0, 0, 0, 0}},    // out of it
      {{2023, 2, 28, 2, 23, 59, 59, 0}, 1, {2023, 3, 1, 3, 0, 0, 0, 0}},    // no leap day
      {{2100, 2, 28, 0, 23, 59, 59, 0}, 1, {2100, 3, 1, 1, 0, 0, 0, 0}},    // a century is no leap year
      {{2025, 12, 31, 3, 23, 59, 59, 0}, 1, {2026, 1, 1, 4, 0, 0, 0, 0}},   // a new year
      {{2025, 1, 1, 3, 0, 0, 0, 0}, -1, {2024, 12, 31, 2, 23, 59, 59, 0}},  // backwards over it
      {{1970, 1, 1, 4, 0, 0, 0, 0}, -1, {1969, 12, 31, 3, 23, 59, 59, 0}},  // before the epoch
      {{2025, 6, 21, 6, 10, 8, 36, 40}, 30LL * 86400, {2025, 7, 21, 1, 10, 8, 36, 40}},  // hundredths kept
      {{2025, 3, 30, 0, 1, 59, 59, 0}, 1, {2025, 3, 30, 0, 2, 0, 0, 0}},  // no time zone: no hour skipped
  };
  for (const Step& s : steps)
    EXPECT_EQ(AddSeconds(s.from, s.seconds), s.to) << testing::PrintToString(s.from) << " + " << s.seconds;
}

TEST(CalendarTest, CalendarSecondsCountFromTheEpochAndMeasureDistances) {
  EXPECT_EQ(CalendarSeconds({1970, 1, 1, 4, 0, 0, 0, 0}), 0);
  EXPECT_EQ(CalendarSeconds({2000, 3, 1, 3, 0, 0, 0, 0}), 951868800);
  EXPECT_EQ(CalendarSeconds({1969, 12, 31, 3, 23, 59, 59, 0}), -1);
  const LocalTime t{2024, 2, 10, 6, 21, 40, 3, 0};
  EXPECT_EQ(CalendarSeconds(AddSeconds(t, 31LL * 86400 + 17)) - CalendarSeconds(t), 31LL * 86400 + 17);
}

TEST(CalendarTest, LocalTimeFromEpochReadsTheLocalZone) {
  const char* saved = std::getenv("TZ");
  const std::string kept = saved != nullptr ? saved : "";
  setenv("TZ", "UTC0", 1);  // POSIX zones: no time zone data needed
  tzset();
  const LocalTime utc = LocalTimeFromEpoch(951868800 + 3661, 259999999);
  setenv("TZ", "CET-1", 1);  // an hour ahead of UTC
  tzset();
  const LocalTime cet = LocalTimeFromEpoch(951868800 + 3661, 0);
  if (saved != nullptr)
    setenv("TZ", kept.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();

  EXPECT_EQ(utc, (LocalTime{2000, 3, 1, 3, 1, 1, 1, 25}));
  EXPECT_EQ(cet, (LocalTime{2000, 3, 1, 3, 2, 1, 1, 0}));
}

// Past 9999 the year goes on (the panel shows it in full); only past the
// last moment of a 16-bit year does the clock stay on that moment, where the
// year would otherwise wrap to 0.
TEST(CalendarTest, LocalTimeFromEpochRunsPast9999AndStopsBeforeTheYearWraps) {
  const char* saved = std::getenv("TZ");
  const std::string kept = saved != nullptr ? saved : "";
  setenv("TZ", "UTC0", 1);
  constexpr long long Year10000 = 253402300800;   // 10000-01-01 00:00:00 UTC
  constexpr long long Year65536 = 2005949145600;  // 65536-01-01 00:00:00 UTC
  const LocalTime before10000 = LocalTimeFromEpoch(Year10000 - 1, 500000000);
  const LocalTime in10000 = LocalTimeFromEpoch(Year10000, 0);
  const LocalTime last = LocalTimeFromEpoch(Year65536 - 1, 0);
  const LocalTime after = LocalTimeFromEpoch(Year65536, 0);
  const LocalTime muchLater = LocalTimeFromEpoch(Year65536 + 400LL * 86400 * 366, 0);
  // The zone is read again without the caller's tzset: CET reaches 65536
  // half an hour before this moment of UTC.
  setenv("TZ", "CET-1", 1);
  const LocalTime aheadOfUtc = LocalTimeFromEpoch(Year65536 - 1800, 0);
  if (saved != nullptr)
    setenv("TZ", kept.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();

  const LocalTime lastMoment{65535, 12, 31, 2, 23, 59, 59, 99};
  EXPECT_EQ(before10000, (LocalTime{9999, 12, 31, 5, 23, 59, 59, 50}));
  EXPECT_EQ(in10000, (LocalTime{10000, 1, 1, 6, 0, 0, 0, 0}));
  EXPECT_EQ(last, (LocalTime{65535, 12, 31, 2, 23, 59, 59, 0}));
  EXPECT_EQ(after, lastMoment);
  EXPECT_EQ(muchLater, lastMoment);
  EXPECT_EQ(aheadOfUtc, lastMoment);
}
