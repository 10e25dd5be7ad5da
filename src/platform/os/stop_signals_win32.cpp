// Stop signals on Windows: the console's control events (SetConsoleCtrlHandler)
// in place of POSIX signals. Windows calls the handler on a thread of its
// own, so noting a signal is an atomic store and an event set; the process
// ends by ExitProcess, whose exit code carries the signal as a shell reads it.
#include <windows.h>  // SetConsoleCtrlHandler, events, ExitProcess

#include <atomic>   // the noted signal, across the handler's thread
#include <csignal>  // SIGINT, SIGTERM

#include "platform/os/stop_signals.h"

namespace {

constexpr int Hangup = 1;  // SIGHUP, which Windows' C library does not name

std::atomic<bool> deferred{false};
std::atomic<int> noted{0};
HANDLE stopEvent = nullptr;     // set once a signal is noted
HANDLE releaseEvent = nullptr;  // ReleaseStopWait
HANDLE watchdog = nullptr;      // the connect watchdog's timer

int SignalOf(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: return SIGINT;
    case CTRL_CLOSE_EVENT: return Hangup;
    default:  // CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT
      return SIGTERM;
  }
}

// Runs on a thread Windows starts for it. Returning from it for a closed
// console lets Windows end the process at once, so the grace is spent here.
BOOL WINAPI OnControl(DWORD event) {
  const int signal = SignalOf(event);
  int none = 0;
  if (deferred.load() && noted.compare_exchange_strong(none, signal)) {
    SetEvent(stopEvent);
    Sleep(StopGraceMs);
  }
  const int ending = noted.load() != 0 ? noted.load() : signal;
  ExitProcess(static_cast<UINT>(128 + ending));
  return TRUE;  // not reached
}

void CALLBACK OnWatchdog(void*, BOOLEAN) { ExitProcess(1); }

}  // namespace

void InstallStopSignals() {
  if (stopEvent != nullptr) return;
  stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  releaseEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnControl, TRUE);
}

void SetStopDeferred(bool defer) { deferred.store(defer); }

int PendingStopSignal() { return noted.load(); }

void DieOfSignal(int signal) { ExitProcess(128 + signal); }

bool WaitForStopSignal() {
  const HANDLE both[] = {stopEvent, releaseEvent};
  if (stopEvent == nullptr) return false;
  return WaitForMultipleObjects(2, both, FALSE, INFINITE) == WAIT_OBJECT_0;
}

void ReleaseStopWait() {
  if (releaseEvent != nullptr) SetEvent(releaseEvent);
}

// The event a wait (WaitForAny, MsgWaitForMultipleObjectsEx) wakes for.
WaitHandle StopSignalHandle() {
  return stopEvent != nullptr ? reinterpret_cast<WaitHandle>(stopEvent) : NoWaitHandle;
}

void ArmConnectWatchdog(int ms) {
  DisarmConnectWatchdog();
  CreateTimerQueueTimer(&watchdog, nullptr, OnWatchdog, nullptr, static_cast<DWORD>(ms), 0,
                        WT_EXECUTEONLYONCE);
}

void DisarmConnectWatchdog() {
  if (watchdog == nullptr) return;
  DeleteTimerQueueTimer(nullptr, watchdog, INVALID_HANDLE_VALUE);
  watchdog = nullptr;
}
