#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/main_sequence.h"
#include "app/quote.h"
#include "app/startup.h"
#include "common/clock_state.h"
#include "platform/formats/png_snapshot.h"
#include "platform/graph/graph_host.h"
#include "platform/host/picture.h"
#include "support/test_support.h"
#include "themes/themes.h"

namespace fs = std::filesystem;

namespace {

// --- A window host that records what it was asked for and runs headless ----

struct HostRecord {
  int installs = 0;
  bool windowed = false;
  int scale = -1;
  bool givenWindow = false;
  uint32_t windowId = 0;
  int display = -1;
  long long offset = 0;
  int largest = 4;        // what LargestScale answers
  int largestAsked = -1;  // the display it was asked about
  bool canTell = true;    // whether Displays answers
  std::vector<host::DisplayInfo> displays{{"DP-1", 0, 0, 1920, 1080}, {"HDMI-1", 1920, -120, 1280, 1024}};
  // What stood at the run loop's first wait.
  std::vector<uint8_t> picture;
  int16_t theme = 0;
  Rgb6 shown[16]{};
  host::DisplayOptions asked;  // all of them
};
HostRecord host;

void RecordingInstall(const host::DisplayOptions& options, long long offset) {
  ++host.installs;
  host.windowed = options.windowed;
  host.scale = options.scale;
  host.givenWindow = options.givenWindow;
  host.windowId = options.windowId;
  host.display = options.display;
  host.offset = offset;
  host.asked = options;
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

int LargestScale(bool /*windowed*/, int display) {
  host.largestAsked = display;
  return host.largest;
}

bool Displays(std::vector<host::DisplayInfo>& displays) {
  displays = host.canTell ? host.displays : std::vector<host::DisplayInfo>{};
  return host.canTell;
}

class RecordingHost final : public host::LiveHost {
 public:
  void Install(const host::DisplayOptions& options, long long offset) const override {
    RecordingInstall(options, offset);
  }
  int LargestScale(bool windowed, int display) const override { return ::LargestScale(windowed, display); }
  bool Displays(std::vector<host::DisplayInfo>& displays) const override { return ::Displays(displays); }
};
const RecordingHost Host;

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Outcome {
  int code;
  std::string out, err;
};

Outcome Deskclock(const std::vector<std::string>& args) {
  std::vector<std::string> words{"deskclock"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<const char*> argv;
  argv.reserve(words.size());
  for (const std::string& w : words) argv.push_back(w.c_str());
  std::ostringstream out, err;
  ResetClockState();  // each run here is a fresh start, as a process is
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
  ResetClockState();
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
      {{"--", "--window"}, "unexpected argument '--window': deskclock takes no arguments"},
      {{"--window", "--", "-x"}, "unexpected argument '-x'"},
      {{"--scale", "0x2"}, "--scale: '0x2' is not a whole number of 1 or more"},
      {{"--scale", " 2"}, "--scale: ' 2' is not a whole number"},
      {{"--scale", ""}, "--scale: '' is not a whole number"},
      {{"--scale", "99999999999999999999"}, "--scale: '99999999999999999999' is too large; at most 4 fits"},
      // What the user typed is shown escaped and cut, never as it came.
      {{"--theme", "red\n\x1b[2J"}, "--theme: 'red\\n\\x1b[2J' is not one of"},
      {{"--theme", "\xff\xc0\x9b"}, "'\\xff\\xc0\\x9b' is not one of"},
      {{"--theme", std::string(100000, 'x')}, "--theme: 'xxxxxxxxxx"},
      {{"--at", "\x1b]0;pwned\x07"}, "--at: '\\x1b]0;pwned\\x07' is not a date"},
      {{"--frobnicate=\r\x1b[1A"}, "unknown option '--frobnicate=\\r\\x1b[1A'"},
      {{std::string(300, '\t')}, "unexpected argument '\\t\\t"},
      {{"--window=\x1b[2J"}, "--window takes no value: '--window=\\x1b[2J'"},
      {{"--list-displays=0"}, "--list-displays takes no value"},  // not a live run
      {{"--root=0"}, "--root takes no value"},
      {{"--help=1"}, "--help takes no value"},
      {{"--list-displays", "--scale", "banana"}, "--scale makes no sense with --list-displays"},
      {{"--snapshot", shot, "--list-displays"}, "--snapshot makes no sense with --list-displays"},
      {{"--window-id"}, "--window-id"},
      {{"--window-id", "0"}, "--window-id: 0 is no window"},
      {{"-window-id", "0x0"}, "--window-id: 0 is no window"},
      {{"--window-id", "0x"}, "'0x' is not a window id"},
      {{"--window-id", "0x12g"}, "'0x12g' is not a window id"},
      {{"--window-id", "123 "}, "'123 ' is not a window id"},
      {{"--window-id", "0123"}, "'0123' is not a window id"},
      {{"--window-id", "+5"}, "'+5' is not a window id"},
      {{"--window-id", "0x100000000"}, "'0x100000000' is too large for a window id"},
      {{"--window-id", "4294967296"}, "too large for a window id"},
      {{"--window-id", "99999999999999999999999"}, "too large for a window id"},
      {{"-root", "--window"}, "--window makes no sense with --root"},
      {{"--window", "-root"}, "--window makes no sense with --root"},
      {{"--window-id", "7", "--scale", "1"}, "--scale makes no sense with --window-id"},
      {{"--root", "--scale", "9"}, "--scale makes no sense with --root"},
      {{"--snapshot", shot, "-root"}, "--root makes no sense with --snapshot"},
      {{"--fill", "--scale", "2"}, "--fill and --scale each set the picture's size"},
      {{"--snapshot", shot, "--fill"}, "--fill makes no sense with --snapshot"},
      {{"--fill=1"}, "--fill takes no value"},
      {{"--geometry", "800x600"}, "--geometry makes no sense without --window"},
      {{"--window", "--geometry", "800x600", "--scale", "1"}, "--scale and a --geometry size each set"},
      {{"--window", "--geometry", "100x100"}, "--geometry: '100x100': a window is at least 160 x 120"},
      {{"--window", "--geometry", "159"}, "a window is at least 160 x 120"},  // 159 x 119
      {{"--window", "--geometry", "10x"}, "--geometry: '10x' is not a geometry"},
      {{"--window", "--geometry", "+1+2\x1b[2J"}, "--geometry: '+1+2\\x1b[2J' is not a geometry"},
      {{"--window", "--geometry"}, "--geometry"},
      {{"--root", "--geometry", "+0+0"}, "--geometry makes no sense with --root"},
      {{"--snapshot", shot, "--geometry", "800x600"}, "--geometry makes no sense with --snapshot"},
      {{"--", "-root"}, "'-root'"},  // after "--" a saver's option is an argument like any
      // An option's value is taken as typed, even one that looks like a saver's option.
      {{"--theme", "-root"}, "--theme: '-root' is not one of"},
      {{"-window-id", "-window-id"}, "--window-id: '-window-id' is not a window id"},
      {{"-windowid", "7"}, "unknown option '-windowid'"},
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
    EXPECT_LE(message.size(), 200u);
    EXPECT_TRUE(std::none_of(message.begin(), message.end() - 1, [](char c) { return c >= 0 && c < ' '; }))
        << message;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(host.installs, 0) << "a window was asked for";
    EXPECT_FALSE(GraphIsOpen());
    EXPECT_FALSE(fs::exists(shot));
  }
}

// A value left out and an option given twice (a flag too) are said in the
// program's words, whole, never in the option library's ("required", "At
// Most").
TEST_F(CliTest, AValueLeftOutOrGivenTwiceIsSaidInTheProgramsWords) {
  const std::string shot = Path("shot.png");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"--scale"}, "--scale needs a value: --scale N"},
      {{"--window", "--scale="}, "--scale needs a value: --scale N"},
      {{"--at"}, "--at needs a value: --at 'YYYY-MM-DD HH:MM:SS'"},
      {{"--theme", "blue", "--snapshot"}, "--snapshot needs a value: --snapshot FILE.png"},
      {{"-root", "-window-id"}, "--window-id needs a value: --window-id ID"},
      {{"--display"}, "--display needs a value: --display N"},
      {{"--snapshot", shot, "--snapshot", shot}, "--snapshot is given more than once; give it once"},
      {{"--scale=2", "--scale", "2"}, "--scale is given more than once; give it once"},
      {{"--theme", "red", "--window", "--theme=blue", "--theme", "grey"},
       "--theme is given more than once; give it once"},
      {{"-window-id", "5", "--window-id", "6"}, "--window-id is given more than once; give it once"},
      // Flags keep the same rule as options with values.
      {{"--window", "--window"}, "--window is given more than once; give it once"},
      {{"-root", "--fill", "--root"}, "--root is given more than once; give it once"},
      {{"--list-displays", "--list-displays"}, "--list-displays is given more than once; give it once"},
      // The first problem is the one said.
      {{"--at", "2025-06-21 10:08:20", "--at", "x", "--scale"}, "--at is given more than once; give it once"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Outcome run = Deskclock(c.args);
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.err, "deskclock: " + c.message + " (see --help)\n");
    EXPECT_EQ(host.installs, 0);
    EXPECT_FALSE(fs::exists(shot));
  }
  // A value that looks like an option is still the value, and after "--"
  // nothing is an option any more.
  EXPECT_EQ(Deskclock({"--theme", "--scale"}).err,
            "deskclock: --theme: '--scale' is not one of red, blue, magenta, grey (see --help)\n");
  EXPECT_EQ(Deskclock({"--", "--scale"}).err,
            "deskclock: unexpected argument '--scale': deskclock takes no arguments (see --help)\n");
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

TEST_F(CliTest, DisplayPicksOneOfTheHostsDisplays) {
  struct Case {
    bool canTell;
    std::vector<std::string> args;
    int code, display;
    const char* names;  // in the message, for code 2
  };
  const std::string shot = Path("display.png");
  const Case cases[] = {
      {true, {}, 0, 0, ""},
      {true, {"--display", "1"}, 0, 1, ""},
      {true, {"--window", "--display=1", "--scale", "2"}, 0, 1, ""},
      {true, {"--display", "01"}, 0, 1, ""},
      {true, {"--display", "0000001"}, 0, 1, ""},
      {true,
       {"--display", "2"},
       2,
       -1,
       "--display: there is no display 2; --list-displays shows the 2 there are"},
      {true, {"--display", "99999999999999999999"}, 2, -1, "there is no display '99999999999"},
      {true, {"--display", "-1"}, 2, -1, "--display"},
      {true, {"--display", "x\x1b[2J"}, 2, -1, "--display: 'x\\x1b[2J' is not a display number"},
      {true, {"--display", ""}, 2, -1, "is not a display number"},
      {true, {"--display"}, 2, -1, "--display"},
      {true, {"--display", "0", "--snapshot", shot}, 2, -1, "--display makes no sense with --snapshot"},
      {true,
       {"--display", "1", "--window-id", "0x400007"},
       2,
       -1,
       "--display makes no sense with --window-id"},
      // No display to ask: the screen's opening fails later, as without --display.
      {false, {"--display", "7"}, 0, 7, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    host = HostRecord{};
    host.canTell = c.canTell;
    const Outcome run = Deskclock(c.args);
    EXPECT_EQ(run.code, c.code);
    if (c.code == 0) {
      EXPECT_EQ(run.out + run.err, "");
      EXPECT_EQ(host.display, c.display);
    } else {
      EXPECT_NE(run.err.find(c.names), std::string::npos) << run.err;
      EXPECT_EQ(host.installs, 0);
    }
  }
  // The scale is checked against the display it will be shown on.
  host = HostRecord{};
  EXPECT_EQ(Deskclock({"--display", "1", "--scale", "3"}).code, 0);
  EXPECT_EQ(host.largestAsked, 1);
}

TEST_F(CliTest, ListDisplaysPrintsOneLineADisplayInOrder) {
  host = HostRecord{};
  host.displays.push_back({"Dell \x1b]0;evil\x07 27\"", -1280, 0, 2560, 1440});
  const Outcome run = Deskclock({"--list-displays"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "0: 1920x1080+0+0 DP-1\n"
            "1: 1280x1024+1920-120 HDMI-1\n"
            "2: 2560x1440-1280+0 Dell ?]0;evil? 27\"\n");
  EXPECT_EQ(host.installs, 0);
  // No display at all: exit 1 and silence, as a live run without one.
  host = HostRecord{};
  host.canTell = false;
  const Outcome none = Deskclock({"--list-displays"});
  EXPECT_EQ(none.code, 1);
  EXPECT_EQ(none.out + none.err, "");
}

TEST_F(CliTest, HelpAndVersionGoToStandardOutput) {
  for (const char* flag : {"--help", "-h"}) {
    const Outcome help = Deskclock({flag});
    EXPECT_EQ(help.code, 0) << flag;
    EXPECT_EQ(help.err, "") << flag;
    EXPECT_EQ(help.out.rfind("Usage: deskclock [OPTIONS]\nA full-screen VGA desk clock", 0), 0u) << help.out;
    for (const char* word : {"--window", "--scale N", "--snapshot FILE.png", "--at 'YYYY-MM-DD HH:MM:SS'",
                             "--theme NAME", "--window-id ID", "--root", "--version", "Exit status"}) {
      EXPECT_NE(help.out.find(word), std::string::npos) << word;
    }
  }
  const Outcome version = Deskclock({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.err, "");
  EXPECT_TRUE(version.out.rfind("deskclock ", 0) == 0 && version.out.back() == '\n') << version.out;
  EXPECT_NE(version.out.find_first_of("0123456789"), std::string::npos) << version.out;
  // The licence, as GNU programs state theirs, below the version line.
  for (const char* line : {"\nCopyright (C) ", "\nLicense MIT: <", "\nThere is NO WARRANTY"}) {
    EXPECT_NE(version.out.find(line), std::string::npos) << line << " in " << version.out;
  }
  EXPECT_EQ(host.installs, 0);
}

TEST_F(CliTest, HelpFitsEightyColumns) {
  const Outcome help = Deskclock({"--help"});
  std::istringstream lines(help.out);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

// A stream that refuses every byte, as standard output on a full disk does.
class FullStream : public std::streambuf {
 protected:
  int_type overflow(int_type) override {
    errno = ENOSPC;
    return traits_type::eof();
  }
};

TEST_F(CliTest, HelpOrVersionThatCannotBeWrittenExits1AndSaysWhy) {
  for (const char* flag : {"--help", "--version"}) {
    FullStream full;
    std::ostream out(&full);
    std::ostringstream err;
    const char* argv[] = {"deskclock", flag};
    EXPECT_EQ(DeskclockMain(2, argv, Host, out, err), 1) << flag;
    EXPECT_EQ(err.str(), "deskclock: write error: No space left on device\n") << flag;
  }
}

TEST_F(CliTest, ScaleIsDecimalDigitsAndNothingElse) {
  host.largest = 20;
  struct Case {
    const char* text;
    int scale;  // 0: refused
  };
  const Case cases[] = {
      {"010", 10}, {"08", 8},  {"2", 2},      {"0x2", 0}, {" 2", 0}, {"2 ", 0},  {"+2", 0},
      {"", 0},     {"1e1", 0}, {"\u0663", 0}, {"2.0", 0}, {"0", 0},  {"000", 0}, {"21", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    host.installs = 0;
    const Outcome run = Deskclock({"--scale", c.text});
    if (c.scale > 0) {
      EXPECT_EQ(run.code, 0) << run.err;
      EXPECT_EQ(host.scale, c.scale);
    } else {
      EXPECT_EQ(run.code, 2);
      EXPECT_EQ(host.installs, 0);
    }
  }
}

TEST(QuoteTest, ShowsControlsEscapedAndCutsOnACharacterBoundary) {
  struct Case {
    std::string value;
    size_t budget;
    std::string quoted;
  };
  const std::string cyrillic = "\u0416\u0416\u0416\u0416\u0416";  // five two-byte letters
  const Case cases[] = {
      {"red", 72, "'red'"},
      {"", 72, "''"},
      {"a\\b", 72, "'a\\\\b'"},
      {"\n\r\t\x1b\x7f", 72, "'\\n\\r\\t\\x1b\\x7f'"},
      {"\xc2\x9b", 72, "'\\xc2\\x9b'"},  // C1 control: a CSI to some terminals
      {"\xff\xc0\x80\xed\xa0\x80", 72, "'\\xff\\xc0\\x80\\xed\\xa0\\x80'"},  // not UTF-8
      {"\xe2\x82", 72, "'\\xe2\\x82'"},                                      // cut short
      {cyrillic, 12, "'" + cyrillic + "'"},                                  // exactly fits
      {cyrillic, 11, "'\u0416\u0416\u0416\u2026'"},                          // 2 + 6 + 3 bytes
      {cyrillic, 10, "'\u0416\u0416\u2026'"},                                // never half a letter
      {"abcdefghij", 9, "'abcd\u2026'"},
      {"\n\n\n\n", 8, "'\\n\u2026'"},  // never half an escape
  };
  for (const Case& c : cases) {
    const std::string quoted = Quoted(c.value, c.budget);
    EXPECT_EQ(quoted, c.quoted) << testing::PrintToString(c.value) << " in " << c.budget;
    EXPECT_LE(quoted.size(), c.budget);
  }
  EXPECT_EQ(OneLine("a\\b\nc", 200), "a\\b\\nc");
  EXPECT_EQ(OneLine(std::string(300, 'x'), 199), std::string(196, 'x') + "\u2026");
}

// --- Snapshots to standard output -------------------------------------------

// Runs the clock with its standard output on `fd`.
Outcome DeskclockWithOutputOn(int fd, const std::vector<std::string>& args) {
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  dup2(fd, STDOUT_FILENO);
  Outcome run = Deskclock(args);
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  return run;
}

TEST_F(CliTest, SnapshotToStandardOutputIsTheSamePictureAndNeverGoesToATerminal) {
  const std::vector<std::string> moment{"--at", "2025-06-21 10:08:36", "--theme", "blue"};
  std::vector<std::string> toFile{"--snapshot", Path("file.png")}, toOutput{"--snapshot", "-"};
  toFile.insert(toFile.end(), moment.begin(), moment.end());
  toOutput.insert(toOutput.end(), moment.begin(), moment.end());
  ASSERT_EQ(Deskclock(toFile).code, 0);

  const int file = open(Path("out.png").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(file, 0);
  const Outcome written = DeskclockWithOutputOn(file, toOutput);
  close(file);
  EXPECT_EQ(written.code, 0) << written.err;
  EXPECT_EQ(written.out + written.err, "");
  IndexedImage a, b;
  std::string error;
  ASSERT_TRUE(ReadPngSnapshot(Path("file.png"), a, error)) << error;
  ASSERT_TRUE(ReadPngSnapshot(Path("out.png"), b, error)) << error;
  EXPECT_TRUE(SameScreen(a.pixels, b.pixels, a.width));
  EXPECT_EQ(std::vector<uint8_t>(&a.palette[0].red, &a.palette[0].red + 48),
            std::vector<uint8_t>(&b.palette[0].red, &b.palette[0].red + 48));

  struct Case {
    const char* what;
    int fd;
    int code;
    const char* message;
  };
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(grantpt(terminal) | unlockpt(terminal), 0);
  const int listener = open(ptsname(terminal), O_RDWR | O_NOCTTY);
  ASSERT_GE(listener, 0);
  { std::ofstream(Path("read-only")) << "x"; }
  const int readOnly = open(Path("read-only").c_str(), O_RDONLY);
  const Case cases[] = {
      {"a terminal", listener, 2,
       "deskclock: --snapshot -: standard output is a terminal; redirect it to a file or a pipe (see "
       "--help)\n"},
      {"a file open for reading only", readOnly, 1,
       "deskclock: cannot write the snapshot to standard output: Bad file descriptor\n"},
  };
  for (const Case& c : cases) {
    const Outcome run = DeskclockWithOutputOn(c.fd, toOutput);
    EXPECT_EQ(run.code, c.code) << c.what;
    EXPECT_EQ(run.err, c.message) << c.what;
  }
  close(readOnly);
  close(listener);
  close(terminal);
  EXPECT_EQ(Contents(Path("read-only")), "x");
}

// --- Live runs --------------------------------------------------------------

// Sets an environment variable for one scope, and puts back what was there.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

TEST_F(CliTest, ScreenSaverOptionsNameTheWindowToDrawIn) {
  struct Case {
    std::vector<std::string> args;
    const char* saverWindow;  // XSCREENSAVER_WINDOW, nullptr: unset
    uint32_t id;              // 0: the root window
  };
  const Case cases[] = {
      {{"--window-id", "0x2a00007"}, nullptr, 0x2a00007},
      {{"-window-id", "0XABCDEF"}, "0x99", 0xabcdef},  // the option wins over the environment
      {{"--window-id=44040199"}, nullptr, 44040199},
      {{"--window-id", "0xffffffff"}, nullptr, 0xffffffff},
      {{"--window-id", "4294967295", "--theme", "blue"}, nullptr, 4294967295},
      {{"-root"}, nullptr, 0},
      {{"--root"}, "", 0},
      {{"-root"}, "0x1c00003", 0x1c00003},                                // XScreenSaver writes hex
      {{"--root", "--at", "2030-01-01 00:00:00"}, "29360131", 29360131},  // xsecurelock decimal
      // XScreenSaver's settings preview: the entry's command with the pane's
      // id added. The id wins over -root and whatever the environment says.
      {{"-root", "--theme", "blue", "--window-id", "0x400C1D"}, nullptr, 0x400c1d},
      {{"--window-id", "0x400C1D", "-root"}, "0x1c00003", 0x400c1d},
      {{"-root", "-window-id", "77"}, "junk", 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const ScopedEnv env("XSCREENSAVER_WINDOW", c.saverWindow);
    host = HostRecord{};
    const Outcome run = Deskclock(c.args);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    EXPECT_EQ(host.installs, 1);
    EXPECT_TRUE(host.givenWindow);
    EXPECT_EQ(host.windowId, c.id);
    EXPECT_FALSE(host.windowed);
    EXPECT_EQ(host.scale, 0);
  }
  host = HostRecord{};
  Deskclock({});
  EXPECT_FALSE(host.givenWindow) << "a plain run draws in a window of its own";

  // A window named wrongly is not guessed at: the root window would cover
  // the screen the saver meant to keep.
  for (const char* junk : {"window", "0x", "-1", "0", "0x1c00003 ", "0x1ffffffff"}) {
    SCOPED_TRACE(junk);
    const ScopedEnv env("XSCREENSAVER_WINDOW", junk);
    host = HostRecord{};
    const Outcome run = Deskclock({"-root"});
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("--root: XSCREENSAVER_WINDOW: "), std::string::npos) << run.err;
    EXPECT_EQ(host.installs, 0);
  }
}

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

TEST_F(CliTest, FillAndGeometryReachTheHostAsAsked) {
  struct Case {
    std::vector<std::string> args;
    bool fill;
    int width, height;
    bool placed;
    int x, y;
    bool fromRight, fromBottom;
  };
  const Case cases[] = {
      {{"--fill"}, true, 0, 0, false, 0, 0, false, false},
      {{"--window", "--fill"}, true, 0, 0, false, 0, 0, false, false},
      {{"--root", "--fill"}, true, 0, 0, false, 0, 0, false, false},
      {{"--window", "--geometry", "800x600"}, false, 800, 600, false, 0, 0, false, false},
      {{"--window", "--geometry", "1000"}, false, 1000, 750, false, 0, 0, false, false},  // 4 : 3
      {{"--window", "--geometry", "x601"}, false, 801, 601, false, 0, 0, false, false},   // 801.33
      {{"--window", "--geometry", "-0+10"}, false, 0, 0, true, 0, 10, true, false},
      {{"--window", "--scale", "1", "--geometry=+5-6"}, false, 0, 0, true, 5, 6, false, true},
      {{"--window", "--fill", "--geometry", "977x733-1-2"}, true, 977, 733, true, 1, 2, true, true},
      {{"--window", "--geometry", "160x120"}, false, 160, 120, false, 0, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    host = HostRecord{};
    const Outcome run = Deskclock(c.args);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out + run.err, "");
    ASSERT_EQ(host.installs, 1);
    const host::DisplayOptions& a = host.asked;
    EXPECT_EQ(a.fill, c.fill);
    EXPECT_EQ(a.width, c.width);
    EXPECT_EQ(a.height, c.height);
    EXPECT_EQ(a.placed, c.placed);
    EXPECT_EQ(a.x, c.x);
    EXPECT_EQ(a.y, c.y);
    EXPECT_EQ(a.fromRight, c.fromRight);
    EXPECT_EQ(a.fromBottom, c.fromBottom);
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
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0644), 0);
  const Case cases[] = {
      {Path("no-such-folder/shot.png"), "no such folder"},
      {file + "/shot.png", "not a folder"},
      {Path("fifo"), "not a regular file (a FIFO)"},
      {Path("nothere.png/"), "no such folder"},
  };
  for (const Case& c : cases) {
    const Outcome run = Deskclock({"--snapshot", c.path, "--at", "2025-06-21 10:08:36"});
    EXPECT_EQ(run.code, 1) << c.path;
    EXPECT_EQ(run.err, "deskclock: cannot write the snapshot '" + c.path + "': " + c.reason + "\n");
    EXPECT_EQ(run.out, "");
  }
  // A long path is cut, so the message still fits a line; the reason stays.
  const std::string deep = Path(std::string(200, 'd') + "/" + std::string(200, 'e') + ".png");
  const Outcome run = Deskclock({"--snapshot", deep});
  EXPECT_EQ(run.code, 1);
  EXPECT_LE(run.err.size(), 200u);
  EXPECT_NE(run.err.find("\u2026': no such folder\n"), std::string::npos) << run.err;
}

}  // namespace
