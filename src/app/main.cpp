// deskclock - a full-screen VGA desk clock.
#include <cstdlib>   // getenv
#include <cstring>   // strcmp
#include <iostream>  // std::cout, std::cerr

#include "app/cli.h"                        // DeskclockMain
#include "platform/host/sdl_host.h"         // the window and keyboard through SDL
#include "platform/host/stop_signals.h"     // SIGINT, SIGTERM, SIGHUP end it at once
#include "platform/wayland/wayland_host.h"  // the same on Wayland, without SDL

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

class WaylandLiveHost final : public LiveHost {
 public:
  void Install(const CommandLine& command, long long clockOffsetSeconds,
               void (* /*refuse*/)(int)) const override {
    InstallWaylandHost({.windowed = command.windowed,
                        .scale = command.scale,
                        .display = command.display,
                        .clockOffsetSeconds = clockOffsetSeconds});
  }
  int LargestScale(bool windowed, int display) const override { return WaylandMaxScale(windowed, display); }
  bool Displays(std::vector<DisplayInfo>& displays) const override {
    std::vector<WaylandOutputInfo> outputs;
    displays.clear();
    if (!WaylandOutputs(outputs)) return false;
    for (const WaylandOutputInfo& o : outputs) displays.push_back({o.name, o.x, o.y, o.width, o.height});
    return true;
  }
};

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Who draws where: the Wayland host where SDL 2.26 would pick Wayland, SDL
// everywhere else (X11, the bare console) and wherever SDL_VIDEODRIVER
// asks for SDL's own choice. Without DISPLAY that is any compositor that
// answers; with it, SDL keeps to X11 (XWayland) unless WAYLAND_DISPLAY
// names a compositor that draws windows' frames itself.
bool WaylandChosen() {
  if (Set("SDL_VIDEODRIVER")) return false;
  if (!Set("DISPLAY")) {
    const char* session = std::getenv("XDG_SESSION_TYPE");
    if (!Set("WAYLAND_DISPLAY") && session != nullptr && std::strcmp(session, "wayland") != 0) return false;
    return WaylandConnect();
  }
  if (!Set("WAYLAND_DISPLAY") || !WaylandConnect()) return false;
  if (WaylandDrawsFrames()) return true;
  WaylandDisconnect();
  return false;
}

// The host the environment picks, asked once, on first use; a window a
// screen saver gives is an X window, SDL's.
class ChosenLiveHost final : public LiveHost {
 public:
  void Install(const CommandLine& command, long long clockOffsetSeconds,
               void (*refuse)(int largest)) const override {
    const LiveHost& host = command.givenWindow ? static_cast<const LiveHost&>(sdl) : Chosen();
    host.Install(command, clockOffsetSeconds, refuse);
  }
  int LargestScale(bool windowed, int display) const override {
    return Chosen().LargestScale(windowed, display);
  }
  bool Displays(std::vector<DisplayInfo>& displays) const override { return Chosen().Displays(displays); }

 private:
  const LiveHost& Chosen() const {
    if (choice == nullptr) choice = WaylandChosen() ? static_cast<const LiveHost*>(&wayland) : &sdl;
    return *choice;
  }
  SdlLiveHost sdl;
  WaylandLiveHost wayland;
  mutable const LiveHost* choice = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  // Before anything connects to a display: a signal must end the clock in
  // every phase, connecting too.
  InstallStopSignals();
  const ChosenLiveHost host;
  return DeskclockMain(argc, argv, host, std::cout, std::cerr);
}
