// x_probe - looks at and pokes the clock's window in an X server, for the
// end-to-end tests and the measuring scripts. One command per run:
//
//   wait-drawn MS          wait until the window shows a picture (exit 1: never)
//   close                  ask the window to close, as a window manager would
//   cover X Y W H MS       map a white window over that part of the root for MS
//   steal-focus MS         take the keyboard focus into a window of its own for
//                          MS; prints "focused WINDOW" once it has it
//   focus                  print the window that has the keyboard focus
//   snap X Y W H FILE      save that part of the root (raw RGB)
//   diff X Y W H FILE      print how many pixels differ from a saved part
//   check-picture SCALE    the window shows the picture at SCALE, centred on
//                          black, in whole blocks of register intensities
//   changes X Y MS         print how often root pixel (X, Y) changes in MS
//   latency SECONDS        print, per change of the window, its ms after the
//                          wall clock's whole second
//   make-window X Y W H    map a plain window, as a screen saver does, print
//                          its id and keep it until killed
//   make-pane X Y W H      map a settings window at X Y with a pane of W x H
//                          in its corner, as a saver's settings show a
//                          preview: resizes keep the pane's pixels (no
//                          exposure), print the pane's id and the
//                          window's, and keep them until killed
//   resize ID W H          resize that window
//   move ID X Y            move that window
//   destroy ID             destroy it
//   masks ID               print the events other clients ask of it (hex)
//   end PID SIGNAL MS      send process PID the signal (a number) and print
//                          the ms until the process ended (exit 1: it still
//                          ran after MS); needs no display
#include <X11/Xlib.h>    // the X connection, windows, images
#include <X11/Xproto.h>  // X_GetImage
#include <X11/Xutil.h>   // XGetClassHint, XGetPixel

#include <poll.h>         // waiting on the process's descriptor
#include <sys/syscall.h>  // SYS_pidfd_open
#include <unistd.h>       // pause, syscall, close
#include <algorithm>      // std::max, std::min
#include <csignal>        // kill
#include <cstdio>         // printf, fopen
#include <cstdlib>        // atoi, strtol
#include <cstring>        // strcmp
#include <ctime>          // clock_gettime, nanosleep
#include <string>         // reading saved parts
#include <vector>         // pixel rows

namespace {

Display* display = nullptr;

long long NowNs(clockid_t clock = CLOCK_MONOTONIC) {
  timespec t{};
  clock_gettime(clock, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}

void SleepMs(int ms) {
  timespec t{ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&t, nullptr);
}

bool IsClock(Window w) {
  XClassHint hint{};
  if (XGetClassHint(display, w, &hint) == 0) return false;
  const bool found = hint.res_name != nullptr && std::strcmp(hint.res_name, "deskclock") == 0;
  if (hint.res_name != nullptr) XFree(hint.res_name);
  if (hint.res_class != nullptr) XFree(hint.res_class);
  XWindowAttributes a{};
  return found && XGetWindowAttributes(display, w, &a) != 0 && a.map_state == IsViewable;
}

// The clock's window below `under`: a child of the root, or deeper inside
// the frame a window manager puts around it.
Window FindClockBelow(Window under, int depth) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(display, under, &root, &parent, &children, &count) == 0) return 0;
  for (unsigned i = 0; i < count && found == 0; ++i)
    if (IsClock(children[i])) found = children[i];
  for (unsigned i = 0; i < count && found == 0 && depth > 0; ++i)
    found = FindClockBelow(children[i], depth - 1);
  if (children != nullptr) XFree(children);
  return found;
}

Window FindClock() { return FindClockBelow(DefaultRootWindow(display), 3); }

struct Rgb {
  unsigned char r, g, b;
  bool operator==(const Rgb&) const = default;
};

// Part of a window (the root by default) as RGB, row by row.
// A window can stop being viewable between the look that found it and the
// read of its pixels (a window manager reparenting it unmaps it a moment):
// the read then fails with BadMatch, which is no fault of the clock's, and
// the caller looks again. Any other error stays fatal, as by default.
XErrorHandler defaultErrors = nullptr;
int OnXError(Display* d, XErrorEvent* e) {
  if (e->request_code == X_GetImage) return 0;
  return defaultErrors != nullptr ? defaultErrors(d, e) : 0;
}

std::vector<Rgb> Grab(Window w, int x, int y, int width, int height) {
  std::vector<Rgb> out;
  XImage* image = XGetImage(display, w, x, y, width, height, AllPlanes, ZPixmap);
  if (image == nullptr) return out;  // not viewable just now, or gone
  out.reserve(static_cast<size_t>(width) * height);
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) {
      const unsigned long p = XGetPixel(image, i, j);
      out.push_back({static_cast<unsigned char>((p & image->red_mask) >> __builtin_ctzl(image->red_mask)),
                     static_cast<unsigned char>((p & image->green_mask) >> __builtin_ctzl(image->green_mask)),
                     static_cast<unsigned char>((p & image->blue_mask) >> __builtin_ctzl(image->blue_mask))});
    }
  XDestroyImage(image);
  return out;
}

bool Geometry(Window w, int& width, int& height) {
  XWindowAttributes a{};
  if (XGetWindowAttributes(display, w, &a) == 0) return false;
  width = a.width;
  height = a.height;
  return true;
}

int WaitDrawn(int ms) {
  const long long end = NowNs() + ms * 1000000LL;
  while (NowNs() < end) {
    const Window w = FindClock();
    int width = 0, height = 0;
    if (w != 0 && Geometry(w, width, height)) {
      // The hint line is white on the floor once the face is drawn; any
      // non-black pixel in the bottom fifth of the window will do.
      const std::vector<Rgb> row = Grab(w, 0, height * 9 / 10, width, 1);
      for (const Rgb& p : row)
        if (p.r != 0 || p.g != 0 || p.b != 0) {
          std::printf("0x%lx\n", w);
          return 0;
        }
    }
    SleepMs(20);
  }
  return 1;
}

int Close() {
  const Window w = FindClock();
  if (w == 0) return 1;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, w, False, NoEventMask, &e);
  XSync(display, False);
  return 0;
}

Window MapWindow(int x, int y, int width, int height, bool overRedirect) {
  XSetWindowAttributes a{};
  a.background_pixel = WhitePixel(display, DefaultScreen(display));
  a.override_redirect = overRedirect;
  a.event_mask = StructureNotifyMask;
  const Window w =
      XCreateWindow(display, DefaultRootWindow(display), x, y, width, height, 0, CopyFromParent, InputOutput,
                    CopyFromParent, CWBackPixel | CWOverrideRedirect | CWEventMask, &a);
  XMapRaised(display, w);
  XEvent e{};
  do XNextEvent(display, &e);
  while (e.type != MapNotify);
  return w;
}

int Cover(int x, int y, int width, int height, int ms) {
  const Window w = MapWindow(x, y, width, height, true);
  XSync(display, False);
  SleepMs(ms);
  XDestroyWindow(display, w);
  XSync(display, False);
  return 0;
}

int StealFocus(int ms) {
  const Window w = MapWindow(0, 0, 16, 16, true);
  XSetInputFocus(display, w, RevertToParent, CurrentTime);
  XSync(display, False);
  std::printf("focused 0x%lx\n", w);
  std::fflush(stdout);
  SleepMs(ms);
  XDestroyWindow(display, w);
  XSync(display, False);
  return 0;
}

// As wait-drawn prints a window, so that the two compare as strings; 0x0 and
// 0x1 when the focus is nowhere or follows the pointer.
int Focus() {
  Window w = 0;
  int revert = 0;
  XGetInputFocus(display, &w, &revert);
  std::printf("0x%lx\n", w);
  return 0;
}

int Snap(int x, int y, int width, int height, const char* path) {
  const std::vector<Rgb> pixels = Grab(DefaultRootWindow(display), x, y, width, height);
  FILE* f = std::fopen(path, "wb");
  if (f == nullptr || pixels.empty()) return 1;
  std::fwrite(pixels.data(), sizeof(Rgb), pixels.size(), f);
  std::fclose(f);
  return 0;
}

int Diff(int x, int y, int width, int height, const char* path) {
  const std::vector<Rgb> now = Grab(DefaultRootWindow(display), x, y, width, height);
  std::vector<Rgb> saved(now.size());
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr || now.empty()) return 1;
  const size_t got = std::fread(saved.data(), sizeof(Rgb), saved.size(), f);
  std::fclose(f);
  if (got != saved.size()) return 1;
  long differ = 0;
  for (size_t i = 0; i < now.size(); ++i) differ += now[i] == saved[i] ? 0 : 1;
  std::printf("%ld\n", differ);
  return 0;
}

// An 8-bit channel that a 6-bit register intensity v shows as: round(v * 255 / 63).
bool FromSixBits(int c) {
  for (int v = 0; v < 64; ++v)
    if ((v * 510 + 63) / 126 == c) return true;
  return false;
}

int CheckPicture(int scale) {
  const Window w = FindClock();
  int width = 0, height = 0;
  if (w == 0 || !Geometry(w, width, height)) {
    std::printf("no clock window\n");
    return 1;
  }
  const int left = (width - 640 * scale) / 2, top = (height - 480 * scale) / 2;
  if (left < 0 || top < 0 || std::min(width / 640, height / 480) != scale) {
    std::printf("a %dx%d window does not show the picture at scale %d\n", width, height, scale);
    return 1;
  }
  const std::vector<Rgb> p = Grab(w, 0, 0, width, height);
  if (p.empty()) return 1;
  auto at = [&](int x, int y) { return p[static_cast<size_t>(y) * width + x]; };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool margin = x < left || y < top || x >= left + 640 * scale || y >= top + 480 * scale;
      if (margin && !(at(x, y) == Rgb{0, 0, 0})) {
        std::printf("margin pixel %d,%d is not black\n", x, y);
        return 1;
      }
    }
  long finerThanDouble = 0;  // blocks unlike their neighbour in a 2 * scale block
  for (int by = 0; by < 480; ++by)
    for (int bx = 0; bx < 640; ++bx) {
      const int x0 = left + bx * scale, y0 = top + by * scale;
      const Rgb first = at(x0, y0);
      if (!FromSixBits(first.r) || !FromSixBits(first.g) || !FromSixBits(first.b)) {
        std::printf("pixel %d,%d is %d,%d,%d: no register intensity\n", bx, by, first.r, first.g, first.b);
        return 1;
      }
      for (int j = 0; j < scale; ++j)
        for (int i = 0; i < scale; ++i)
          if (!(at(x0 + i, y0 + j) == first)) {
            std::printf("block %d,%d is not one colour\n", bx, by);
            return 1;
          }
      if (bx % 2 == 1 && !(at(x0 - scale, y0) == first)) ++finerThanDouble;
    }
  // The checkerboard's edges and the dithered sky change colour from one
  // screen pixel to the next: a picture at twice the scale would not.
  if (finerThanDouble < 1000) {
    std::printf("only %ld single-pixel steps: not the picture at scale %d\n", finerThanDouble, scale);
    return 1;
  }
  std::printf("ok\n");
  return 0;
}

int Changes(int x, int y, int ms) {
  const Window root = DefaultRootWindow(display);
  const long long end = NowNs() + ms * 1000000LL;
  std::vector<Rgb> last = Grab(root, x, y, 1, 1);
  int changes = 0;
  while (NowNs() < end) {
    const std::vector<Rgb> now = Grab(root, x, y, 1, 1);
    if (!now.empty() && !last.empty() && !(now[0] == last[0])) ++changes;
    last = now;
    SleepMs(1);
  }
  std::printf("%d\n", changes);
  return 0;
}

int Latency(int seconds) {
  const Window w = FindClock();
  int width = 0, height = 0;
  if (w == 0 || !Geometry(w, width, height)) return 1;
  // The dial: around (522, 136) with radius 102 on the 640 x 480 screen.
  const int scale = std::max(1, std::min(width / 640, height / 480));
  const int left = (width - 640 * scale) / 2, top = (height - 480 * scale) / 2;
  const int x = left + 410 * scale, y = top + 24 * scale, size = 224 * scale;
  std::vector<Rgb> last = Grab(w, x, y, size, size);
  const long long end = NowNs() + seconds * 1000000000LL;
  while (NowNs() < end) {
    const long long wall = NowNs(CLOCK_REALTIME);
    std::vector<Rgb> now = Grab(w, x, y, size, size);
    if (now.empty()) return 1;
    if (now != last) std::printf("%lld\n", (wall % 1000000000LL) / 1000000);
    std::fflush(stdout);
    last.swap(now);
    SleepMs(1);
  }
  return 0;
}

// The test hands this window to the clock as a screen saver would; it goes
// with this process, or earlier through `destroy`.
int MakeWindow(int x, int y, int width, int height) {
  const Window w = MapWindow(x, y, width, height, true);
  XSetWindowBackground(display, w, WhitePixel(display, DefaultScreen(display)));
  XClearWindow(display, w);
  XSelectInput(display, w, NoEventMask);  // so that `masks` sees only the clock's
  XSync(display, False);
  std::printf("0x%lx\n", w);
  std::fflush(stdout);
  for (;;) pause();
}

// The pane keeps its pixels where a resize leaves them (NorthWest bit
// gravity, no background to clear to): a shrink, or a move of the window
// around it, sends ConfigureNotify and no Expose, as toolkits' panes do.
int MakePane(int x, int y, int width, int height) {
  const Window parent = MapWindow(x, y, width + 100, height + 100, true);
  XSetWindowAttributes a{};
  a.bit_gravity = NorthWestGravity;
  a.background_pixmap = None;
  const Window pane = XCreateWindow(display, parent, 0, 0, width, height, 0, CopyFromParent, InputOutput,
                                    CopyFromParent, CWBitGravity | CWBackPixmap, &a);
  XMapWindow(display, pane);
  XSelectInput(display, parent, NoEventMask);
  XSync(display, False);
  std::printf("0x%lx 0x%lx\n", pane, parent);
  std::fflush(stdout);
  for (;;) pause();
}

int Move(Window w, int x, int y) {
  XMoveWindow(display, w, x, y);
  XSync(display, False);
  return 0;
}

Window IdArg(const char* text) { return static_cast<Window>(std::strtoul(text, nullptr, 0)); }

int Resize(Window w, int width, int height) {
  XResizeWindow(display, w, width, height);
  XSync(display, False);
  return 0;
}

int Destroy(Window w) {
  XDestroyWindow(display, w);
  XSync(display, False);
  return 0;
}

// All clients' event masks but this one's, which asks for none.
int Masks(Window w) {
  XWindowAttributes a{};
  if (XGetWindowAttributes(display, w, &a) == 0) return 1;
  std::printf("0x%lx\n", a.all_event_masks & ~a.your_event_mask);
  return 0;
}

// How long a process takes to die of a signal, timed from here, next to
// the kill: a shell polling for the end adds its own forks and sleeps, which
// on a loaded machine come to more than the time being measured. The
// process's descriptor becomes readable once it has ended, whoever its
// parent is.
int End(pid_t pid, int signal, int ms) {
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) {
    std::fprintf(stderr, "x_probe: no process %d\n", static_cast<int>(pid));
    return 2;
  }
  const long long start = NowNs();
  if (kill(pid, signal) != 0) {
    std::fprintf(stderr, "x_probe: cannot signal process %d\n", static_cast<int>(pid));
    close(fd);
    return 2;
  }
  pollfd end{fd, POLLIN, 0};
  int ready = 0;
  for (long long left = ms; left >= 0; left = ms - (NowNs() - start) / 1000000) {
    ready = poll(&end, 1, static_cast<int>(left));
    if (ready >= 0) break;  // interrupted: wait on for what is left
  }
  close(fd);
  std::printf("%lld\n", (NowNs() - start) / 1000000);
  return ready > 0 ? 0 : 1;
}

int Usage() {
  std::fprintf(stderr, "usage: x_probe COMMAND ARGS (see the source)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  // Before the display: the clock it ends may be waiting on one that never answers.
  if (std::strcmp(argv[1], "end") == 0)
    return argc == 5 ? End(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4])) : Usage();
  display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "x_probe: no display\n");
    return 3;
  }
  defaultErrors = XSetErrorHandler(OnXError);
  const std::string command = argv[1];
  auto arg = [&](int i) { return i < argc ? std::atoi(argv[i]) : 0; };
  int rc = 2;
  if (command == "wait-drawn" && argc == 3)
    rc = WaitDrawn(arg(2));
  else if (command == "close" && argc == 2)
    rc = Close();
  else if (command == "cover" && argc == 7)
    rc = Cover(arg(2), arg(3), arg(4), arg(5), arg(6));
  else if (command == "steal-focus" && argc == 3)
    rc = StealFocus(arg(2));
  else if (command == "focus" && argc == 2)
    rc = Focus();
  else if (command == "snap" && argc == 7)
    rc = Snap(arg(2), arg(3), arg(4), arg(5), argv[6]);
  else if (command == "diff" && argc == 7)
    rc = Diff(arg(2), arg(3), arg(4), arg(5), argv[6]);
  else if (command == "check-picture" && argc == 3)
    rc = CheckPicture(arg(2));
  else if (command == "changes" && argc == 5)
    rc = Changes(arg(2), arg(3), arg(4));
  else if (command == "latency" && argc == 3)
    rc = Latency(arg(2));
  else if (command == "make-window" && argc == 6)
    rc = MakeWindow(arg(2), arg(3), arg(4), arg(5));
  else if (command == "make-pane" && argc == 6)
    rc = MakePane(arg(2), arg(3), arg(4), arg(5));
  else if (command == "move" && argc == 5)
    rc = Move(IdArg(argv[2]), arg(3), arg(4));
  else if (command == "resize" && argc == 5)
    rc = Resize(IdArg(argv[2]), arg(3), arg(4));
  else if (command == "destroy" && argc == 3)
    rc = Destroy(IdArg(argv[2]));
  else if (command == "masks" && argc == 3)
    rc = Masks(IdArg(argv[2]));
  else
    rc = Usage();
  XCloseDisplay(display);
  return rc;
}
