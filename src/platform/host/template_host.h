// template_host.h - a whole host in memory: where a new host starts, and how
// the tests drive the clock through the contract (host.h).
//
// It shows the picture in a block of 32-bit pixels (0x00RRGGBB) instead of
// a window, its clock is a script (the time stands still until a wait moves
// it to the next second), and its keyboard types the keys it is given at
// the waits it is told. Everything a real host does is said in
// template_host.cpp, beside the function that does it: copy the file, keep
// the comments, and put the window system's calls where the memory is.
#pragma once

#include <cstdint>     // pixels
#include <functional>  // the test's look after each showing
#include <vector>      // the picture, the script

#include "platform/host/host.h"  // the contract

namespace host {

// What the memory host keeps: its options, its script and what it showed.
struct MemoryHost {
  // What Install was given.
  DisplayOptions options;
  long long clockOffsetSeconds = 0;
  int installs = 0;

  // The script: the time its clock shows (each wait moves it on to the next
  // second, or by maxMs while Ctrl is held), the key typed as wait number
  // `atWait` begins (1 for the first), and the waits Ctrl is held during.
  LocalTime now{2025, 3, 5, 3, 14, 0, 0, 0};
  struct Key {
    int atWait;
    char key;
  };
  std::vector<Key> keys;
  int ctrlFromWait = 0, ctrlUntilWait = 0;  // 0: never held
  // How large its one display is, for LargestScale and full screen.
  int displayWidth = 1280, displayHeight = 1024;
  // The next `failShows` showings fail before they paint, as a refused lock
  // of a surface does: what they were to show must be shown later.
  int failShows = 0;
  // An opening that fails as a window too large for its frame does.
  bool refuseScaleInFrame = false;

  // What it showed: the picture at the placement FitPicture or the scale
  // asked for gives on its display, black around it.
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  Placement at{0, 0, 0};
  PendingPicture pending;
  int opens = 0, closes = 0, waits = 0, shows = 0, polls = 0;
  bool open = false;
  // Called at each wait, after the showing (a test's look at the picture).
  std::function<void()> afterShow;
};

// The memory host's state, for tests to script and read. Install resets
// what it showed, and keeps the script.
MemoryHost& TheMemoryHost();

// The memory host as the command line takes a host.
const LiveHost& MemoryLiveHost();

}  // namespace host
