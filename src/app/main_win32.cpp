// deskclock.exe and deskclock.scr: the clock on Windows.
//
// One program under two names. As deskclock.exe it takes the command line
// the Linux program takes; as a screen saver (any name ending in .scr) it
// takes Windows' screen saver arguments instead (platform/win32/saver.h).
#include <string>  // the arguments
#include <vector>  // the arguments

#include "app/cli.h"                    // DeskclockMain
#include "platform/os/stop_signals.h"   // Ctrl+C and a closed console end it at once
#include "platform/win32/program.h"     // ProgramArguments, the console's streams
#include "platform/win32/saver.h"       // ReadSaverArguments, ShowSaverSettings
#include "platform/win32/win32_host.h"  // Win32Host, SetSaverMode

int main() {
  InstallStopSignals();
  BecomeDpiAware();
  std::vector<std::string> arguments = ProgramArguments();
  if (ProgramFileName().ends_with(".scr")) {
    const SaverRequest request = ReadSaverArguments(arguments);
    switch (request.mode) {
      case SaverRequest::Settings: ShowSaverSettings(request.window); return 0;
      case SaverRequest::Preview: SetSaverMode(SaverMode::Preview, request.window); break;
      case SaverRequest::FullScreen: SetSaverMode(SaverMode::EveryMonitor); break;
      case SaverRequest::Bad:
        ProgramErrors() << "deskclock: " << request.problem << '\n' << std::flush;
        return ExitBadUsage;
    }
    arguments.resize(1);  // the clock itself takes no options as a saver
  }
  std::vector<const char*> words;
  for (const std::string& a : arguments) words.push_back(a.c_str());
  const int code = DeskclockMain(static_cast<int>(words.size()), words.data(), Win32Host(), ProgramOutput(),
                                 ProgramErrors());
  ProgramOutput().flush();
  ProgramErrors().flush();
  return code;
}
