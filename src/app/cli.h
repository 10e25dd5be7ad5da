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
#include "platform/host/sdl_host.h"       // DisplayInfo
#include "platform/host/services_host.h"  // LocalTime

// Exit codes beside the clock's own 0 and 1 (1 is also a snapshot that
// could not be written).
constexpr int ExitBadUsage = 2;

struct CommandLine {
  bool windowed = false;
  int scale = 0;             // 0: the host picks
  int display = 0;           // the host's display number; 0 is the primary
  std::string snapshotPath;  // empty: a live run
  bool hasAt = false;        // start at `at` instead of the local clock
  LocalTime at{};
  long long atEpochSeconds = 0;  // `at` as a moment of the local time zone
  int theme = 0;                 // 0: the scene's red; else the ThemeNumber to install
  // Draw in a window a screen saver gives (--window-id, --root): the X
  // window `windowId`, or the root window when it is 0.
  bool givenWindow = false;
  uint32_t windowId = 0;
};

// What a live run needs from the window host; main() passes SDL's.
class LiveHost {
 public:
  virtual ~LiveHost() = default;
  // Makes the host the display and the keyboard of the next InitGraph, for
  // the window, scale, display or given window the command asks for, its
  // clock `clockOffsetSeconds` ahead of the local clock. A window whose
  // frame makes it too large at the scale asked for is known only once it
  // is open: then the host calls `refuse` with the largest scale that fits
  // (0: not even 1), which ends the program.
  virtual void Install(const CommandLine& command, long long clockOffsetSeconds,
                       void (*refuse)(int largest)) const = 0;
  // The largest whole-number scale that fits display number `display`: 0
  // when not even scale 1 does (the picture is shown scaled down), -1 when
  // the host cannot tell.
  virtual int LargestScale(bool windowed, int display) const = 0;
  // Every display, in the order --display counts them; false when the host
  // cannot tell (no display can be opened).
  virtual bool Displays(std::vector<DisplayInfo>& displays) const = 0;
};

// Reads the arguments. Returns -1 when the clock is to run; otherwise the
// exit code: 0 after --help or --version (printed to `out`; 1 when `out`
// would not take them), ExitBadUsage after a one-line message to `err`.
// Every message is one line of at most 200 bytes, the user's text in it
// escaped and cut (app/quote.h).
int ParseCommandLine(int argc, const char* const argv[], const LiveHost& host, CommandLine& command,
                     std::ostream& out, std::ostream& err);

// Runs the clock as asked and returns the exit code.
int RunCommandLine(const CommandLine& command, const LiveHost& host, std::ostream& err);

// Both: the whole program behind main().
int DeskclockMain(int argc, const char* const argv[], const LiveHost& host, std::ostream& out,
                  std::ostream& err);
