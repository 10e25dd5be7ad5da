// services_host.h - what stands behind the services: the backend and its input.
//
// The clock's own code reads the time and the keyboard through services.h and
// never includes this. A host (host.h) installs its Backend here and feeds
// the services the keystrokes and the Ctrl state it sees; the tests script
// them.
#pragma once

#include <functional>  // the halt code filter

#include "common/calendar.h"         // LocalTime
#include "platform/host/services.h"  // the services themselves
#include "platform/os/clock.h"       // SleepMs, for a backend's own wait

constexpr int CtrlStepMs = 16;

namespace host {
class Backend;  // what stands behind the services (host.h)
}

void SetBackend(host::Backend* backend);  // nullptr: the local clock, no keyboard
void PushKeystroke(char key);
void SetCtrlHeld(bool held);
void ResetServices();  // empties the keystroke queue and forgets readings

// Halt calls this instead of ending the process when it is set (tests).
void SetHaltHandler(void (*handler)(int code));
// Halt asks this, when it is set, which exit code a halt with `code` ends
// the process with: the command line turns an opening the user can mend (a
// scale too large for the window's frame) into its own message and code.
void SetHaltCodeFilter(std::function<int(int code)> filter);  // empty: none

// The local clock of the machine, as broken-down local time.
LocalTime SystemLocalTime();
// The local clock `clockOffsetSeconds` ahead, at the wall-clock moment now.
LocalTime LocalTimeNow(long long clockOffsetSeconds);
// Milliseconds until the time of day of the local clock
// `clockOffsetSeconds` ahead may differ from `last`: 0 when it does
// already, else until just past the next whole second of the wall clock.
// What a backend's PresentAndWait sleeps for, at most.
int MsUntilTimeOfDayChanges(const LocalTime& last, long long clockOffsetSeconds);
// The moment `seconds` after the epoch and `nanoseconds` into that second,
// as the local time zone has it now (a zone changed since the last second
// is read again). Past 65535-12-31 23:59:59, the last moment the services'
// 16-bit year holds, it stays at that moment.
LocalTime LocalTimeFromEpoch(long long seconds, long nanoseconds);
