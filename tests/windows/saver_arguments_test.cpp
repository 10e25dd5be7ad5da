// deskclock.scr's arguments in every form Windows and the programs that
// start screen savers pass them.
#include <gtest/gtest.h>

#include <string>  // arguments
#include <vector>  // arguments

#include "platform/win32/saver.h"  // ReadSaverArguments

namespace {

// Each row goes through ReadSaverArguments on its own, and mode, window and problem text are
// checked with EXPECT, so one wrong row does not hide the rows after it.
TEST(SaverArguments, EveryFormWindowsPasses) {
  struct Case {
    std::vector<std::string> words;
    SaverRequest::Mode mode;
    // The handle as a decimal number, "/p 1234" giving 1234; 0 where none was passed, and in every
    // refused row too.
    uintptr_t window;
  };
  // No words at all must mean the same as "/c". The 23-digit number does not fit a uintptr_t and
  // must be refused, not cut short.
  const Case cases[] = {
      {{}, SaverRequest::Settings, 0},
      {{"/s"}, SaverRequest::FullScreen, 0},
      {{"/S"}, SaverRequest::FullScreen, 0},
      {{"-s"}, SaverRequest::FullScreen, 0},
      {{"/p", "1234"}, SaverRequest::Preview, 1234},
      {{"/P:1234"}, SaverRequest::Preview, 1234},
      {{"-p1234"}, SaverRequest::Preview, 1234},
      {{"/c"}, SaverRequest::Settings, 0},
      {{"/C:66078"}, SaverRequest::Settings, 66078},
      {{"-c", "66078"}, SaverRequest::Settings, 66078},
      // Refused: a preview without its window, words after, what no saver takes.
      {{"/p"}, SaverRequest::Bad, 0},
      {{"/p", "0"}, SaverRequest::Bad, 0},
      {{"/p", "12x"}, SaverRequest::Bad, 0},
      {{"/p", "99999999999999999999999"}, SaverRequest::Bad, 0},
      {{"/p:1", "2"}, SaverRequest::Bad, 0},
      {{"/s", "now"}, SaverRequest::Bad, 0},
      {{"/sx"}, SaverRequest::Bad, 0},
      {{"/a"}, SaverRequest::Bad, 0},
      {{"s"}, SaverRequest::Bad, 0},
      {{"/"}, SaverRequest::Bad, 0},
      {{"/c:nope"}, SaverRequest::Bad, 0},
  };
  for (const Case& c : cases) {
    // The program's name comes first, as in argv, so the row without words still passes one
    // element.
    std::vector<std::string> arguments{"deskclock.scr"};
    arguments.insert(arguments.end(), c.words.begin(), c.words.end());
    const SaverRequest r = ReadSaverArguments(arguments);
    const std::string shown =
        c.words.empty() ? "(none)" : c.words[0] + (c.words.size() > 1 ? " " + c.words[1] : "");
    EXPECT_EQ(r.mode, c.mode) << shown;
    EXPECT_EQ(r.window, c.window) << shown;
    // A problem text must be there exactly when the mode is Bad.
    EXPECT_EQ(r.problem.empty(), c.mode != SaverRequest::Bad) << shown;
  }
}

}  // namespace
