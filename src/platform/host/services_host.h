// services_host.h - what stands behind the services: the backend and its input.
//
// The clock's own code reads the time and the keyboard through services.h and
// never includes this. The host program installs a Backend here, feeds it the
// keystrokes and the Ctrl state it sees; the tests script them.
#pragma once

#include "platform/host/services.h"  // the services themselves

struct LocalTime {
  int year, month, day, dayOfWeek;  // dayOfWeek 0 = Sunday
  int hour, minute, second, hundredths;
  bool operator==(const LocalTime&) const = default;
};

constexpr int CtrlStepMs = 16;

class Backend {
 public:
  virtual ~Backend() = default;
  virtual LocalTime Now() = 0;
  // Handles pending input (through PushKeystroke and SetCtrlHeld). With
  // mayBlock, first shows what was drawn and then waits until the time of day
  // may differ from `last`, an input event arrives, or `maxMs` milliseconds
  // pass (maxMs < 0: no such limit). Without it, returns at once.
  virtual void Pump(bool mayBlock, const LocalTime& last, int maxMs) = 0;
};

void SetBackend(Backend* backend);  // nullptr: the local clock, no keyboard
void PushKeystroke(char key);
void SetCtrlHeld(bool held);
void ResetServices();  // empties the keystroke queue and forgets readings

// Halt calls this instead of ending the process when it is set (tests).
void SetHaltHandler(void (*handler)(int code));

// The local clock of the machine, as broken-down local time.
LocalTime SystemLocalTime();
