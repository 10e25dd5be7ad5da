// The connection, the monitors and the window of the clock's own.
#include <X11/Xatom.h>                 // XA_ATOM, XA_CARDINAL, XA_STRING
#include <X11/Xlib.h>                  // windows, properties
#include <X11/Xutil.h>                 // size hints, class hints
#include <X11/extensions/Xrandr.h>     // the monitors and their changes
#include <X11/extensions/scrnsaver.h>  // the screen saver suspended while full screen
#include <fcntl.h>                     // open, for /dev/null
#include <unistd.h>                    // dup, dup2, getpid: stderr kept quiet while connecting

#include <algorithm>  // std::max, std::min
#include <cstring>    // strlen

#include "platform/host/rules.h"       // window sizes and places, colours, the connect watchdog
#include "platform/os/wait.h"          // waiting for the window to be mapped
#include "platform/x11/window_icon.h"  // the icons the window names
#include "platform/x11/x11_host.h"     // X11Command
#include "platform/x11/x11_parts.h"    // the host's parts

namespace x11 {
namespace {

using host::MinimumWindowHeight;
using host::MinimumWindowWidth;

// The command line the window names (WM_COMMAND), for session managers.
int commandCount = 0;
char** commandWords = nullptr;

// Standard error, closed to Xlib while it connects (it prints why a display
// could not be had, such as "Authorization required"), and restored: the
// clock prints nothing.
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

void InternAtoms() {
  const char* names[] = {"WM_PROTOCOLS",
                         "WM_DELETE_WINDOW",
                         "_NET_WM_STATE",
                         "_NET_WM_STATE_FULLSCREEN",
                         "_NET_WM_NAME",
                         "_NET_WM_ICON",
                         "_NET_WM_PID",
                         "UTF8_STRING",
                         "_MOTIF_WM_HINTS",
                         "_NET_WM_BYPASS_COMPOSITOR",
                         "_NET_FRAME_EXTENTS",
                         "_NET_WORKAREA",
                         "_NET_SUPPORTING_WM_CHECK",
                         "_NET_ACTIVE_WINDOW"};
  constexpr int count = sizeof(names) / sizeof(names[0]);
  Atom atoms[count]{};
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast): Xlib's type has no const form
  XInternAtoms(x.display, const_cast<char**>(names), count, False, atoms);
  Atoms& a = x.atoms;
  Atom* into[] = {&a.wmProtocols,
                  &a.wmDeleteWindow,
                  &a.netWmState,
                  &a.netWmStateFullscreen,
                  &a.netWmName,
                  &a.netWmIcon,
                  &a.netWmPid,
                  &a.utf8String,
                  &a.motifWmHints,
                  &a.netWmBypassCompositor,
                  &a.netFrameExtents,
                  &a.netWorkarea,
                  &a.netSupportingWmCheck,
                  &a.netActiveWindow};
  for (int i = 0; i < count; ++i) *into[i] = atoms[i];
}

// A property of 32-bit items (held by Xlib in longs), at most `most` of
// them; how many were read.
int ReadCardinals(Window window, Atom property, Atom type, long values[], int most) {
  Atom actualType = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(x.display, window, property, 0, most, False, type, &actualType, &format, &count,
                         &after, &data) != Success ||
      data == nullptr) {
    return 0;
  }
  int read = 0;
  if (format == 32 && actualType == type) {
    const auto* items = reinterpret_cast<const long*>(data);
    for (unsigned long i = 0; i < count && read < most; ++i) values[read++] = items[i];
  }
  XFree(data);
  return read;
}

// Whether a window manager runs: the root names a window that names itself.
bool WindowManagerRuns() {
  long check[1]{}, self[1]{};
  if (ReadCardinals(x.root, x.atoms.netSupportingWmCheck, XA_WINDOW, check, 1) != 1) return false;
  return ReadCardinals(static_cast<Window>(check[0]), x.atoms.netSupportingWmCheck, XA_WINDOW, self, 1) ==
             1 &&
         self[0] == check[0];
}

PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
  const int x1 = std::max(a.x, b.x), y1 = std::max(a.y, b.y);
  const int x2 = std::min(a.x + a.width, b.x + b.width), y2 = std::min(a.y + a.height, b.y + b.height);
  if (x1 >= x2 || y1 >= y2) return {0, 0, 0, 0};
  return {x1, y1, x2 - x1, y2 - y1};
}

// The part of a monitor windows may take: the window manager's work area
// (the desktop less its panels) on it, the whole monitor without one.
PixelRect UsableArea(const PixelRect& monitor) {
  long area[4]{};
  if (ReadCardinals(x.root, x.atoms.netWorkarea, XA_CARDINAL, area, 4) != 4) return monitor;
  const PixelRect usable = Intersect(monitor, {static_cast<int>(area[0]), static_cast<int>(area[1]),
                                               static_cast<int>(area[2]), static_cast<int>(area[3])});
  return usable.width > 0 ? usable : monitor;
}

// The window's size hints: a window may be made no smaller than the dial
// stays readable, and is placed by its inside (StaticGravity), as the
// frame's extents are added around it here. Full screen, nothing holds
// the size: a window manager resizes it when the screen changes.
void SetSizeHints(bool placed) {
  XSizeHints* hints = XAllocSizeHints();
  if (hints == nullptr) return;
  hints->flags = PWinGravity | (placed ? USPosition | PPosition : 0);
  hints->win_gravity = StaticGravity;
  if (x.options.windowed) {
    hints->flags |= PMinSize;
    hints->min_width = MinimumWindowWidth;
    hints->min_height = MinimumWindowHeight;
  }
  XSetWMNormalHints(x.display, x.window, hints);
  XFree(hints);
}

// The icons, every size mkicon draws, as _NET_WM_ICON holds them: width,
// height, then ARGB pixels, one a long. Sent in pieces appended to the
// property, so that the largest takes no more than a piece's memory.
void SetIcons() {
  constexpr int Piece = 4096;
  long values[Piece];
  int count = 0;
  bool first = true;
  const auto flush = [&]() {
    XChangeProperty(x.display, x.window, x.atoms.netWmIcon, XA_CARDINAL, 32,
                    first ? PropModeReplace : PropModeAppend, reinterpret_cast<unsigned char*>(values),
                    count);
    first = false;
    count = 0;
  };
  for (int i = 0; i < WindowIconCount; ++i) {
    const WindowIcon& icon = WindowIcons[i];
    values[count++] = icon.size;
    values[count++] = icon.size;
    const int pixels = icon.size * icon.size;
    for (int p = 0; p < pixels; ++p) {
      values[count++] = static_cast<long>(WindowIconPalette[icon.pixels[p] & 3]);
      if (count == Piece) flush();
    }
    if (count >= Piece - 2) flush();
  }
  if (count > 0 || first) flush();
}

// What a desktop reads of a window: its names, class, command, process,
// icons, and the protocols it takes part in.
void NameWindow() {
  constexpr const char* Title = "Desk Clock";
  XTextProperty name{};
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast): Xlib's type has no const form
  char* title = const_cast<char*>(Title);
  XStringListToTextProperty(&title, 1, &name);
  XClassHint classHint{};
  // The instance is the program's name; the class is capitalised by
  // convention, as the desktop entry's StartupWMClass says it.
  // NOLINTBEGIN(cppcoreguidelines-pro-type-const-cast): Xlib's type has no const form
  classHint.res_name = const_cast<char*>("deskclock");
  classHint.res_class = const_cast<char*>("Deskclock");
  // NOLINTEND(cppcoreguidelines-pro-type-const-cast)
  XWMHints wmHints{};
  wmHints.flags = InputHint | StateHint;
  wmHints.input = True;
  wmHints.initial_state = NormalState;
  XSetWMProperties(x.display, x.window, &name, &name, commandWords, commandCount, nullptr, &wmHints,
                   &classHint);
  if (name.value != nullptr) XFree(name.value);
  XChangeProperty(x.display, x.window, x.atoms.netWmName, x.atoms.utf8String, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(Title), static_cast<int>(std::strlen(Title)));
  const long pid = getpid();
  XChangeProperty(x.display, x.window, x.atoms.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  XSetWMProtocols(x.display, x.window, &x.atoms.wmDeleteWindow, 1);
  SetIcons();
}

// Full screen, the clock is what the screen is for: no frame, no pointer,
// the screen saver held off, and a compositor may leave it unredirected.
// A window is one among others.
void DressForFullScreen(bool full) {
  struct {
    unsigned long flags, functions, decorations;
    long inputMode;
    unsigned long status;
  } motif{2, 0, full ? 0UL : 1UL, 0, 0};  // flags: the decorations are given
  XChangeProperty(x.display, x.window, x.atoms.motifWmHints, x.atoms.motifWmHints, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&motif), 5);
  const long bypass = full ? 1 : 0;
  XChangeProperty(x.display, x.window, x.atoms.netWmBypassCompositor, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&bypass), 1);
  if (full) {
    static char none[1] = {0};
    const Pixmap blank = XCreateBitmapFromData(x.display, x.window, none, 1, 1);
    XColor black{};
    const Cursor hidden = XCreatePixmapCursor(x.display, blank, blank, &black, &black, 0, 0);
    XDefineCursor(x.display, x.window, hidden);
    XFreeCursor(x.display, hidden);
    XFreePixmap(x.display, blank);
  } else {
    XUndefineCursor(x.display, x.window);
  }
  int eventBase = 0, errorBase = 0;
  if (XScreenSaverQueryExtension(x.display, &eventBase, &errorBase) != 0)
    XScreenSaverSuspend(x.display, full);
}

// Asks the window manager to make the window full screen, or no longer.
void AskFullScreen(bool full) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = x.window;
  e.xclient.message_type = x.atoms.netWmState;
  e.xclient.format = 32;
  e.xclient.data.l[0] = full ? 1 : 0;  // _NET_WM_STATE_ADD, _REMOVE
  e.xclient.data.l[1] = static_cast<long>(x.atoms.netWmStateFullscreen);
  e.xclient.data.l[3] = 1;  // a normal application
  XSendEvent(x.display, x.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

// Waits up to `ms` for an event of `type` on the window, handling the
// others on the way; true when it came.
bool AwaitEvent(int type, int ms) {
  for (int left = ms; left > 0; left -= 10) {
    XEvent e{};
    while (XCheckTypedWindowEvent(x.display, x.window, type, &e) != 0) {
      XPutBackEvent(x.display, &e);
      return true;
    }
    const WaitHandle socket[] = {ConnectionNumber(x.display)};
    WaitForAny(socket, 10);
  }
  return false;
}

// The frame the window manager put around the window: left, right, top,
// bottom, as it says them (_NET_FRAME_EXTENTS); none without one.
void FrameExtents(int& left, int& right, int& top, int& bottom) {
  long extents[4]{};
  left = right = top = bottom = 0;
  if (ReadCardinals(x.window, x.atoms.netFrameExtents, XA_CARDINAL, extents, 4) != 4) return;
  left = static_cast<int>(extents[0]);
  right = static_cast<int>(extents[1]);
  top = static_cast<int>(extents[2]);
  bottom = static_cast<int>(extents[3]);
}

// Once the window manager has put its frame around the window, the window
// must fit the usable area of its monitor frame and all, or the bottom of
// the picture falls off the screen (or under a panel). A size asked for
// (--scale, a --geometry size) that does not is refused: the largest scale
// that fits is returned, for the message (0: not even 1). A size the host
// picked is made the largest that fits instead. Then the frame goes where
// --geometry puts it in the usable area, or in the middle of it. -1: the
// window stays.
int FitWindowInFrame(const PixelRect& usable) {
  int left = 0, right = 0, top = 0, bottom = 0;
  FrameExtents(left, right, top, bottom);
  const host::WindowSize size = host::SizeWindow(usable.width - left - right, usable.height - top - bottom, 1,
                                                 x.pictureWidth, x.pictureHeight, x.options);
  if (size.refusedScale >= 0) return size.refusedScale;
  const host::FramePosition frame =
      host::PlaceFrame(usable, size.width + left + right, size.height + top + bottom, x.options);
  // StaticGravity: the position is the inside's; the frame lies around it.
  XMoveResizeWindow(x.display, x.window, frame.x + left, frame.y + top, static_cast<unsigned>(size.width),
                    static_cast<unsigned>(size.height));
  x.width = size.width;
  x.height = size.height;
  x.windowed = {frame.x + left, frame.y + top, size.width, size.height};
  return -1;
}

// The visual the window is made with: the screen's own, in channels (a
// TrueColor or DirectColor one; Xvfb's default is DirectColor), each deep
// enough to tell every colour apart. False for a palette (an 8-bit
// display) and for too few bits a channel.
bool TakeVisual() {
  const int screen = DefaultScreen(x.display);
  Visual* visual = DefaultVisual(x.display, screen);
  if (visual == nullptr || (visual->c_class != TrueColor && visual->c_class != DirectColor)) return false;
  x.visual = visual;
  x.depth = DefaultDepth(x.display, screen);
  x.masks = {static_cast<uint32_t>(visual->red_mask), static_cast<uint32_t>(visual->green_mask),
             static_cast<uint32_t>(visual->blue_mask)};
  return host::ShowsEveryColour(x.masks);
}

}  // namespace

bool Connect() {
  if (x.display != nullptr) return true;
  const int saved = QuietStderr();
  {
    const host::ConnectWatchdog watchdog;
    x.display = XOpenDisplay(nullptr);
  }
  RestoreStderr(saved);
  x.noDisplay = x.display == nullptr;
  if (x.display == nullptr) return false;
  InstallErrorHandlers();
  x.root = DefaultRootWindow(x.display);
  InternAtoms();
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  x.randrEvent = -1;
  if (XRRQueryExtension(x.display, &eventBase, &errorBase) != 0 &&
      XRRQueryVersion(x.display, &major, &minor) != 0 && (major > 1 || minor >= 5))
    x.randrEvent = eventBase;
  return true;
}

void Disconnect() {
  if (x.display != nullptr) XCloseDisplay(x.display);
  x.display = nullptr;
  x.window = 0;
}

std::vector<Monitor> Monitors() {
  std::vector<Monitor> monitors;
  if (x.display == nullptr) return monitors;
  int count = 0;
  XRRMonitorInfo* info = x.randrEvent >= 0 ? XRRGetMonitors(x.display, x.root, True, &count) : nullptr;
  for (int i = 0; i < count; ++i) {
    char* name = info[i].name != None ? XGetAtomName(x.display, info[i].name) : nullptr;
    Monitor m{name != nullptr ? name : "",
              {info[i].x, info[i].y, info[i].width, info[i].height},
              info[i].primary != 0};
    if (name != nullptr) XFree(name);
    // The primary first, then in the server's order.
    if (m.primary) {
      monitors.insert(monitors.begin(), m);
    } else {
      monitors.push_back(m);
    }
  }
  if (info != nullptr) XRRFreeMonitors(info);
  if (monitors.empty()) {
    const int screen = DefaultScreen(x.display);
    monitors.push_back(
        {"screen", {0, 0, DisplayWidth(x.display, screen), DisplayHeight(x.display, screen)}, true});
  }
  return monitors;
}

void SetCommand(int argc, char** argv) {
  commandCount = argc;
  commandWords = argv;
}

bool OpenOwnWindow(int width, int height) {
  const host::DisplayOptions& o = x.options;
  if (width <= 0 || height <= 0 || !Connect() || !TakeVisual()) return false;
  const std::vector<Monitor> monitors = Monitors();
  if (o.display < 0 || o.display >= static_cast<int>(monitors.size())) return false;
  const Monitor& monitor = monitors[static_cast<size_t>(o.display)];
  x.pictureWidth = width;
  x.pictureHeight = height;
  x.windowManager = WindowManagerRuns();
  x.monitorName = monitor.name;
  x.monitor = monitor.bounds;
  x.fullScreen = !o.windowed;

  PixelRect rect = monitor.bounds;
  if (o.windowed) {
    // The frame is not known yet: FitWindowInFrame fits the window in it
    // once it is. A size that does not fit even without one is refused now.
    const PixelRect usable = UsableArea(monitor.bounds);
    const host::WindowSize size = host::SizeWindow(usable.width, usable.height, 1, width, height, o);
    if (size.refusedScale >= 0) {
      x.scaleRefusedInFrame = size.refusedScale;
      return false;
    }
    const host::FramePosition at = host::PlaceFrame(usable, size.width, size.height, o);
    rect = {at.x, at.y, size.width, size.height};
  } else if (o.scale > FitScale(rect.width, rect.height, width, height)) {
    return false;
  }

  XSetWindowAttributes attributes{};
  attributes.background_pixel = 0;  // black in every visual in channels
  attributes.border_pixel = 0;
  attributes.colormap = DefaultColormap(x.display, DefaultScreen(x.display));
  attributes.event_mask =
      KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask | ExposureMask;
  x.window = XCreateWindow(x.display, x.root, rect.x, rect.y, static_cast<unsigned>(rect.width),
                           static_cast<unsigned>(rect.height), 0, x.depth, InputOutput, x.visual,
                           CWBackPixel | CWBorderPixel | CWColormap | CWEventMask, &attributes);
  x.width = rect.width;
  x.height = rect.height;
  x.windowed = rect;
  NameWindow();
  SetSizeHints(!o.windowed || o.placed);
  if (!o.windowed) {
    // The window manager reads the state a window is mapped with, and makes
    // it full screen from the start: no request to wait on once it shows.
    XChangeProperty(x.display, x.window, x.atoms.netWmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&x.atoms.netWmStateFullscreen), 1);
  }
  DressForFullScreen(!o.windowed);
  if (x.randrEvent >= 0) XRRSelectInput(x.display, x.window, RRScreenChangeNotifyMask);
  StartKeyboard();
  XMapWindow(x.display, x.window);
  if (o.windowed && x.windowManager) {
    // The window manager frames the window before it maps it: once it is
    // mapped, the frame's extents are known.
    XFlush(x.display);
    AwaitEvent(MapNotify, 2000);
    const int refused = FitWindowInFrame(UsableArea(monitor.bounds));
    if (refused >= 0) {
      x.scaleRefusedInFrame = refused;
      CloseOwnWindow();
      return false;
    }
  }
  XFlush(x.display);
  x.pending = PendingPicture{};
  return true;
}

void CloseOwnWindow() {
  ForgetPicture();
  if (x.window != 0 && x.display != nullptr) XDestroyWindow(x.display, x.window);
  x.window = 0;
  if (x.display != nullptr) XFlush(x.display);
}

void ToggleFullScreen() {
  const bool full = !x.fullScreen;
  x.fullScreen = full;
  DressForFullScreen(full);
  if (x.windowManager) {
    // The window manager keeps the window's size and place for its return.
    AskFullScreen(full);
  } else {
    const PixelRect r = full ? x.monitor : x.windowed;
    XMoveResizeWindow(x.display, x.window, r.x, r.y, static_cast<unsigned>(r.width),
                      static_cast<unsigned>(r.height));
  }
  XFlush(x.display);
  x.pending.whole = true;
}

void FollowScreenChange(const XEvent& event) {
  XRRUpdateConfiguration(const_cast<XEvent*>(&event));  // NOLINT(cppcoreguidelines-pro-type-const-cast)
  if (x.window == 0 || x.options.givenWindow) return;
  const std::vector<Monitor> monitors = Monitors();
  const Monitor* on = &monitors.front();  // the primary, where the clock's monitor went
  for (const Monitor& m : monitors)
    if (m.name == x.monitorName) on = &m;
  x.monitorName = on->name;
  x.monitor = on->bounds;
  if (!x.fullScreen) return;
  const PixelRect r = x.monitor;
  if (x.windowManager) {
    // A window manager keeps a full-screen window on the monitor it lies
    // on, which may now be another one: it is taken out of full screen,
    // put on its monitor and made full screen again there.
    AskFullScreen(false);
    XMoveResizeWindow(x.display, x.window, r.x, r.y, static_cast<unsigned>(r.width),
                      static_cast<unsigned>(r.height));
    AskFullScreen(true);
  } else {
    XMoveResizeWindow(x.display, x.window, r.x, r.y, static_cast<unsigned>(r.width),
                      static_cast<unsigned>(r.height));
  }
  XFlush(x.display);
  x.pending.whole = true;
}

int LargestScaleOf(bool windowed, int display) {
  if (!Connect()) return -1;
  const std::vector<Monitor> monitors = Monitors();
  if (display < 0 || display >= static_cast<int>(monitors.size())) return -1;
  const PixelRect bounds = monitors[static_cast<size_t>(display)].bounds;
  const PixelRect area = windowed ? UsableArea(bounds) : bounds;
  return FitScale(area.width, area.height, PictureWidth, PictureHeight);
}

bool ListDisplays(std::vector<host::DisplayInfo>& displays) {
  displays.clear();
  if (!Connect()) return false;
  for (const Monitor& m : Monitors())
    displays.push_back({m.name, m.bounds.x, m.bounds.y, m.bounds.width, m.bounds.height});
  return !displays.empty();
}

}  // namespace x11
