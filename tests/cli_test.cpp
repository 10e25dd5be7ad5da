#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/main_sequence.h"
#include "common/clock_state.h"
#include "platform/formats/png_snapshot.h"
#include "platform/graph/graph_host.h"
#include "platform/host/picture.h"
#include "scene/ray_tracer.h"
#include "support/test_support.h"
#include "themes/themes.h"

namespace fs = std::filesystem;

namespace {

// --- A window host that records what it was asked for and runs headless ----

struct HostRecord {
  int installs = 0;
  bool windowed = false;
  int scale = -1;
  long long offset = 0;
  int largest = 4;  // what largestScale answers
  // What stood at the run loop's first wait.
  std::vector<uint8_t> picture;
  int16_t theme = 0;
  Rgb6 shown[16]{};
};
HostRecord host;

void RecordingInstall(bool windowed, int scale, long long offset) {
  ++host.installs;
  host.windowed = windowed;
  host.scale = scale;
  host.offset = offset;
  InstallThrowingHalt();
  SetDisplay(nullptr);
  TestClock() = ScriptedClock{};
  TestClock().onWait = [] {
    if (TestClock().waits == 1) {
      host.picture = Snapshot();
      host.theme = ThemeNumber;
      for (int i = 0; i < 16; ++i) host.shown[i] = ShownColour(i);
      PushKeystroke('q');
    }
    TestClock().Advance(1);
  };
  SetBackend(&TestClock());
}

int LargestScale(bool) { return host.largest; }

const LiveHost Host{RecordingInstall, LargestScale};

struct Outcome {
  int code;
  std::string out, err;
};

Outcome Deskclock(const std::vector<std::string>& args) {
  std::vector<std::string> words{"deskclock"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  std::ostringstream out, err;
  RayCount = 0;  // a process paints its scene once; each run here is a fresh start
  const int code = DeskclockMain(static_cast<int>(argv.size()), argv.data(), Host, out, err);
  SetBackend(nullptr);
  return {code, out.str(), err.str()};
}

class CliTest : public testing::Test {
 protected:
  void SetUp() override {
    host = HostRecord{};
    std::string pattern = (fs::temp_directory_path() / "deskclock-cli-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    InstallThrowingHalt();
    // Other suites leave their screen open; a run that must open nothing is
    // only seen to open nothing from a closed screen.
    SetDisplay(nullptr);
    CloseGraph();
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }
  std::string folder_;
};

// The picture and colours the clock shows at its first wait for `moment`,
// the day of the week given outright.
struct Reference {
  std::vector<uint8_t> pixels;
  Rgb6 shown[16];
};
Reference DrawReference(const LocalTime& moment, void (*afterScene)() = nullptr) {
  Reference reference{};
  RayCount = 0;
  ResetServices();
  SetDisplay(nullptr);
  TestClock() = ScriptedClock{};
  TestClock().now = moment;
  TestClock().onWait = [&reference] {
    if (TestClock().waits == 1) {
      reference.pixels = Snapshot();
      for (int i = 0; i < 16; ++i) reference.shown[i] = ShownColour(i);
      PushKeystroke(' ');
    }
    TestClock().Advance(1);
  };
  SetBackend(&TestClock());
  RunMainSequence(afterScene);
  SetBackend(nullptr);
  return reference;
}

void ExpectPalette(const IndexedImage& image, const Rgb6 shown[16]) {
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(image.palette[i].red, Intensity8(shown[i].red)) << "colour " << i;
    EXPECT_EQ(image.palette[i].green, Intensity8(shown[i].green)) << "colour " << i;
    EXPECT_EQ(image.palette[i].blue, Intensity8(shown[i].blue)) << "colour " << i;
  }
}

void ExpectTheme(const Rgb6 shown[16], const PaletteEntry table[15]) {
  for (int c = 1; c <= 14; ++c)
    EXPECT_EQ(shown[c], (Rgb6{table[c].Red, table[c].Green, table[c].Blue})) << "colour " << c;
  EXPECT_EQ(shown[0], (Rgb6{0, 0, 0}));
  EXPECT_EQ(shown[15], (Rgb6{63, 63, 63}));
}

// --- Bad usage --------------------------------------------------------------

TEST_F(CliTest, BadUsageNamesTheProblemOnOneLineAndExits2) {
  const std::string shot = Path("shot.png");
  struct Case {
    std::vector<std::string> args;
    const char* names;
  };
  const Case cases[] = {
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"-x"}, "unknown option '-x'"},
      {{"stray"}, "unexpected argument 'stray'"},
      {{"--snapshot", shot, "stray"}, "unexpected argument 'stray'"},
      {{"--window", "--", "stray"}, "unexpected argument 'stray'"},
      {{"--scale"}, "--scale"},
      {{"--scale", "two"}, "--scale"},
      {{"--scale", "2", "--scale", "3"}, "--scale"},
      {{"--scale", "2", "3"}, "unexpected argument '3'"},
      {{"--scale", "0"}, "--scale: 0 is not a whole number of 1 or more"},
      {{"--scale", "-3"}, "--scale: -3 is not"},
      {{"--scale", "5"}, "--scale: 5 is too large; at most 4 fits"},
      {{"--window", "--scale=9"}, "--scale: 9 is too large"},
      {{"--at"}, "--at"},
      {{"--at", "2025-02-30 12:00:00"}, "--at: there is no date 2025-02-30"},
      {{"--at", "2025-13-01 12:00:00"}, "there is no date 2025-13-01"},
      {{"--at", "2025-04-31 12:00:00"}, "there is no date 2025-04-31"},
      {{"--at", "2023-02-29 12:00:00"}, "there is no date 2023-02-29"},
      {{"--at", "0000-01-01 12:00:00"}, "there is no date 0000-01-01"},
      {{"--at", "2025-06-21 24:00:00"}, "--at: there is no time of day 24:00:00"},
      {{"--at", "2025-06-21 12:60:00"}, "there is no time of day 12:60:00"},
      {{"--at", "2025-06-21 23:59:60"}, "there is no time of day 23:59:60"},
      {{"--at", "tomorrow at 10:00"}, "is not a date and time of the form 'YYYY-MM-DD HH:MM:SS'"},
      {{"--at", "2025-06-21 12:00:00x"}, "of the form"},
      {{"--at", "2025-06-21"}, "of the form"},
      {{"--at", "2025-6-21 12:00:00"}, "of the form"},
      {{"--at", "2025-06-21T12:00:00"}, "of the form"},
      {{"--at", "2025-06-21 +1:00:00"}, "of the form"},
      {{"--theme", "purple"}, "--theme: 'purple' is not one of red, blue, magenta, grey"},
      {{"--theme", "Red"}, "'Red' is not one of"},
      {{"--theme"}, "--theme"},
      {{"--snapshot"}, "--snapshot"},
      {{"--snapshot", ""}, "--snapshot needs a file name"},
      {{"--snapshot", shot, "--window"}, "--window makes no sense with --snapshot"},
      {{"--scale", "1", "--snapshot", shot}, "--scale makes no sense with --snapshot"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Outcome run = Deskclock(c.args);
    const std::string& message = run.err;
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(message.find(c.names), std::string::npos) << message;
    EXPECT_EQ(message.rfind("deskclock: ", 0), 0u) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_EQ(message.back(), '\n');
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(host.installs, 0) << "a window was asked for";
    EXPECT_FALSE(GraphIsOpen());
    EXPECT_FALSE(fs::exists(shot));
  }
}

TEST_F(CliTest, ScaleIsCheckedAgainstWhatTheScreenHolds) {
  // A screen smaller than the picture holds no whole scale: the picture is
  // shown scaled down, and only without --scale. A host that cannot tell
  // lets any scale through, to fail when the screen opens.
  struct Case {
    int largest;
    std::vector<std::string> args;
    int code;
    const char* names;
  };
  const Case cases[] = {
      {0, {"--scale", "1"}, 2, "--scale: the screen is smaller than 640 x 480"},
      {0, {"--window", "--scale", "2"}, 2, "smaller than 640 x 480"},
      {0, {}, 0, ""},
      {0, {"--window"}, 0, ""},
      {-1, {"--scale", "9"}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    host = HostRecord{};
    host.largest = c.largest;
    const Outcome run = Deskclock(c.args);
    EXPECT_EQ(run.code, c.code);
    EXPECT_NE(run.err.find(c.names), std::string::npos) << run.err;
    EXPECT_EQ(host.installs, c.code == 0 ? 1 : 0);
  }
}

TEST_F(CliTest, HelpAndVersionGoToStandardOutput) {
  for (const char* flag : {"--help", "-h"}) {
    const Outcome help = Deskclock({flag});
    EXPECT_EQ(help.code, 0) << flag;
    EXPECT_EQ(help.err, "") << flag;
    EXPECT_EQ(help.out.rfind("Usage: deskclock [OPTIONS]\nA full-screen VGA desk clock", 0), 0u) << help.out;
    for (const char* word : {"--window", "--scale N", "--snapshot FILE.png", "--at 'YYYY-MM-DD HH:MM:SS'",
                             "--theme NAME", "--version", "Exit status"}) {
      EXPECT_NE(help.out.find(word), std::string::npos) << word;
    }
  }
  const Outcome version = Deskclock({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.err, "");
  EXPECT_TRUE(version.out.rfind("deskclock ", 0) == 0 && version.out.back() == '\n') << version.out;
  EXPECT_NE(version.out.find_first_of("0123456789"), std::string::npos) << version.out;
  EXPECT_EQ(host.installs, 0);
}

// --- Live runs --------------------------------------------------------------

TEST_F(CliTest, LiveRunsPassTheWindowAndScaleAndStartInTheTheme) {
  struct Case {
    std::vector<std::string> args;
    bool windowed;
    int scale;
    int16_t theme;
    const PaletteEntry* table;
  };
  const Case cases[] = {
      {{}, false, 0, 1, RedShades},
      {{"--window"}, true, 0, 1, RedShades},
      {{"--scale", "4"}, false, 4, 1, RedShades},  // the largest that fits is allowed
      {{"--window", "--scale=2", "--theme", "grey"}, true, 2, 4, GreyShades},
      {{"--theme", "blue"}, false, 0, 2, BlueShades},
      {{"--theme", "magenta", "--scale", "1"}, false, 1, 3, MagentaShades},
      {{"--theme", "red"}, false, 0, 1, RedShades},
  };
  const std::vector<uint8_t> plain = DrawReference(ScriptedClock{}.now).pixels;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    host = HostRecord{};
    const Outcome run = Deskclock(c.args);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out + run.err, "");
    EXPECT_EQ(host.installs, 1);
    EXPECT_EQ(host.windowed, c.windowed);
    EXPECT_EQ(host.scale, c.scale);
    EXPECT_EQ(host.offset, 0);
    EXPECT_EQ(host.theme, c.theme);
    ExpectTheme(host.shown, c.table);
    // A theme recolours; it draws nothing.
    EXPECT_TRUE(SameScreen(host.picture, plain));
  }
}

TEST_F(CliTest, AtMovesTheLiveClockByTheSecondsToThatLocalMoment) {
  const char* savedZone = std::getenv("TZ");
  const std::string saved = savedZone != nullptr ? savedZone : "";
  struct Case {
    const char* zone;
    const char* at;
    long long epoch;
  };
  const Case cases[] = {
      {"UTC0", "2030-01-01 00:00:00", 1893456000},
      {"CET-1CEST,M3.5.0,M10.5.0/3", "2025-07-01 12:00:00", 1751364000},  // summer time: 10:00 UTC
      {"CET-1CEST,M3.5.0,M10.5.0/3", "2025-01-01 12:00:00", 1735729200},  // winter time: 11:00 UTC
      {"UTC0", "1999-12-31 23:59:59", 946684799},
  };
  for (const Case& c : cases) {
    setenv("TZ", c.zone, 1);
    tzset();
    host = HostRecord{};
    const long long before = std::time(nullptr);
    const Outcome run = Deskclock({"--at", c.at});
    const long long after = std::time(nullptr);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_GE(host.offset, c.epoch - after) << c.at;
    EXPECT_LE(host.offset, c.epoch - before) << c.at;
  }
  // A moment the clocks skip when summer time begins: no live clock can
  // start there, though a picture of it can be drawn.
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  host = HostRecord{};
  const Outcome skipped = Deskclock({"--at", "2025-03-30 02:30:00"});
  EXPECT_EQ(skipped.code, 2);
  EXPECT_NE(skipped.err.find("does not exist in the local time zone"), std::string::npos) << skipped.err;
  EXPECT_EQ(host.installs, 0);
  EXPECT_EQ(Deskclock({"--snapshot", Path("skipped.png"), "--at", "2025-03-30 02:30:00"}).code, 0);

  if (savedZone != nullptr) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

// --- Snapshots --------------------------------------------------------------

TEST_F(CliTest, SnapshotIsThePictureWithItsFirstHandsAndTheColoursItIsShownIn) {
  // 29 February 2024 was a Thursday: the weekday comes from the date.
  const Reference reference = DrawReference({2024, 2, 29, 4, 23, 59, 58, 0});
  const std::string shot = Path("shot.png");
  const Outcome run = Deskclock({"--snapshot", shot, "--at", "2024-02-29 23:59:58"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out + run.err, "");
  EXPECT_EQ(host.installs, 0) << "a snapshot opens no window";
  EXPECT_FALSE(GraphIsOpen());

  IndexedImage image;
  std::string error;
  ASSERT_TRUE(ReadPngSnapshot(shot, image, error)) << error;
  EXPECT_EQ(image.width, 640);
  EXPECT_EQ(image.height, 480);
  EXPECT_TRUE(SameScreen(image.pixels, reference.pixels, image.width));
  ExpectPalette(image, reference.shown);
  // Red theme: colour 1 is 60 of 63 red, 243 of 255; 14 is 27, 109 of 255.
  EXPECT_EQ((std::vector<int>{image.palette[1].red, image.palette[1].green, image.palette[14].red}),
            (std::vector<int>{243, 0, 109}));
  EXPECT_EQ((std::vector<int>{image.palette[0].red, image.palette[15].red, image.palette[15].blue}),
            (std::vector<int>{0, 255, 255}));
  // The hands are in it: the moment matters.
  EXPECT_FALSE(image.pixels == DrawReference({2024, 2, 29, 4, 23, 59, 57, 0}).pixels);
}

TEST_F(CliTest, SnapshotInAThemeKeepsThePixelsAndChangesThePalette) {
  const std::string red = Path("red.png"), magenta = Path("magenta.png");
  ASSERT_EQ(Deskclock({"--snapshot", red, "--at", "2025-06-21 10:08:36"}).code, 0);
  ASSERT_EQ(Deskclock({"--at", "2025-06-21 10:08:36", "--theme", "magenta", "--snapshot", magenta}).code, 0);
  IndexedImage a, b;
  std::string error;
  ASSERT_TRUE(ReadPngSnapshot(red, a, error)) << error;
  ASSERT_TRUE(ReadPngSnapshot(magenta, b, error)) << error;
  EXPECT_TRUE(SameScreen(a.pixels, b.pixels, a.width));
  Rgb6 shown[16]{};
  for (int c = 1; c <= 14; ++c)
    shown[c] = {MagentaShades[c].Red, MagentaShades[c].Green, MagentaShades[c].Blue};
  shown[15] = {63, 63, 63};
  ExpectPalette(b, shown);
}

TEST_F(CliTest, ASnapshotThatCannotBeWrittenExits1AndSaysWhy) {
  struct Case {
    std::string path;
    const char* reason;
  };
  const std::string file = Path("plain-file");
  { std::ofstream(file) << "x"; }
  const Case cases[] = {
      {Path("no-such-folder/shot.png"), "no such folder"},
      {file + "/shot.png", "not a folder"},
  };
  for (const Case& c : cases) {
    const Outcome run = Deskclock({"--snapshot", c.path, "--at", "2025-06-21 10:08:36"});
    EXPECT_EQ(run.code, 1) << c.path;
    EXPECT_EQ(run.err, "deskclock: cannot write the snapshot '" + c.path + "': " + c.reason + "\n");
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
