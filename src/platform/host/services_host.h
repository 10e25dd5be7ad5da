// services_host.h - what stands behind the services: the backend and its input.
//
// The clock's own code reads the time and the keyboard through services.h and
// never includes this. The host program installs a Backend here, feeds it the
// keystrokes and the Ctrl state it sees; the tests script them.
#pragma once

#include "common/calendar.h"         // LocalTime
#include "platform/host/services.h"  // the services themselves

constexpr int CtrlStepMs = 16;

// What stands behind the services. Every reading of a service goes through
// one of these; only ReadShiftState, when the clock waits for its next
// second, calls PresentAndWait, and every other reading polls.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual LocalTime Now() = 0;
  // Hands the input that is waiting to the services (PushKeystroke,
  // SetCtrlHeld) and returns at once. A backend without input has none.
  virtual void Poll() {}
  // Shows what was drawn, then sleeps until the time of day may differ from
  // `last`, an input event arrives (handed on as Poll does), or `maxMs`
  // milliseconds pass (maxMs < 0: no such limit).
  virtual void PresentAndWait(const LocalTime& last, int maxMs) = 0;
};

void SetBackend(Backend* backend);  // nullptr: the local clock, no keyboard
void PushKeystroke(char key);
void SetCtrlHeld(bool held);
void ResetServices();  // empties the keystroke queue and forgets readings

// Halt calls this instead of ending the process when it is set (tests).
void SetHaltHandler(void (*handler)(int code));

// The local clock of the machine, as broken-down local time.
LocalTime SystemLocalTime();
// The moment `seconds` after the epoch and `nanoseconds` into that second,
// as the local time zone has it now (a zone changed since the last second
// is read again). Past 65535-12-31 23:59:59, the last moment the services'
// 16-bit year holds, it stays at that moment.
LocalTime LocalTimeFromEpoch(long long seconds, long nanoseconds);
