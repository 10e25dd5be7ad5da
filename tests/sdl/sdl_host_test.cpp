// The SDL host's parts against SDL itself, on its offscreen video driver:
// the keyboard's rules, which pixel formats show every colour, the monitors
// a given window's pictures go on, what the window surface shows after
// damage, a palette change and a failed lock, the wait's limit and the
// keyboard buffer behind the events.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "app/startup.h"
#include "platform/graph/graph_host.h"
#include "platform/host/host.h"
#include "platform/sdl/given_window.h"
#include "platform/sdl/sdl_host.h"
#include "platform/sdl/sdl_painters.h"
#include "platform/sdl/sdl_window.h"
#include "support/test_support.h"

namespace {

SDL_Keysym Key(SDL_Keycode sym, SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN, Uint16 mod = KMOD_NONE) {
  SDL_Keysym key{};
  key.sym = sym;
  key.scancode = scancode;
  key.mod = mod;
  return key;
}

TEST(SdlKeysTest, KeystrokesAreAsciiAndCtrlLettersControlCodes) {
  struct Case {
    SDL_Keysym key;
    char keystroke;
  };
  const Case cases[] = {
      {Key('a'), 'a'},
      {Key('q'), 'q'},
      {Key(SDLK_SPACE), ' '},
      {Key(SDLK_ESCAPE), 27},
      {Key(SDLK_RETURN), '\r'},
      {Key(SDLK_KP_ENTER), '\r'},
      {Key('a', SDL_SCANCODE_A, KMOD_LCTRL), 1},
      {Key('z', SDL_SCANCODE_Z, KMOD_RCTRL), 26},
      {Key('5', SDL_SCANCODE_5, KMOD_LCTRL), '5'},  // Ctrl with a digit has no control code
      {Key(SDLK_F1), 0},                            // no character at all
      {Key(SDLK_LEFT), 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KeystrokeByte(sdl::SdlPressedKey(c.key)), c.keystroke) << "sym " << c.key.sym;
}

TEST(SdlKeysTest, ModifiersAloneAreNoKeystrokeBySymOrScancode) {
  struct Case {
    SDL_Keysym key;
    bool modifier;
  };
  const Case cases[] = {
      {Key(SDLK_LCTRL, SDL_SCANCODE_LCTRL), true},
      {Key(SDLK_RSHIFT, SDL_SCANCODE_RSHIFT), true},
      {Key(SDLK_LALT, SDL_SCANCODE_LALT), true},
      {Key(SDLK_RGUI, SDL_SCANCODE_RGUI), true},
      {Key(SDLK_MODE, SDL_SCANCODE_MODE), true},
      {Key(SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR), true},
      {Key(SDLK_MENU, SDL_SCANCODE_MENU), true},
      // Caps Lock remapped to Ctrl: the scan code is Caps Lock's, the key Ctrl's.
      {Key(SDLK_LCTRL, SDL_SCANCODE_CAPSLOCK), true},
      {Key(SDLK_CAPSLOCK, SDL_SCANCODE_A), true},
      // A modifier key the keymap gives no key code: its scan code says it.
      {Key(SDLK_UNKNOWN, SDL_SCANCODE_CAPSLOCK), true},
      {Key(SDLK_UNKNOWN, SDL_SCANCODE_RCTRL), true},
      {Key('a', SDL_SCANCODE_A), false},
      {Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), false},
      {Key(SDLK_F11, SDL_SCANCODE_F11), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KindOf(sdl::SdlPressedKey(c.key).key) == KeyKind::Modifier, c.modifier) << "sym " << c.key.sym;
}

// The rule of keys.h over SDL's key codes: what the layout names the key
// wins over where it lies, and a key it names nothing is taken by its place.
TEST(SdlKeysTest, OnlyKeystrokesEndTheClockAndF11AltEnterSwitchTheWindow) {
  struct Case {
    SDL_Keysym key;
    KeyKind kind;
    bool toggles;
  };
  const Case cases[] = {
      {Key('a', SDL_SCANCODE_A), KeyKind::Keystroke, false},
      {Key(0xE4, SDL_SCANCODE_APOSTROPHE), KeyKind::Keystroke, false},  // a German layout's key
      {Key('a', SDL_SCANCODE_VOLUMEUP), KeyKind::Keystroke, false},     // the volume key made a letter
      {Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), KeyKind::Keystroke, false},
      {Key(SDLK_F1, SDL_SCANCODE_F1), KeyKind::Keystroke, false},
      {Key(SDLK_LEFT, SDL_SCANCODE_LEFT), KeyKind::Keystroke, false},
      {Key(SDLK_KP_5, SDL_SCANCODE_KP_5), KeyKind::Keystroke, false},
      {Key(SDLK_PAUSE, SDL_SCANCODE_PAUSE), KeyKind::Keystroke, false},
      {Key(SDLK_F11, SDL_SCANCODE_F11), KeyKind::Keystroke, true},
      {Key(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT), KeyKind::Keystroke, true},
      {Key(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_RALT), KeyKind::Keystroke, true},
      {Key(SDLK_RETURN, SDL_SCANCODE_RETURN), KeyKind::Keystroke, false},
      {Key(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LCTRL), KeyKind::Keystroke, false},
      {Key(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT), KeyKind::Modifier, false},
      {Key(SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN), KeyKind::NotAKeystroke, false},
      {Key(SDLK_SYSREQ, SDL_SCANCODE_SYSREQ), KeyKind::NotAKeystroke, false},
      {Key(SDLK_VOLUMEUP, SDL_SCANCODE_VOLUMEUP), KeyKind::NotAKeystroke, false},
      {Key(SDLK_MUTE, SDL_SCANCODE_MUTE), KeyKind::NotAKeystroke, false},
      {Key(SDLK_AUDIOPLAY, SDL_SCANCODE_AUDIOPLAY), KeyKind::NotAKeystroke, false},
      {Key(SDLK_BRIGHTNESSUP, SDL_SCANCODE_BRIGHTNESSUP), KeyKind::NotAKeystroke, false},
      {Key(SDLK_POWER, SDL_SCANCODE_POWER), KeyKind::NotAKeystroke, false},
      {Key(SDLK_SLEEP, SDL_SCANCODE_SLEEP), KeyKind::NotAKeystroke, false},
      {Key(SDLK_AC_HOME, SDL_SCANCODE_AC_HOME), KeyKind::NotAKeystroke, false},
      {Key(SDLK_EJECT, SDL_SCANCODE_EJECT), KeyKind::NotAKeystroke, false},
      // The volume key at a place SDL gives another key's code.
      {Key(SDLK_VOLUMEDOWN, SDL_SCANCODE_F12), KeyKind::NotAKeystroke, false},
      {Key(SDLK_UNKNOWN, SDL_SCANCODE_F12), KeyKind::Keystroke, false},
      {Key(SDLK_UNKNOWN, SDL_SCANCODE_VOLUMEUP), KeyKind::NotAKeystroke, false},
      {Key(SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN), KeyKind::NotAKeystroke, false},  // nothing names it
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KindOf(sdl::SdlPressedKey(c.key).key), c.kind)
        << "sym " << c.key.sym << " scancode " << c.key.scancode;
    EXPECT_EQ(IsFullScreenToggle(sdl::SdlPressedKey(c.key)), c.toggles) << "sym " << c.key.sym;
  }
}

// At five bits a channel the themes' shades, 2 of 64 apart, stay distinct;
// at four they merge, and a palette format has no colours of its own.
TEST(SdlColourTest, EveryColourShowsAtFiveBitsAChannelOrMore) {
  struct Case {
    Uint32 format;
    bool shows;
  };
  const Case cases[] = {
      {SDL_PIXELFORMAT_RGB888, true},      {SDL_PIXELFORMAT_ARGB8888, true}, {SDL_PIXELFORMAT_BGR888, true},
      {SDL_PIXELFORMAT_RGB565, true},      {SDL_PIXELFORMAT_RGB555, true},   {SDL_PIXELFORMAT_RGB24, true},
      {SDL_PIXELFORMAT_ARGB2101010, true},  // a 30-bit X display's: SDL's Rloss wraps there
      {SDL_PIXELFORMAT_RGB444, false},     {SDL_PIXELFORMAT_RGB332, false},  {SDL_PIXELFORMAT_INDEX8, false},
      {SDL_PIXELFORMAT_UNKNOWN, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sdl::ShowsEveryColour(c.format), c.shows) << SDL_GetPixelFormatName(c.format);
}

// The pixel values a host paints with are SDL's own for every format the
// clock accepts.
TEST(SdlColourTest, PixelValuesAreWhatSdlMapsTheColoursTo) {
  for (const Uint32 f : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_BGR888,
                         SDL_PIXELFORMAT_RGB565, SDL_PIXELFORMAT_RGB555}) {
    SDL_PixelFormat* format = SDL_AllocFormat(f);
    ASSERT_NE(format, nullptr);
    for (const Rgb6 c : {Rgb6{0, 0, 0}, Rgb6{63, 63, 63}, Rgb6{42, 21, 0}, Rgb6{1, 2, 3}, Rgb6{33, 62, 17}}) {
      EXPECT_EQ(PixelValueOf(c, {format->Rmask, format->Gmask, format->Bmask, format->Amask}),
                SDL_MapRGB(format, Intensity8(c.red), Intensity8(c.green), Intensity8(c.blue)))
          << SDL_GetPixelFormatName(f) << " " << int{c.red} << "," << int{c.green} << "," << int{c.blue};
    }
    SDL_FreeFormat(format);
  }
}

// A picture on each monitor a given window covers; a mirror that overlaps
// one already taken (the primary comes first) adds none.
TEST(SdlGivenWindowTest, OnePictureAMonitorAndMirrorsAddNone) {
  struct Case {
    const char* name;
    std::vector<PixelRect> monitors;
    std::vector<PixelRect> areas;
  };
  const PixelRect window{0, 0, 3200, 1200};
  const Case cases[] = {
      {"no monitors: the whole window", {}, {{0, 0, 3200, 1200}}},
      {"two side by side",
       {{0, 0, 1920, 1200}, {1920, 0, 1280, 1024}},
       {{0, 0, 1920, 1200}, {1920, 0, 1280, 1024}}},
      {"a smaller mirror of the primary", {{0, 0, 1920, 1200}, {0, 0, 1280, 1024}}, {{0, 0, 1920, 1200}}},
      {"a larger mirror after the primary", {{0, 0, 1280, 1024}, {0, 0, 1920, 1200}}, {{0, 0, 1280, 1024}}},
      {"a monitor off the window", {{0, 0, 1920, 1200}, {4000, 0, 800, 600}}, {{0, 0, 1920, 1200}}},
      {"cut to the window", {{-100, 100, 1920, 1200}}, {{0, 100, 1820, 1100}}},
      {"none meets it: the whole window", {{5000, 5000, 10, 10}}, {{0, 0, 3200, 1200}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PixelRect areas[sdl::MostAreas];
    const int count = sdl::AreasOnMonitors(window, c.monitors.data(), static_cast<int>(c.monitors.size()),
                                           areas, sdl::MostAreas);
    ASSERT_EQ(count, static_cast<int>(c.areas.size()));
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(areas[i].x, c.areas[i].x);
      EXPECT_EQ(areas[i].y, c.areas[i].y);
      EXPECT_EQ(areas[i].width, c.areas[i].width);
      EXPECT_EQ(areas[i].height, c.areas[i].height);
    }
  }
}

// A window surface painter whose lock is refused while `refuse` is set, and
// whose updates of the window fail while `failUpdates` is.
class RefusingPainter final : public sdl::SurfacePainter {
 public:
  bool refuse = false, failUpdates = false;

 protected:
  bool Lock(SDL_Surface* surface) override { return !refuse && SurfacePainter::Lock(surface); }
  bool Update(const SDL_Rect rects[], int count, bool whole) override {
    return !failUpdates && SurfacePainter::Update(rects, count, whole);
  }
};

// A window surface painter that paints whole pictures in bands of 7 rows,
// each sent on its own, as the X11 painter does in bands of its own size.
class BandedPainter final : public sdl::SurfacePainter {
 protected:
  int BandRows(const sdl::PixelMemory& /*memory*/) const override { return 7; }
};

// The clock's screen in a real SDL window of 640 x 480 at scale 1 on the
// offscreen driver, opened through the host as InitGraph opens it.
class SdlWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    InstallThrowingHalt();
    SetDisplay(nullptr);
    CloseGraph();
    ResetServices();
    SdlHost().Install({.windowed = true, .scale = 1}, 0);
    RegisterBuiltins();
    InitClockScreen();
    ASSERT_NE(sdl::win.window, nullptr);
  }
  void TearDown() override {
    CloseGraph();
    SetDisplay(nullptr);
    SetBackend(nullptr);
  }

  // True when the window surface shows the screen exactly as it is now.
  static bool SurfaceShowsTheScreen() {
    SDL_Surface* surface = SDL_GetWindowSurface(sdl::win.window);
    if (surface == nullptr || surface->w != ScreenWidth() || surface->h != ScreenHeight()) return false;
    const SDL_PixelFormat& f = *surface->format;
    const uint8_t* screen = ScreenPixels();
    for (int y = 0; y < surface->h; ++y) {
      for (int x = 0; x < surface->w; ++x) {
        Uint32 value = 0;
        SDL_memcpy(
            &value,
            static_cast<const uint8_t*>(surface->pixels) + ptrdiff_t{y} * surface->pitch + ptrdiff_t{x} * 4,
            4);
        const Rgb6 c = ShownColour(screen[ptrdiff_t{y} * ScreenWidth() + x]);
        if ((value & ~f.Amask) !=
            (SDL_MapRGB(&f, Intensity8(c.red), Intensity8(c.green), Intensity8(c.blue)) & ~f.Amask))
          return false;
      }
    }
    return true;
  }
};

// Each painter, after a drawing, a palette change and a refused lock: the
// window shows the screen. Damage taken before a refused lock and then
// forgotten, or a palette change not repainted, leaves old pixels behind.
TEST_F(SdlWindowTest, ThePaintersShowTheScreenThroughDamagePaletteAndARefusedLock) {
  ASSERT_EQ(SDL_GetWindowSurface(sdl::win.window)->format->BytesPerPixel, 4);
  enum Kind { Surface, Renderer };
  for (const Kind kind : {Surface, Renderer}) {
    SCOPED_TRACE(kind == Surface ? "window surface" : "renderer");
    RefusingPainter* refusing = nullptr;
    if (kind == Surface) {
      auto painter = std::make_unique<RefusingPainter>();
      refusing = painter.get();
      sdl::win.painter = std::move(painter);
    } else {
      // SDL's software renderer draws into the window surface, where the
      // test reads what the window shows.
      SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
      auto painter = std::make_unique<sdl::RendererPainter>();
      ASSERT_TRUE(painter->Attach(sdl::win.window));
      sdl::win.painter = std::move(painter);
    }
    sdl::win.pending.whole = true;
    sdl::win.painter->Show();
    EXPECT_TRUE(SurfaceShowsTheScreen()) << "the first showing";

    SetFillStyle(SolidFill, 4);
    Bar(100, 100, 180, 150);
    sdl::win.painter->Show();
    EXPECT_TRUE(SurfaceShowsTheScreen()) << "after a bar";

    SetRGBPalette(static_cast<int16_t>(RegisterOfColour(4)), 10, 50, 20);  // no pixel changes
    sdl::win.painter->Show();
    EXPECT_TRUE(SurfaceShowsTheScreen()) << "after a palette change";

    if (refusing != nullptr) {
      SetFillStyle(SolidFill, 2);
      Bar(300, 200, 340, 260);
      refusing->refuse = true;
      sdl::win.painter->Show();  // nothing painted, nothing forgotten
      refusing->refuse = false;
      SetFillStyle(SolidFill, 9);
      Bar(20, 400, 30, 410);  // more damage elsewhere
      sdl::win.painter->Show();
      EXPECT_TRUE(SurfaceShowsTheScreen()) << "after a refused lock";

      // An update SDL fails has shown nothing: the damage stays, to be sent
      // again, and goes once an update has sent it.
      Bar(200, 20, 230, 40);
      refusing->failUpdates = true;
      sdl::win.painter->Show();
      EXPECT_GT(sdl::win.pending.area.width, 0) << "damage forgotten after a failed update";
      refusing->failUpdates = false;
      sdl::win.painter->Show();
      EXPECT_EQ(sdl::win.pending.area.width, 0) << "damage kept after it was sent";
    }
  }
}

// A picture painted whole in bands of rows is the picture painted at once,
// pixel for pixel, at every kind of placement: a whole scale with margins,
// filled between scales (seams mixed across a band's edge), scaled down.
TEST_F(SdlWindowTest, BandsPaintThePictureAsItIsPaintedAtOnce) {
  struct Case {
    int width, height;
    bool fill;
  };
  const Case cases[] = {{640, 480, false}, {1001, 703, false}, {1001, 703, true}, {437, 291, false}};
  SetFillStyle(SolidFill, 9);
  Bar(20, 400, 30, 410);  // a drawing of the clock's own on the scene
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << (c.fill ? " filled" : ""));
    sdl::win.options.fill = c.fill;
    SDL_SetWindowSize(sdl::win.window, c.width, c.height);
    std::vector<uint8_t> shown[2];
    for (int banded = 0; banded < 2; ++banded) {
      if (banded != 0) {
        sdl::win.painter = std::make_unique<BandedPainter>();
      } else {
        sdl::win.painter = std::make_unique<sdl::SurfacePainter>();
      }
      SDL_Surface* surface = SDL_GetWindowSurface(sdl::win.window);
      ASSERT_NE(surface, nullptr);
      SDL_memset(surface->pixels, 0x5A,
                 static_cast<size_t>(surface->pitch) * surface->h);  // no black left over
      sdl::win.pending.whole = true;
      sdl::win.painter->Show();
      ASSERT_EQ(surface->w, c.width);
      const auto* pixels = static_cast<const uint8_t*>(surface->pixels);
      shown[banded].assign(pixels, pixels + static_cast<ptrdiff_t>(surface->pitch) * surface->h);
    }
    EXPECT_TRUE(shown[0] == shown[1]) << "got a different picture in bands";
  }
  sdl::win.options.fill = false;
}

// The wait ends at maxMs while Ctrl is held, not at the next second; and
// keys that come as events land in the keyboard buffer, which holds 16.
TEST_F(SdlWindowTest, TheWaitEndsAtMaxMsAndTheBufferHoldsSixteenKeys) {
  host::Backend& backend = sdl::Backend();
  // Start well inside a second, so that only maxMs can end the wait.
  LocalTime last = backend.Now();
  while (last.hundredths >= 50) {
    SDL_Delay(10);
    last = backend.Now();
  }
  const auto start = std::chrono::steady_clock::now();
  backend.PresentAndWait(last, 30);
  const auto spent = std::chrono::steady_clock::now() - start;
  const LocalTime after = backend.Now();
  EXPECT_GE(spent, std::chrono::milliseconds(29));
  EXPECT_EQ(after.second, last.second) << "the wait ran on to the next second";

  for (int i = 0; i < 20; ++i) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(sdl::win.window);
    e.key.keysym = Key('a' + i, static_cast<SDL_Scancode>(SDL_SCANCODE_A + i));
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  close.window.windowID = SDL_GetWindowID(sdl::win.window);
  backend.Poll();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(ReadKey(), 'a' + i);
  EXPECT_EQ(ReadKey(), 0) << "a full buffer drops the keys after the 16th";

  // A close is one Esc, however many events say it.
  ASSERT_EQ(SDL_PushEvent(&close), 1);
  ASSERT_EQ(SDL_PushEvent(&close), 1);
  backend.Poll();
  EXPECT_EQ(ReadKey(), 27);
  EXPECT_EQ(ReadKey(), 0);
}

}  // namespace
