// saver.h - deskclock.scr's arguments, as Windows passes them to a screen
// saver, and its settings dialog.
//
//   /s            run: full screen on every monitor (Preview in the
//                 settings, a timeout, Explorer's "Test")
//   /p HWND       draw in the settings dialog's preview window HWND
//   /c, /c:HWND   the settings (Explorer's "Configure", the dialog's
//                 "Settings..."), HWND the dialog that asks
//   nothing       the settings too, as for a double click on the file
//
// Letters in either case, '-' for '/', and ':' or a space before a handle,
// all as the versions of Windows and the programs that start savers pass
// them.
#pragma once

#include <cstdint>  // window handles as numbers
#include <string>   // arguments, the problem
#include <vector>   // arguments

struct SaverRequest {
  enum Mode { FullScreen, Preview, Settings, Bad } mode = Settings;
  uintptr_t window = 0;  // Preview's parent, or the window Settings belongs to (0: none)
  std::string problem;   // Bad: what is wrong, for a message
};

// Reads the arguments, the program's name first.
SaverRequest ReadSaverArguments(const std::vector<std::string>& arguments);

// The one settings dialog: there is nothing to set, and the options the
// clock takes as a program. Returns once it is closed (Enter does it).
void ShowSaverSettings(uintptr_t owner);
