// A month of clock time through the run loop, as a desk clock lives it: every
// midnight and noon, stretches of ordinary seconds, long stretches seen only
// every 37 seconds, and the clock set back and forward by an hour. After every
// pass the screen must be exactly the picture of that moment, and the
// process's memory must not grow.
#include <gtest/gtest.h>

#include <malloc.h>  // mallinfo2: the heap in use

#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "app/run_loop.h"
#include "common/calendar.h"  // CalendarSeconds
#include "common/clock_state.h"
#include "face/date_panel.h"
#include "face/face.h"
#include "hands/hands.h"
#include "platform/graph/graph_host.h"
#include "platform/host/services_host.h"
#include "scene/scene.h"
#include "support/test_support.h"

#if defined(__SANITIZE_ADDRESS__)
#define DESKCLOCK_SANITIZED_HEAP 1  // its allocator keeps freed blocks aside: memory is not comparable
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DESKCLOCK_SANITIZED_HEAP 1
#endif
#endif

namespace {

using Screen = std::vector<uint8_t>;

// A line of /proc/self/status in KiB, such as "VmRSS:" or "RssAnon:".
long StatusKiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(field.size()));
  return -1;
}

size_t HeapInUse() { return mallinfo2().uordblks; }

// What one hand adds to the screen in XOR mode: pixel index and XOR value.
struct XorPixel {
  uint32_t index;
  uint8_t value;
};
using HandImage = std::vector<XorPixel>;

// The reference the run loop is checked against, built apart from it: the
// picture under the hands with a date panel written fresh for the moment,
// and each hand's XOR image, found once per position by drawing it over the
// screen and taking it off again.
class Reference {
 public:
  explicit Reference(const Screen& face) : face_(face), base_(face.size()), scratch_(face.size()) {}

  // The XOR images of every position the hands can take; the run then adds
  // nothing to the caches.
  void LearnEveryHand() {
    ScriptedClock& clock = TestClock();
    const LocalTime saved = clock.now;
    SetWriteMode(XORPut);
    for (int hour = 0; hour < 24; ++hour)
      for (int minute = 0; minute < 60; ++minute)
        for (int second = 0; second < 60; second += hour == 0 && minute == 0 ? 1 : 60) {
          clock.Set(saved.year, saved.month, saved.day, hour, minute, second);
          HandPoints h{};
          ComputeHands(h);
          Hands(h);
        }
    SetWriteMode(CopyPut);
    clock.now = saved;
  }

  // Whether the screen is the picture of `moment`; otherwise why not.
  testing::AssertionResult Check(const LocalTime& moment) {
    const PanelKey key{moment.year, moment.month, moment.day, moment.hour >= 12};
    if (key != panel_) MakeBase(moment, key);
    ScriptedClock& clock = TestClock();
    const LocalTime now = clock.now;
    clock.now = moment;
    HandPoints h{};
    ComputeHands(h);
    clock.now = now;
    const HandImage* images[3] = {};
    Hands(h, images);

    for (const HandImage* image : images) Apply(*image);
    testing::AssertionResult result = SameScreen(LiveScreen(), base_);
    for (const HandImage* image : images) Apply(*image);
    return result;
  }

  size_t HandsLearnt() const { return hands_.size(); }

 private:
  using PanelKey = std::tuple<int, int, int, bool>;
  using HandKey = std::tuple<int, int32_t, int32_t, int32_t, int32_t>;

  void Apply(const HandImage& image) {
    for (const XorPixel& p : image) base_[p.index] ^= p.value;
  }

  // The face with the panel for `moment`, written in copy mode on a screen
  // without hands; the screen, the clock and the panel record are put back.
  void MakeBase(const LocalTime& moment, const PanelKey& key) {
    std::memcpy(scratch_.data(), ScreenPixels(), scratch_.size());
    const PanelContents panel = ShownPanel;
    ScriptedClock& clock = TestClock();
    const LocalTime now = clock.now;
    clock.now = moment;
    RestoreScreen(face_);
    SetWriteMode(CopyPut);
    ShowDate();
    SetWriteMode(XORPut);
    std::memcpy(base_.data(), ScreenPixels(), base_.size());
    RestoreScreen(scratch_);
    clock.now = now;
    ShownPanel = panel;
    panel_ = key;
  }

  // One hand, two lines from the centre, as the run loop draws it.
  const HandImage& Hand(int kind, int32_t tipX, int32_t tipY, int32_t tailX, int32_t tailY) {
    const HandKey key{kind, tipX, tipY, tailX, tailY};
    auto found = hands_.find(key);
    if (found != hands_.end()) return found->second;

    std::memcpy(scratch_.data(), ScreenPixels(), scratch_.size());
    auto draw = [&] {
      SetColor(kind == 2 ? SecondHandColor : HandColor);
      SetLineStyle(SolidLn, 1, kind == 2 ? NormWidth : ThickWidth);
      const int16_t cx = static_cast<int16_t>(ClockCenterX), cy = static_cast<int16_t>(ClockCenterY);
      Line(cx, cy, static_cast<int16_t>(tipX), static_cast<int16_t>(tipY));
      Line(cx, cy, static_cast<int16_t>(tailX), static_cast<int16_t>(tailY));
    };
    draw();
    HandImage image;
    const uint8_t* p = ScreenPixels();
    for (size_t i = 0; i < scratch_.size(); ++i)
      if (p[i] != scratch_[i])
        image.push_back({static_cast<uint32_t>(i), static_cast<uint8_t>(p[i] ^ scratch_[i])});
    draw();
    EXPECT_TRUE(SameScreen(LiveScreen(), scratch_)) << "a hand drawn twice left a trace";
    return hands_.emplace(key, std::move(image)).first->second;
  }

  void Hands(const HandPoints& h, const HandImage* out[3] = nullptr) {
    const HandImage& hour = Hand(0, h.Hour.Tip.x, h.Hour.Tip.y, h.Hour.Tail.x, h.Hour.Tail.y);
    const HandImage& minute = Hand(1, h.Minute.Tip.x, h.Minute.Tip.y, h.Minute.Tail.x, h.Minute.Tail.y);
    const HandImage& second = Hand(2, h.Second.Tip.x, h.Second.Tip.y, h.Second.Tail.x, h.Second.Tail.y);
    if (out != nullptr) {
      out[0] = &hour;
      out[1] = &minute;
      out[2] = &second;
    }
  }

  const Screen& face_;
  Screen base_, scratch_;
  PanelKey panel_{-1, -1, -1, false};
  std::map<HandKey, HandImage> hands_;
};

// How the clock moves at each wait: ordinary seconds around midnight and
// noon and for ten minutes a day, 37 seconds at a time otherwise (a step
// prime to 60, so every second and minute position comes round), and a few
// changes of the clock. No step is a whole number of minutes: every step
// changes the second, so every wait ends with a pass.
class MonthScript {
 public:
  static constexpr int Days = 30;

  explicit MonthScript(ScriptedClock& clock) : clock_(clock), start_(CalendarSeconds(clock.now)) {}

  // False when the month is over.
  bool Step() {
    const long long t = CalendarSeconds(clock_.now);
    const long long day = (t - start_) / 86400;
    if (day >= Days) return false;
    const int second = clock_.now.hour * 3600 + clock_.now.minute * 60 + clock_.now.second;
    if (day == 9 && !setBack_ && second >= 2 * 3600) {  // summer time ends: back an hour
      setBack_ = true;
      clock_.Advance(-3599);
      return true;
    }
    if (day == 19 && !setForward_ && second >= 2 * 3600) {  // summer time starts
      setForward_ = true;
      clock_.Advance(3599);
      return true;
    }
    if (day == 24 && !overMidnight_ && second >= 25) {  // corrected back over midnight
      overMidnight_ = true;
      clock_.Advance(-(40 * 60 + 1));
      return true;
    }
    const int window = static_cast<int>((day * 5) % 24) * 3600 + 20 * 60;  // ten minutes of seconds
    const int starts[] = {0, 12 * 3600 - 10, window, 86400 - 10};
    const int lengths[] = {10, 20, 600, 10};
    long long step = 37;
    for (int i = 0; i < 4; ++i) {
      if (second >= starts[i] && second < starts[i] + lengths[i]) step = 1;
      if (second < starts[i] && starts[i] - second < step) step = starts[i] - second;
    }
    clock_.Advance(step);
    return true;
  }

 private:
  ScriptedClock& clock_;
  long long start_;
  bool setBack_ = false, setForward_ = false, overMidnight_ = false;
};

TEST(LongRunTest, AMonthOfClockTimeDrawsEveryPassExactlyAndKeepsMemoryFlat) {
  OpenClockScreen();
  DrawScene();
  DrawClockFace();
  const Screen face = Snapshot();
  ScriptedClock& clock = TestClock();
  clock.Set(2024, 2, 10, 21, 40, 3);  // over the end of a leap February

  Reference reference(face);
  reference.LearnEveryHand();
  const size_t handsLearnt = reference.HandsLearnt();

  MonthScript script(clock);
  long passes = 0, failures = 0;
  // Taken in the same place a day in and at the end: the heap in use, the
  // anonymous resident memory (heap and stacks, where a leak would show) and
  // all resident memory (with the code pages a first midnight pages in).
  struct Memory {
    size_t heap;
    long anon, resident;
  };
  auto measure = [] { return Memory{HeapInUse(), StatusKiB("RssAnon:"), StatusKiB("VmRSS:")}; };
  Memory afterDay{}, atEnd{};
  measure();  // reading /proc the first time keeps some buffers of the library's
  clock.onWait = [&] {
    const testing::AssertionResult exact = reference.Check(clock.now);
    if (!exact && ++failures <= 5)
      ADD_FAILURE() << testing::PrintToString(clock.now) << ": " << exact.message();
    if (++passes == 3000) afterDay = measure();  // a day in: what the run needs is allocated
    if (failures > 5 || !script.Step()) {
      atEnd = measure();
      PushKeystroke('q');
      clock.Advance(1);
    }
  };
  RunClock();
  clock.onWait = nullptr;

  EXPECT_EQ(failures, 0);
  EXPECT_GT(passes, 80000);  // the month ran through, not a key or a failure ended it
  EXPECT_EQ(clock.now.month, 3);
  EXPECT_EQ(reference.HandsLearnt(), handsLearnt) << "the run showed a hand position never learnt";
  EXPECT_TRUE(ScreenGuardsIntact());
#ifndef DESKCLOCK_SANITIZED_HEAP
  EXPECT_EQ(atEnd.heap, afterDay.heap) << "the heap grew over the month";
  EXPECT_LE(atEnd.anon - afterDay.anon, 8) << "anonymous memory grew over the month (KiB)";
  EXPECT_LE(atEnd.resident - afterDay.resident, 128) << "resident memory grew over the month (KiB)";
#endif
}

}  // namespace
