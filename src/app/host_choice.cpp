#include "app/host_choice.h"

#include <algorithm>  // find_if
#include <cstdlib>    // getenv
#include <cstring>    // strcmp
#include <iterator>   // begin, end
#include <string>     // what was tried

#include "platform/kms/kms_host.h"          // the bare console on KMS dumb buffers
#include "platform/wayland/wayland_host.h"  // a compositor of its own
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

// An environment variable's value for a message, cut short: the rest of the
// line is the advice.
std::string Shown(const char* name) {
  const std::string text = std::getenv(name);
  return text.size() <= 24 ? text : text.substr(0, 21) + "...";
}

// The Wayland host where a compositor answers and no DISPLAY is set, or
// where both are and the compositor draws windows' frames itself (KDE
// Plasma, sway), as a desktop's own programs choose; X11 (XWayland)
// elsewhere while DISPLAY is set.
bool WaylandChosen() {
  if (!Set("DISPLAY")) {
    const char* session = std::getenv("XDG_SESSION_TYPE");
    if (!Set("WAYLAND_DISPLAY") && session != nullptr && std::strcmp(session, "wayland") != 0) return false;
    // A compositor that took the connection and never answered is the
    // session's: it is the one to say why nothing showed.
    return WaylandConnect() || WaylandSilent();
  }
  if (!Set("WAYLAND_DISPLAY") || !WaylandConnect()) return false;
  if (WaylandDrawsFrames()) return true;
  WaylandDisconnect();
  return false;
}

// An X server where DISPLAY names one that answers; the connection is kept
// for the run.
bool X11Chosen() { return Set("DISPLAY") && X11Connect(); }

// The bare console, where no X server is asked for.
bool KmsChosen() { return !Set("DISPLAY") && KmsAvailable(); }

const host::LiveHost& KmsHost() {
  static const KmsLiveHost kms;
  return kms;
}

// The hosts in the order they are tried: the first whose test says it can
// show the clock here is taken. A test may keep the connection it made, for
// its host's run. DESKCLOCK_HOST names one by its name, untested.
struct HostRow {
  const char* name;
  bool (*chosen)();
  const host::LiveHost& (*host)();
};
const HostRow Hosts[] = {
    {"wayland", WaylandChosen, WaylandHost},  // a compositor of the session's
    {"x11", X11Chosen, X11Host},              // an X server that answers
    {"kms", KmsChosen, KmsHost},              // the bare console
};

// A screen that never opens: where no host can be had, or DESKCLOCK_HOST
// names none.
class NoScreen final : public host::Display {
 public:
  bool Open(int /*width*/, int /*height*/) const override { return false; }
  void Close() const override {}
};
const NoScreen noScreen;

// Where nothing answered: every opening fails (exit 1), and a person at a
// terminal is told what was tried, each host in the order they are tried.
class NoHost final : public host::LiveHost {
 public:
  void Install(const host::DisplayOptions& /*options*/, long long /*clockOffsetSeconds*/) const override {
    SetDisplay(&noScreen);
    SetBackend(nullptr);
  }
  int LargestScale(bool /*windowed*/, int /*display*/) const override { return -1; }
  bool Displays(std::vector<host::DisplayInfo>& displays) const override {
    displays.clear();
    return false;
  }
  std::string NoDisplayTried() const override {
    if (Set("DESKCLOCK_HOST"))
      return "DESKCLOCK_HOST=" + Shown("DESKCLOCK_HOST") + " names no host (x11, wayland or kms)";
    std::string x11 = X11Host().NoDisplayTried();
    if (x11.empty()) x11 = "no X server (DISPLAY is not set)";
    std::string wayland = WaylandHost().NoDisplayTried();
    if (wayland.empty())
      wayland = Set("WAYLAND_DISPLAY") ? "Wayland (" + Shown("WAYLAND_DISPLAY") + ") did not answer"
                                       : "there is no Wayland compositor";
    std::string console = KmsNoDisplayTried();
    if (console.empty()) console = "no console graphics (KMS)";
    return x11 + ", " + wayland + " and " + console;
  }
};

const NoHost none;

// The host the environment picks, asked once, on first use: the one
// DESKCLOCK_HOST names (x11, wayland or kms), else the first row chosen,
// else none. A window a screen saver gives is an X window.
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
    if (choice != nullptr) return *choice;
    const HostRow* row = nullptr;
    if (Set("DESKCLOCK_HOST")) {
      const char* asked = std::getenv("DESKCLOCK_HOST");
      row = std::find_if(std::begin(Hosts), std::end(Hosts),
                         [asked](const HostRow& r) { return std::strcmp(r.name, asked) == 0; });
    } else {
      row = std::find_if(std::begin(Hosts), std::end(Hosts), [](const HostRow& r) { return r.chosen(); });
    }
    choice = row != std::end(Hosts) ? &row->host() : &none;
    return *choice;
  }
  mutable const host::LiveHost* choice = nullptr;
  mutable const host::LiveHost* installed = nullptr;
};

const ChosenLiveHost chosen;

}  // namespace

const host::LiveHost& ChooseHost() { return chosen; }
