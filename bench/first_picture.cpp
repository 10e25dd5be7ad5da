// first_picture - how long a program takes from exec to its first picture on
// an X server, and from SIGTERM (or a key) to its end.
//
//   first_picture [--key] X Y W H COMMAND [ARGUMENT...]
//
// Starts COMMAND, reads the root window's part X Y W H every half
// millisecond until a pixel in it is not black (start the X server with a
// black root, Xvfb -br), then sends SIGTERM and waits for the end. Prints
// "FIRST_MS END_MS"; exit 1 when nothing showed within 10 s.
//
// With --key, a key ends it instead: a third of a second into a second of
// the wall clock, `xdotool key x` types one, and the program (the desk
// clock, which takes a keystroke at the next change of second) is timed
// from the start of the next second to its end.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

bool AnyLit(Display* display, int x, int y, int w, int h) {
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(w),
                            static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  bool lit = false;
  for (int j = 0; j < h && !lit; ++j)
    for (int i = 0; i < w && !lit; ++i) lit = (XGetPixel(image, i, j) & 0xFFFFFF) != 0;
  XDestroyImage(image);
  return lit;
}

double WallMs() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return static_cast<double>(t.tv_sec % 100000) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

void SleepMs(double ms) {
  if (ms <= 0) return;
  const timespec t{static_cast<time_t>(ms / 1000), static_cast<long>(std::fmod(ms, 1000.0) * 1e6)};
  nanosleep(&t, nullptr);
}

// Types one key as a person would, through the X server; false when
// xdotool could not.
bool TypeKey() {
  const pid_t typist = fork();
  if (typist == 0) {
    execlp("xdotool", "xdotool", "key", "x", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  return typist > 0 && waitpid(typist, &status, 0) == typist && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool byKey = argc > 1 && std::strcmp(argv[1], "--key") == 0;
  if (byKey) {
    --argc;
    ++argv;
  }
  if (argc < 6) {
    std::fprintf(stderr, "usage: first_picture [--key] X Y W H COMMAND [ARGUMENT...]\n");
    return 2;
  }
  const int x = std::atoi(argv[1]), y = std::atoi(argv[2]), w = std::atoi(argv[3]), h = std::atoi(argv[4]);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  const double start = NowMs();
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[5], argv + 5);
    _exit(127);
  }
  double first = -1;
  while (NowMs() - start < 10000) {
    if (AnyLit(display, x, y, w, h)) {
      first = NowMs() - start;
      break;
    }
    const timespec half{0, 500000};
    nanosleep(&half, nullptr);
  }
  double end = -1;
  if (byKey && first >= 0) {
    // A third into a second, so that the key is in before the next one.
    SleepMs(1000.0 - std::fmod(WallMs(), 1000.0) + 333.0);
    const bool typed = TypeKey();
    const double next = std::ceil(WallMs() / 1000.0) * 1000.0;
    waitpid(child, nullptr, 0);
    end = typed ? WallMs() - next : -1;
  } else {
    const double stop = NowMs();
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    end = NowMs() - stop;
  }
  XCloseDisplay(display);
  if (first < 0 || end < 0) return 1;
  std::printf("%.1f %.1f\n", first, end);
  return 0;
}
