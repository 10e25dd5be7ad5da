// stop_signals_win32.h - what Windows' stop signals offer a host beyond
// stop_signals.h: the event a wait wakes for.
//
// Ctrl+C and Ctrl+Break in the console are SIGINT, the console closed, the
// user logging off or the system shutting down SIGHUP and SIGTERM: the
// numbers the clock's exit status reports (128 + n), as on Linux.
#pragma once

#include <windows.h>  // HANDLE

// Set once a stop signal is noted while deferred (a manual-reset event,
// never reset): for MsgWaitForMultipleObjectsEx. Null before
// InstallStopSignals.
HANDLE StopSignalEvent();
