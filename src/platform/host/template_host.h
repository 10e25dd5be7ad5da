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
  // second, or by maxMs while Ctrl is held), the keys pressed as wait
  // number `atWait` begins (1 for the first), the waits Ctrl is held
  // during, and the wait at which the window is asked to close (by the
  // window manager, and by the session as it goes: two requests).
  LocalTime now{2025, 3, 5, 3, 14, 0, 0, 0};
  struct Key {
    int atWait;
    PressedKey key;
  };
  std::vector<Key> keys;
  int ctrlFromWait = 0, ctrlUntilWait = 0;  // 0: never held
  int closeAtWait = 0;                      // 0: never
  // How large its one display is, for LargestScale and full screen, and
  // the frame a window manager puts around a window (the window must fit
  // the display with it).
  int displayWidth = 1280, displayHeight = 1024;
  int frameWidth = 0, frameHeight = 0;
  // The next `failShows` showings fail before they paint, as a refused lock
  // of a surface does: what they were to show must be shown later.
  int failShows = 0;

  // What it showed: the picture where the options place it (PlaceForOptions)
  // on its display or in its window, black around it; whether the window
  // was switched to full screen (F11, Alt+Enter).
  int width = 0, height = 0;
  bool fullScreen = false;
  std::vector<uint32_t> pixels;
  Placement at{0, 0, 0};
  PendingPicture pending;
  int opens = 0, closes = 0, waits = 0, shows = 0, polls = 0;
  bool open = false;
  // Called at each wait, after the showing (a test's look at the picture),
  // and once the screen is closed.
  std::function<void()> afterShow, afterClose;
  // Why the last opening failed, when the window did not fit its frame.
  int refusedInFrame = -1;
};

// The memory host's state, for tests to script and read. Install resets
// what it showed, and keeps the script.
MemoryHost& TheMemoryHost();

// The memory host as the command line takes a host.
const LiveHost& MemoryLiveHost();

}  // namespace host
