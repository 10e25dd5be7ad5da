#include "platform/host/template_host.h"

#include <algorithm>  // std::max

namespace host {
namespace {

MemoryHost memory;
CloseOnce closeRequests;
int handedWait = -1;  // the last wait whose input was handed on

// --- The display: showing the screen ------------------------------------------

// The picture's place in what is shown: where the options put it in the
// display (full screen) or the window. A real host asks this again whenever
// its size changes (a configure, a resize, a new mode).
void Place() {
  memory.at = PlaceForOptions(memory.width, memory.height, ScreenWidth(), ScreenHeight(), memory.options);
}

// Paints what is still to be shown into the picture. A real host paints into
// its window surface, texture or shared-memory buffer the same way: lock or
// get the memory, PaintPicture (on black the first time), hand it to the
// window system with the rectangle painted, then MarkShown. A showing that
// fails returns before MarkShown, and the damage waits for the next.
void Show() {
  if (!memory.open || !GraphIsOpen()) return;
  // Where the alpha byte lies, if the memory has one: mixed pixels get it too.
  constexpr ChannelMasks Masks{0xFF0000, 0x00FF00, 0x0000FF};
  uint32_t values[16];
  const PixelRect area = AreaToPaint(memory.pending, Masks, values);
  if (!memory.pending.whole && area.width <= 0) return;  // nothing changed
  if (memory.failShows > 0) {  // the lock was refused: nothing painted, nothing forgotten
    --memory.failShows;
    return;
  }
  const PixelTarget target{reinterpret_cast<uint8_t*>(memory.pixels.data()),
                           memory.width,
                           memory.height,
                           memory.width * 4,
                           4,
                           Masks.red,
                           Masks.green,
                           Masks.blue,
                           Masks.alpha};
  if (memory.pending.whole) {
    // The first showing, or after an exposure or a resize: everything, on
    // black, where the options place it.
    FillTarget(target, PixelValueOf({0, 0, 0}, Masks));
    Place();
    PaintPicture(target, memory.at, ScreenPixels(), ScreenWidth(), ScreenHeight(),
                 {0, 0, ScreenWidth(), ScreenHeight()}, values);
  } else {
    PaintPicture(target, memory.at, ScreenPixels(), ScreenWidth(), ScreenHeight(), area, values);
  }
  ++memory.shows;
  MarkShown(memory.pending, values);
}

// The memory at a size: a real host makes or resizes its window here, and
// shows it all again.
void Resize(int width, int height) {
  memory.width = width;
  memory.height = height;
  memory.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  memory.pending.whole = true;
}

// F11 or Alt+Enter in a window: full screen over the display, and back to
// the window's size.
void ToggleFullScreen() {
  memory.fullScreen = !memory.fullScreen;
  const WindowSize window =
      SizeWindow(memory.displayWidth - memory.frameWidth, memory.displayHeight - memory.frameHeight, 1,
                 ScreenWidth(), ScreenHeight(), memory.options);
  if (memory.fullScreen) {
    Resize(memory.displayWidth, memory.displayHeight);
  } else {
    Resize(window.width, window.height);
  }
}

class MemoryDisplay final : public Display {
 public:
  // InitGraph opens the screen: connect to the window system (within the
  // watchdog's time), make the window (full screen, or a window as
  // SizeWindow sizes it for the display's usable area less the frame),
  // check that it shows every colour (ShowsEveryColour), and make what it
  // paints in. Return false, having closed what was opened, when any of it
  // fails; say why through LiveHost::ScaleRefusedInFrame where the user can
  // mend it, and through LiveHost::NoDisplayTried when no display answered
  // at all. Never end the process here, never print. Once it is open, the
  // stop signals wait for the screen to be handed back (DeferStopSignals):
  // this host's wait wakes for them.
  bool Open(int width, int height) const override {
    ++memory.opens;
    memory.refusedInFrame = -1;
    {
      const ConnectWatchdog watchdog;  // a real host connects here
      if (width <= 0 || height <= 0 || memory.displayWidth <= 0 || memory.displayHeight <= 0) return false;
    }
    const DisplayOptions& o = memory.options;
    memory.fullScreen = !o.windowed;
    if (o.windowed) {
      const WindowSize window = SizeWindow(memory.displayWidth - memory.frameWidth,
                                           memory.displayHeight - memory.frameHeight, 1, width, height, o);
      if (window.refusedScale >= 0) {
        memory.refusedInFrame = window.refusedScale;
        return false;
      }
      Resize(window.width, window.height);
    } else {
      Resize(memory.displayWidth, memory.displayHeight);
    }
    if (!ShowsEveryColour({0xFF0000, 0x00FF00, 0x0000FF})) return false;
    memory.pending = PendingPicture{};  // the first showing paints it all
    closeRequests.Reset();
    memory.open = true;
    DeferStopSignals();
    return true;
  }
  // CloseGraph closes the screen: destroy what Open made, in reverse, let
  // go of the keyboard state (SetCtrlHeld(false)), and last of all let a
  // stop signal that came meanwhile end the process (DieOfDeferredSignal).
  void Close() const override {
    ++memory.closes;
    memory.open = false;
    SetCtrlHeld(false);
    if (memory.afterClose) memory.afterClose();
    DieOfDeferredSignal();
  }
};

const MemoryDisplay memoryDisplay;

// --- The backend: time, keyboard, and the wait -------------------------------

// The input of the script for wait number `wait`. A real host reads its
// window system's events here, without waiting: a key press becomes a
// PressedKey (KeyFromKeysym and its siblings, keys.h); in a window of its
// own the full-screen toggle switches it, and otherwise a key that ends the
// clock is PushKeystroke of its byte; a modifier alone is nothing. A close
// of the window is one Esc however many events ask for it (CloseOnce);
// Ctrl's state is SetCtrlHeld. True when any of it came.
bool HandOnInput(int wait) {
  SetCtrlHeld(wait >= memory.ctrlFromWait && wait < memory.ctrlUntilWait);
  // Each event once, as a window system's queue hands it on.
  if (wait == handedWait) return false;
  handedWait = wait;
  bool came = false;
  for (const MemoryHost::Key& k : memory.keys) {
    if (k.atWait != wait || !EndsClock(k.key)) continue;
    if (memory.options.windowed && IsFullScreenToggle(k.key)) {
      ToggleFullScreen();
      continue;
    }
    PushKeystroke(KeystrokeByte(k.key));
    came = true;
  }
  if (memory.closeAtWait == wait) {
    closeRequests.Request();  // the window manager's close
    closeRequests.Request();  // and the session's, as it goes
    came = true;
  }
  return came;
}

// The connection the wait sleeps on (PresentAndWaitOn). A real host's
// WaitUpTo sleeps in its event wait (poll on its connection's descriptor
// and StopSignalHandle, SDL_WaitEventTimeout), handles what came and says
// whether it was input; here the script's clock moves on instead of the
// real one, by a second or by the wait's length.
class MemoryConnection final : public Connection {
 public:
  void Present() override { Show(); }
  bool HandlePending() override { return false; }
  bool WaitUpTo(int ms) override {
    if (memory.afterShow) memory.afterShow();
    ++memory.waits;
    const bool input = HandOnInput(memory.waits);
    if (ms < 1000) {
      elapsedMs_ += ms;
      const int hundredths = memory.now.hundredths + std::max(ms / 10, 1);
      memory.now.hundredths = hundredths % 100;
      if (hundredths < 100) return input;
    } else {
      elapsedMs_ += 1000;
      memory.now.hundredths = 0;
    }
    // The next second, the minute and the hour carried; the date stays.
    if (++memory.now.second == 60) {
      memory.now.second = 0;
      if (++memory.now.minute == 60) {
        memory.now.minute = 0;
        memory.now.hour = (memory.now.hour + 1) % 24;
      }
    }
    return input;
  }
  // A real host leaves these two to the connection's defaults: the local
  // clock and the monotonic one.
  int MsUntilChange(const LocalTime& last, long long /*offset*/) override {
    const bool same = last.hour == memory.now.hour && last.minute == memory.now.minute &&
                      last.second == memory.now.second && last.hundredths == memory.now.hundredths;
    return same ? 1000 : 0;
  }
  long long ElapsedMs() override { return elapsedMs_; }

 private:
  long long elapsedMs_ = 0;
};

MemoryConnection memoryConnection;

class MemoryBackend final : public Backend {
 public:
  // The time to show: the local clock plus the offset Install was given
  // (LocalTimeNow); here the script's.
  LocalTime Now() override { return memory.now; }

  // Never blocks: a stop signal noted ends the clock (EndIfSignalled), and
  // what waits is handed on.
  void Poll() override {
    EndIfSignalled();
    ++memory.polls;
    HandOnInput(memory.waits);
  }

  // Shows, then sleeps: the rules' wait over this host's connection.
  void PresentAndWait(const LocalTime& last, int maxMs) override {
    PresentAndWaitOn(memoryConnection, last, maxMs, memory.clockOffsetSeconds);
  }
};

MemoryBackend memoryBackend;

// --- The live host: what the command line asks ---------------------------------

class MemoryLive final : public LiveHost {
 public:
  // Keep the options and the offset, and install the display and the
  // backend; open nothing yet (InitGraph does, through Display::Open).
  void Install(const DisplayOptions& options, long long clockOffsetSeconds) const override {
    ++memory.installs;
    memory.options = options;
    memory.clockOffsetSeconds = clockOffsetSeconds;
    memory.pixels.clear();
    memory.width = memory.height = 0;
    memory.opens = memory.closes = memory.waits = memory.shows = memory.polls = 0;
    memory.refusedInFrame = -1;
    handedWait = -1;
    SetDisplay(&memoryDisplay);
    SetBackend(&memoryBackend);
  }
  // Ask the window system for the display's size (usable area in a window)
  // and fit the 640 x 480 picture: FitScale. A real host connects within
  // the watchdog's time here too (ConnectWatchdog).
  int LargestScale(bool /*windowed*/, int display) const override {
    if (display != 0) return -1;
    return FitScale(memory.displayWidth, memory.displayHeight, PictureWidth, PictureHeight);
  }
  // Every monitor, the primary first.
  bool Displays(std::vector<DisplayInfo>& displays) const override {
    displays = {{"memory", 0, 0, memory.displayWidth, memory.displayHeight}};
    return true;
  }
  // Why the last Open failed, when it was the window's frame.
  int ScaleRefusedInFrame() const override { return memory.refusedInFrame; }
  // What was tried, when the last opening found no display at all: a real
  // host names its window system and where it looked ("X11 (DISPLAY=:29)
  // did not answer"). Memory is always there.
  std::string NoDisplayTried() const override { return ""; }
};

const MemoryLive memoryLive;

}  // namespace

MemoryHost& TheMemoryHost() { return memory; }
const LiveHost& MemoryLiveHost() { return memoryLive; }

}  // namespace host
