#include "platform/host/template_host.h"

#include <algorithm>  // std::fill, std::min

namespace host {
namespace {

MemoryHost memory;

// --- The display: showing the screen ------------------------------------------

// Paints what is still to be shown into the picture. A real host paints into
// its window surface, texture or shared-memory buffer the same way: lock or
// get the memory, PaintPicture (PaintWholeTarget the first time), hand it to
// the window system with the rectangle painted, then MarkShown. A showing
// that fails returns before MarkShown, and the damage waits for the next.
void Show() {
  if (!memory.open || !GraphIsOpen()) return;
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
                           Masks.blue};
  if (memory.pending.whole) {
    // The first showing, or after an exposure or a resize: everything, on
    // black. A real host recomputes the placement here when its size changed.
    memory.at = PaintWholeTarget(target, ScreenPixels(), ScreenWidth(), ScreenHeight(), values, 0);
  } else {
    PaintPicture(target, memory.at, ScreenPixels(), ScreenWidth(), ScreenHeight(), area, values);
  }
  ++memory.shows;
  MarkShown(memory.pending, values);
}

class MemoryDisplay final : public Display {
 public:
  // InitGraph opens the screen: connect to the window system, make the
  // window (full screen, or a window at the scale asked for), check that it
  // shows every colour, and make what it paints in. Return false, having
  // closed what was opened, when any of it fails; say why through
  // LiveHost::ScaleRefusedInFrame where the user can mend it, and through
  // LiveHost::NoDisplayTried when no display answered at all. Never end the
  // process here, never print.
  bool Open(int width, int height) const override {
    ++memory.opens;
    if (memory.refuseScaleInFrame || width <= 0 || height <= 0 || memory.displayWidth <= 0) return false;
    const DisplayOptions& o = memory.options;
    memory.width = memory.displayWidth;
    memory.height = memory.displayHeight;
    if (o.windowed) {
      const int scale =
          o.scale > 0 ? o.scale : std::max(FitScale(memory.width, memory.height, width, height), 1);
      memory.width = width * scale;
      memory.height = height * scale;
    }
    memory.pixels.assign(static_cast<size_t>(memory.width) * static_cast<size_t>(memory.height), 0);
    memory.pending = PendingPicture{};  // the first showing paints it all
    memory.open = true;
    return true;
  }
  // CloseGraph closes the screen: destroy what Open made, in reverse, and
  // let go of the keyboard state (SetCtrlHeld(false)).
  void Close() const override {
    ++memory.closes;
    memory.open = false;
    SetCtrlHeld(false);
  }
};

const MemoryDisplay memoryDisplay;

// --- The backend: time, keyboard, and the wait -------------------------------

// The keys of the script for wait number `wait`, and Ctrl as it is then. A
// real host reads its window system's events here, without waiting: a key
// press becomes PushKeystroke of its character (a modifier alone none), a
// close of the window Esc, Ctrl's state SetCtrlHeld.
void HandOnInput(int wait) {
  for (const MemoryHost::Key& k : memory.keys)
    if (k.atWait == wait) PushKeystroke(k.key);
  SetCtrlHeld(wait >= memory.ctrlFromWait && wait < memory.ctrlUntilWait);
}

class MemoryBackend final : public Backend {
 public:
  // The time to show: the local clock plus the offset Install was given.
  LocalTime Now() override { return memory.now; }

  // Never blocks: hands on what waits and returns.
  void Poll() override {
    ++memory.polls;
    HandOnInput(memory.waits);
  }

  // Shows, then sleeps. A real host sleeps in its event wait (poll on its
  // connection's descriptor, SDL_WaitEventTimeout) for at most
  // MsUntilTimeOfDayChanges(last, offset) or maxMs, whichever is less, and
  // shows again after an exposure; it returns early for input, and for a
  // stop signal (PendingStopSignal). Here the script's clock moves on
  // instead of the real one.
  void PresentAndWait(const LocalTime& last, int maxMs) override {
    Show();
    if (memory.afterShow) memory.afterShow();
    ++memory.waits;
    HandOnInput(memory.waits);
    if (maxMs >= 0 && maxMs < 1000) {
      const int hundredths = memory.now.hundredths + std::max(maxMs / 10, 1);
      memory.now.hundredths = hundredths % 100;
      if (hundredths < 100) return;
    } else {
      memory.now.hundredths = 0;
    }
    (void)last;
    // The next second, the minute and the hour carried; the date stays.
    if (++memory.now.second == 60) {
      memory.now.second = 0;
      if (++memory.now.minute == 60) {
        memory.now.minute = 0;
        memory.now.hour = (memory.now.hour + 1) % 24;
      }
    }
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
    SetDisplay(&memoryDisplay);
    SetBackend(&memoryBackend);
  }
  // Ask the window system for the display's size (usable area in a window)
  // and fit the 640 x 480 picture: FitScale.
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
  int ScaleRefusedInFrame() const override { return memory.refuseScaleInFrame ? 1 : -1; }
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
