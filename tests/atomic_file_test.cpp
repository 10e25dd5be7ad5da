#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/os/atomic_file.h"
#include "support/temp_folder.h"

// The file replacement itself, apart from any format: what a writer's
// failure and a stop signal during the write leave at the path. The PNG
// writer's tests (png_snapshot_test.cpp) go through it for the rest: links,
// modes, owners, long names, full disks, folders that take no new file.

namespace {

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

const std::string Old = "what was there before";

volatile sig_atomic_t handled = 0;
void CountSignal(int) { handled = handled + 1; }

// Sets a signal's action for one test and puts the old one back after.
class SignalAction {
 public:
  SignalAction(int signal, void (*handler)(int)) : signal_(signal) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, &saved_);
  }
  ~SignalAction() { sigaction(signal_, &saved_, nullptr); }
  SignalAction(const SignalAction&) = delete;
  SignalAction& operator=(const SignalAction&) = delete;

 private:
  int signal_;
  struct sigaction saved_ {};
};

// A writer that writes half, then has `signal` sent to its thread (0:
// none) and, when `fails`, gives up with a reason of its own.
StreamWriter Writer(int signal, bool fails = false) {
  return [signal, fails](FILE* stream, std::string& error) {
    std::fputs("the new contents, ", stream);
    if (signal != 0) raise(signal);
    if (fails) {
      error = "the writer gave up";
      return false;
    }
    std::fputs("whole", stream);
    return true;
  };
}

TEST(AtomicFileTest, TheNewContentsTakeThePlaceWholeAndNothingElseStays) {
  TempFolder folder;
  std::string error;
  ASSERT_TRUE(ReplaceFile(folder / "new", Writer(0), error)) << error;
  Put(folder / "old", Old);
  ASSERT_TRUE(ReplaceFile(folder / "old", Writer(0), error)) << error;
  EXPECT_EQ(Contents(folder / "new"), "the new contents, whole");
  EXPECT_EQ(Contents(folder / "old"), "the new contents, whole");
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"new", "old"}));

  std::string bytes;
  ASSERT_TRUE(WriteToMemory(Writer(0), bytes, error)) << error;
  EXPECT_EQ(bytes, "the new contents, whole");
}

TEST(AtomicFileTest, AWriterThatFailsLeavesTheOldFileAndSaysWhy) {
  TempFolder folder;
  Put(folder / "file", Old);
  std::string error;
  EXPECT_FALSE(ReplaceFile(folder / "file", Writer(0, true), error));
  EXPECT_EQ(error, "the writer gave up");
  EXPECT_EQ(Contents(folder / "file"), Old);
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"file"});
  std::string bytes;
  EXPECT_FALSE(WriteToMemory(Writer(0, true), bytes, error));
  EXPECT_TRUE(bytes.empty());
}

// A stop signal during the write abandons it and is acted on afterwards,
// once: with a handler that returns (the process would otherwise die), the
// write reports it. One the program ignores, or blocks itself, is no reason
// to abandon anything.
TEST(AtomicFileTest, AStopSignalAbandonsTheWriteUnlessIgnoredOrBlocked) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(sigabbrev_np(signal));
    TempFolder folder;
    Put(folder / "file", Old);
    std::string error;
    {
      const SignalAction counted(signal, CountSignal);
      handled = 0;
      EXPECT_FALSE(ReplaceFile(folder / "file", Writer(signal), error));
      EXPECT_EQ(error, std::string("interrupted by SIG") + sigabbrev_np(signal));
      EXPECT_EQ(handled, 1) << "the signal was not let through once the write was given up";
      EXPECT_EQ(Contents(folder / "file"), Old);
      EXPECT_EQ(folder.Entries(), std::vector<std::string>{"file"});
      // A new name stays unmade.
      handled = 0;
      EXPECT_FALSE(ReplaceFile(folder / "other", Writer(signal), error));
      EXPECT_EQ(handled, 1);
      EXPECT_EQ(folder.Entries(), std::vector<std::string>{"file"});
    }
    {
      const SignalAction ignored(signal, SIG_IGN);
      EXPECT_TRUE(ReplaceFile(folder / "file", Writer(signal), error)) << error;
      EXPECT_EQ(Contents(folder / "file"), "the new contents, whole");
    }
    {
      const SignalAction counted(signal, CountSignal);
      handled = 0;
      sigset_t only, saved;
      sigemptyset(&only);
      sigaddset(&only, signal);
      pthread_sigmask(SIG_BLOCK, &only, &saved);
      Put(folder / "file", Old);
      EXPECT_TRUE(ReplaceFile(folder / "file", Writer(signal), error)) << error;
      EXPECT_EQ(Contents(folder / "file"), "the new contents, whole");
      // Still the caller's, and still waiting.
      sigset_t pending;
      sigpending(&pending);
      EXPECT_EQ(sigismember(&pending, signal), 1);
      EXPECT_EQ(handled, 0);
      pthread_sigmask(SIG_SETMASK, &saved, nullptr);
      EXPECT_EQ(handled, 1);
    }
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"file"});
  }
}

// In a folder that takes no new file the old file is written in place: a
// signal before the first byte of it still leaves the old file whole.
TEST(AtomicFileTest, AStopSignalBeforeAWriteInPlaceLeavesTheOldFile) {
  GTEST_FLAG_SET(death_test_style, "fast");
  TempFolder folder;
  Put(folder / "file", Old);
  chmod((folder / "file").c_str(), 0666);
  chmod(folder.path().c_str(), 0755);
  EXPECT_EXIT(
      {
        if (geteuid() == 0) {
          if (setgid(65534) != 0 || setuid(65534) != 0) std::exit(3);
        } else {
          chmod(folder.path().c_str(), 0555);
        }
        const SignalAction counted(SIGTERM, CountSignal);
        handled = 0;
        std::string error;
        const bool written = ReplaceFile(folder / "file", Writer(SIGTERM), error);
        std::fprintf(stderr, "[%s] %d\n", error.c_str(), static_cast<int>(handled));
        std::exit(written ? 1 : 0);
      },
      testing::ExitedWithCode(0), "\\[interrupted by SIGTERM\\] 1");
  EXPECT_EQ(Contents(folder / "file"), Old);
  chmod(folder.path().c_str(), 0755);
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"file"});
}

}  // namespace
