// deskclock in a web page: the same clock, its options from the address.
#include <ctime>   // time: ?at= as an offset from the browser's clock
#include <string>  // the page's query and its problem

#include "app/main_sequence.h"            // RunMainSequence
#include "app/page_options.h"             // ReadPageOptions
#include "platform/host/services_host.h"  // ResetServices, SetHaltHandler
#include "platform/web/web_host.h"        // the page
#include "themes/themes.h"                // InstallTheme

namespace {

int chosenTheme = 0;
void InstallChosenTheme() { InstallTheme(chosenTheme); }

// The clock ends itself only when it cannot start (its built-in images
// refused, the screen not opened): the page says so instead of going blank.
void Halted(int code) {
  WebShowProblem("the clock could not start (exit code " + std::to_string(code) + ")");
}

}  // namespace

int main() {
  PageOptions options;
  // Any scale the command line would take is taken: the page's size
  // changes, and a scale too large for it now is shown as the largest that
  // fits until it fits again.
  const std::string problem = ReadPageOptions(WebPageQuery(), -1, options);
  if (!problem.empty()) {
    WebShowProblem(problem);
    return 0;
  }
  chosenTheme = options.theme;
  SetHaltHandler(Halted);
  // A key ends the clock as on the desktop; the page then waits for a key,
  // click or tap and starts a fresh one, from ?at= again when it was given.
  for (;;) {
    const long long offset =
        options.hasAt ? options.atEpochSeconds - static_cast<long long>(std::time(nullptr)) : 0;
    ResetServices();
    InstallWebHost({.scale = options.scale, .fill = options.fill, .clockOffsetSeconds = offset});
    RunMainSequence(options.theme != 0 ? InstallChosenTheme : nullptr);
    WebWaitToStart();
  }
}
