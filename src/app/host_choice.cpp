#include "app/host_choice.h"

#include <algorithm>  // find_if
#include <cstdlib>    // getenv
#include <cstring>    // strcmp
#include <iterator>   // begin, end

#include "platform/kms/kms_host.h"          // the bare console on KMS dumb buffers
#include "platform/sdl/sdl_host.h"          // SDL's window: the console with SDL_VIDEODRIVER=kmsdrm
#include "platform/wayland/wayland_host.h"  // a compositor of its own, without SDL
#include "platform/x11/x11_host.h"          // an X server, on Xlib: a window, a saver's window

namespace {

class KmsLiveHost final : public host::LiveHost {
 public:
  void Install(const host::DisplayOptions& options, long long clockOffsetSeconds) const override {
    InstallKmsHost(options, clockOffsetSeconds);
  }
  int LargestScale(bool /*windowed*/, int display) const override { return KmsMaxScale(display); }
  bool Displays(std::vector<host::DisplayInfo>& displays) const override { return KmsMonitors(displays); }
  std::string NoDisplayTried() const override { return KmsNoDisplayTried(); }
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
    // A compositor that took the connection and never answered is the
    // session's: SDL would wait for it as long, and say nothing.
    return WaylandConnect() || WaylandSilent();
  }
  if (!Set("WAYLAND_DISPLAY") || !WaylandConnect()) return false;
  if (WaylandDrawsFrames()) return true;
  WaylandDisconnect();
  return false;
}

// An X server where DISPLAY names one that answers, unless SDL_VIDEODRIVER
// asks SDL for another driver; the connection is kept for the run.
bool X11Chosen() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver != nullptr && *driver != '\0' && std::strcmp(driver, "x11") != 0) return false;
  return Set("DISPLAY") && X11Connect();
}

// The bare console, where nothing asks for SDL or an X server.
bool KmsChosen() { return !Set("SDL_VIDEODRIVER") && !Set("DISPLAY") && KmsAvailable(); }

const host::LiveHost& KmsHost() {
  static const KmsLiveHost kms;
  return kms;
}

bool Always() { return true; }

// The hosts in the order they are tried, as SDL's video bootstrap lists its
// drivers: the first whose test says it can show the clock here is taken.
// A test may keep the connection it made, for its host's run.
struct HostRow {
  bool (*chosen)();
  const host::LiveHost& (*host)();
};
const HostRow Hosts[] = {
    {WaylandChosen, WaylandHost},  // a compositor of the session's
    {X11Chosen, X11Host},          // an X server that answers
    {KmsChosen, KmsHost},          // the bare console
    {Always, SdlHost},             // the console through SDL_VIDEODRIVER, or SDL's own failure to say
};

// The host the environment picks, asked once, on first use. A window a
// screen saver gives is an X window.
class ChosenLiveHost final : public host::LiveHost {
 public:
  void Install(const host::DisplayOptions& options, long long clockOffsetSeconds) const override {
    installed = options.givenWindow ? &X11Host() : &Chosen();
    installed->Install(options, clockOffsetSeconds);
  }
  int LargestScale(bool windowed, int display) const override {
    return Chosen().LargestScale(windowed, display);
  }
  bool Displays(std::vector<host::DisplayInfo>& displays) const override {
    return Chosen().Displays(displays);
  }
  int ScaleRefusedInFrame() const override {
    return installed != nullptr ? installed->ScaleRefusedInFrame() : -1;
  }
  std::string NoDisplayTried() const override {
    return (installed != nullptr ? *installed : Chosen()).NoDisplayTried();
  }

 private:
  const host::LiveHost& Chosen() const {
    // The last row is always chosen.
    if (choice == nullptr)
      choice = &std::find_if(std::begin(Hosts), std::end(Hosts), [](const HostRow& row) {
                  return row.chosen();
                })->host();
    return *choice;
  }
  mutable const host::LiveHost* choice = nullptr;
  mutable const host::LiveHost* installed = nullptr;
};

const ChosenLiveHost chosen;

}  // namespace

const host::LiveHost& ChooseHost() { return chosen; }
