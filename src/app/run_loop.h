// run_loop.h - the running clock, until a keystroke.
//
// RunClock shows the date panel, draws the three hands in XOR mode and then
// reads the time over and over, as the DOS program did; it sleeps in
// ReadShiftState, which waits in the host (PresentAndWait) once two readings
// in a row gave the same time of day. Each new second moves the second hand; the
// hour and minute hands move when their points change, the date panel is
// rewritten when what it shows has gone stale (midnight, noon, or a moment
// the loop missed). A held Ctrl key steps the colour themes on every reading
// of the wait; a keystroke ends the run after the next change of second.
#pragma once

#include <cstdint>  // the time fields of GetTime

// Runs until a keystroke, which it takes out of the keyboard buffer. Leaves
// the write mode at copy.
void RunClock();

// The drawing RunClock does, in the two steps it strings together.
//
// StartClock: the date panel (in the current write mode, copy at the start),
// then the hands for the time now; leaves XOR mode on.
void StartClock();
// One pass of the loop, for the reading that ended the wait: brings the date
// panel and the hands on the screen up to date with the clock. Expects XOR
// mode and the hands that StartClock or the last ClockTick drew.
void ClockTick(uint16_t hour, uint16_t minute, uint16_t second);
