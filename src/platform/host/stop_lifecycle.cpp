// The stop signals around an open screen (rules.h), over stop_signals.h.
#include "platform/graph/graph.h"  // CloseGraph
#include "platform/host/rules.h"
#include "platform/os/stop_signals.h"  // deferring, noting and dying of them

namespace host {

void DeferStopSignals() { SetStopDeferred(true); }

void EndIfSignalled() {
  const int signal = PendingStopSignal();
  if (signal == 0) return;
  CloseGraph();  // the host's Close dies of it, once the screen is handed back
  DieOfSignal(signal);
}

void DieOfDeferredSignal() {
  SetStopDeferred(false);
  if (const int signal = PendingStopSignal(); signal != 0) DieOfSignal(signal);
}

ConnectWatchdog::ConnectWatchdog() { ArmConnectWatchdog(ConnectTimeoutMs); }
ConnectWatchdog::~ConnectWatchdog() { DisarmConnectWatchdog(); }

}  // namespace host
