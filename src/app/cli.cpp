#include "app/cli.h"

#include <CLI/CLI.hpp>  // option parsing

#include <algorithm>  // min
#include <cerrno>     // why help could not be written
#include <cstdlib>    // getenv: the screen saver's window
#include <cstring>    // strerror
#include <ctime>      // time
#include <memory>     // the help formatter
#include <ostream>    // messages
#include <vector>     // the displays listed

#include "app/geometry.h"                   // ReadGeometry
#include "app/main_sequence.h"              // RunMainSequence
#include "app/options.h"                    // the readers of the option values
#include "app/quote.h"                      // Quoted, OneLine: the user's text in messages
#include "platform/formats/png_snapshot.h"  // WritePngSnapshot, WritePngToStandardOutput
#include "platform/graph/graph_host.h"      // SetDisplay
#include "platform/host/services_host.h"    // SetBackend, SystemLocalTime
#include "platform/host/snapshot_clock.h"   // SnapshotClock
#include "platform/os/terminal.h"           // StandardOutputIsTerminal, StandardErrorIsTerminal
#include "themes/themes.h"                  // InstallTheme, ThemeNames

#ifndef DESKCLOCK_VERSION
#define DESKCLOCK_VERSION "unknown"
#endif

using host::DisplayInfo;
using host::LiveHost;

namespace {

constexpr const char* ProgramName = "deskclock";

// The theme the command line asked for, installed by the main sequence right
// after the scene (RunMainSequence takes a plain function).
int chosenTheme = 0;

void InstallChosenTheme() { InstallTheme(chosenTheme); }

// The option `word` names, when it is a long option without "=VALUE".
const CLI::Option* LongOption(const CLI::App& app, std::string_view word) {
  return word.starts_with("--") ? app.get_option_no_throw(std::string(word)) : nullptr;
}

// CLI11 takes the word after an option that needs a value as that value,
// whatever it looks like.
bool TakesValue(const CLI::Option* option) {
  return option != nullptr && option->get_items_expected_min() > 0;
}

// Screen savers start their hacks with X11's single-dash options; they
// mean the same as the long ones (before a "--", which ends the options).
// An option's value is left as typed: "--snapshot -root" names a file.
std::vector<const char*> WithLongSaverOptions(const CLI::App& app, int argc, const char* const argv[]) {
  std::vector<const char*> words(argv, argv + argc);
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (word == "--") break;
    if (word == "-window-id") words[i] = "--window-id";
    if (word == "-root") words[i] = "--root";
    if (TakesValue(LongOption(app, words[i]))) ++i;
  }
  return words;
}

// CLI11 reads "--flag=VALUE" as the flag set to VALUE, so that
// "--list-displays=0" would start the clock and "--root=0" still draw in the
// root window. The first flag given a value is refused, as GNU programs
// refuse it; "" when there is none.
std::string FlagGivenValue(const CLI::App& app, const std::vector<const char*>& words) {
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (word == "--") break;
    const size_t equals = word.find('=');
    const CLI::Option* option = LongOption(app, word.substr(0, equals));
    if (equals != std::string_view::npos && option != nullptr && !TakesValue(option))
      return std::string(word.substr(0, equals)) + " takes no value: " + Quoted(word);
    if (equals == std::string_view::npos && TakesValue(option)) ++i;
  }
  return "";
}

// An option whose value is left out, or one given twice, said in the
// program's words: CLI11 would say "1 required N missing" and "At Most 1
// required but received 2". One rule for every option, flags too: each is
// given once (--help and --version print and end, whatever follows). ""
// when there is none.
std::string ValueLeftOutOrRepeated(const CLI::App& app, const std::vector<const char*>& words) {
  std::vector<const CLI::Option*> seen;
  const auto repeated = [&seen](const CLI::Option* option) {
    if (std::find(seen.begin(), seen.end(), option) != seen.end()) return true;
    seen.push_back(option);
    return false;
  };
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (word == "--") break;
    const size_t equals = word.find('=');
    const CLI::Option* option = LongOption(app, word.substr(0, equals));
    if (option == nullptr) continue;
    const std::string name(word.substr(0, equals));
    if (!TakesValue(option)) {
      if (name == "--help" || name == "--version") continue;
      if (repeated(option)) return name + " is given more than once; give it once";
      continue;
    }
    const bool joined = equals != std::string_view::npos;
    // CLI11 takes the next word as the value whatever it is; only the end
    // of the line, or nothing after "=", leaves it out.
    if (joined ? equals + 1 == word.size() : i + 1 == words.size()) {
      std::string problem = name;
      problem += " needs a value: ";
      problem += name;
      problem += ' ';
      problem += option->get_type_name();
      return problem;
    }
    if (repeated(option)) return name + " is given more than once; give it once";
    if (!joined) ++i;
  }
  return "";
}

// CLI11 lists unexpected arguments in its own order, "--" among them; name
// the first one as it was typed. The clock takes no arguments, and after
// "--" even a word that starts with '-' is one.
std::string DescribeExtras(const CLI::App& app) {
  bool afterDashes = false;
  for (const std::string& word : app.remaining()) {
    if (word == "--" && !afterDashes) {
      afterDashes = true;
      continue;
    }
    if (!afterDashes && word.size() > 1 && word[0] == '-') return "unknown option " + Quoted(word);
    return "unexpected argument " + Quoted(word) + ": deskclock takes no arguments";
  }
  return "unexpected argument: deskclock takes no arguments";
}

// GNU order: the usage line first, then what the program is.
class HelpFormatter : public CLI::Formatter {
 public:
  std::string make_usage(const CLI::App* app, std::string name) const override {
    return CLI::Formatter::make_usage(app, name) + CLI::Formatter::make_description(app);
  }
  std::string make_description(const CLI::App* /*app*/) const override { return ""; }
};

// A message names the program, fits one line of a terminal log and points
// to the help; whatever the user typed in it is shown escaped and cut.
constexpr size_t MessageBytes = 200;

void Report(std::ostream& err, const std::string& message) {
  err << OneLine(std::string(ProgramName) + ": " + message, MessageBytes - 1) << '\n';
}

int BadUsage(std::ostream& err, const std::string& problem) {
  constexpr std::string_view SeeHelp = " (see --help)";
  const size_t room = MessageBytes - 1 - std::char_traits<char>::length(ProgramName) - 2 - SeeHelp.size();
  Report(err, OneLine(problem, room) + std::string(SeeHelp));
  return ExitBadUsage;
}

// A person at a terminal is told why nothing showed, and what to do;
// scripts and screen savers, whose standard error is no terminal, rely on
// exit status 1 alone and hear nothing, as before.
void TellNoDisplay(const LiveHost& host, std::ostream& err) {
  if (!StandardErrorIsTerminal()) return;
  const std::string tried = host.NoDisplayTried();
  if (tried.empty()) return;
  constexpr std::string_view Lead = "no display: ";
  constexpr std::string_view Advice = "; run it in a desktop session, or see --snapshot";
  const size_t room =
      MessageBytes - 1 - std::char_traits<char>::length(ProgramName) - 2 - Lead.size() - Advice.size();
  Report(err, std::string(Lead) + OneLine(tried, room) + std::string(Advice));
  err.flush();
}

// Help and the version go to standard output; when they cannot be written
// (a full disk, a closed pipe) that is a failure, as it is for GNU programs.
int Print(std::ostream& out, std::ostream& err, const std::string& text) {
  errno = 0;
  out << text;
  out.flush();
  if (out) return 0;
  const int cause = errno;
  Report(err, cause != 0 ? std::string("write error: ") + std::strerror(cause) : "write error");
  return 1;
}

// The options as they were typed, kept apart from what they mean until each
// has been checked.
struct Typed {
  CLI::Option* scale = nullptr;
  CLI::Option* snapshot = nullptr;
  CLI::Option* at = nullptr;
  CLI::Option* theme = nullptr;
  CLI::Option* windowId = nullptr;
  CLI::Option* root = nullptr;
  CLI::Option* display = nullptr;
  CLI::Option* fill = nullptr;
  CLI::Option* geometry = nullptr;
  bool rootWanted = false;
  bool listDisplays = false;
  std::string scaleText, atText, themeText, windowIdText, displayText, geometryText;
};

void DeclareOptions(CLI::App& app, CommandLine& command, Typed& typed) {
  auto formatter = std::make_shared<HelpFormatter>();
  formatter->column_width(30);
  app.formatter(formatter);
  app.footer(
      "Exit status: 0 when a key ended the clock, its given window went away or the\n"
      "snapshot was written; 1 when the screen or the given window could not be\n"
      "opened (for example, no display is available) or the snapshot could not be\n"
      "written; 2 on bad usage; 128 + n when signal n ended it.");
  // As GNU programs print it: the version, who holds the copyright, the
  // licence, and that there is no warranty.
  app.set_version_flag("--version",
                       std::string(ProgramName) + " " + DESKCLOCK_VERSION +
                           "\nCopyright (C) 2025-2026 The deskclock developers.\n"
                           "License MIT: <https://spdx.org/licenses/MIT.html>.\n"
                           "This is free software: you are free to change and redistribute it.\n"
                           "There is NO WARRANTY, to the extent permitted by law.",
                       "Print the version and the licence, and exit");
  app.add_flag("--window", command.screen.windowed,
               "Run in a resizable window instead of full screen;\n"
               "F11 or Alt+Enter switch it to full screen and back");
  typed.geometry = app.add_option("--geometry", typed.geometryText,
                                  "With --window: its size and place, X's way, any\n"
                                  "part left out (800x600, -0+0, 800x600+10-10)")
                       ->type_name("WxH+X+Y");
  // Taken as text: CLI11 would read "010" as octal and accept "0x2" and " 2".
  typed.scale = app.add_option("--scale", typed.scaleText,
                               "Show every pixel N times as large (default: the\nlargest that fits)")
                    ->type_name("N");
  typed.fill = app.add_flag("--fill", command.screen.fill,
                            "Show the picture as large as it fits, also between\n"
                            "whole scales, each pixel a block of whole pixels");
  typed.snapshot = app.add_option("--snapshot", command.snapshotPath,
                                  "Open no window: draw the picture with its first\n"
                                  "hands and write it to FILE.png (- for standard\noutput)")
                       ->type_name("FILE.png");
  typed.at = app.add_option("--at", typed.atText, "Use this local date and time instead of the clock")
                 ->type_name("'YYYY-MM-DD HH:MM:SS'");
  typed.theme =
      app.add_option("--theme", typed.themeText, "Start in the " + ThemeNames(", ", " or ") + " theme")
          ->type_name("NAME");
  typed.windowId = app.add_option("--window-id", typed.windowIdText,
                                  "Draw in the existing X window ID (hex 0x... or\n"
                                  "decimal), as a screen saver asks; keys and the\n"
                                  "mouse stay the window's (also -window-id)")
                       ->type_name("ID");
  typed.root = app.add_flag("--root", typed.rootWanted,
                            "Draw in the window XSCREENSAVER_WINDOW names, else\n"
                            "in the root window (also -root)");
  typed.display = app.add_option("--display", typed.displayText,
                                 "Full screen (or the window) on display N, counted\n"
                                 "from 0 as --list-displays prints them (default: 0,\nthe primary)")
                      ->type_name("N");
  app.add_flag("--list-displays", typed.listDisplays,
               "Print each display's number, size, place and name,\nand exit");
}

// Runs CLI11 over the arguments. Returns -1 when they parsed; otherwise the
// exit code, after help, the version or a message.
int ParseArguments(CLI::App& app, int argc, const char* const argv[], std::ostream& out, std::ostream& err) {
  const std::vector<const char*> words = WithLongSaverOptions(app, argc, argv);
  const std::string flagProblem = FlagGivenValue(app, words);
  if (!flagProblem.empty()) return BadUsage(err, flagProblem);
  const std::string valueProblem = ValueLeftOutOrRepeated(app, words);
  if (!valueProblem.empty()) return BadUsage(err, valueProblem);
  try {
    app.parse(static_cast<int>(words.size()), words.data());
  } catch (const CLI::CallForHelp&) {
    return Print(out, err, app.help());
  } catch (const CLI::CallForVersion& version) {
    return Print(out, err, std::string(version.what()) + "\n");
  } catch (const CLI::ExtrasError&) {
    return BadUsage(err, DescribeExtras(app));
  } catch (const CLI::ParseError& e) {
    return BadUsage(err, e.what());
  }
  return -1;
}

// Each check below reads one option as typed, fills in what it means, and
// gives "" when it is good, else the problem for the message.

std::string CheckSnapshot(const Typed& typed, const LiveHost& /*host*/, CommandLine& command) {
  if (typed.snapshot->count() == 0) return "";
  if (command.snapshotPath.empty()) return "--snapshot needs a file name";
  if (command.screen.windowed) return "--window makes no sense with --snapshot, which opens no window";
  if (typed.scale->count() > 0) return "--scale makes no sense with --snapshot, which is always 640 x 480";
  if (typed.fill->count() > 0) return "--fill makes no sense with --snapshot, which is always 640 x 480";
  if (typed.display->count() > 0) return "--display makes no sense with --snapshot, which opens no window";
  if (typed.geometry->count() > 0) return "--geometry makes no sense with --snapshot, which opens no window";
  // Binary data would garble the terminal, and nobody wants it there.
  if (command.snapshotPath == "-" && StandardOutputIsTerminal()) {
    return "--snapshot -: standard output is a terminal; redirect it to a file or a pipe";
  }
  return "";
}

// --window-id or --root: which window to draw in. Given both, the id wins,
// as it does for XScreenSaver's own hacks: its settings program adds
// "--window-id" for the preview pane to the entry's command, "-root" and all.
std::string CheckGivenWindow(const Typed& typed, const LiveHost& /*host*/, CommandLine& command) {
  const bool byId = typed.windowId->count() > 0, root = typed.root->count() > 0;
  if (!byId && !root) return "";
  const std::string name = byId ? "--window-id" : "--root";
  if (typed.snapshot->count() > 0) return name + " makes no sense with --snapshot, which opens no window";
  if (command.screen.windowed)
    return "--window makes no sense with " + name + ", which draws in a window it is given";
  if (typed.scale->count() > 0)
    return "--scale makes no sense with " + name + ": the window's size sets the scale";
  if (typed.display->count() > 0)
    return "--display makes no sense with " + name + ", which draws in a window it is given";
  if (typed.geometry->count() > 0)
    return "--geometry makes no sense with " + name + ", which draws in a window it is given";
  command.screen.givenWindow = true;
  if (byId) {
    const std::string problem = ReadWindowId(typed.windowIdText, command.screen.windowId);
    return problem.empty() ? "" : "--window-id: " + problem;
  }
  // XScreenSaver and xsecurelock name the window they give in the
  // environment; without it the root window is meant. A name that is no
  // window id is not guessed at: the root window would cover the screen the
  // saver means to keep.
  const char* saverWindow = std::getenv("XSCREENSAVER_WINDOW");
  if (saverWindow == nullptr || *saverWindow == '\0') return "";
  const std::string problem = ReadWindowId(saverWindow, command.screen.windowId);
  return problem.empty() ? "" : "--root: XSCREENSAVER_WINDOW: " + problem;
}

// Decimal digits only, and not past the host's count of displays.
std::string CheckDisplay(const Typed& typed, const LiveHost& host, CommandLine& command) {
  if (typed.display->count() == 0) return "";
  const std::string& text = typed.displayText;
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
    return "--display: " + Quoted(text) + " is not a display number (0, 1, ...)";
  // Read as --scale is: "0000001" is 1, and a huge number past any desktop's count.
  bool tooLarge = false;
  command.screen.display = ReadDecimal(text, tooLarge);
  std::vector<DisplayInfo> displays;
  // A host that cannot tell leaves it to the opening of the screen.
  if (!host.Displays(displays)) return "";
  const size_t count = displays.size();
  if (static_cast<size_t>(command.screen.display) < count) return "";
  const std::string shown = text.size() <= 12 ? text : Quoted(text, 16);
  return "--display: there is no display " + shown + "; --list-displays shows the " + std::to_string(count) +
         (count == 1 ? " there is" : " there are");
}

std::string CheckScale(const Typed& typed, const LiveHost& host, CommandLine& command) {
  if (typed.scale->count() == 0) return "";
  // Refused at once when it is not a number: a host asked for its largest
  // scale may first have to connect to the display.
  bool tooLarge = false;
  if (ReadDecimal(typed.scaleText, tooLarge) < 1)
    return ReadScale("--scale", typed.scaleText, -1, command.screen.scale);
  return ReadScale("--scale", typed.scaleText,
                   host.LargestScale(command.screen.windowed, command.screen.display), command.screen.scale);
}

// --fill picks the picture's size itself, at any scale.
std::string CheckFill(const Typed& typed, const LiveHost& /*host*/, CommandLine& /*command*/) {
  if (typed.fill->count() > 0 && typed.scale->count() > 0)
    return "--fill and --scale each set the picture's size; give one of them";
  return "";
}

// --geometry: the window's size and place. A side left out follows the
// picture's 4 : 3 shape. Whether the window fits the desktop with its frame
// is known once it is open.
std::string CheckGeometry(const Typed& typed, const LiveHost& /*host*/, CommandLine& command) {
  if (typed.geometry->count() == 0) return "";
  if (!command.screen.windowed) return "--geometry makes no sense without --window: full screen has its size";
  WindowGeometry g;
  std::string problem = ReadGeometry("--geometry", typed.geometryText, g);
  if (!problem.empty()) return problem;
  if ((g.hasWidth || g.hasHeight) && typed.scale->count() > 0)
    return "--scale and a --geometry size each set the window's size; give one of them";
  if (g.hasWidth || g.hasHeight) {
    const long long w = g.width, h = g.height;
    command.screen.width = g.hasWidth ? g.width : static_cast<int>((h * 4 + 1) / 3);
    command.screen.height = g.hasHeight ? g.height : static_cast<int>((w * 3 + 2) / 4);
    if (command.screen.width < host::MinimumWindowWidth || command.screen.height < host::MinimumWindowHeight)
      return "--geometry: " + Quoted(typed.geometryText) + ": a window is at least " +
             std::to_string(host::MinimumWindowWidth) + " x " + std::to_string(host::MinimumWindowHeight);
  }
  command.screen.placed = g.hasPosition;
  command.screen.x = g.x;
  command.screen.y = g.y;
  command.screen.fromRight = g.fromRight;
  command.screen.fromBottom = g.fromBottom;
  return "";
}

std::string CheckAt(const Typed& typed, const LiveHost& /*host*/, CommandLine& command) {
  if (typed.at->count() == 0) return "";
  std::string problem = ReadMoment("--at", typed.atText, command.at);
  if (!problem.empty()) return problem;
  command.hasAt = true;
  // A snapshot is drawn from the fields alone; a live run counts on from a
  // real moment, which the local time zone must have.
  if (typed.snapshot->count() == 0)
    return MomentInLocalZone("--at", typed.atText, command.at, command.atEpochSeconds);
  return "";
}

std::string CheckTheme(const Typed& typed, const LiveHost& /*host*/, CommandLine& command) {
  if (typed.theme->count() == 0) return "";
  return ReadTheme("--theme", typed.themeText, command.theme);
}

// In this order: the first problem found is the one reported.
using Check = std::string (*)(const Typed&, const LiveHost&, CommandLine&);
constexpr Check Checks[] = {CheckSnapshot, CheckGivenWindow, CheckDisplay, CheckScale,
                            CheckFill,     CheckGeometry,    CheckAt,      CheckTheme};

// A name as a host reports it (a monitor's own, perhaps): control characters
// would act on the terminal, so they show as '?'.
std::string Printable(const std::string& name) {
  std::string shown = name;
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return shown;
}

// One line a display: its number, size and place on the desktop as X
// geometry (WIDTHxHEIGHT+X+Y), and its name. Exit code 1 when the host has
// no display to list, as for a live run without one.
int ListDisplays(const LiveHost& host, std::ostream& out, std::ostream& err) {
  std::vector<DisplayInfo> displays;
  if (!host.Displays(displays)) {
    TellNoDisplay(host, err);
    return 1;
  }
  std::string text;
  auto offset = [](int v) { return (v < 0 ? "" : "+") + std::to_string(v); };
  for (size_t i = 0; i < displays.size(); ++i) {
    const DisplayInfo& d = displays[i];
    text += std::to_string(i) + ": " + std::to_string(d.width) + "x" + std::to_string(d.height) +
            offset(d.x) + offset(d.y) + " " + Printable(d.name) + "\n";
  }
  return Print(out, err, text);
}

int RunSnapshot(const CommandLine& command, std::ostream& err) {
  SnapshotClock clock(command.hasAt ? command.at : SystemLocalTime());
  ResetServices();
  SetDisplay(nullptr);
  SetBackend(&clock);
  RunMainSequence(InstallChosenTheme);
  SetBackend(nullptr);
  if (!clock.Captured()) {
    Report(err, "the clock ended before it drew its hands; no snapshot was taken");
    return 1;
  }
  std::string error;
  if (command.snapshotPath == "-") {
    if (WritePngToStandardOutput(clock.Picture(), error)) return 0;
    Report(err, "cannot write the snapshot to standard output: " + error);
    return 1;
  }
  if (!WritePngSnapshot(command.snapshotPath, clock.Picture(), error)) {
    Report(err, "cannot write the snapshot " + Quoted(command.snapshotPath, 100) + ": " + error);
    return 1;
  }
  return 0;
}

}  // namespace

int ParseCommandLine(int argc, const char* const argv[], const LiveHost& host, CommandLine& command,
                     std::ostream& out, std::ostream& err) {
  command = CommandLine{};
  CLI::App app{"A full-screen VGA desk clock. Hold Ctrl to step through the colour themes;\nany key ends it.",
               ProgramName};
  Typed typed;
  DeclareOptions(app, command, typed);
  const int stop = ParseArguments(app, argc, argv, out, err);
  if (stop >= 0) return stop;
  if (typed.listDisplays) {
    // It prints and exits: whatever else was asked for would be dropped unseen.
    for (const CLI::Option* option : app.get_options()) {
      if (option->count() > 0 && option->get_name() != "--list-displays")
        return BadUsage(
            err, option->get_name() + " makes no sense with --list-displays, which only lists the displays");
    }
    return ListDisplays(host, out, err);
  }
  for (const Check check : Checks) {
    const std::string problem = check(typed, host, command);
    if (!problem.empty()) return BadUsage(err, problem);
  }
  return -1;
}

namespace {

// A window at the scale or the size asked for that, with the frame the
// window manager put around it, does not fit: known only once it was open,
// and reported as bad usage, like a scale refused before.
void ReportRefusedInFrame(std::ostream& err, const host::DisplayOptions& asked, int largest) {
  if (asked.width > 0) {
    BadUsage(err, "--geometry: a " + std::to_string(asked.width) + " x " + std::to_string(asked.height) +
                      " window does not fit this screen with its frame");
  } else {
    BadUsage(err, largest >= 1 ? "--scale: " + std::to_string(asked.scale) + " is too large; at most " +
                                     std::to_string(largest) + " fits this screen with the window's frame"
                               : "--scale: the window with its frame does not fit this screen; without "
                                 "--scale the picture is shown scaled down to fit");
  }
  err.flush();
}

}  // namespace

int RunCommandLine(const CommandLine& command, const LiveHost& host, std::ostream& err) {
  chosenTheme = command.theme;
  if (!command.snapshotPath.empty()) return RunSnapshot(command, err);

  const long long offset =
      command.hasAt ? command.atEpochSeconds - static_cast<long long>(std::time(nullptr)) : 0;
  ResetServices();
  host.Install(command.screen, offset);
  // The screen that could not be opened ends the run with 1 (Halt, right
  // after InitGraph returned); a reason the user can mend is told here.
  SetHaltCodeFilter([&host, &command, &err](int code) {
    const int largest = code == 1 ? host.ScaleRefusedInFrame() : -1;
    if (code == 1 && largest < 0) TellNoDisplay(host, err);
    if (largest < 0) return code;
    ReportRefusedInFrame(err, command.screen, largest);
    return ExitBadUsage;
  });
  // The filter holds this call's references: gone with it, however it ends
  // (a test's Halt throws).
  struct FilterRemover {
    FilterRemover() = default;
    FilterRemover(const FilterRemover&) = delete;
    FilterRemover& operator=(const FilterRemover&) = delete;
    ~FilterRemover() { SetHaltCodeFilter(nullptr); }
  } remover;
  return RunMainSequence(command.theme != 0 ? InstallChosenTheme : nullptr);
}

int DeskclockMain(int argc, const char* const argv[], const LiveHost& host, std::ostream& out,
                  std::ostream& err) {
  CommandLine command;
  const int code = ParseCommandLine(argc, argv, host, command, out, err);
  if (code >= 0) return code;
  return RunCommandLine(command, host, err);
}
