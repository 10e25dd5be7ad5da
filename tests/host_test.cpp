// The clock driven through the host contract by the memory host: what it
// shows must be the screen, whatever the run did, and the contract's rules
// (damage kept until shown, a palette change repaints, an opening refused
// for a reason the user can mend) must hold end to end.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/startup.h"
#include "common/clock_state.h"
#include "platform/host/host.h"
#include "platform/host/template_host.h"
#include "platform/os/stop_signals.h"
#include "support/test_support.h"

namespace {

using host::MemoryHost;
using host::TheMemoryHost;

// The whole picture as the memory host should show it now: the screen
// painted afresh.
std::vector<uint32_t> FreshPicture() {
  const MemoryHost& m = TheMemoryHost();
  std::vector<uint32_t> pixels(m.pixels.size(), 0);
  uint32_t values[16];
  for (int c = 0; c < 16; ++c) values[c] = PixelValueOf(ShownColour(c), {0xFF0000, 0x00FF00, 0x0000FF});
  const PixelTarget target{reinterpret_cast<uint8_t*>(pixels.data()),
                           m.width,
                           m.height,
                           m.width * 4,
                           4,
                           0xFF0000,
                           0x00FF00,
                           0x0000FF};
  PaintWholeTarget(target, ScreenPixels(), ScreenWidth(), ScreenHeight(), values, 0);
  return pixels;
}

struct Outcome {
  int code;
  std::string err;
};

Outcome Deskclock(const std::vector<std::string>& args) {
  std::vector<const char*> argv{"deskclock"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  ResetClockState();  // each run here is a fresh start, as a process is
  InstallThrowingHalt();
  int code = 0;
  try {
    code = DeskclockMain(static_cast<int>(argv.size()), argv.data(), host::MemoryLiveHost(), out, err);
  } catch (const HaltCalled& halt) {
    code = halt.code;
  }
  SetBackend(nullptr);
  SetDisplay(nullptr);
  return {code, err.str()};
}

class HostTest : public testing::Test {
 protected:
  void SetUp() override {
    // Other suites leave their screen open: closed here, not through the
    // memory host.
    SetDisplay(nullptr);
    CloseGraph();
    TheMemoryHost() = MemoryHost{};
    ResetServices();
  }
  void TearDown() override { TheMemoryHost() = MemoryHost{}; }
};

// Each script runs the clock until a key, and at every wait whose showing
// succeeded the picture shown must be the screen: damage that was not
// reported, a palette change not repainted, or damage forgotten after a
// failed showing all leave old pixels behind.
TEST_F(HostTest, WhatIsShownIsTheScreenAtEveryWait) {
  struct Script {
    const char* name;
    std::vector<std::string> args;
    int ctrlFrom, ctrlUntil;       // waits Ctrl is held in (themes step)
    std::vector<int> failShowsAt;  // waits whose showing fails
  };
  const Script scripts[] = {
      {"full screen", {}, 0, 0, {}},
      {"a window at scale 2", {"--window", "--scale", "2"}, 0, 0, {}},
      {"Ctrl steps the themes", {}, 3, 40, {}},
      {"a failed showing is made good", {}, 0, 0, {2, 3, 7}},
      {"themes and failures", {"--window"}, 3, 30, {4, 5, 12, 20}},
  };
  for (const Script& s : scripts) {
    SCOPED_TRACE(s.name);
    MemoryHost& m = TheMemoryHost();
    m = MemoryHost{};
    m.keys = {{45, KeyFromKeysym('q', false, false)}};
    m.ctrlFromWait = s.ctrlFrom;
    m.ctrlUntilWait = s.ctrlUntil;
    int checked = 0, shows = 0;
    m.afterShow = [&] {
      const int next = m.waits + 1;  // the wait this showing opened
      for (int at : s.failShowsAt)
        if (at == next + 1) m.failShows = 1;  // the next one fails
      if (m.shows == shows) return;           // this one failed: the old picture stays
      shows = m.shows;
      ASSERT_EQ(m.pixels, FreshPicture()) << "at wait " << next;
      ++checked;
    };
    const Outcome run = Deskclock(s.args);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(m.opens, 1);
    EXPECT_EQ(m.closes, 1);
    EXPECT_EQ(m.waits, 45);
    EXPECT_GT(checked, 30);  // a wait that changed nothing shows nothing
  }
}

// An opening refused for the window's frame is the user's to mend: the
// command line says so and ends with 2; any other failed opening is 1.
TEST_F(HostTest, AnOpeningRefusedForTheFrameIsBadUsage) {
  TheMemoryHost().frameHeight = 100;  // scale 2 fits the display, not with the frame
  const Outcome refused = Deskclock({"--window", "--scale", "2"});
  EXPECT_EQ(refused.code, ExitBadUsage);
  EXPECT_NE(refused.err.find("--scale: 2 is too large; at most 1 fits this screen with the window's frame"),
            std::string::npos)
      << refused.err;

  TheMemoryHost() = MemoryHost{};
  TheMemoryHost().displayWidth = 0;  // no picture fits: the opening fails for another reason
  const Outcome failed = Deskclock({"--window"});
  EXPECT_EQ(failed.code, 1);
  EXPECT_EQ(failed.err, "");
}

// The template as a new host copies it: the picture where --scale, --fill
// and --window put it, on its display or in a window sized to it.
TEST_F(HostTest, TheTemplatePlacesThePictureAsTheOptionsSay) {
  struct Case {
    std::vector<std::string> args;
    int width, height;  // what it shows: the display, or the window
    Placement at;
  };
  const Case cases[] = {
      {{}, 1000, 700, {1, 180, 110}},
      {{"--fill"}, 1000, 700, {0, 33, 0, 933, 700}},
      {{"--window"}, 640, 480, {1, 0, 0}},
      {{"--window", "--fill"}, 933, 700, {0, 0, 0, 933, 700}},
      {{"--window", "--geometry", "800x500"}, 800, 500, {1, 80, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    MemoryHost& m = TheMemoryHost();
    m = MemoryHost{};
    m.displayWidth = 1000;
    m.displayHeight = 700;
    m.keys = {{3, KeyFromKeysym('q', false, false)}};
    const Outcome run = Deskclock(c.args);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(m.width, c.width);
    EXPECT_EQ(m.height, c.height);
    EXPECT_EQ(m.at.scale, c.at.scale);
    EXPECT_EQ(m.at.left, c.at.left);
    EXPECT_EQ(m.at.top, c.at.top);
    if (c.at.scale == 0) {
      EXPECT_EQ(m.at.width, c.at.width);
      EXPECT_EQ(m.at.height, c.at.height);
    }
  }
}

// The key rule, the toggle and one close, through the template: keys that
// are no keystroke leave the clock running, F11 and Alt+Enter switch a
// window to full screen and back, and a window closed twice is one Esc.
TEST_F(HostTest, TheTemplateKeepsTheKeysTheToggleAndOneClose) {
  const PressedKey q = KeyFromKeysym('q', false, false);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<MemoryHost::Key> keys;
    int closeAt;
    int endsAt;       // the wait the clock ends at
    bool fullScreen;  // as it ends
  };
  const Case cases[] = {
      {"volume, Print, Shift and Kana run on",
       {},
       {{2, KeyFromKeysym(0x1008FF13, false, false)},
        {3, KeyFromKeysym(0xFF61, false, false)},
        {4, KeyFromKeysym(0xFFE1, false, false)},
        {5, KeyFromKeysym(0xFF2D, false, false)},
        {7, q}},
       0,
       7,
       true},
      {"F11 in a window", {"--window"}, {{3, KeyFromKeysym(0xFFC8, false, false)}, {6, q}}, 0, 6, true},
      {"F11 and Alt+Enter: back",
       {"--window"},
       {{3, KeyFromKeysym(0xFFC8, false, false)}, {4, KeyFromKeysym(0xFF0D, false, true)}, {6, q}},
       0,
       6,
       false},
      {"F11 full screen is a keystroke", {}, {{3, KeyFromKeysym(0xFFC8, false, false)}}, 0, 3, true},
      {"a window closed twice: one Esc", {"--window"}, {}, 4, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryHost& m = TheMemoryHost();
    m = MemoryHost{};
    m.keys = c.keys;
    m.closeAtWait = c.closeAt;
    const Outcome run = Deskclock(c.args);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(m.waits, c.endsAt);
    EXPECT_EQ(m.fullScreen, c.fullScreen);
    if (c.fullScreen) {
      EXPECT_EQ(m.width, m.displayWidth);
    }
    EXPECT_FALSE(KeyPressed()) << "a second Esc was left in the keyboard buffer";
  }
}

// A stop signal while the template's screen is open: the screen is handed
// back (closed) first, then the process dies of that signal. Windows has no
// death by a signal (its stop requests end the clock with an exit code), so
// the Windows build of this suite leaves it out.
#ifndef _WIN32
TEST(HostDeathTest, AStopSignalClosesTheScreenThenKillsTheClock) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        InstallStopSignals();
        MemoryHost& m = TheMemoryHost();
        m = MemoryHost{};
        m.afterShow = [&m] {
          if (m.waits == 3) std::raise(SIGTERM);
        };
        m.afterClose = [] { std::fputs("screen closed\n", stderr); };
        Deskclock({});
        std::fputs("ran on\n", stderr);
        std::exit(0);
      },
      testing::KilledBySignal(SIGTERM), "screen closed");
}
#endif

// Without a host's backend the clock still sleeps in its wait instead of
// spinning: the local clock's wait is never empty.
TEST_F(HostTest, TheDefaultBackendSleeps) {
  SetBackend(nullptr);
  uint16_t h = 0, m = 0, s = 0, c = 0;
  GetTime(h, m, s, c);
  GetTime(h, m, s, c);
  SetCtrlHeld(true);  // at most CtrlStepMs, so that the test stays short
  const auto start = std::chrono::steady_clock::now();
  ReadShiftState();
  const auto spent = std::chrono::steady_clock::now() - start;
  SetCtrlHeld(false);
  // Unless the second turned between the readings, it slept at least 1 ms.
  uint16_t h2 = 0, m2 = 0, s2 = 0;
  GetTime(h2, m2, s2, c);
  if (s2 == s) {
    EXPECT_GE(spent, std::chrono::milliseconds(1));
  }
}

}  // namespace
