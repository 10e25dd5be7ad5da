// sdl_window.h - the SDL host's own parts, and what they share.
//
// The host is in six parts, each its own file:
//   sdl_host.cpp      the contract: the LiveHost, the Display's open and close
//   sdl_video.cpp     opening and sizing: SDL's video, the displays, the window
//   sdl_painters.cpp  showing the picture: in plain memory (the host's own
//                     on X11, else SDL's window surface), or through a
//                     renderer where SDL has no surface (Wayland, the console)
//   sdl_input.cpp     the keyboard and the window's events, the stop signals
//   sdl_wait.cpp      the backend: the time, and the wait for the next second
//   sdl_x11.cpp       what it asks of X11 itself: full screen on map, the
//                     picture's memory and its sending
// and given_window.cpp draws in an X window another program owns.
#pragma once

#include <cstdint>  // pixel formats
#include <memory>   // the painter
#include <string>   // what was tried, with no display
#include <vector>   // the list of displays

#include "platform/graph/graph_host.h"  // PictureWidth, PictureHeight: what LargestScale fits
#include "platform/host/host.h"         // the contract
#include "platform/host/keys.h"         // PressedKey

// SDL's own types, named here; its header is for the host's .cpp files.
struct SDL_Window;
struct SDL_Surface;
struct SDL_Rect;
struct SDL_Keysym;
union SDL_Event;

namespace sdl {

// Pictures in one window: one for each monitor it covers (a given window).
constexpr int MostAreas = 16;

// Pixel memory a painter paints the picture into: rows `pitch` bytes apart,
// pixel values laid out by `masks`.
struct PixelMemory {
  uint8_t* pixels = nullptr;
  int width = 0, height = 0, pitch = 0, bytesPerPixel = 0;
  ChannelMasks masks{};
};

// Shows the screen in the window. One of three, chosen by ChoosePainter.
class Painter {
 public:
  virtual ~Painter() = default;
  // Shows what is still to be shown (Window::pending): all of it when
  // pending.whole is set. What could not be shown stays pending.
  virtual void Show() = 0;
  // The renderer lost its textures (SDL_RENDER_DEVICE_RESET).
  virtual void Lost() {}
};

// The open window, and what the host was installed with.
struct WindowState {
  host::DisplayOptions options;
  long long clockOffsetSeconds = 0;
  // The largest scale that fits frame and all, when the last opening was
  // refused for the window's frame (0: not even 1); -1 otherwise.
  int scaleRefusedInFrame = -1;
  // The last InitVideo found no display at all.
  bool noDisplay = false;

  SDL_Window* window = nullptr;
  int pictureWidth = PictureWidth, pictureHeight = PictureHeight;
  std::unique_ptr<Painter> painter;
  // What is still to be shown: kept until it has been (a failed lock shows
  // it the next time); `whole` paints it all again.
  PendingPicture pending;

  bool ctrlHeld = false;
  host::CloseOnce close;  // one keystroke for a close, however many events say it
};
extern WindowState win;

// --- sdl_video.cpp -------------------------------------------------------------

// Standard error, closed to the libraries behind SDL while they connect and
// set up, and restored: the clock prints nothing.
int QuietStderr();
void RestoreStderr(int saved);
// Sets SDL's hints for a window of the clock's own or a given one.
void SetHints(bool windowed, bool givenWindow);
// Opens SDL's video on a display a person can see; false when there is none.
bool InitVideo();
// What InitVideo tried when it found no display, for a person to read.
std::string DescribeNoDisplay();
// Whether SDL's open video driver is the one named ("x11", "wayland").
bool VideoDriverIs(const char* name);
// Whether pixels of `format` show every colour of every theme distinct.
bool ShowsEveryColour(uint32_t format);  // an SDL_PixelFormatEnum
// Device pixels per unit of the sizes SDL gives for display `index`.
int PixelsPerPoint(int index);
// Opens the window of the clock's own for a picture of width x height, as
// win.options ask; false, with nothing left open, when it cannot be had.
bool OpenOwnWindow(int width, int height);
// Switches the window of the clock's own to full screen on its display, and
// back to the window as it was.
void ToggleFullScreen();
// Which events may wake the clock: the window's own, and keys too in a window
// of its own.
enum Listening { WindowEventsOnly, KeysAndWindowEvents };
void ListenTo(Listening what);
int LargestScaleOf(bool windowed, int display);
bool ListDisplays(std::vector<host::DisplayInfo>& displays);

// --- sdl_x11.cpp ---------------------------------------------------------------

// Marks an X11 window that is not yet shown to be full screen when it is
// mapped, as the window manager reads it (_NET_WM_STATE); false when the
// window is not an X11 one.
bool AskFullScreenOnMap(SDL_Window* window);
// Whether an X11 window's picture can be kept in memory of the host's own
// and sent as plain images (a true-colour visual of 32 bits a pixel). The
// memory, at the window's size now, in `memory`; false when it cannot be
// had. The rectangles are sent copied into the requests, with no round trip
// (SDL follows each update of its surface with an XSync, whose reply woke
// the clock a second time each second).
bool X11Memory(SDL_Window* window, PixelMemory& memory);
// Sends rectangles of that memory, or all of it.
void PutX11Rects(const SDL_Rect rects[], int count);
void PutX11Whole();
// Lets go of what X11Memory made for the window, before it closes.
void ForgetX11Window();

// --- sdl_painters.cpp ----------------------------------------------------------

// The painter for the window: memory of the host's own on X11, else SDL's
// window surface where it has one, else a renderer. nullptr when none can
// be had.
std::unique_ptr<Painter> ChoosePainter(SDL_Window* window);
// The painter in plain memory alone: memory of the host's own on X11, else
// SDL's window surface (a given window, which has no renderer of the
// clock's).
std::unique_ptr<Painter> MemoryPainterFor(SDL_Window* window);
// Where the picture lands in `area` (one monitor of a given window, or the
// whole window), as the options ask.
Placement PlaceIn(const PixelRect& area);

// --- sdl_input.cpp -------------------------------------------------------------

// A key press as keys.h describes it: its kind, its byte, the toggle.
PressedKey SdlPressedKey(const SDL_Keysym& key);
// Handles one event; true when the clock must look at it at once.
bool HandleEvent(const SDL_Event& e);
// Handles every waiting event and Ctrl's state; true when one matters at once.
bool HandlePending();
// Ctrl as the keyboard has it now; true when it changed.
bool SyncCtrl();
// The thread that turns a stop signal into an event the wait wakes for.
void StartStopWaker();
void StopStopWaker();

// --- sdl_wait.cpp --------------------------------------------------------------

host::Backend& Backend();

}  // namespace sdl
