// services.h - the date, time and keyboard services, and the end of the run.
//
// The clock reads the time of day, the date, whether a keystroke waits and
// the keyboard's shift state, as a DOS program reads them from the system and
// the BIOS. Behind these calls stands a host's Backend (platform/host/host.h):
// the real local clock and the window's keyboard in a live run, a script in
// the tests.
//
// The clock's run loop reads the time over and over. It sleeps in one place
// only: ReadShiftState waits inside the backend (PresentAndWait) when nothing
// can have changed yet, that is when the last two readings of GetTime gave
// the same time of day, until that second is over, an input event arrives,
// or, while Ctrl is held, a short interval (CtrlStepMs) has passed. Every
// other reading only polls. Without a host's backend the local clock's own
// still sleeps to the next second.
#pragma once

#include <cstdint>  // the services' 16-bit results

void GetDate(uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& dayOfWeek);
void GetTime(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths);
bool KeyPressed();  // a keystroke is waiting; it stays waiting
char ReadKey();     // takes the waiting keystroke (0 when there is none)

// The BIOS keyboard flag byte: bit 2 (CtrlHeldBit) while either Ctrl is held.
constexpr uint8_t CtrlHeldBit = 0x04;
uint8_t ReadShiftState();

[[noreturn]] void Halt(int code);
