// Waiting on handles on Windows: the one that is set wins, by its place in
// the list the caller gave (the handles left out counted), and nothing set
// times out after about the time asked.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>  // the handles

#include "platform/os/clock.h"  // MonotonicMs
#include "platform/os/wait.h"   // WaitForAny

namespace {

struct Event {
  HANDLE h = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ~Event() { CloseHandle(h); }
  WaitHandle handle() const { return reinterpret_cast<WaitHandle>(h); }
};

TEST(Win32Wait, TheHandleThatIsSetWinsByItsPlace) {
  const Event first, second;
  SetEvent(second.h);
  const std::array<WaitHandle, 3> handles{first.handle(), NoWaitHandle, second.handle()};
  EXPECT_EQ(WaitForAny(handles, 1000), 2);
  SetEvent(first.h);
  EXPECT_EQ(WaitForAny(handles, 1000), 0);
}

TEST(Win32Wait, NothingSetTimesOut) {
  const Event none;
  const std::array<WaitHandle, 1> handles{none.handle()};
  const long long start = MonotonicMs();
  EXPECT_EQ(WaitForAny(handles, 50), WaitTimedOut);
  EXPECT_GE(MonotonicMs() - start, 40);
  EXPECT_EQ(WaitForAny(std::array<WaitHandle, 1>{NoWaitHandle}, 10), WaitTimedOut);
  EXPECT_EQ(WaitForAny(std::array<WaitHandle, 1>{NoWaitHandle}, -1), WaitFailed) << "nothing would wake it";
}

}  // namespace
