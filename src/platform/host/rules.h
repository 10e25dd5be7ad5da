// rules.h - what every host does the same way, as code each host calls:
// where the picture goes in what it paints, how large a window it makes,
// whether a pixel format shows every colour, one close however many events
// ask for it, the wait between seconds, the stop signals' lifecycle around
// an open screen, and the watchdog over connecting. Which keys end the
// clock, the byte they leave and the full-screen toggle are keys.h's.
//
// A host keeps only what is its own: talking to its display system.
#pragma once

#include <cstdint>  // masks

#include "common/calendar.h"        // LocalTime
#include "platform/host/host.h"     // DisplayOptions (host.h includes this file at its end)
#include "platform/host/picture.h"  // Placement, PixelRect, ChannelMasks

namespace host {

// --- Where the picture goes -------------------------------------------------

// The picture in a target of that many device pixels (a window's inside, a
// monitor, a canvas), centred, as the options ask: full screen at the scale
// asked for where the target holds it; otherwise the largest whole scale
// the target holds, or with --fill the largest size of the picture's
// shape, or where even scale 1 does not fit scaled down. A window and a
// given window take the size they have: the user may resize the one, and
// the other is not the clock's; a screen made smaller under the clock (a
// new mode, a page's canvas) takes its scale again once it fits.
Placement PlaceForOptions(int targetWidth, int targetHeight, int pictureWidth, int pictureHeight,
                          const DisplayOptions& options);

// --- How large a window is ----------------------------------------------------

// A window of the clock's own: its inside, in points (the display system's
// window units; `perPoint` device pixels each, 1 but on a scaled output),
// and whether the size asked for was refused.
struct WindowSize {
  int width = 0, height = 0;
  // -1: fits. Else the size asked for (--scale, a --geometry size) does not
  // fit the room, and this is the largest whole scale that does (0: not
  // even 1), for the command line's message (LiveHost::ScaleRefusedInFrame).
  int refusedScale = -1;
};

// The window's inside for `room` device pixels, what the usable area holds
// once the window's frame is taken off: the --geometry size, else the
// picture at the --scale asked for, else at the largest whole scale the
// room holds (with --fill the largest size of the picture's shape), scaled
// down where not even scale 1 fits. Never less than the least a window may
// be (MinimumWindowWidth, MinimumWindowHeight, in points).
WindowSize SizeWindow(int roomWidth, int roomHeight, int perPoint, int pictureWidth, int pictureHeight,
                      const DisplayOptions& options);

// Where a window's frame, `frameWidth` x `frameHeight`, goes in a usable
// area: where --geometry puts its corner (from the right or the bottom
// edge as it says), else in the middle. The frame's top-left corner.
struct FramePosition {
  int x, y;
};
FramePosition PlaceFrame(const PixelRect& usable, int frameWidth, int frameHeight,
                         const DisplayOptions& options);

// --- Colours --------------------------------------------------------------------

// The bits a channel's mask holds.
int ChannelBits(uint32_t mask);

// Whether pixel values with these masks show the clock as it is: every
// colour of every theme distinct. The themes' shades lie as little as 2 of
// the VGA's 64 levels apart, which takes five bits a channel to tell apart
// (at four, the red theme shows ten shades, not 14); more bits are as
// good. No masks at all (a palette) would need colours of its own.
bool ShowsEveryColour(const ChannelMasks& masks);

// --- One close ------------------------------------------------------------------

// A request to close the window, or to quit, ends the clock as Esc does:
// once, however many events say it (a window manager's close, then SDL's
// quit, then the compositor's). Reset it when a screen opens.
class CloseOnce {
 public:
  void Request();
  void Reset() { sent_ = false; }

 private:
  bool sent_ = false;
};

// --- The wait ---------------------------------------------------------------------

// What a host supplies to the wait between seconds: the rest is
// PresentAndWaitOn's.
class Connection {
 public:
  virtual ~Connection() = default;
  // Shows what is still to be shown (PendingPicture): before the wait and
  // after everything the connection brought (an exposure, a new size, a
  // buffer given back).
  virtual void Present() = 0;
  // Handles what the connection has waiting, without blocking (PushKeystroke,
  // SetCtrlHeld); true when it brought input the clock must see at once.
  virtual bool HandlePending() = 0;
  // Waits on the connection for up to `ms` milliseconds (1 or more), waking
  // early for a stop signal (StopSignalHandle, or WaitForStopSignal's thread),
  // and handles what came; true as HandlePending.
  virtual bool WaitUpTo(int ms) = 0;
  // The clocks the wait runs by: the host's time until the time of day may
  // differ from `last` (MsUntilTimeOfDayChanges), and a monotonic count of
  // milliseconds. The template host scripts both.
  virtual int MsUntilChange(const LocalTime& last, long long clockOffsetSeconds);
  virtual long long ElapsedMs();
};

// Backend::PresentAndWait, for every host: shows the picture, then sleeps
// until the time of day may differ from `last`, input comes, a stop signal
// comes (which ends the clock: EndIfSignalled) or `maxMs` pass (maxMs < 0:
// no such limit).
void PresentAndWaitOn(Connection& connection, const LocalTime& last, int maxMs, long long clockOffsetSeconds);

// --- The stop signals around an open screen -----------------------------------

// SIGINT, SIGTERM and SIGHUP end the program at once, except while a
// screen is open: then the screen is handed back first (a console's mode,
// a window), and the process dies of the signal. A host calls these three:
//
//   DeferStopSignals()     once its screen is open, when its wait wakes for a
//                          signal (WaitUpTo); from then a signal is noted.
//   EndIfSignalled()       in Poll and PresentAndWait (PresentAndWaitOn does):
//                          a noted signal closes the screen (CloseGraph) and
//                          the process dies of it.
//   DieOfDeferredSignal()  last in Display::Close, the screen handed back:
//                          signals end the program at once again, and one
//                          noted meanwhile (the clock was ending of a key) ends
//                          it now.
//
// A page has no signals: there they do nothing.
void DeferStopSignals();
void EndIfSignalled();
void DieOfDeferredSignal();

// A display that has not answered by then never will (a stale ssh -X
// tunnel): the clock ends as it does when there is no display.
constexpr int ConnectTimeoutMs = 10000;

// Held while connecting to a display (opening the screen, asking its size
// or its monitors): the program ends with exit code 1 if it is still held
// after ConnectTimeoutMs.
class ConnectWatchdog {
 public:
  ConnectWatchdog();
  // Disarms the watchdog (on a page, where there is none, it does nothing).
  ~ConnectWatchdog();  // NOLINT(performance-trivially-destructible)
  ConnectWatchdog(const ConnectWatchdog&) = delete;
  ConnectWatchdog& operator=(const ConnectWatchdog&) = delete;
};

}  // namespace host
