// host.h - what a host is: the one contract between the clock and whatever
// shows it to a person and hands it the time and the keyboard.
//
// A host (SDL's window, a browser page, a Wayland surface, the tests' memory)
// provides three things, declared below in namespace host:
//
//   Display   shows the screen: opened by InitGraph, closed by CloseGraph.
//   Backend   the time, the keyboard, and the wait for the next second.
//   LiveHost  what the command line asks of a host before the clock starts:
//             install yourself for these options, how large may the picture
//             be, which displays are there, why did the opening fail.
//
// and it uses, from the layers below (all reachable through this header):
//
//   the screen read-back   GraphIsOpen, ScreenWidth, ScreenHeight,
//                          ScreenPixels, ShownColour (graph_host.h)
//   the damage             PendingPicture, AreaToPaint, MarkShown, which
//                          keep damage until it has been shown (picture.h)
//   painting               PaintPicture, PaintWholeTarget, FillTarget,
//                          PixelValueOf, PixelTarget (picture.h)
//   the rules (rules.h)    PlaceForOptions, SizeWindow, PlaceFrame,
//                          ShowsEveryColour, CloseOnce, Connection and
//                          PresentAndWaitOn, DeferStopSignals,
//                          EndIfSignalled, DieOfDeferredSignal,
//                          ConnectWatchdog
//   the keys (keys.h)      KeyFromKeysym, KeyFromVirtualKey, KeyFromDom,
//                          KeyFromEvdev, KeyFromHidUsage; EndsClock,
//                          KeystrokeByte, IsFullScreenToggle
//   the keyboard           PushKeystroke, SetCtrlHeld (services_host.h)
//   installing itself      SetDisplay (graph_host.h), SetBackend
//                          (services_host.h)
//   the local clock        LocalTimeNow, MsUntilTimeOfDayChanges
//                          (services_host.h; Connection uses them)
//
// template_host.h is a whole host in memory, every function of the contract
// commented with what a real host does there: start a new host by copying it.
//
// The rules:
//
// - Poll never blocks. It hands the input that waits (PushKeystroke,
//   SetCtrlHeld) and returns at once: KeyPressed, ReadKey and most
//   ReadShiftState calls come through it, many times a second.
// - PresentAndWait shows what was drawn, then sleeps. It is the only place
//   the clock sleeps: ReadShiftState calls it, and only after the last two
//   GetTime readings gave the same time of day (the run loop is waiting for
//   the next second). It returns when the time of day may differ from
//   `last`, when input came (handed on as Poll does), or after `maxMs`
//   (Ctrl held: the themes step every CtrlStepMs). Returning at once makes
//   the clock spin at 100 %; not showing leaves the picture behind.
// - Every drawing operation reports its damage: show what TakeDamage (or
//   PendingPicture) says and nothing else need be sent. A damage that
//   says paletteChanged repaints everything whose colour changed: the
//   screen's memory holds colour numbers, the registers say what they look
//   like, so a register change is a new picture with the same memory.
// - Damage taken is kept until it has been shown: a failed lock or a lost
//   buffer shows it next time (PendingPicture does this).
// - A host may call the functions listed above, from the thread that runs
//   the clock, inside Open, Close, Poll and PresentAndWait. It never draws
//   through graph.h, never calls InitGraph or CloseGraph from inside Open or
//   Close, and never ends the process from inside a library's callback:
//   an opening that fails returns false, and says why (LiveHost) for the
//   command line to report. Halt(1) from Poll or PresentAndWait ends a run
//   whose screen has gone under it (a lost X server or compositor): there
//   is nothing left to close.
// - The process's signals (SIGINT, SIGTERM, SIGHUP) are the program's own
//   (platform/os/stop_signals.h): a host's wait wakes for them
//   (StopSignalHandle, waited on with its connection by WaitForAny,
//   platform/os/wait.h, or a thread in WaitForStopSignal), and it keeps
//   their lifecycle (rules.h): DeferStopSignals once open, EndIfSignalled
//   in Poll (its PresentAndWaitOn does it), DieOfDeferredSignal last in
//   Close, so that a signal hands the screen back before the process dies
//   of it.
#pragma once

#include <cstdint>  // window ids
#include <string>   // display names
#include <vector>   // the list of displays

#include "platform/graph/graph_host.h"    // graph::Display, the screen read-back, TakeDamage
#include "platform/host/picture.h"        // fitting, painting, PixelValueOf, PendingPicture
#include "platform/host/services_host.h"  // LocalTime, PushKeystroke, SetCtrlHeld, SetBackend

namespace host {

// Shows the screen: Open(width, height) when InitGraph opens it, false when
// it cannot be shown (no display, too few colours, a scale that does not
// fit); Close() when CloseGraph closes it. Declared by the graphics library,
// which is below the hosts.
using Display = graph::Display;

// Stands behind the services: every reading of the time, the date and the
// keyboard goes through one of these three.
class Backend {
 public:
  virtual ~Backend() = default;
  // The local time now, as the clock should show it.
  virtual LocalTime Now() = 0;
  // Hands the input that is waiting to the services (PushKeystroke,
  // SetCtrlHeld) and returns at once. A backend without input has none.
  virtual void Poll() {}
  // Shows what was drawn, then sleeps until the time of day may differ from
  // `last`, an input event arrives (handed on as Poll does), or `maxMs`
  // milliseconds pass (maxMs < 0: no such limit).
  virtual void PresentAndWait(const LocalTime& last, int maxMs) = 0;
};

// How the command line asks for the picture to be shown: one struct the
// command line fills and the host takes as it is.
struct DisplayOptions {
  bool windowed = false;  // a resizable window instead of full screen
  int scale = 0;          // whole-number scale; 0: the host picks the largest that fits
  int display = 0;        // the host's display number, as Displays lists them; 0 is the primary
  // Draw in a window another program gives (a screen saver's): the X window
  // `windowId`, or the root window when it is 0. Keys and the mouse stay
  // that window's owner's.
  bool givenWindow = false;
  uint32_t windowId = 0;
  // The whole picture at the largest size of its shape the screen, the
  // window or each monitor of a given window holds, sharp between whole
  // scales (FillPicture), instead of the largest whole scale.
  bool fill = false;
  // A window's inside, in device pixels (--geometry); 0: the host picks. It
  // must fit the usable area with its frame, as a scale must.
  int width = 0, height = 0;
  // Where the window's frame goes (--geometry): its outer corner `x` pixels
  // from the left edge of the display's usable area (from the right edge
  // when fromRight), `y` from the top (from the bottom when fromBottom).
  // Not placed: centred.
  bool placed = false;
  int x = 0, y = 0;
  bool fromRight = false, fromBottom = false;
};

// The least a window may be, by the user's hand or --geometry: the dial
// must stay readable.
constexpr int MinimumWindowWidth = 160, MinimumWindowHeight = 120;

// One display (a monitor) as the host sees it: its name and where it lies
// on the desktop, in desktop pixels.
struct DisplayInfo {
  std::string name;
  int x, y, width, height;
};

// What the command line needs of a host before and after a live run.
class LiveHost {
 public:
  virtual ~LiveHost() = default;
  // Makes the host the display and the backend of the next InitGraph
  // (SetDisplay, SetBackend), to show the picture as `options` ask, its
  // clock `clockOffsetSeconds` ahead of the local clock. Opens nothing yet.
  virtual void Install(const DisplayOptions& options, long long clockOffsetSeconds) const = 0;
  // The largest whole-number scale that fits display number `display`: 0
  // when not even scale 1 does (the picture is shown scaled down), -1 when
  // the host cannot tell.
  virtual int LargestScale(bool windowed, int display) const = 0;
  // Every display, in the order --display counts them; false when the host
  // cannot tell (no display can be opened).
  virtual bool Displays(std::vector<DisplayInfo>& displays) const = 0;
  // After an opening failed: when the window turned out too large at the
  // scale asked for only once it was open (the window manager's frame),
  // the largest scale that fits frame and all (0: not even 1). -1 when the
  // opening failed for any other reason, or did not fail.
  virtual int ScaleRefusedInFrame() const { return -1; }
  // After an opening (or LargestScale, or Displays) found no display at
  // all: what was tried, as one clause for a person at a terminal, such as
  // "X11 (DISPLAY=:29) did not answer and there is no Wayland compositor".
  // "" when the failure was another, or there was none.
  virtual std::string NoDisplayTried() const { return ""; }
};

}  // namespace host

// The rules every host keeps, as code: placement, window sizing, colours,
// one close, the wait, the stop signals, the connect watchdog.
#include "platform/host/keys.h"   // IWYU pragma: export
#include "platform/host/rules.h"  // IWYU pragma: export
