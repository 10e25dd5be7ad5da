#include <gtest/gtest.h>

#include <span>

#include "app/main_sequence.h"
#include "platform/graph/graph_host.h"
#include "platform/host/services_host.h"
#include "platform/host/snapshot_clock.h"
#include "support/test_support.h"

namespace {

IndexedImage Picture(const LocalTime& moment) {
  SnapshotClock clock(moment);
  ResetServices();
  SetDisplay(nullptr);
  SetBackend(&clock);
  RunMainSequence(nullptr);
  SetBackend(nullptr);
  EXPECT_TRUE(clock.Captured());
  return clock.Picture();
}

// The web page starts a fresh clock in the same process after a key has
// ended one: it must draw what the first one drew, whatever the first left
// behind in the clock's state.
TEST(FreshClockTest, ASecondClockInOneProcessDrawsTheSamePicture) {
  LocalTime moment{};
  ASSERT_TRUE(MakeLocalTime(2026, 6, 12, 9, 41, 7, moment));
  const IndexedImage first = Picture(moment);
  const IndexedImage second = Picture(moment);
  EXPECT_TRUE(
      SamePixels(std::span<const uint8_t>(second.pixels), std::span<const uint8_t>(first.pixels), 640));
}

}  // namespace
