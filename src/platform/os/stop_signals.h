// stop_signals.h - SIGINT, SIGTERM and SIGHUP end the program at once.
//
// A shell, a session or a screen saver stops the clock with a signal and
// reads from the way it ended why it ended: a stopped clock dies of that
// signal (a shell sees 128 + n), it does not exit 0 as a keystroke does.
//
// Where the program can act on a signal soon (the running clock, which
// looks between its waits), the handler only notes it and wakes the wait,
// and the program closes its screen before it dies. Anywhere else (while it
// connects to a display, or before the window is open) the handler ends it
// itself. A noted signal that nothing acts on still ends the program from
// the handler within StopGraceMs, whatever it is blocked in.
#pragma once

#include "platform/os/wait.h"  // WaitHandle

// A noted signal ends the program from the handler after this long.
constexpr int StopGraceMs = 200;

// Installs the handlers. Call it first, before anything connects to a
// display. A signal the program was started with ignored (nohup, a job a
// shell started in the background) stays ignored.
void InstallStopSignals();

// While deferred, a signal is noted for PendingStopSignal and wakes
// WaitForStopSignal; otherwise the handler ends the program at once.
void SetStopDeferred(bool deferred);

// The signal noted while deferred, 0 when none was.
int PendingStopSignal();

// Dies of `signal` (its default action, raised again): the end of a run
// that a signal stopped, once the screen is closed.
[[noreturn]] void DieOfSignal(int signal);

// Blocks until a signal is noted (true) or ReleaseStopWait is called
// (false): for a thread that turns the signal into an event the program's
// own wait wakes for.
bool WaitForStopSignal();
void ReleaseStopWait();

// What becomes ready once a signal is noted (NoWaitHandle when there is
// nothing to wait on): for a host that waits on its connection and this
// together (WaitForAny, wait.h, or the system's own wait). On POSIX the
// read end of a pipe. Nothing is to be read from it; PendingStopSignal says
// which signal came.
WaitHandle StopSignalHandle();

// Ends the program with exit code 1, printing nothing, unless disarmed
// within `ms`. A display that accepts the connection and never answers
// would otherwise keep the program waiting for good, and a connection
// cannot be cancelled from outside.
void ArmConnectWatchdog(int ms);
void DisarmConnectWatchdog();
