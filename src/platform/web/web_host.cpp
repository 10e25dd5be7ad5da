#include "platform/web/web_host.h"

#include <cstdlib>  // free, for the query the page allocates
#include <vector>   // the canvas's pixels

#include "platform/graph/graph_host.h"  // the screen and its colours
#include "platform/host/host.h"         // Display, Backend, the rules, the key rule, PushKeystroke
#include "platform/host/picture.h"      // PaintPicture

// What the page offers (web_page.js).
extern "C" {
void deskclock_canvas_size(int* width, int* height);
void deskclock_present(const uint8_t* pixels, int width, int height, int x, int y, int w, int h);
void deskclock_wait(int milliseconds);  // sleeps (Asyncify); < 0: no time limit
void deskclock_wait_to_start();         // sleeps (Asyncify)
int deskclock_take_key();               // the next keystroke, or -1
int deskclock_ctrl_held();
char* deskclock_page_query();  // malloc'd
void deskclock_show_problem(const char* line);
void deskclock_shown(int year, int month, int day, int dayOfWeek, int hour, int minute, int second);
}

namespace {

constexpr uint32_t OpaqueBlack = 0xFF000000;  // RGBA bytes in memory: A is the high byte

// The canvas as the clock last painted it, in device pixels, and what of the
// screen it has yet to show.
struct Canvas {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  Placement at{};
  PendingPicture pending;
};
Canvas canvas;
WebHostOptions options;

// ImageData's bytes are R, G, B, A: little-endian values with R lowest.
constexpr ChannelMasks Rgba{0x000000FF, 0x0000FF00, 0x00FF0000, OpaqueBlack};

PixelTarget Target() {
  return {reinterpret_cast<uint8_t*>(canvas.pixels.data()),
          canvas.width,
          canvas.height,
          canvas.width * 4,
          4,
          Rgba.red,
          Rgba.green,
          Rgba.blue,
          Rgba.alpha};  // a mixed pixel of alpha 0 would be a hole in the canvas
}

void Present() {
  int width = 0, height = 0;
  deskclock_canvas_size(&width, &height);
  if (width != canvas.width || height != canvas.height) canvas.pending.whole = true;
  uint32_t values[16];
  const PixelRect area = AreaToPaint(canvas.pending, Rgba, values);
  // Nothing to paint in (a page not laid out yet): the damage waits.
  if (!GraphIsOpen() || width <= 0 || height <= 0 || area.width <= 0 || area.height <= 0) return;
  const int sw = ScreenWidth(), sh = ScreenHeight();
  PixelRect painted{0, 0, width, height};
  if (canvas.pending.whole) {
    canvas.width = width;
    canvas.height = height;
    canvas.pixels.assign(static_cast<size_t>(width) * height, OpaqueBlack);
    // The page is shown as a full screen is: a fixed scale the page has no
    // room for (a window made smaller, or opened small) is taken again
    // once it fits.
    canvas.at = host::PlaceForOptions(width, height, sw, sh, {.scale = options.scale, .fill = options.fill});
    PaintPicture(Target(), canvas.at, ScreenPixels(), sw, sh, {0, 0, sw, sh}, values);
  } else {
    painted = PaintPicture(Target(), canvas.at, ScreenPixels(), sw, sh, area, values);
  }
  if (painted.width > 0 && painted.height > 0) {
    deskclock_present(reinterpret_cast<const uint8_t*>(canvas.pixels.data()), width, height, painted.x,
                      painted.y, painted.width, painted.height);
  }
  MarkShown(canvas.pending, values);
}

// Hands on the page's keys and Ctrl; true when any came, or Ctrl changed.
bool TakeInput() {
  static bool ctrlHeld = false;
  bool came = false;
  const bool held = deskclock_ctrl_held() != 0;
  if (held != ctrlHeld) {
    ctrlHeld = held;
    came = true;
  }
  SetCtrlHeld(held);
  for (int key = deskclock_take_key(); key >= 0; key = deskclock_take_key()) {
    PushKeystroke(static_cast<char>(key));
    came = true;
  }
  return came;
}

// The page as the wait between seconds asks for it (host::PresentAndWaitOn):
// its timer and its events wake the one sleep; the offset is whole seconds,
// so the clock's seconds change with the browser's.
class PageConnection final : public host::Connection {
 public:
  LocalTime last{};  // the moment shown, for the page's text alternative
  void Present() override {
    ::Present();
    deskclock_shown(last.year, last.month, last.day, last.dayOfWeek, last.hour, last.minute, last.second);
  }
  bool HandlePending() override { return TakeInput(); }
  bool WaitUpTo(int ms) override {
    deskclock_wait(ms);
    return TakeInput();
  }
};

PageConnection connection;

class WebPage final : public host::Display, public host::Backend {
 public:
  bool Open(int /*width*/, int /*height*/) const override {
    canvas.pending = PendingPicture{};  // a new screen: all of it is to be shown
    return true;
  }
  void Close() const override {}

  LocalTime Now() override { return LocalTimeNow(options.clockOffsetSeconds); }

  void Poll() override { TakeInput(); }

  void PresentAndWait(const LocalTime& last, int maxMs) override {
    connection.last = last;
    host::PresentAndWaitOn(connection, last, maxMs, options.clockOffsetSeconds);
  }
};

WebPage page;

// KeyboardEvent.code and .key of the key the page asks about, written by
// the page (UTF-8, cut to fit): both are short names or one character.
char domCode[32], domKey[32];

// The browser's zoom (Ctrl, or Cmd on a Mac, with plus, minus or 0) is the
// browser's: the canvas is sized in device pixels, so a zoom changes
// nothing on it, and the clock runs on.
bool IsBrowserZoom(const PressedKey& press, bool meta) {
  if (!press.ctrl && !meta) return false;
  if (press.key != Key::Character) return false;
  const char32_t c = press.character;
  return c == '+' || c == '-' || c == '=' || c == '_' || c == '0';
}

}  // namespace

// What the page calls (exported by name in CMakeLists.txt).
extern "C" {

// Where the page writes a key's code (0) and key (1) for deskclock_page_key.
char* deskclock_key_text(int which) { return which == 0 ? domCode : domKey; }

// What the page does with a key pressed, by the one key rule
// (platform/host/keys.h): -1 leave the clock as it is (a modifier, a key
// the browser or the system keeps), -2 switch full screen (F11, Alt+Enter,
// as a window of the desktop's does), else the byte of a keystroke that
// ends the clock.
int deskclock_page_key(int ctrl, int alt, int meta) {
  domCode[sizeof domCode - 1] = '\0';
  domKey[sizeof domKey - 1] = '\0';
  const PressedKey press = KeyFromDom(domCode, domKey, ctrl != 0, alt != 0);
  if (IsFullScreenToggle(press)) return -2;
  if (!EndsClock(press) || IsBrowserZoom(press, meta != 0)) return -1;
  return static_cast<unsigned char>(KeystrokeByte(press));
}

}  // extern "C"

void InstallWebHost(const WebHostOptions& given) {
  options = given;
  canvas = Canvas{};
  SetDisplay(&page);
  SetBackend(&page);
}

std::string WebPageQuery() {
  char* query = deskclock_page_query();
  if (query == nullptr) return "";
  std::string text(query);
  std::free(query);
  return text;
}

void WebShowProblem(const std::string& line) { deskclock_show_problem(line.c_str()); }

void WebWaitToStart() {
  SetBackend(nullptr);
  SetDisplay(nullptr);
  deskclock_wait_to_start();
}
