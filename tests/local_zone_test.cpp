#include <gtest/gtest.h>

#include <cstdlib>     // setenv, unsetenv, getenv
#include <ctime>       // tzset
#include <filesystem>  // the zone data
#include <string>

#include "platform/os/local_zone.h"

namespace {

// Sets TZ for one test and puts back what was there.
class ZoneTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* saved = std::getenv("TZ");
    hadZone_ = saved != nullptr;
    if (hadZone_) saved_ = saved;
  }
  void TearDown() override {
    if (hadZone_)
      setenv("TZ", saved_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  // False (the test skips) when the system has no data for the zone.
  static bool UseZone(const std::string& zone) {
    if (!std::filesystem::exists("/usr/share/zoneinfo/" + zone)) return false;
    setenv("TZ", (":" + zone).c_str(), 1);
    tzset();
    return true;
  }

 private:
  bool hadZone_ = false;
  std::string saved_;
};

LocalTime At(int year, int month, int day, int hour, int minute, int second) {
  return {year, month, day, 0, hour, minute, second, 0};
}

}  // namespace

// When the clocks go back, an hour (half an hour on Lord Howe Island) is
// named twice; it is read as the later moment, the one once the clocks
// have gone back, whether the zone is east or west of UTC, changes by 30
// minutes, goes back at midnight (Santiago) or calls winter its summer
// time (Dublin). Just outside the repeated hour there is one moment, and a
// time the clocks skip has none.
TEST_F(ZoneTest, ARepeatedTimeIsTheLaterMomentInEveryZone) {
  struct Case {
    const char* zone;
    LocalTime named;
    bool exists;
    long long moment;  // seconds since the epoch
  } cases[] = {
      {"Europe/Berlin", At(2025, 10, 26, 2, 30, 0), true, 1761442200},  // 01:30 UTC, not 00:30
      {"America/New_York", At(2025, 11, 2, 1, 59, 57), true, 1762066797},
      {"America/New_York", At(2025, 11, 2, 1, 0, 0), true, 1762063200},
      {"America/New_York", At(2025, 11, 2, 0, 59, 59), true, 1762059599},
      {"America/New_York", At(2025, 11, 2, 2, 0, 0), true, 1762066800},
      {"America/New_York", At(2025, 3, 9, 2, 30, 0), false, 0},
      {"Australia/Lord_Howe", At(2025, 4, 6, 1, 45, 0), true, 1743866100},  // +10:30, not +11
      {"Australia/Lord_Howe", At(2025, 10, 5, 2, 15, 0), false, 0},
      {"America/Santiago", At(2025, 4, 5, 23, 30, 0), true, 1743910200},  // -04, not -03
      {"Europe/Dublin", At(2025, 10, 26, 1, 30, 0), true, 1761442200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + testing::PrintToString(c.named.hour) + ":" +
                 testing::PrintToString(c.named.minute) + ":" + testing::PrintToString(c.named.second));
    if (!UseZone(c.zone)) GTEST_SKIP() << "no time zone data for " << c.zone << " (Debian's tzdata)";
    long long moment = -1;
    ASSERT_EQ(ZoneMomentOf(c.named, moment), c.exists);
    if (!c.exists) continue;
    EXPECT_EQ(moment, c.moment);
    LocalTime back{};
    ASSERT_TRUE(ZoneFieldsOf(moment, back));
    EXPECT_EQ(back.hour * 3600 + back.minute * 60 + back.second,
              c.named.hour * 3600 + c.named.minute * 60 + c.named.second);
  }
  // The case of the clock started at New York's 01:59:57: three seconds on
  // it shows 02:00:00, not 01:00:00 again.
  ASSERT_TRUE(UseZone("America/New_York"));
  long long moment = 0;
  ASSERT_TRUE(ZoneMomentOf(At(2025, 11, 2, 1, 59, 57), moment));
  LocalTime later{};
  ASSERT_TRUE(ZoneFieldsOf(moment + 3, later));
  EXPECT_EQ(later, (LocalTime{2025, 11, 2, 0, 2, 0, 0, 0}));
}
