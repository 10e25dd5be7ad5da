#include <SDL.h>  // video, displays, the window

#include <fcntl.h>     // open, for /dev/null
#include <sys/stat.h>  // the user's session bus
#include <unistd.h>    // dup, dup2: stderr kept quiet while connecting

#include <algorithm>  // std::min, std::max, std::clamp
#include <cstdlib>    // setenv: Xlib's compose table and locale
#include <cstring>    // strcmp of driver names
#include <string>     // the user's LC_ALL, kept while SDL opens its input method; what was tried

#include "platform/sdl/sdl_window.h"  // the host's parts

namespace sdl {
namespace {

// A window may be made smaller than the picture, which then shows scaled
// down, but not so small that the dial is lost.
using host::MinimumWindowHeight;
using host::MinimumWindowWidth;

}  // namespace

void SetHints(bool windowed, bool givenWindow) {
  // The clock's own handlers end it at once on SIGINT, SIGTERM and SIGHUP;
  // SDL's would turn them into a close of the window, a keystroke.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Where the host asks SDL for the window surface (an X visual of other
  // than 32 bits a pixel, a given window), it is plain memory sent to the X
  // server; SDL would otherwise put a 3D renderer behind it, at ten times
  // the memory.
  // Where SDL has no such surface (Wayland, the console) there is then none
  // at all, and the display makes a renderer of its own (ChoosePainter).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Full screen, the clock is what the screen is for: keep it awake, and do
  // not let a click on another monitor minimise it. A window is one among
  // others and lets the screen saver be.
  // In a screen saver's window the clock is the saver.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, windowed || givenWindow ? "1" : "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // Let a compositor unredirect the full-screen clock; a window stays composited.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, windowed || givenWindow ? "0" : "1");
}

// Standard error, closed to the libraries behind SDL while they connect
// and set up (it is restored with RestoreStderr): Xlib and libwayland
// complain of a missing display or permission, Mesa of a display
// controller it has no driver of its own for, before it falls back on its
// software one. The clock prints nothing.
int QuietStderr() {
  const int saved = dup(STDERR_FILENO);
  const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved >= 0 && devNull >= 0) dup2(devNull, STDERR_FILENO);
  if (devNull >= 0) close(devNull);
  if (saved >= 0 && devNull < 0) {
    close(saved);
    return -1;
  }
  return saved;
}

void RestoreStderr(int saved) {
  if (saved < 0) return;
  dup2(saved, STDERR_FILENO);
  close(saved);
}

namespace {

// Whether the user's session bus listens where libdbus looks for it when
// DBUS_SESSION_BUS_ADDRESS is not set ($XDG_RUNTIME_DIR/bus).
bool UserBusExists() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return false;
  struct stat bus {};
  return stat((std::string(runtime) + "/bus").c_str(), &bus) == 0 && S_ISSOCK(bus.st_mode);
}

}  // namespace

// Opens SDL's video on a display a person can see. SDL falls back on drivers
// that draw into memory only ("offscreen", "dummy"); they count only when
// asked for by name. The libraries behind SDL print their own complaints
// about a missing display or permission (Xlib, libwayland): the clock
// prints nothing, so standard error is closed to them while they connect.
bool InitVideo() {
  // The clock takes keys, never text: an empty compose table spares the
  // input method Xlib opens for SDL from reading the locale's own, thousands
  // of sequences kept in the heap (about 0.5 MB in a UTF-8 locale).
  setenv("XCOMPOSEFILE", "/dev/null", 1);
  // On Wayland xkbcommon reads that same variable and, finding no table in
  // /dev/null, says so on standard error whenever the compositor sends the
  // keymap. Only its critical messages go through, unless the user asked.
  setenv("XKB_LOG_LEVEL", "critical", 0);
  // For the same reason SDL's input method is opened in the C locale: in the
  // user's locale (SDL sets it from the environment just for this) Xlib also
  // loads that locale's character tables and converters, some 0.3 MB more.
  // The process's own locale is untouched, and the environment is restored.
  // Without a session bus, libdbus would fork dbus-launch to start one for
  // SDL, a bus of the clock's own that nothing else would ever use.
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr && !UserBusExists())
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
  const char* userLcAll = std::getenv("LC_ALL");
  const std::string savedLcAll = userLcAll != nullptr ? userLcAll : "";
  setenv("LC_ALL", "C", 1);
  const int savedErr = QuietStderr();
  const bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  RestoreStderr(savedErr);
  if (userLcAll != nullptr) {
    setenv("LC_ALL", savedLcAll.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
  win.noDisplay = !ok;
  if (!ok) return false;

  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  const bool invisible = driver == nullptr || std::strcmp(driver, "offscreen") == 0 ||
                         std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "evdev") == 0;
  if (invisible && (asked == nullptr || driver == nullptr || std::strcmp(asked, driver) != 0)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    win.noDisplay = true;
    return false;
  }
  return true;
}

namespace {

// An environment variable's value for a message, cut short: the rest of the
// line is the advice.
std::string Shown(const char* value) {
  const std::string text = value;
  return text.size() <= 24 ? text : text.substr(0, 21) + "...";
}

}  // namespace

// SDL's drivers in their order: X11, Wayland and the console's graphics
// (KMS), or the one driver SDL_VIDEODRIVER names.
std::string DescribeNoDisplay() {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (asked != nullptr && *asked != '\0')
    return "SDL's video driver " + Shown(asked) + " (SDL_VIDEODRIVER) found none";
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  std::string tried = x11 != nullptr && *x11 != '\0' ? "X11 (DISPLAY=" + Shown(x11) + ") did not answer"
                                                     : "no X server (DISPLAY is not set)";
  tried += wayland != nullptr && *wayland != '\0' ? ", Wayland (" + Shown(wayland) + ") did not answer"
                                                  : ", there is no Wayland compositor";
  return tried + " and no console graphics (KMS)";
}

bool VideoDriverIs(const char* name) {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, name) == 0;
}

// Device pixels per unit of the sizes SDL gives for display `index`: 2 on a
// Wayland output scaled by 2, where the desktop's size is in points and the
// first mode is the output's own, in pixels; 1 everywhere else.
int PixelsPerPoint(int index) {
  if (!VideoDriverIs("wayland")) return 1;
  SDL_DisplayMode desktop{}, native{};
  if (SDL_GetDesktopDisplayMode(index, &desktop) != 0 || SDL_GetDisplayMode(index, 0, &native) != 0 ||
      desktop.w <= 0)
    return 1;
  return std::clamp(native.w / desktop.w, 1, 8);
}

namespace {

// The area the picture may take on display `index` of the open video
// subsystem, in device pixels: the whole display full screen, its usable
// part in a window. False when there is no such display.
bool DisplayArea(int index, bool windowed, int& width, int& height) {
  if (index < 0 || index >= SDL_GetNumVideoDisplays()) return false;
  if (windowed) {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(index, &usable) != 0) return false;
    width = usable.w;
    height = usable.h;
  } else {
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(index, &mode) != 0) return false;
    width = mode.w;
    height = mode.h;
  }
  width *= PixelsPerPoint(index);
  height *= PixelsPerPoint(index);
  return width > 0 && height > 0;
}

// The largest whole-number scale on the open video subsystem that the area
// holds: 0 when even scale 1 does not fit (the picture is shown scaled
// down), -1 when there is no display.
int MaxScaleOnDisplay(int index, bool windowed) {
  int w = 0, h = 0;
  if (!DisplayArea(index, windowed, w, h)) return -1;
  return FitScale(w, h, PictureWidth, PictureHeight);
}

}  // namespace

// Whether pixels of `format` show the clock as it is (host::ShowsEveryColour,
// by its masks: SDL's Rloss, 8 less the bits, wraps on 10-bit channels). A
// palette format would need colours of its own (an 8-bit PseudoColor X
// display gives SDL no format at all).
bool ShowsEveryColour(uint32_t format) {
  if (format == SDL_PIXELFORMAT_UNKNOWN || SDL_ISPIXELFORMAT_INDEXED(format)) return false;
  SDL_PixelFormat* pixels = SDL_AllocFormat(format);
  if (pixels == nullptr) return false;
  const bool enough = host::ShowsEveryColour({pixels->Rmask, pixels->Gmask, pixels->Bmask});
  SDL_FreeFormat(pixels);
  return enough;
}

namespace {

// Where and how the window of the clock's own is made.
struct WindowPlace {
  SDL_Rect rect;
  Uint32 flags;
  bool fullScreenOnMap = false;  // made hidden, to be shown full screen
};

// The window's inside, in points, for room of that many device pixels
// (host::SizeWindow).
host::WindowSize WindowSize(int roomWidth, int roomHeight, int perPoint) {
  return host::SizeWindow(roomWidth, roomHeight, perPoint, win.pictureWidth, win.pictureHeight, win.options);
}

// The window for the picture on the display asked for, in points: full
// screen over the display's bounds, or a window as WindowSize makes it for
// the display's usable area (the frame is not known yet: FitWindowInFrame
// fits it once it is). False, for a refusal, when a size asked for is
// larger than the usable area even without a frame.
bool PlaceWindow(WindowPlace& place) {
  const host::DisplayOptions& o = win.options;
  // Windows are sized in points and painted in device pixels, which on a
  // scaled Wayland output are smaller: scales count device pixels.
  const int perPoint = PixelsPerPoint(o.display);
  const int centred = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(o.display));
  place = {{centred, centred, win.pictureWidth, win.pictureHeight}, SDL_WINDOW_ALLOW_HIGHDPI, false};
  if (!o.windowed) {
    // Full screen is the window manager's to grant; with none (a bare X
    // server) the window is what SDL made, so make that the whole display.
    // The display's bounds also say which display full screen takes.
    SDL_GetDisplayBounds(o.display, &place.rect);
    place.flags |= SDL_WINDOW_BORDERLESS;
    // On X11 SDL's full-screen mode waits for the window manager in steps
    // of 10 ms, about 100 ms as the window opens and again as it closes:
    // the window is made hidden, asks to be full screen when mapped, and
    // is shown (OpenOwnWindow). Elsewhere SDL's own mode is the way.
    place.fullScreenOnMap = VideoDriverIs("x11");
    place.flags |= place.fullScreenOnMap ? SDL_WINDOW_HIDDEN : SDL_WINDOW_FULLSCREEN_DESKTOP;
    return true;
  }
  int w = 0, h = 0;
  DisplayArea(o.display, true, w, h);
  const host::WindowSize size = WindowSize(w, h, perPoint);
  if (size.refusedScale >= 0) return false;
  place.rect.w = size.width;
  place.rect.h = size.height;
  place.flags |= SDL_WINDOW_RESIZABLE;
  return true;
}

// Once the window manager has put its frame around the window, the window
// must fit the usable area of its display frame and all, or the bottom of
// the picture falls off the screen (or under a panel). A size asked for
// (--scale, a --geometry size) that does not is refused: the largest scale
// that fits is returned, for the message (0: not even 1). A size the host
// picked is made the largest that fits instead. Then the frame goes where
// --geometry puts it in the usable area, or in the middle of it. -1: the
// window stays. Without a window manager there is no frame.
int FitWindowInFrame() {
  // The window manager sets the frame's extents as a property of the window
  // before it maps it, and SDL has waited for the mapping: the event that
  // tells of the property is waiting.
  SDL_PumpEvents();
  const host::DisplayOptions& o = win.options;
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(win.window, &top, &left, &bottom, &right) != 0)
    top = left = bottom = right = 0;
  const int index = std::max(SDL_GetWindowDisplayIndex(win.window), 0);
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(index, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return -1;
  // Windows and frames are in points, the picture in device pixels.
  const int perPoint = PixelsPerPoint(index);
  const int roomWidth = (usable.w - left - right) * perPoint,
            roomHeight = (usable.h - top - bottom) * perPoint;
  int w = 0, h = 0;
  SDL_GetWindowSize(win.window, &w, &h);
  const host::WindowSize size = WindowSize(roomWidth, roomHeight, perPoint);
  if (size.refusedScale >= 0) return size.refusedScale;
  if (size.width != w || size.height != h) SDL_SetWindowSize(win.window, size.width, size.height);
  // SDL places the window's inside; the frame's corner lies left and above.
  const host::FramePosition at = host::PlaceFrame({usable.x, usable.y, usable.w, usable.h},
                                                  size.width + left + right, size.height + top + bottom, o);
  SDL_SetWindowPosition(win.window, at.x + left, at.y + top);
  return -1;
}

}  // namespace

// What may wake the clock: the window's own events, and key presses too in
// a window of its own (a given window's keys are its owner's). Text, the
// mouse, touch, drops and the clipboard never reach SDL's queue, nor do key
// releases: Ctrl is read from the keyboard's state, which SDL keeps anyway.
void ListenTo(Listening what) {
  SDL_StopTextInput();
  for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL, SDL_TEXTINPUT,
                      SDL_TEXTEDITING, SDL_KEYUP, SDL_FINGERDOWN, SDL_FINGERUP, SDL_FINGERMOTION,
                      SDL_DROPFILE, SDL_DROPTEXT, SDL_DROPBEGIN, SDL_DROPCOMPLETE, SDL_CLIPBOARDUPDATE})
    SDL_EventState(type, SDL_IGNORE);
  if (what == WindowEventsOnly) SDL_EventState(SDL_KEYDOWN, SDL_IGNORE);
}

bool OpenOwnWindow(int width, int height) {
  const host::DisplayOptions& o = win.options;
  SetHints(o.windowed, false);
  if (!InitVideo()) return false;

  const int maxScale = MaxScaleOnDisplay(o.display, o.windowed);
  SDL_DisplayMode desktop{};
  // A display that cannot show the picture shows no window either.
  const bool showsColours =
      SDL_GetDesktopDisplayMode(o.display, &desktop) == 0 && ShowsEveryColour(desktop.format);
  if (maxScale < 0 || o.scale > maxScale || width <= 0 || height <= 0 || !showsColours) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  win.pictureWidth = width;
  win.pictureHeight = height;
  WindowPlace place{};
  if (!PlaceWindow(place)) {
    int w = 0, h = 0;
    DisplayArea(o.display, true, w, h);
    win.scaleRefusedInFrame = std::max(FitScale(w, h, width, height), 0);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  const int savedErr = QuietStderr();  // EGL and its drivers load here on Wayland and the console
  win.window =
      SDL_CreateWindow("deskclock", place.rect.x, place.rect.y, place.rect.w, place.rect.h, place.flags);
  if (win.window != nullptr && !ShowsEveryColour(SDL_GetWindowPixelFormat(win.window))) {
    SDL_DestroyWindow(win.window);  // a visual of its own, other than the display's
    win.window = nullptr;
  }
  const int refused = win.window != nullptr && o.windowed ? FitWindowInFrame() : -1;
  if (refused >= 0) {
    SDL_DestroyWindow(win.window);
    win.window = nullptr;
  }
  if (win.window != nullptr) win.painter = ChoosePainter(win.window);
  if (win.window != nullptr && win.painter == nullptr) {
    SDL_DestroyWindow(win.window);  // nothing to show the picture in
    win.window = nullptr;
  }
  RestoreStderr(savedErr);
  if (win.window == nullptr) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    win.scaleRefusedInFrame = refused;
    return false;
  }
  if (o.windowed) SDL_SetWindowMinimumSize(win.window, MinimumWindowWidth, MinimumWindowHeight);
  SDL_ShowCursor(o.windowed ? SDL_ENABLE : SDL_DISABLE);
  if (place.fullScreenOnMap) {
    AskFullScreenOnMap(win.window);
    SDL_ShowWindow(win.window);
  }

  ListenTo(KeysAndWindowEvents);
  return true;
}

void ToggleFullScreen() {
  // The window manager keeps the window's size and place for its return.
  // Full screen keeps the screen awake and hides the pointer, as a clock
  // started full screen does.
  const bool full = (SDL_GetWindowFlags(win.window) & SDL_WINDOW_FULLSCREEN) != 0;
  if (SDL_SetWindowFullscreen(win.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return;
  if (full) {
    SDL_EnableScreenSaver();
  } else {
    SDL_DisableScreenSaver();
  }
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
  win.pending.whole = true;
}

int LargestScaleOf(bool windowed, int display) {
  SetHints(windowed, false);
  const host::ConnectWatchdog watchdog;
  int scale = -1;
  if (InitVideo()) {
    scale = MaxScaleOnDisplay(display, windowed);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  return scale;
}

bool ListDisplays(std::vector<host::DisplayInfo>& displays) {
  displays.clear();
  SetHints(false, false);
  const host::ConnectWatchdog watchdog;
  const bool open = InitVideo();
  const int count = open ? SDL_GetNumVideoDisplays() : 0;
  for (int i = 0; i < count; ++i) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(i, &bounds) != 0) bounds = {};
    const char* name = SDL_GetDisplayName(i);
    displays.push_back({name != nullptr ? name : "", bounds.x, bounds.y, bounds.w, bounds.h});
  }
  if (open) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return count > 0;
}

}  // namespace sdl
