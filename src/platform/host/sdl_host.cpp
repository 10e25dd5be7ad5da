#include "platform/host/sdl_host.h"

#include <SDL.h>  // window, window surface, renderer, events, keyboard state

#include <fcntl.h>   // open, for /dev/null
#include <unistd.h>  // dup, dup2: stderr kept quiet while connecting

#include <algorithm>  // std::min, std::max, std::equal
#include <cstdlib>    // setenv: Xlib's compose table and locale
#include <cstring>    // strcmp of driver names
#include <string>     // the user's LC_ALL, kept while SDL opens its input method

#include "platform/host/given_window.h"  // a screen saver's window
#include "platform/host/host.h"          // the contract: Display, Backend, LiveHost
#include "platform/host/picture.h"       // scales, placement, painting into the surface
#include "platform/host/sdl_wayland.h"   // WaylandConnectionLost
#include "platform/host/stop_signals.h"  // the wait woken by a signal, the connect watchdog
#include "platform/host/window_icon.h"   // the window's own icon

namespace {

// The only picture the driver opens; SdlMaxScale is asked before it is open.
constexpr int PictureWidth = 640;
constexpr int PictureHeight = 480;

// A window "fits comfortably" within this share of the usable desktop.
constexpr int ComfortPercent = 90;
// A window may be made smaller than the picture, which then shows scaled
// down, but not so small that the dial is lost.
constexpr int MinimumWindowWidth = 160;
constexpr int MinimumWindowHeight = 120;

// A display that has not answered by then never will (a stale ssh -X
// tunnel): the clock ends as it does when there is no display.
constexpr int ConnectTimeoutMs = 10000;

// Pictures in one window: one for each monitor it covers.
constexpr int MostAreas = 16;

struct Host {
  host::DisplayOptions options;
  long long clockOffsetSeconds = 0;
  // The largest scale that fits frame and all, when the last opening was
  // refused for the window's frame (0: not even 1); -1 otherwise.
  int scaleRefusedInFrame = -1;
  SDL_Window* window = nullptr;
  int pictureWidth = PictureWidth, pictureHeight = PictureHeight;

  // Where SDL has no window surface of its own (Wayland, the console), a
  // renderer shows a texture of the picture: at scale 1, blown up by whole
  // device pixels, so that each of the clock's pixels stays a sharp square
  // on a HiDPI output too; or, scaled down, at the size it is shown.
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  SDL_PixelFormat* textureFormat = nullptr;
  int textureWidth = 0, textureHeight = 0;

  // What the surface (or the renderer's output) shows: its size in device
  // pixels, the areas that each show the picture and its placement in each
  // (relative to the area), and the pixel values of colours 0-15 it was
  // painted with. reshow: paint it all again.
  int surfaceWidth = 0, surfaceHeight = 0;
  PixelRect areas[MostAreas]{};
  Placement at[MostAreas]{};
  int areaCount = 0;
  // What is still to be shown: kept until it has been (a failed lock shows
  // it the next time); `whole` paints it all again.
  PendingPicture pending;

  bool ctrlHeld = false;
  bool quitSent = false;  // one keystroke for a close, however many events say it
};

Host sdl;

void SetHints(bool windowed, bool givenWindow) {
  // The clock's own handlers end it at once on SIGINT, SIGTERM and SIGHUP;
  // SDL's would turn them into a close of the window, a keystroke.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // On X11 the window surface is plain memory sent to the X server; SDL
  // would otherwise put a 3D renderer behind it, at ten times the memory.
  // Where SDL has no such surface (Wayland, the console) there is then none
  // at all, and the display makes a renderer of its own (AttachPainter).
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
  if (!ok) return false;

  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  const bool invisible = driver == nullptr || std::strcmp(driver, "offscreen") == 0 ||
                         std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "evdev") == 0;
  if (invisible && (asked == nullptr || driver == nullptr || std::strcmp(asked, driver) != 0)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  return true;
}

// Device pixels per unit of the sizes SDL gives for display `index`: 2 on a
// Wayland output scaled by 2, where the desktop's size is in points and the
// first mode is the output's own, in pixels; 1 everywhere else.
int PixelsPerPoint(int index) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "wayland") != 0) return 1;
  SDL_DisplayMode desktop{}, native{};
  if (SDL_GetDesktopDisplayMode(index, &desktop) != 0 || SDL_GetDisplayMode(index, 0, &native) != 0 ||
      desktop.w <= 0)
    return 1;
  return std::clamp(native.w / desktop.w, 1, 8);
}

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

// The largest whole-number scale on the open video subsystem, within
// `comfortPercent` of the area: 0 when even scale 1 does not fit (the
// picture is shown scaled down), -1 when there is no display.
int MaxScaleOnDisplay(int index, bool windowed, int comfortPercent) {
  int w = 0, h = 0;
  if (!DisplayArea(index, windowed, w, h)) return -1;
  const long long cw = static_cast<long long>(w) * comfortPercent / 100;
  const long long ch = static_cast<long long>(h) * comfortPercent / 100;
  return FitScale(static_cast<int>(cw), static_cast<int>(ch), PictureWidth, PictureHeight);
}

// Whether pixels of `format` show the clock as it is: every colour of every
// theme distinct. A palette format would need colours of its own (an 8-bit
// PseudoColor X display gives SDL no format at all), and the themes' shades
// lie as little as 2 of the VGA's 64 levels apart, which takes five bits a
// channel to tell apart: at four, the red theme shows ten shades, not 14.
bool ShowsEveryColour(Uint32 format) {
  if (format == SDL_PIXELFORMAT_UNKNOWN || SDL_ISPIXELFORMAT_INDEXED(format)) return false;
  SDL_PixelFormat* pixels = SDL_AllocFormat(format);
  if (pixels == nullptr) return false;
  const bool enough = pixels->Rloss <= 3 && pixels->Gloss <= 3 && pixels->Bloss <= 3;
  SDL_FreeFormat(pixels);
  return enough;
}

// --- Showing the screen ----------------------------------------------------

// Where a pixel format keeps its channels, for the picture's pixel values.
ChannelMasks MasksOf(const SDL_PixelFormat& format) {
  return {format.Rmask, format.Gmask, format.Bmask, format.Amask};
}

// A streaming texture of the size given, or the one there is; false when
// none can be had.
bool TextureOfSize(int width, int height) {
  if (sdl.texture != nullptr && sdl.textureWidth == width && sdl.textureHeight == height) return true;
  if (sdl.texture != nullptr) SDL_DestroyTexture(sdl.texture);
  sdl.texture =
      SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
  sdl.textureWidth = sdl.texture != nullptr ? width : 0;
  sdl.textureHeight = sdl.texture != nullptr ? height : 0;
  if (sdl.texture == nullptr) return false;
  // Whole-number scales of square pixels: no smoothing between them. The
  // texture has no alpha, and covers what is behind it.
  SDL_SetTextureScaleMode(sdl.texture, SDL_ScaleModeNearest);
  SDL_SetTextureBlendMode(sdl.texture, SDL_BLENDMODE_NONE);
  sdl.pending.whole = true;
  return true;
}

// Paints the damage into the texture and has the renderer show it whole. At
// a whole-number scale the texture holds the picture at scale 1 and the
// renderer blows it up; scaled down, it holds the picture as shown, painted
// as on a window surface.
void PresentThroughRenderer() {
  int width = 0, height = 0;
  if (SDL_GetRendererOutputSize(sdl.renderer, &width, &height) != 0) return;
  if (width != sdl.surfaceWidth || height != sdl.surfaceHeight) {
    sdl.surfaceWidth = width;
    sdl.surfaceHeight = height;
    sdl.pending.whole = true;
  }
  Placement& at = sdl.at[0];
  if (sdl.pending.whole) {
    sdl.areaCount = 1;
    sdl.areas[0] = PixelRect{0, 0, width, height};
    at = !sdl.options.windowed && sdl.options.scale > 0
             ? CentrePicture(width, height, sdl.pictureWidth, sdl.pictureHeight, sdl.options.scale)
             : FitPicture(width, height, sdl.pictureWidth, sdl.pictureHeight);
  }
  const bool whole = at.scale >= 1;
  const int textureWidth = whole ? sdl.pictureWidth : at.width;
  const int textureHeight = whole ? sdl.pictureHeight : at.height;
  if (textureWidth <= 0 || textureHeight <= 0 || !TextureOfSize(textureWidth, textureHeight)) return;
  uint32_t values[16];
  PixelRect area = AreaToPaint(sdl.pending, MasksOf(*sdl.textureFormat), values);
  if (!sdl.pending.whole && area.width <= 0) return;
  // Scaled down, a damaged pixel reaches the target pixels around it: the
  // texture, no larger than the picture shown, is painted whole.
  if (!whole) area = {0, 0, sdl.pictureWidth, sdl.pictureHeight};

  const PixelRect texel = whole ? area : PixelRect{0, 0, textureWidth, textureHeight};
  if (texel.width > 0 && texel.height > 0) {
    const SDL_Rect rect{texel.x, texel.y, texel.width, texel.height};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(sdl.texture, &rect, &pixels, &pitch) != 0) return;
    // The locked memory is that rectangle alone: the picture lands shifted
    // by its corner.
    const SDL_PixelFormat& format = *sdl.textureFormat;
    const PixelTarget target{static_cast<uint8_t*>(pixels),
                             texel.width,
                             texel.height,
                             pitch,
                             4,
                             format.Rmask,
                             format.Gmask,
                             format.Bmask};
    const Placement in =
        whole ? Placement{1, -texel.x, -texel.y} : Placement{0, 0, 0, textureWidth, textureHeight};
    PaintPicture(target, in, ScreenPixels(), ScreenWidth(), ScreenHeight(), area, values);
    SDL_UnlockTexture(sdl.texture);
  }
  const SDL_Rect shown{at.left, at.top, whole ? sdl.pictureWidth * at.scale : textureWidth,
                       whole ? sdl.pictureHeight * at.scale : textureHeight};
  SDL_SetRenderDrawColor(sdl.renderer, 0, 0, 0, 255);
  SDL_RenderClear(sdl.renderer);
  SDL_RenderCopy(sdl.renderer, sdl.texture, nullptr, &shown);
  SDL_RenderPresent(sdl.renderer);
  MarkShown(sdl.pending, values);
}

void Present() {
  if (sdl.window == nullptr || !GraphIsOpen()) return;
  if (sdl.renderer != nullptr) {
    PresentThroughRenderer();
    return;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(sdl.window);  // a new one after a resize
  if (surface == nullptr) return;

  if (surface->w != sdl.surfaceWidth || surface->h != sdl.surfaceHeight) {
    sdl.surfaceWidth = surface->w;
    sdl.surfaceHeight = surface->h;
    sdl.pending.whole = true;
  }
  if (sdl.pending.whole) {
    // A window shows the largest scale its size holds, or the picture
    // scaled down when even scale 1 does not fit, on each monitor it covers
    // when another program gave it; full screen keeps the scale asked for.
    sdl.areaCount = 1;
    sdl.areas[0] = PixelRect{0, 0, surface->w, surface->h};
    if (sdl.options.givenWindow)
      sdl.areaCount = GivenWindowAreas(surface->w, surface->h, sdl.areas, MostAreas);
    const bool fixedScale = !sdl.options.windowed && !sdl.options.givenWindow && sdl.options.scale > 0;
    for (int i = 0; i < sdl.areaCount; ++i) {
      const PixelRect& a = sdl.areas[i];
      sdl.at[i] = fixedScale ? CentrePicture(a.width, a.height, sdl.pictureWidth, sdl.pictureHeight,
                                             sdl.options.scale)
                             : FitPicture(a.width, a.height, sdl.pictureWidth, sdl.pictureHeight);
    }
  }

  uint32_t values[16];
  const PixelRect area = AreaToPaint(sdl.pending, MasksOf(*surface->format), values);
  if (!sdl.pending.whole && area.width <= 0) return;

  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  if (sdl.pending.whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  const SDL_PixelFormat& format = *surface->format;
  SDL_Rect rects[MostAreas];
  int rectCount = 0;
  for (int i = 0; i < sdl.areaCount; ++i) {
    // Each picture is painted into its own area's memory, so that it stays
    // inside that area whatever its placement.
    const PixelRect& a = sdl.areas[i];
    uint8_t* origin = static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(a.y) * surface->pitch +
                      static_cast<ptrdiff_t>(a.x) * format.BytesPerPixel;
    const PixelTarget target{origin,       a.width,      a.height,    surface->pitch, format.BytesPerPixel,
                             format.Rmask, format.Gmask, format.Bmask};
    const PixelRect painted =
        PaintPicture(target, sdl.at[i], ScreenPixels(), ScreenWidth(), ScreenHeight(), area, values);
    if (painted.width > 0)
      rects[rectCount++] = {a.x + painted.x, a.y + painted.y, painted.width, painted.height};
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);

  if (sdl.pending.whole) {
    SDL_UpdateWindowSurface(sdl.window);
  } else if (rectCount > 0) {
    SDL_UpdateWindowSurfaceRects(sdl.window, rects, rectCount);
  }
  MarkShown(sdl.pending, values);
}

// --- The keyboard -----------------------------------------------------------

// Keys that only change what other keys mean, and the system's own keys:
// held alone they are no keystroke. By scan code and by key code, so that a
// key remapped to Ctrl (Caps Lock, often) is a modifier too.
bool IsModifierKey(const SDL_Keysym& key) {
  switch (key.scancode) {
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_LGUI:
    case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_MODE:
    case SDL_SCANCODE_CAPSLOCK:
    case SDL_SCANCODE_NUMLOCKCLEAR:
    case SDL_SCANCODE_SCROLLLOCK:
    case SDL_SCANCODE_APPLICATION:
    case SDL_SCANCODE_MENU: return true;
    default: break;
  }
  switch (key.sym) {
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_MODE:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK:
    case SDLK_APPLICATION:
    case SDLK_MENU: return true;
    default: return false;
  }
}

// The character the keyboard buffer would hold: ASCII, a control code for
// Ctrl with a letter, 0 for keys that have none.
char KeystrokeOf(const SDL_Keysym& key) {
  if ((key.mod & KMOD_CTRL) != 0 && key.sym >= SDLK_a && key.sym <= SDLK_z)
    return static_cast<char>(key.sym - SDLK_a + 1);
  if (key.sym > 0 && key.sym < 128) return static_cast<char>(key.sym);
  return 0;
}

void PushQuit() {
  // SDL reports a compositor that went away as a request to quit: the
  // screen is gone, and as when the X server goes, the run fails.
  if (WaylandConnectionLost(sdl.window)) Halt(1);
  if (sdl.quitSent) return;
  sdl.quitSent = true;
  PushKeystroke(27);
}

// --- Signals -----------------------------------------------------------------

// While the window is open a stop signal is only noted, and this event,
// pushed by a thread of SDL's own (which never takes the signal itself),
// wakes the wait so that the clock closes its window and then dies of it.
Uint32 stopEventType = 0;
SDL_Thread* stopWaker = nullptr;

int WakeOnStopSignals(void*) {
  while (WaitForStopSignal()) {
    SDL_Event e{};
    e.type = stopEventType;
    SDL_PushEvent(&e);
  }
  return 0;
}

void StartStopWaker() {
  // In a given window the event would not wake the wait: SDL sends its
  // wake-up to the window, and X hands that to the window's owner, never to
  // this clock. Nor is there anything of the clock's there to close first:
  // the handler ends it at once.
  if (sdl.options.givenWindow) return;
  if (stopEventType == 0) stopEventType = SDL_RegisterEvents(1);
  if (stopEventType != static_cast<Uint32>(-1))
    stopWaker = SDL_CreateThread(WakeOnStopSignals, "deskclock-stop", nullptr);
  // Without the thread nothing would wake the wait: the handler ends it.
  SetStopDeferred(stopWaker != nullptr);
}

void StopStopWaker() {
  SetStopDeferred(false);
  if (stopWaker == nullptr) return;
  ReleaseStopWait();
  SDL_WaitThread(stopWaker, nullptr);
  stopWaker = nullptr;
}

// A run that a signal stopped ends here: the screen closes, then the
// program dies of the signal.
void EndIfSignalled() {
  const int signal = PendingStopSignal();
  if (signal == 0) return;
  CloseGraph();
  DieOfSignal(signal);
}

// A screen saver takes its window away as it unblanks, often before its
// SIGTERM: the clock ends then and there, as it would of the signal, but
// with 0 and silently, a normal end of a saver's run.
[[noreturn]] void EndWithWindow() {
  CloseGraph();
  Halt(0);
}

// Handles one event; true when the clock must look at it at once.
bool HandleEvent(const SDL_Event& e) {
  if (stopEventType != 0 && e.type == stopEventType) {
    EndIfSignalled();
    return true;
  }
  switch (e.type) {
    case SDL_QUIT: PushQuit(); return true;
    case SDL_SYSWMEVENT:
      if (sdl.options.givenWindow && GivenWindowGone(&e)) EndWithWindow();
      return false;
    case SDL_KEYDOWN:
      // In a given window the keys are its owner's.
      if (sdl.options.givenWindow || IsModifierKey(e.key.keysym)) return false;
      PushKeystroke(KeystrokeOf(e.key.keysym));
      return true;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: PushQuit(); return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Keys released in another window never reach this one: let go of
          // them all, so that Ctrl is not stuck.
          SDL_ResetKeyboard();
          return true;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_SIZE_CHANGED: sdl.pending.whole = true; return false;
        default: return false;
      }
    case SDL_RENDER_TARGETS_RESET: sdl.pending.whole = true; return false;
    case SDL_RENDER_DEVICE_RESET:
      // The renderer lost its textures: the next showing makes a new one.
      if (sdl.texture != nullptr) SDL_DestroyTexture(sdl.texture);
      sdl.texture = nullptr;
      sdl.pending.whole = true;
      return false;
    default: return false;
  }
}

// Ctrl as the keyboard has it now (by key code, so a key remapped to Ctrl
// counts).
bool SyncCtrl() {
  if (sdl.options.givenWindow) return false;
  const bool held = (SDL_GetModState() & KMOD_CTRL) != 0;
  if (held == sdl.ctrlHeld) return false;
  sdl.ctrlHeld = held;
  SetCtrlHeld(held);
  return true;
}

// Handles every waiting event; true when one of them matters at once.
bool HandlePending() {
  bool matters = false;
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) matters = HandleEvent(e) || matters;
  // Drawing in a window that has gone earns an error, not an event.
  if (sdl.options.givenWindow && GivenWindowGone(nullptr)) EndWithWindow();
  return SyncCtrl() || matters;
}

// --- The wait -----------------------------------------------------------------

int MsUntilChange(const LocalTime& last) { return MsUntilTimeOfDayChanges(last, sdl.clockOffsetSeconds); }

class SdlBackend final : public host::Backend {
 public:
  LocalTime Now() override { return LocalTimeNow(sdl.clockOffsetSeconds); }

  void Poll() override {
    EndIfSignalled();
    if (sdl.window != nullptr) HandlePending();
  }

  void PresentAndWait(const LocalTime& last, int maxMs) override {
    EndIfSignalled();
    if (sdl.window == nullptr) {
      // No window, no input: the wait is only the clock's.
      const int ms = MsUntilChange(last);
      if (ms > 0) SleepMs(maxMs >= 0 ? std::min(ms, maxMs) : ms);
      return;
    }
    Present();
    const Uint64 start = SDL_GetTicks64();
    for (;;) {
      if (HandlePending()) return;
      Present();  // after an exposure, at once
      int wait = MsUntilChange(last);
      if (wait == 0) return;
      if (maxMs >= 0) {
        const Uint64 spent = SDL_GetTicks64() - start;
        if (spent >= static_cast<Uint64>(maxMs)) return;
        wait = std::min(wait, maxMs - static_cast<int>(spent));
      }
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, wait) != 0 && HandleEvent(e)) {
        SyncCtrl();
        return;
      }
    }
  }
};

SdlBackend backend;

// --- Opening and closing ----------------------------------------------------

void DetachPainter() {
  if (sdl.texture != nullptr) SDL_DestroyTexture(sdl.texture);
  if (sdl.renderer != nullptr) SDL_DestroyRenderer(sdl.renderer);
  if (sdl.textureFormat != nullptr) SDL_FreeFormat(sdl.textureFormat);
  sdl.texture = nullptr;
  sdl.renderer = nullptr;
  sdl.textureFormat = nullptr;
  sdl.textureWidth = sdl.textureHeight = 0;
}

// Gives the window something to paint in: its surface where SDL has one
// (X11), else a renderer. False when neither can be had: nothing would
// ever be seen.
bool AttachPainter() {
  if (SDL_GetWindowSurface(sdl.window) != nullptr) return true;
  sdl.renderer = SDL_CreateRenderer(sdl.window, -1, 0);
  sdl.textureFormat = SDL_AllocFormat(SDL_PIXELFORMAT_RGB888);
  if (sdl.renderer == nullptr || sdl.textureFormat == nullptr ||
      !TextureOfSize(sdl.pictureWidth, sdl.pictureHeight)) {
    DetachPainter();
    return false;
  }
  return true;
}

void Close() {
  StopStopWaker();
  DetachPainter();
  if (sdl.options.givenWindow) {
    CloseGivenWindow();
  } else if (sdl.window != nullptr) {
    SDL_DestroyWindow(sdl.window);
  }
  sdl.window = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (sdl.ctrlHeld) SetCtrlHeld(false);
  sdl.ctrlHeld = false;
  // A signal noted after the run loop's last look (the clock was ending of
  // a key) is not lost: with the screen closed, the clock dies of it.
  if (const int signal = PendingStopSignal(); signal != 0) DieOfSignal(signal);
}

// The largest whole scale at which the window, with the frame the window
// manager put around it, fits the usable area of its display: 0 when not
// even scale 1 does, -1 when the display cannot tell. Without a window
// manager there is no frame.
int LargestScaleInFrame(SDL_Window* window, int width, int height) {
  // The window manager sets the frame's extents as a property of the window
  // before it maps it, and SDL has waited for the mapping: the event that
  // tells of the property is waiting.
  SDL_PumpEvents();
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
  const int index = std::max(SDL_GetWindowDisplayIndex(window), 0);
  int w = 0, h = 0;
  if (!DisplayArea(index, true, w, h)) return -1;
  const int perPoint = PixelsPerPoint(index);  // the frame is in points, the area in device pixels
  return FitScale(w - (left + right) * perPoint, h - (top + bottom) * perPoint, width, height);
}

// A window at the scale asked for must fit the screen frame and all, or
// the bottom of the picture falls off the screen: the largest scale that
// does is returned, for a refusal (0: not even 1). One at the scale picked
// shrinks to the largest that fits instead. -1: the window stays.
int ScaleRefusedByFrame(int width, int height) {
  const int largest = LargestScaleInFrame(sdl.window, width, height);
  if (largest < 0 || sdl.options.scale <= largest) return -1;
  if (sdl.options.scale > 0) return largest;
  const int perPoint = PixelsPerPoint(std::max(SDL_GetWindowDisplayIndex(sdl.window), 0));
  int w = 0, h = 0;
  SDL_GetWindowSize(sdl.window, &w, &h);
  if (largest >= 1 && w * perPoint > width * largest)
    SDL_SetWindowSize(sdl.window, (width * largest + perPoint - 1) / perPoint,
                      (height * largest + perPoint - 1) / perPoint);
  return -1;
}

// The window names its own icon, for taskbars that do not find it through
// the desktop entry. SDL copies the pixels; it never writes to them.
void SetWindowIcon(SDL_Window* window) {
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast): SDL's surface type has no const form
  void* pixels = const_cast<uint8_t*>(WindowIconRgba);
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels, WindowIconSize, WindowIconSize, 32,
                                                         WindowIconSize * 4, SDL_PIXELFORMAT_RGBA32);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

void ResetShown() {
  sdl.surfaceWidth = sdl.surfaceHeight = 0;
  sdl.areaCount = 0;
  sdl.pending.whole = true;
  sdl.ctrlHeld = false;
  sdl.quitSent = false;
}

// What may wake the clock: the window's own events, and key presses too in
// a window of its own (a given window's keys are its owner's). Text, the
// mouse, touch, drops and the clipboard never reach SDL's queue, nor do key
// releases: Ctrl is read from the keyboard's state, which SDL keeps anyway.
enum Listening { WindowEventsOnly, KeysAndWindowEvents };
void ListenTo(Listening what) {
  SDL_StopTextInput();
  for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL, SDL_TEXTINPUT,
                      SDL_TEXTEDITING, SDL_KEYUP, SDL_FINGERDOWN, SDL_FINGERUP, SDL_FINGERMOTION,
                      SDL_DROPFILE, SDL_DROPTEXT, SDL_DROPBEGIN, SDL_DROPCOMPLETE, SDL_CLIPBOARDUPDATE})
    SDL_EventState(type, SDL_IGNORE);
  if (what == WindowEventsOnly) SDL_EventState(SDL_KEYDOWN, SDL_IGNORE);
}

// A window another program made: drawn in, never shown, moved or given a
// cursor, and its input left alone.
bool OpenGiven(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  SetHints(false, true);
  PrepareGivenWindow();
  if (!InitVideo()) return false;
  sdl.pictureWidth = width;
  sdl.pictureHeight = height;
  sdl.window = OpenGivenWindow(sdl.options.windowId);
  if (sdl.window != nullptr && !ShowsEveryColour(SDL_GetWindowPixelFormat(sdl.window))) {
    SDL_DestroyWindow(sdl.window);  // SDL's hold on it; the window itself stays
    sdl.window = nullptr;
  }
  if (sdl.window == nullptr) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  ListenTo(WindowEventsOnly);
  ResetShown();
  return true;
}

bool OpenWindow(int width, int height) {
  const host::DisplayOptions& o = sdl.options;
  sdl.scaleRefusedInFrame = -1;
  if (o.givenWindow) return OpenGiven(width, height);
  SetHints(o.windowed, false);
  if (!InitVideo()) return false;

  const int maxScale = MaxScaleOnDisplay(o.display, o.windowed, 100);
  SDL_DisplayMode desktop{};
  // A display that cannot show the picture shows no window either.
  const bool showsColours =
      SDL_GetDesktopDisplayMode(o.display, &desktop) == 0 && ShowsEveryColour(desktop.format);
  if (maxScale < 0 || o.scale > maxScale || width <= 0 || height <= 0 || !showsColours) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  sdl.pictureWidth = width;
  sdl.pictureHeight = height;

  // Windows are sized in points and painted in device pixels, which on a
  // scaled Wayland output are smaller: scales count device pixels.
  const int perPoint = PixelsPerPoint(o.display);
  const int centred = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(o.display));
  SDL_Rect place{centred, centred, width, height};
  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.windowed) {
    // Exact pixels win over comfort: scale 1 wherever it fits at all.
    const int comfortable = MaxScaleOnDisplay(o.display, true, ComfortPercent);
    const int scale = o.scale > 0 ? o.scale : comfortable >= 1 ? comfortable : std::min(maxScale, 1);
    if (scale >= 1) {
      place.w = width * scale;
      place.h = height * scale;
    } else {
      // A desktop smaller than the picture: a window that fits it
      // comfortably, the picture scaled down in it.
      int w = 0, h = 0;
      DisplayArea(o.display, true, w, h);
      const Placement fit = FitPicture(w * ComfortPercent / 100, h * ComfortPercent / 100, width, height);
      place.w = std::max(fit.width, MinimumWindowWidth);
      place.h = std::max(fit.height, MinimumWindowHeight);
    }
    place.w = (place.w + perPoint - 1) / perPoint;
    place.h = (place.h + perPoint - 1) / perPoint;
    flags |= SDL_WINDOW_RESIZABLE;
  } else {
    // Full screen is the window manager's to grant; with none (a bare X
    // server) the window is what SDL made, so make that the whole display.
    // The display's bounds also say which display full screen takes.
    SDL_GetDisplayBounds(o.display, &place);
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
  }
  const int savedErr = QuietStderr();  // EGL and its drivers load here on Wayland and the console
  sdl.window = SDL_CreateWindow("deskclock", place.x, place.y, place.w, place.h, flags);
  if (sdl.window != nullptr && !ShowsEveryColour(SDL_GetWindowPixelFormat(sdl.window))) {
    SDL_DestroyWindow(sdl.window);  // a visual of its own, other than the display's
    sdl.window = nullptr;
  }
  const int refused = sdl.window != nullptr && o.windowed ? ScaleRefusedByFrame(width, height) : -1;
  if (refused >= 0) {
    SDL_DestroyWindow(sdl.window);
    sdl.window = nullptr;
  }
  if (sdl.window != nullptr && !AttachPainter()) {
    SDL_DestroyWindow(sdl.window);  // nothing to show the picture in
    sdl.window = nullptr;
  }
  RestoreStderr(savedErr);
  if (sdl.window == nullptr) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    sdl.scaleRefusedInFrame = refused;
    return false;
  }
  SetWindowIcon(sdl.window);
  if (o.windowed) SDL_SetWindowMinimumSize(sdl.window, MinimumWindowWidth, MinimumWindowHeight);
  SDL_ShowCursor(o.windowed ? SDL_ENABLE : SDL_DISABLE);

  ListenTo(KeysAndWindowEvents);

  ResetShown();
  return true;
}

bool Open(int width, int height) {
  ArmConnectWatchdog(ConnectTimeoutMs);
  const bool open = OpenWindow(width, height);
  DisarmConnectWatchdog();
  if (open) StartStopWaker();
  return open;
}

// The window as the graphics library's display (the free functions above,
// named as the interface names them).
class SdlDisplay final : public host::Display {
 public:
  bool Open(int width, int height) const override { return ::Open(width, height); }
  void Close() const override { ::Close(); }
};

const SdlDisplay sdlDisplay;

int LargestScaleOf(bool windowed, int display) {
  SetHints(windowed, false);
  ArmConnectWatchdog(ConnectTimeoutMs);
  int scale = -1;
  if (InitVideo()) {
    scale = MaxScaleOnDisplay(display, windowed, 100);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  DisarmConnectWatchdog();
  return scale;
}

bool ListDisplays(std::vector<host::DisplayInfo>& displays) {
  displays.clear();
  SetHints(false, false);
  ArmConnectWatchdog(ConnectTimeoutMs);
  const bool open = InitVideo();
  const int count = open ? SDL_GetNumVideoDisplays() : 0;
  for (int i = 0; i < count; ++i) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(i, &bounds) != 0) bounds = {};
    const char* name = SDL_GetDisplayName(i);
    displays.push_back({name != nullptr ? name : "", bounds.x, bounds.y, bounds.w, bounds.h});
  }
  if (open) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  DisarmConnectWatchdog();
  return count > 0;
}

class SdlLiveHost final : public host::LiveHost {
 public:
  void Install(const host::DisplayOptions& options, long long clockOffsetSeconds) const override {
    sdl.options = options;
    sdl.clockOffsetSeconds = clockOffsetSeconds;
    sdl.scaleRefusedInFrame = -1;
    SetDisplay(&sdlDisplay);
    SetBackend(&backend);
  }
  int LargestScale(bool windowed, int display) const override { return LargestScaleOf(windowed, display); }
  bool Displays(std::vector<host::DisplayInfo>& displays) const override { return ListDisplays(displays); }
  int ScaleRefusedInFrame() const override { return sdl.scaleRefusedInFrame; }
};

const SdlLiveHost sdlLiveHost;

}  // namespace

const host::LiveHost& SdlHost() { return sdlLiveHost; }
