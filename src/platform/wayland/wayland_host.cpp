/*
 * Joins the parts of the Wayland host into a Display that opens and closes and a LiveHost that
 * answers for the outputs. Install registers the Display and the backend; Open then connects,
 * checks the scale, makes the window and shows the first picture. LargestScale and Displays
 * connect through WaylandConnect themselves, so they can be asked before a window exists.
 */
#include "platform/wayland/wayland_host.h"

#include <wayland-client.h>  // wl_display_flush

#include "platform/os/stop_signals.h"           // deferred stops, the connect watchdog
#include "platform/wayland/wayland_outputs.h"   // the outputs
#include "platform/wayland/wayland_present.h"   // the first picture
#include "platform/wayland/wayland_registry.h"  // the connection
#include "platform/wayland/wayland_wait.h"      // the backend
#include "platform/wayland/wayland_window.h"    // the window

namespace {

using namespace wayland;

bool Open(int width, int height) {
  Unusable().clear();
  RefusedInFrame() = -1;
  ArmConnectWatchdog(WatchdogMs);
  // The connection and the window share this one deadline, instead of each having the full
  // AnswerTimeoutMs.
  const long long deadline = MonotonicMs() + AnswerTimeoutMs;
  const int display = Options().display;
  // The order matters: the outputs are known only once connected. Where the largest scale is 2, a
  // scale of 3 fails before a window is made, while 0 passes on any output that has a size.
  const bool open = width > 0 && height > 0 && ConnectNow(deadline) && LargestScaleOn(display) >= 0 &&
                    Options().scale <= LargestScaleOn(display) && OpenWindow(width, height, deadline);
  DisarmConnectWatchdog();
  if (!open) {
    // The window goes first, since its objects belong to the connection; Close keeps the same
    // order.
    DestroyWindow();
    Disconnect();
    return false;
  }
  Present();
  // Requests are only queued until a flush, and nothing after this line in Open sends them.
  wl_display_flush(Globals().display);
  // A signal is noted from now on and wakes the wait; the clock closes its
  // window before it dies of it.
  host::DeferStopSignals();
  return true;
}

void Close() {
  DestroyWindow();
  Disconnect();
  // A signal noted after the run loop's last look is not lost.
  host::DieOfDeferredSignal();
}

class WaylandDisplay final : public host::Display {
 public:
  // The :: reaches the function above; a plain Open would call this member again.
  bool Open(int width, int height) const override { return ::Open(width, height); }
  void Close() const override { ::Close(); }
};

const WaylandDisplay waylandDisplay;

class WaylandLiveHost final : public host::LiveHost {
 public:
  void Install(const host::DisplayOptions& options, long long clockOffsetSeconds) const override {
    SetWindowOptions(options, clockOffsetSeconds);
    SetDisplay(&waylandDisplay);
    SetBackend(&WaylandBackend());
  }
  int LargestScale(bool /*windowed*/, int display) const override {
    return WaylandConnect() ? LargestScaleOn(display) : -1;
  }
  bool Displays(std::vector<host::DisplayInfo>& displays) const override {
    displays.clear();
    if (!WaylandConnect()) return false;
    for (int i = 0; i < OutputCount(); ++i) {
      const Output& o = OutputAt(i);
      displays.push_back({o.name.empty() ? o.makeModel : o.name, o.logical ? o.logicalX : o.x,
                          o.logical ? o.logicalY : o.y, o.LogicalWidth(), o.LogicalHeight()});
    }
    return true;
  }
  int ScaleRefusedInFrame() const override { return RefusedInFrame(); }
  std::string NoDisplayTried() const override { return Unusable(); }
};

const WaylandLiveHost waylandHost;

}  // namespace

bool WaylandConnect() {
  ArmConnectWatchdog(WatchdogMs);
  const bool connected = ConnectNow(MonotonicMs() + AnswerTimeoutMs);
  DisarmConnectWatchdog();
  return connected;
}

bool WaylandSilent() { return Silent(); }

bool WaylandDrawsFrames() { return Globals().decorationManager != nullptr; }

void WaylandDisconnect() { Disconnect(); }

const host::LiveHost& WaylandHost() { return waylandHost; }
