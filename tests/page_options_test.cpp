#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "app/page_options.h"

namespace {

// The page's zone is the browser's; here it is TZ's, set for one test.
class ZoneForTest {
 public:
  explicit ZoneForTest(const char* zone) {
    const char* old = std::getenv("TZ");
    // Kept apart from old_, because a TZ set to an empty string must come back as empty, not as
    // unset.
    had_ = old != nullptr;
    // Copied before setenv, which may overwrite or invalidate the text that getenv pointed to.
    if (had_) old_ = old;
    setenv("TZ", zone, 1);
    // The C library keeps its own reading of TZ; tzset makes it take up the new value now.
    tzset();
  }
  ~ZoneForTest() {
    if (had_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  // A copy would restore TZ a second time, at the end of its own life, perhaps while a test still
  // needs its zone.
  ZoneForTest(const ZoneForTest&) = delete;
  ZoneForTest& operator=(const ZoneForTest&) = delete;

 private:
  bool had_ = false;
  std::string old_;
};

TEST(PageOptionsTest, GoodQueriesGiveTheirValues) {
  // Must be a named object: an unnamed temporary would restore the old zone at the end of this
  // statement.
  const ZoneForTest zone("UTC0");
  struct Case {
    const char* query;
    int scale, theme;
    bool hasAt;
    LocalTime at;
  };
  // The leading '?' is optional, '+' and %20 both stand for a space, and an option left out reads
  // as 0 or false. Themes number from 1 in the order red, blue, magenta, grey, so grey gives 4.
  const Case cases[] = {
      {"", 0, 0, false, {}},
      {"?", 0, 0, false, {}},
      {"?theme=blue", 0, 2, false, {}},
      {"theme=grey&scale=2", 2, 4, false, {}},
      {"?&scale=003&", 3, 0, false, {}},  // decimal as on the command line; empty pairs are nothing
      {"?at=2025-06-21+10:08:36&theme=magenta", 0, 3, true, {2025, 6, 21, 6, 10, 8, 36, 0}},
      {"?at=2025-06-21%2010%3A08%3A36", 0, 0, true, {2025, 6, 21, 6, 10, 8, 36, 0}},
      {"?%74heme=%72ed", 0, 1, false, {}},  // names are decoded too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    PageOptions options;
    options.theme = 99;  // every field is set afresh
    EXPECT_EQ(ReadPageOptions(c.query, 4, options), "");
    EXPECT_EQ(options.scale, c.scale);
    EXPECT_EQ(options.theme, c.theme);
    EXPECT_EQ(options.hasAt, c.hasAt);
    // Rows without a date hold only a filler in at, so it is compared only where one was given.
    if (c.hasAt) {
      EXPECT_EQ(options.at, c.at);
    }
  }
  // The moment in the zone, past 2038 too (the web build's C library would
  // stop there: it asks the browser).
  const struct {
    const char* query;
    // Needs 64 bits: the moment in 2040, 2222164800, is already past the signed 32-bit limit of
    // 2147483647.
    long long epoch;
  } moments[] = {
      {"?at=2025-06-21+10:08:36", 1750500516},
      {"?at=2040-06-01+12:00:00", 2222164800},
      {"?at=9999-12-31+23:59:59", 253402300799},
  };
  for (const auto& m : moments) {
    SCOPED_TRACE(m.query);
    PageOptions options;
    ASSERT_EQ(ReadPageOptions(m.query, 4, options), "");
    EXPECT_EQ(options.atEpochSeconds, m.epoch);
  }
}

// Each value is refused in the command line's words, the option named as the
// address names it, and the first problem is the one shown.
TEST(PageOptionsTest, BadQueriesSayWhatIsWrongOnOneLine) {
  // Clocks here go forward on the second Sunday of March, from 02:00 to 03:00. In 2025 that is 9
  // March, so 02:30 that day never occurs and the case below can expect a refusal.
  const ZoneForTest zone("EST5EDT,M3.2.0,M11.1.0");
  struct Case {
    const char* query;
    // The largest scale that fits: 0 means not even scale 1 does, and -1 that the limit is
    // unknown, so scale 9 passes.
    int largest;
    const char* message;
  };
  // Values are quoted after decoding, with control bytes escaped: %0A appears as \n, which keeps
  // the message on one line, and +2 appears as ' 2'. Pairs that cannot be decoded are quoted raw.
  // The last row shows that "first" does not mean first in the address: scale is reported although
  // theme, also wrong, stands before it.
  const Case cases[] = {
      {"?theme=purple", 4, "theme: 'purple' is not one of red, blue, magenta, grey"},
      {"?theme=Red", 4, "theme: 'Red' is not one of red, blue, magenta, grey"},
      {"?theme=", 4, "theme: '' is not one of red, blue, magenta, grey"},
      {"?theme=red%0A%1B[2J", 4, "theme: 'red\\n\\x1b[2J' is not one of red, blue, magenta, grey"},
      {"?theme=%00red", 4, "theme: '\\x00red' is not one of red, blue, magenta, grey"},
      {"?scale=0", 4, "scale: 0 is not a whole number of 1 or more"},
      {"?scale=-3", 4, "scale: -3 is not a whole number of 1 or more"},
      {"?scale=0x2", 4, "scale: '0x2' is not a whole number of 1 or more"},
      {"?scale=+2", 4, "scale: ' 2' is not a whole number of 1 or more"},
      {"?scale=5", 4, "scale: 5 is too large; at most 4 fits this screen"},
      {"?scale=99999999999999999999", 4,
       "scale: '99999999999999999999' is too large; at most 4 fits this screen"},
      {"?scale=1", 0,
       "scale: the screen is smaller than 640 x 480; without scale the picture is shown scaled down to fit"},
      {"?scale=9", -1, ""},  // a page that cannot tell lets it through
      {"?at=yesterday", 4, "at: 'yesterday' is not a date and time of the form 'YYYY-MM-DD HH:MM:SS'"},
      {"?at=2025-02-29+12:00:00", 4, "at: there is no date 2025-02-29"},
      {"?at=2025-06-21+24:00:00", 4, "at: there is no time of day 24:00:00"},
      {"?at=2025-03-09+02:30:00", 4,
       "at: 2025-03-09 02:30:00: the moment does not exist in the local time zone"},
      {"?theme=blue&theme=red", 4, "theme is given twice"},
      {"?theme", 4, "theme needs a value: theme=..."},
      {"?window=1", 4, "unknown option 'window'; the page takes theme, at, scale and fill"},
      {"?THEME=red", 4, "unknown option 'THEME'; the page takes theme, at, scale and fill"},
      {"?theme=%zz", 4, "'theme=%zz' is not form-encoded (a '%' without two hex digits)"},
      {"?theme=red%4", 4, "'theme=red%4' is not form-encoded (a '%' without two hex digits)"},
      {"?theme=purple&scale=0", 4, "scale: 0 is not a whole number of 1 or more"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    PageOptions options;
    EXPECT_EQ(ReadPageOptions(c.query, c.largest, options), c.message);
  }
  // Whatever the address holds, the line stays short.
  PageOptions options;
  const std::string longName = "?" + std::string(100000, 'x') + "=1";
  // Quoting the name in full would take over 100000 characters, so the message has to shorten it;
  // the value below goes through a different message and is checked separately.
  EXPECT_LT(ReadPageOptions(longName, 4, options).size(), 200U);
  const std::string longValue = "?theme=" + std::string(100000, 'x');
  EXPECT_LT(ReadPageOptions(longValue, 4, options).size(), 200U);
}

// A shared link carries the parameters of the sites it went through: they
// are not the clock's and change nothing. A slip on one of the clock's own
// names, or a desktop option, still gets its line.
TEST(PageOptionsTest, OtherSitesParametersAreIgnoredButSlipsAreNot) {
  const struct {
    const char* query;
    int theme;
  } ignored[] = {
      {"?fbclid=IwAR3x_y-z", 0},
      {"?gclid=Cj0KCQ&theme=blue", 2},
      {"?theme=blue&fbclid=IwAR3x", 2},
      {"?utm_source=x&utm_medium=y&utm_source=z&theme=grey", 4},  // twice is theirs to mind
      {"?ref=news&amp=1&a=1&t=2&ad=7&si=Q", 0},  // short names near "at" are too common to be slips
      {"?x%zz=1&theme=magenta", 3},              // a name no browser wrote
      {"?fbclid=%zz", 0},                        // nor do their values matter
  };
  for (const auto& c : ignored) {
    SCOPED_TRACE(c.query);
    PageOptions options;
    EXPECT_EQ(ReadPageOptions(c.query, 4, options), "");
    EXPECT_EQ(options.theme, c.theme);
  }
  const struct {
    const char* query;
    const char* name;
  } slips[] = {
      {"?them=blue", "them"},
      {"?themes=blue", "themes"},
      {"?thmee=blue", "thmee"},
      {"?Theme=blue", "Theme"},
      {"?sclae=2", "sclae"},
      {"?scal=2", "scal"},
      {"?fil", "fil"},
      {"?AT=2025-01-01+00:00:00", "AT"},
      {"?att=2025-01-01+00:00:00", "att"},
      {"?fbclid=1&window", "window"},
      {"?Display=:0", "Display"},
      {"?snapshot=a.png", "snapshot"},
  };
  for (const auto& c : slips) {
    SCOPED_TRACE(c.query);
    PageOptions options;
    EXPECT_EQ(ReadPageOptions(c.query, 4, options),
              std::string("unknown option '") + c.name + "'; the page takes theme, at, scale and fill");
  }
}

// A flag, as --fill is on the command line: no value, and not with scale.
TEST(PageOptionsTest, FillIsAFlagThatSetsTheSize) {
  struct Case {
    const char* query;
    bool fill;
    const char* message;
  };
  // An empty value, as in "?fill=", counts as none, unlike "?theme=", which is refused. A bad
  // scale is reported ahead of its clash with fill, as the last row shows.
  const Case cases[] = {
      {"?fill", true, ""},
      {"?fill=", true, ""},
      {"?theme=blue&fill", true, ""},
      {"?theme=blue", false, ""},
      {"?fill=1", false, "fill takes no value: 'fill=1'"},
      {"?fill=no", false, "fill takes no value: 'fill=no'"},
      {"?fill&fill", false, "fill is given twice"},
      {"?fill&scale=2", false, "fill and scale each set the picture's size; give one of them"},
      {"?scale=0&fill", false, "scale: 0 is not a whole number of 1 or more"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    PageOptions options;
    EXPECT_EQ(ReadPageOptions(c.query, 4, options), c.message);
    // The fill column means something only for accepted queries; in refused rows its false is not
    // checked.
    if (c.message[0] == '\0') {
      EXPECT_EQ(options.fill, c.fill);
    }
  }
}

}  // namespace
