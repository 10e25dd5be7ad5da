// deskclock - a full-screen VGA desk clock.
#include <iostream>  // std::cout, std::cerr

#include "app/cli.h"                     // DeskclockMain
#include "platform/host/sdl_host.h"      // the window and keyboard
#include "platform/host/stop_signals.h"  // SIGINT, SIGTERM, SIGHUP end it at once

namespace {

class SdlLiveHost final : public LiveHost {
 public:
  void Install(const CommandLine& command, long long clockOffsetSeconds,
               void (*refuse)(int largest)) const override {
    InstallSdlHost({.windowed = command.windowed,
                    .scale = command.scale,
                    .display = command.display,
                    .clockOffsetSeconds = clockOffsetSeconds,
                    .givenWindow = command.givenWindow,
                    .windowId = command.windowId,
                    .scaleRefused = refuse});
  }
  int LargestScale(bool windowed, int display) const override { return SdlMaxScale(windowed, display); }
  bool Displays(std::vector<DisplayInfo>& displays) const override { return SdlDisplays(displays); }
};

}  // namespace

int main(int argc, char** argv) {
  // Before anything connects to a display: a signal must end the clock in
  // every phase, connecting too.
  InstallStopSignals();
  const SdlLiveHost host;
  return DeskclockMain(argc, argv, host, std::cout, std::cerr);
}
