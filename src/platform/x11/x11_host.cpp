#include "platform/x11/x11_host.h"

#include <X11/Xlib.h>  // the connection

#include <algorithm>  // std::min

#include "platform/os/wait.h"           // the wait on the socket
#include "platform/x11/given_window.h"  // a screen saver's window
#include "platform/x11/x11_parts.h"     // the host's parts

namespace x11 {

State x;

void SetCommand(int argc, char** argv);

namespace {

// InitGraph opens the screen: a window of the clock's own or the one given.
bool OpenScreen(int width, int height) {
  x.scaleRefusedInFrame = -1;
  x.pending = PendingPicture{};
  x.ctrlHeld = false;
  x.close.Reset();
  return x.options.givenWindow ? OpenGivenScreen(width, height) : OpenOwnWindow(width, height);
}

// CloseGraph closes it. The connection stays: a stop signal or the end of
// the process closes it, and the server takes back what the clock had.
void CloseScreen() {
  if (x.options.givenWindow) {
    CloseGivenWindow();
  } else {
    CloseOwnWindow();
  }
  if (x.ctrlHeld) SetCtrlHeld(false);
  x.ctrlHeld = false;
}

class X11Display final : public host::Display {
 public:
  bool Open(int width, int height) const override { return OpenScreen(width, height); }
  void Close() const override { CloseScreen(); }
};

const X11Display display;

// The wait's connection: the picture shown, the events handled, a wait
// on the socket between them.
class X11Connection final : public host::Connection {
 public:
  void Present() override { ShowPicture(); }
  bool HandlePending() override { return x11::HandlePending(); }
  bool WaitUpTo(int ms) override {
    // Xlib reads what the server sent while it writes (the pictures sent
    // just now): those events are in its queue, not in the socket.
    if (XEventsQueued(x.display, QueuedAlready) == 0) {
      const WaitHandle socket[] = {ConnectionNumber(x.display)};
      WaitForAny(socket, ms);
    }
    return x11::HandlePending();
  }
};

X11Connection connection;

// The local clock, moved by the offset; the window's keyboard; and the wait
// on the connection until the next second.
class X11Backend final : public host::Backend {
 public:
  LocalTime Now() override { return LocalTimeNow(x.clockOffsetSeconds); }

  void Poll() override {
    if (x.window != 0) HandlePending();
  }

  void PresentAndWait(const LocalTime& last, int maxMs) override {
    if (x.window == 0) {
      // No window, no input: the wait is only the clock's.
      const int ms = MsUntilTimeOfDayChanges(last, x.clockOffsetSeconds);
      SleepMs(maxMs >= 0 ? std::min(ms, maxMs) : ms);
      return;
    }
    host::PresentAndWaitOn(connection, last, maxMs, x.clockOffsetSeconds);
  }
};

X11Backend backend;

class X11LiveHost final : public host::LiveHost {
 public:
  void Install(const host::DisplayOptions& options, long long clockOffsetSeconds) const override {
    x.options = options;
    x.clockOffsetSeconds = clockOffsetSeconds;
    x.scaleRefusedInFrame = -1;
    SetDisplay(&display);
    SetBackend(&backend);
  }
  int LargestScale(bool windowed, int display) const override { return LargestScaleOf(windowed, display); }
  bool Displays(std::vector<host::DisplayInfo>& displays) const override { return ListDisplays(displays); }
  int ScaleRefusedInFrame() const override { return x.scaleRefusedInFrame; }
  std::string NoDisplayTried() const override {
    if (!x.noDisplay) return "";
    const char* name = std::getenv("DISPLAY");
    std::string shown = name != nullptr ? name : "";
    if (shown.size() > 24) shown = shown.substr(0, 21) + "...";
    return name != nullptr && *name != '\0' ? "X11 (DISPLAY=" + shown + ") did not answer"
                                            : "no X server (DISPLAY is not set)";
  }
};

const X11LiveHost liveHost;

}  // namespace
}  // namespace x11

const host::LiveHost& X11Host() { return x11::liveHost; }

bool X11Connect() { return x11::Connect(); }

void X11Command(int argc, char** argv) { x11::SetCommand(argc, argv); }
