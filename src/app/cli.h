// cli.h - the command line: what the clock is asked to do, and doing it.
//
// Without arguments the clock runs full screen exactly as it always has.
// The options ask for a window, a scale, another start moment or theme, or a
// PNG picture of the screen drawn without any window (--snapshot).
#pragma once

#include <cstdint>  // X window ids
#include <iosfwd>   // the streams messages go to
#include <string>   // the snapshot's path
#include <vector>   // the displays a host lists

#include "app/options.h"                  // ReadWindowId, with the other option readers
#include "platform/host/host.h"           // LiveHost, DisplayOptions
#include "platform/host/services_host.h"  // LocalTime

// Exit codes beside the clock's own 0 and 1 (1 is also a snapshot that
// could not be written).
constexpr int ExitBadUsage = 2;

struct CommandLine {
  host::DisplayOptions screen;  // how the host shows the picture, as the options ask
  std::string snapshotPath;     // empty: a live run
  bool hasAt = false;           // start at `at` instead of the local clock
  LocalTime at{};
  long long atEpochSeconds = 0;  // `at` as a moment of the local time zone
  int theme = 0;                 // 0: the scene's red; else the ThemeNumber to install
};

// Reads the arguments. Returns -1 when the clock is to run; otherwise the
// exit code: 0 after --help or --version (printed to `out`; 1 when `out`
// would not take them), ExitBadUsage after a one-line message to `err`.
// Every message is one line of at most 200 bytes, the user's text in it
// escaped and cut (app/quote.h).
int ParseCommandLine(int argc, const char* const argv[], const host::LiveHost& host, CommandLine& command,
                     std::ostream& out, std::ostream& err);

// Runs the clock as asked and returns the exit code.
int RunCommandLine(const CommandLine& command, const host::LiveHost& host, std::ostream& err);

// Both: the whole program behind main().
int DeskclockMain(int argc, const char* const argv[], const host::LiveHost& host, std::ostream& out,
                  std::ostream& err);
