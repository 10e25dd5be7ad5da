#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <array>

#include "platform/os/clock.h"
#include "platform/os/wait.h"

namespace {

// A pipe closed on both ends when the test is done.
struct Pipe {
  int ends[2] = {-1, -1};
  Pipe() { EXPECT_EQ(pipe(ends), 0); }
  ~Pipe() {
    for (const int end : ends)
      if (end >= 0) close(end);
  }
  WaitHandle Read() const { return ends[0]; }
  void Write() const { ASSERT_EQ(write(ends[1], "x", 1), 1); }
  void CloseWrite() {
    close(ends[1]);
    ends[1] = -1;
  }
};

void OnAlarm(int) {}

}  // namespace

TEST(WaitTest, GivesTheFirstReadyHandlePassingOverNone) {
  Pipe quiet, ready, hungUp;
  ready.Write();
  hungUp.CloseWrite();
  struct Case {
    std::array<WaitHandle, 3> handles;
    int expected;
  } cases[] = {
      {{quiet.Read(), ready.Read(), NoWaitHandle}, 1},
      {{NoWaitHandle, quiet.Read(), ready.Read()}, 2},
      {{quiet.Read(), NoWaitHandle, hungUp.Read()}, 2},  // a closed other end: reading says so
      {{quiet.Read(), NoWaitHandle, NoWaitHandle}, WaitTimedOut},
  };
  for (const Case& c : cases) EXPECT_EQ(WaitForAny(c.handles, 0), c.expected);
  const std::array<WaitHandle, 1> closed{1000};  // no such descriptor
  EXPECT_EQ(WaitForAny(closed, 0), WaitFailed);
}

TEST(WaitTest, ASignalWhoseHandlerReturnsDoesNotEndTheWait) {
  struct sigaction alarm {
  }, old{};
  alarm.sa_handler = OnAlarm;
  sigemptyset(&alarm.sa_mask);
  ASSERT_EQ(sigaction(SIGALRM, &alarm, &old), 0);
  itimerval soon{};
  soon.it_value.tv_usec = 10000;
  ASSERT_EQ(setitimer(ITIMER_REAL, &soon, nullptr), 0);
  Pipe quiet;
  const std::array<WaitHandle, 1> handles{quiet.Read()};
  const long long start = MonotonicMs();
  EXPECT_EQ(WaitForAny(handles, 150), WaitTimedOut);
  EXPECT_GE(MonotonicMs() - start, 150);
  sigaction(SIGALRM, &old, nullptr);
}
