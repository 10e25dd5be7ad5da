// A page has no signals to stop it, nor a connection that can hang: the
// lifecycle of rules.h has nothing to do there.
#include "platform/host/rules.h"

namespace host {

void DeferStopSignals() {}
void EndIfSignalled() {}
void DieOfDeferredSignal() {}

// Out of line, as the native watchdog's are: one declaration for both.
ConnectWatchdog::ConnectWatchdog() = default;
ConnectWatchdog::~ConnectWatchdog() = default;

}  // namespace host
