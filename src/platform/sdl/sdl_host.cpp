#include "platform/sdl/sdl_host.h"

#include <SDL.h>  // the window closed, the video quit

#include "platform/sdl/given_window.h"  // a screen saver's window
#include "platform/sdl/sdl_window.h"    // the host's parts

namespace sdl {

WindowState win;

namespace {

// InitGraph opens the screen: a window of the clock's own or the one given,
// within the connect watchdog's time.
bool OpenScreen(int width, int height) {
  win.scaleRefusedInFrame = -1;
  win.pending = PendingPicture{};
  win.ctrlHeld = false;
  win.close.Reset();
  bool open = false;
  {
    const host::ConnectWatchdog watchdog;
    open = win.options.givenWindow ? OpenGivenScreen(width, height) : OpenOwnWindow(width, height);
  }
  if (open) StartStopWaker();
  return open;
}

// CloseGraph closes it, and a signal that came meanwhile ends the program.
void CloseScreen() {
  StopStopWaker();
  win.painter.reset();
  ForgetX11Window();
  if (win.options.givenWindow) {
    CloseGivenWindow();
  } else if (win.window != nullptr) {
    SDL_DestroyWindow(win.window);
  }
  win.window = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (win.ctrlHeld) SetCtrlHeld(false);
  win.ctrlHeld = false;
  // A signal noted after the run loop's last look (the clock was ending of
  // a key) is not lost: with the screen closed, the clock dies of it.
  host::DieOfDeferredSignal();
}

class SdlDisplay final : public host::Display {
 public:
  bool Open(int width, int height) const override { return OpenScreen(width, height); }
  void Close() const override { CloseScreen(); }
};

const SdlDisplay display;

class SdlLiveHost final : public host::LiveHost {
 public:
  void Install(const host::DisplayOptions& options, long long clockOffsetSeconds) const override {
    win.options = options;
    win.clockOffsetSeconds = clockOffsetSeconds;
    win.scaleRefusedInFrame = -1;
    SetDisplay(&display);
    SetBackend(&Backend());
  }
  int LargestScale(bool windowed, int display) const override { return LargestScaleOf(windowed, display); }
  bool Displays(std::vector<host::DisplayInfo>& displays) const override { return ListDisplays(displays); }
  int ScaleRefusedInFrame() const override { return win.scaleRefusedInFrame; }
  std::string NoDisplayTried() const override { return win.noDisplay ? DescribeNoDisplay() : ""; }
};

const SdlLiveHost liveHost;

}  // namespace
}  // namespace sdl

const host::LiveHost& SdlHost() { return sdl::liveHost; }
