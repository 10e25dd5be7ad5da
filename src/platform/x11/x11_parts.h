// x11_parts.h - the X11 host's own parts, and what they share.
//
// The host is in five parts, each its own file:
//   x11_host.cpp     the contract: the LiveHost, the Display's open and
//                    close, the backend and its wait
//   x11_window.cpp   the connection, the monitors (RandR), the window of the
//                    clock's own with its hints, full screen and back, and
//                    the screen changing under it
//   x11_painter.cpp  the picture in memory of the host's own, sent as plain
//                    images, only the damage
//   x11_input.cpp    the keyboard (XKB) and the window's events
//   given_window.cpp drawing in an X window another program owns
// and window_icon.h is the icon the window names, drawn by tools/mkicon.
#pragma once

#include <X11/Xlib.h>  // Display, Window, XEvent

#include <cstdint>  // pixel values
#include <string>   // the monitor's name, what was tried
#include <vector>   // the monitors

#include "platform/host/host.h"  // the contract, PixelRect, PendingPicture, ChannelMasks

namespace x11 {

// Pictures in one window: one for each monitor it covers (a given window).
constexpr int MostAreas = 16;

// One monitor as RandR names it, in root window coordinates.
struct Monitor {
  std::string name;
  PixelRect bounds;
  bool primary;
};

// The atoms the host names, interned once a connection.
struct Atoms {
  Atom wmProtocols, wmDeleteWindow, netWmState, netWmStateFullscreen, netWmName, netWmIcon, netWmPid,
      utf8String, motifWmHints, netWmBypassCompositor, netFrameExtents, netWorkarea, netSupportingWmCheck,
      netActiveWindow;
};

// The connection, the window and what the host was installed with.
struct State {
  host::DisplayOptions options;
  long long clockOffsetSeconds = 0;
  // The largest scale that fits frame and all, when the last opening was
  // refused for the window's frame (0: not even 1); -1 otherwise.
  int scaleRefusedInFrame = -1;
  // The last connection found no X server, or one that did not answer.
  bool noDisplay = false;

  Display* display = nullptr;  // kept from X11Connect to the close
  Atoms atoms{};
  int randrEvent = -1;  // RandR's first event, -1 without RandR 1.2
  int xkbEvent = -1;    // XKB's event, -1 without XKB
  Window window = 0;    // the clock's own, or the one given
  Window root = 0;
  Visual* visual = nullptr;
  int depth = 0;
  ChannelMasks masks{};
  int width = 0, height = 0;  // the window's size now
  int pictureWidth = PictureWidth, pictureHeight = PictureHeight;
  // What is still to be shown: kept until it has been; `whole` paints it
  // all again (the first time, a new size, an exposure).
  PendingPicture pending;

  // A window of the clock's own: full screen now, on which monitor (by name,
  // to find it again when the screen changes), and the window's place to go
  // back to from full screen.
  bool fullScreen = false;
  std::string monitorName;
  PixelRect monitor{0, 0, 0, 0};
  PixelRect windowed{0, 0, 0, 0};
  bool windowManager = false;  // one manages the screen's windows

  bool ctrlHeld = false;
  host::CloseOnce close;  // one keystroke for a close, however many events say it
};
extern State x;

// --- x11_window.cpp -------------------------------------------------------------

// Connects to the X server DISPLAY names, within the connect watchdog's
// time, and keeps the connection (x.display); true when it answered. Standard
// error is closed to Xlib meanwhile: the clock prints nothing.
bool Connect();
// Lets go of the connection.
void Disconnect();
// The monitors, the primary first, then RandR's order; the whole screen as
// one when the server names none.
std::vector<Monitor> Monitors();
// Opens the window of the clock's own for a picture of width x height, as
// x.options ask; false, with nothing left open, when it cannot be had.
bool OpenOwnWindow(int width, int height);
void CloseOwnWindow();
// Switches the window of the clock's own to full screen on its monitor, and
// back to the window as it was.
void ToggleFullScreen();
// The screen changed (RandR): a full-screen window goes on its monitor's new
// bounds, or the primary's where its monitor went.
void FollowScreenChange(const XEvent& event);
int LargestScaleOf(bool windowed, int display);
bool ListDisplays(std::vector<host::DisplayInfo>& displays);

// --- x11_painter.cpp -------------------------------------------------------------

// Shows what is still to be shown (x.pending) in the window at its size
// now: all of it when pending.whole is set. What could not be shown stays
// pending.
void ShowPicture();
// Lets go of the picture's memory.
void ForgetPicture();
// Where the picture lands in `area` (one monitor of a given window, or the
// whole window), as the options ask.
Placement PlaceIn(const PixelRect& area);

// --- x11_input.cpp ---------------------------------------------------------------

// Starts reading the keyboard through XKB; false without it (a key is then
// read by the core protocol's map).
void StartKeyboard();
// Handles one event; true when the clock must look at it at once.
bool HandleEvent(XEvent& event);
// Handles every event already read or waiting in the socket; true when one
// matters at once.
bool HandlePending();
// Installs the handlers that turn a broken connection into the clock's end
// (exit 1) and X errors into nothing, or a given window gone.
void InstallErrorHandlers();

}  // namespace x11
