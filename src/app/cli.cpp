#include "app/cli.h"

#include <CLI/CLI.hpp>  // option parsing

#include <ctime>    // mktime, time
#include <memory>   // the help formatter
#include <ostream>  // messages

#include "app/main_sequence.h"              // RunMainSequence
#include "platform/formats/png_snapshot.h"  // WritePngSnapshot
#include "platform/graph/graph_host.h"      // SetDisplay
#include "platform/host/services_host.h"    // SetBackend, SystemLocalTime
#include "platform/host/snapshot_clock.h"   // SnapshotClock, MakeLocalTime
#include "themes/themes.h"                  // the Set...Theme functions

#ifndef DESKCLOCK_VERSION
#define DESKCLOCK_VERSION "unknown"
#endif

namespace {

constexpr const char* ProgramName = "deskclock";

struct ThemeName {
  const char* name;
  void (*install)();
};
constexpr ThemeName Themes[] = {
    {"red", SetRedTheme}, {"blue", SetBlueTheme}, {"magenta", SetMagentaTheme}, {"grey", SetGreyTheme}};

// The theme the command line asked for, installed by the main sequence right
// after the scene (RunMainSequence takes a plain function).
int chosenTheme = 0;

void InstallChosenTheme() {
  if (chosenTheme >= 1 && chosenTheme <= 4) Themes[chosenTheme - 1].install();
}

bool IsDigits(const std::string& text, size_t from, size_t count) {
  for (size_t i = from; i < from + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

// "YYYY-MM-DD HH:MM:SS", every field in full; "" when it is a real moment,
// else what is wrong with it.
std::string ParseMoment(const std::string& text, LocalTime& moment) {
  if (text.size() != 19 || !IsDigits(text, 0, 4) || text[4] != '-' || !IsDigits(text, 5, 2) ||
      text[7] != '-' || !IsDigits(text, 8, 2) || text[10] != ' ' || !IsDigits(text, 11, 2) ||
      text[13] != ':' || !IsDigits(text, 14, 2) || text[16] != ':' || !IsDigits(text, 17, 2)) {
    return "'" + text + "' is not a date and time of the form 'YYYY-MM-DD HH:MM:SS'";
  }
  const int year = std::stoi(text.substr(0, 4)), month = std::stoi(text.substr(5, 2));
  const int day = std::stoi(text.substr(8, 2));
  const int hour = std::stoi(text.substr(11, 2)), minute = std::stoi(text.substr(14, 2));
  const int second = std::stoi(text.substr(17, 2));
  LocalTime probe{};
  if (year < 1 || !MakeLocalTime(year, month, day, 0, 0, 0, probe)) {
    return "there is no date " + text.substr(0, 10);
  }
  if (!MakeLocalTime(year, month, day, hour, minute, second, moment)) {
    return "there is no time of day " + text.substr(11);
  }
  return "";
}

// The moment as seconds since the epoch in the local time zone; "" when the
// zone has it, else why not (a moment skipped when the clocks went forward).
std::string LocalEpochSeconds(const LocalTime& t, long long& seconds) {
  std::tm fields{};
  fields.tm_year = t.year - 1900;
  fields.tm_mon = t.month - 1;
  fields.tm_mday = t.day;
  fields.tm_hour = t.hour;
  fields.tm_min = t.minute;
  fields.tm_sec = t.second;
  fields.tm_isdst = -1;
  const std::time_t epoch = std::mktime(&fields);
  // mktime moves a skipped moment on, and its error value is a moment too:
  // the way back to local time tells both apart from a real answer.
  std::tm back{};
  if (localtime_r(&epoch, &back) == nullptr || back.tm_year + 1900 != t.year || back.tm_mon + 1 != t.month ||
      back.tm_mday != t.day || back.tm_hour != t.hour || back.tm_min != t.minute || back.tm_sec != t.second) {
    return "the moment does not exist in the local time zone";
  }
  seconds = static_cast<long long>(epoch);
  return "";
}

// CLI11 lists unexpected arguments in its own order; name the first one as
// it was typed.
std::string DescribeExtras(const CLI::App& app) {
  std::vector<std::string> extras = app.remaining();
  std::erase(extras, "--");
  if (extras.empty()) return "unexpected argument";
  const std::string& first = extras.front();
  if (first.size() > 1 && first[0] == '-') return "unknown option '" + first + "'";
  return "unexpected argument '" + first + "'";
}

// GNU order: the usage line first, then what the program is.
class HelpFormatter : public CLI::Formatter {
 public:
  std::string make_usage(const CLI::App* app, std::string name) const override {
    return CLI::Formatter::make_usage(app, name) + CLI::Formatter::make_description(app);
  }
  std::string make_description(const CLI::App*) const override { return ""; }
};

int BadUsage(std::ostream& err, const std::string& problem) {
  err << ProgramName << ": " << problem << " (see --help)\n";
  return ExitBadUsage;
}

int RunSnapshot(const CommandLine& command, std::ostream& err) {
  SnapshotClock clock(command.hasAt ? command.at : SystemLocalTime());
  ResetServices();
  SetDisplay(nullptr);
  SetBackend(&clock);
  RunMainSequence(InstallChosenTheme);
  SetBackend(nullptr);
  if (!clock.Captured()) {
    err << ProgramName << ": the clock ended before it drew its hands; no snapshot was taken\n";
    return 1;
  }
  std::string error;
  if (!WritePngSnapshot(command.snapshotPath, clock.Picture(), error)) {
    err << ProgramName << ": cannot write the snapshot '" << command.snapshotPath << "': " << error << '\n';
    return 1;
  }
  return 0;
}

}  // namespace

int ParseCommandLine(int argc, const char* const argv[], const LiveHost& host, CommandLine& command,
                     std::ostream& out, std::ostream& err) {
  command = CommandLine{};
  CLI::App app{"A full-screen VGA desk clock. Hold Ctrl to step through the colour themes; any key ends it.",
               ProgramName};
  auto formatter = std::make_shared<HelpFormatter>();
  formatter->column_width(30);
  app.formatter(formatter);
  app.footer(
      "Exit status: 0 when a key ended the clock or the snapshot was written; 1 when the screen could not "
      "be\n"
      "opened (for example, no display is available) or the snapshot could not be written; 2 on bad usage.");
  app.set_version_flag("--version", std::string(ProgramName) + " " + DESKCLOCK_VERSION,
                       "Print the version and exit");
  std::string atText, themeText;
  app.add_flag("--window", command.windowed, "Run in a resizable window instead of full screen");
  CLI::Option* scale = app.add_option("--scale", command.scale,
                                      "Show every pixel N times as large (default: the largest that fits)")
                           ->type_name("N");
  CLI::Option* snapshot =
      app.add_option("--snapshot", command.snapshotPath,
                     "Open no window: draw the picture with its first hands and write it to FILE.png")
          ->type_name("FILE.png");
  CLI::Option* at = app.add_option("--at", atText, "Use this local date and time instead of the clock")
                        ->type_name("'YYYY-MM-DD HH:MM:SS'");
  CLI::Option* theme = app.add_option("--theme", themeText, "Start in the red, blue, magenta or grey theme")
                           ->type_name("NAME");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return 0;
  } catch (const CLI::CallForVersion& version) {
    out << version.what() << '\n';
    return 0;
  } catch (const CLI::ExtrasError&) {
    return BadUsage(err, DescribeExtras(app));
  } catch (const CLI::ParseError& e) {
    return BadUsage(err, e.what());
  }

  if (snapshot->count() > 0) {
    if (command.snapshotPath.empty()) return BadUsage(err, "--snapshot needs a file name");
    if (command.windowed)
      return BadUsage(err, "--window makes no sense with --snapshot, which opens no window");
    if (scale->count() > 0)
      return BadUsage(err, "--scale makes no sense with --snapshot, which is always 640 x 480");
  }
  if (scale->count() > 0) {
    if (command.scale < 1) {
      return BadUsage(err,
                      "--scale: " + std::to_string(command.scale) + " is not a whole number of 1 or more");
    }
    const int largest = host.largestScale != nullptr ? host.largestScale(command.windowed) : -1;
    if (largest == 0) {
      return BadUsage(err,
                      "--scale: the screen is smaller than 640 x 480; without --scale the picture "
                      "is shown scaled down to fit");
    }
    if (largest > 0 && command.scale > largest) {
      return BadUsage(err, "--scale: " + std::to_string(command.scale) + " is too large; at most " +
                               std::to_string(largest) + " fits this screen");
    }
  }
  if (at->count() > 0) {
    const std::string problem = ParseMoment(atText, command.at);
    if (!problem.empty()) return BadUsage(err, "--at: " + problem);
    command.hasAt = true;
    // A snapshot is drawn from the fields alone; a live run counts on from
    // a real moment, which the local time zone must have.
    if (snapshot->count() == 0) {
      const std::string zoneProblem = LocalEpochSeconds(command.at, command.atEpochSeconds);
      if (!zoneProblem.empty()) return BadUsage(err, "--at: " + atText + ": " + zoneProblem);
    }
  }
  if (theme->count() > 0) {
    for (int i = 0; i < 4; ++i) {
      if (themeText == Themes[i].name) command.theme = i + 1;
    }
    if (command.theme == 0) {
      return BadUsage(err, "--theme: '" + themeText + "' is not one of red, blue, magenta, grey");
    }
  }
  return -1;
}

int RunCommandLine(const CommandLine& command, const LiveHost& host, std::ostream& err) {
  chosenTheme = command.theme;
  if (!command.snapshotPath.empty()) return RunSnapshot(command, err);

  const long long offset =
      command.hasAt ? command.atEpochSeconds - static_cast<long long>(std::time(nullptr)) : 0;
  ResetServices();
  host.install(command.windowed, command.scale, offset);
  return RunMainSequence(command.theme != 0 ? InstallChosenTheme : nullptr);
}

int DeskclockMain(int argc, const char* const argv[], const LiveHost& host, std::ostream& out,
                  std::ostream& err) {
  CommandLine command;
  const int code = ParseCommandLine(argc, argv, host, command, out, err);
  if (code >= 0) return code;
  return RunCommandLine(command, host, err);
}
