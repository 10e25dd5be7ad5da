// first_picture - how long a program takes from exec to its first picture on
// an X server, and from SIGTERM to its end.
//
//   first_picture X Y W H COMMAND [ARGUMENT...]
//
// Starts COMMAND, reads the root window's part X Y W H every half
// millisecond until a pixel in it is not black (start the X server with a
// black root, Xvfb -br), then sends SIGTERM and waits for the end. Prints
// "FIRST_MS END_MS"; exit 1 when nothing showed within 10 s.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: first_picture X Y W H COMMAND [ARGUMENT...]\n");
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
  const double stop = NowMs();
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  const double end = NowMs() - stop;
  XCloseDisplay(display);
  if (first < 0) return 1;
  std::printf("%.1f %.1f\n", first, end);
  return 0;
}
