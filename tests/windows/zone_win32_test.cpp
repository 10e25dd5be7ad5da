// The local zone through Win32, in the zone Wine is started in (TZ names
// it; zones.sh runs this once a zone): the fields of moments on either side
// of each change of the clocks, and the way back from fields to a moment,
// skipped moments refused. The half-hour and 45-minute zones must come out
// to the minute, which a zone rounded to the hour would miss.
#include <gtest/gtest.h>

#include <cstdlib>  // getenv
#include <string>   // the zone's name

#include "platform/os/local_zone.h"  // ZoneFieldsOf, ZoneMomentOf
#include "support/test_support.h"    // PrintTo for LocalTime

namespace {

struct ZoneCase {
  const char* zone;
  long long seconds;
  LocalTime fields;
};

// As Linux's zone data has them (date -d @SECONDS in each zone).
constexpr ZoneCase Cases[] = {
    {"Asia/Kathmandu", 1736942400LL, {2025, 1, 15, 3, 17, 45, 0, 0}},
    {"Asia/Kathmandu", 1748736000LL, {2025, 6, 1, 0, 5, 45, 0, 0}},
    {"America/St_Johns", 1736942400LL, {2025, 1, 15, 3, 8, 30, 0, 0}},
    {"America/St_Johns", 1748736000LL, {2025, 5, 31, 6, 21, 30, 0, 0}},
    {"America/St_Johns", 1741498199LL, {2025, 3, 9, 0, 1, 59, 59, 0}},
    {"America/St_Johns", 1741498200LL, {2025, 3, 9, 0, 3, 0, 0, 0}},
    {"America/St_Johns", 1762057799LL, {2025, 11, 2, 0, 1, 59, 59, 0}},
    {"America/St_Johns", 1762057800LL, {2025, 11, 2, 0, 1, 0, 0, 0}},
    {"Europe/Berlin", 1736942400LL, {2025, 1, 15, 3, 13, 0, 0, 0}},
    {"Europe/Berlin", 1748736000LL, {2025, 6, 1, 0, 2, 0, 0, 0}},
    {"Europe/Berlin", 1743296399LL, {2025, 3, 30, 0, 1, 59, 59, 0}},
    {"Europe/Berlin", 1743296400LL, {2025, 3, 30, 0, 3, 0, 0, 0}},
    {"Europe/Berlin", 1761440399LL, {2025, 10, 26, 0, 2, 59, 59, 0}},
    {"Europe/Berlin", 1761440400LL, {2025, 10, 26, 0, 2, 0, 0, 0}},
    {"America/New_York", 1736942400LL, {2025, 1, 15, 3, 7, 0, 0, 0}},
    {"America/New_York", 1748736000LL, {2025, 5, 31, 6, 20, 0, 0, 0}},
    {"America/New_York", 1741503599LL, {2025, 3, 9, 0, 1, 59, 59, 0}},
    {"America/New_York", 1741503600LL, {2025, 3, 9, 0, 3, 0, 0, 0}},
    {"America/New_York", 1762063199LL, {2025, 11, 2, 0, 1, 59, 59, 0}},
    {"America/New_York", 1762063200LL, {2025, 11, 2, 0, 1, 0, 0, 0}},
};

// A local time named twice (the clocks put back) or not at all (put forward).
struct SkippedCase {
  const char* zone;
  LocalTime fields;
};
constexpr SkippedCase Skipped[] = {
    {"America/St_Johns", {2025, 3, 9, 0, 2, 30, 0, 0}},
    {"Europe/Berlin", {2025, 3, 30, 0, 2, 30, 0, 0}},
    {"America/New_York", {2025, 3, 9, 0, 2, 0, 0, 0}},
};

std::string Zone() {
  const char* zone = std::getenv("TZ");
  return zone != nullptr ? zone : "";
}

TEST(Win32Zone, FieldsOfMomentsAroundEachChange) {
  const std::string zone = Zone();
  int checked = 0;
  for (const ZoneCase& c : Cases) {
    if (zone != c.zone) continue;
    ++checked;
    LocalTime fields{};
    ASSERT_TRUE(ZoneFieldsOf(c.seconds, fields)) << c.seconds;
    EXPECT_EQ(fields, c.fields) << zone << " at " << c.seconds;
  }
  if (checked == 0) GTEST_SKIP() << "no cases for the zone \"" << zone << "\" (zones.sh sets TZ)";
}

TEST(Win32Zone, MomentOfFieldsComesBackAndSkippedOnesAreRefused) {
  const std::string zone = Zone();
  int checked = 0;
  for (const ZoneCase& c : Cases) {
    if (zone != c.zone) continue;
    ++checked;
    long long seconds = 0;
    // A moment named twice gives one of the two; the table's first of each
    // pair is named once.
    ASSERT_TRUE(ZoneMomentOf(c.fields, seconds)) << c.seconds;
    LocalTime back{};
    ASSERT_TRUE(ZoneFieldsOf(seconds, back));
    EXPECT_EQ(back, c.fields);
  }
  for (const SkippedCase& c : Skipped) {
    if (zone != c.zone) continue;
    long long seconds = 0;
    EXPECT_FALSE(ZoneMomentOf(c.fields, seconds)) << "a moment the clocks skipped: " << seconds;
  }
  if (checked == 0) GTEST_SKIP() << "no cases for the zone \"" << zone << "\"";
}

TEST(Win32Zone, MomentsPastWhatWindowsCountsAreRefused) {
  LocalTime fields{};
  EXPECT_FALSE(ZoneFieldsOf(-20000000000LL, fields));  // before 1601
  EXPECT_FALSE(ZoneFieldsOf(1LL << 62, fields));
  long long seconds = 0;
  EXPECT_FALSE(ZoneMomentOf({1600, 12, 31, 0, 12, 0, 0, 0}, seconds));
  EXPECT_FALSE(ZoneMomentOf({40000, 1, 1, 0, 0, 0, 0, 0}, seconds));
}

}  // namespace
