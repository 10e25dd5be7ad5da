// startup.h - from start to exit: registration, the screen, the clock state.
#pragma once

#include <cstddef>  // size_t
#include <cstdint>  // image bytes

struct ImageBytes {
  const uint8_t* data;
  size_t size;
};

// The built-in driver and fonts that RegisterBuiltins hands to the graphics
// library. They are the executable's own images; tests swap in others.
struct BuiltinImageSet {
  ImageBytes driver, triplex, small;
};
extern BuiltinImageSet BuiltinImages;

// Registers the driver and the two stroked fonts; ends the program with
// code 1 if any is refused, without trying the rest.
void RegisterBuiltins();

// Opens the 640 x 480 16-colour screen and sets the clock state; ends the
// program with code 1 if the screen cannot be opened.
void InitClockScreen();

// Puts everything the clock keeps for the whole run back as a process has
// it at its start: the clock state, the ray count, the date panel's record
// and the services' keystrokes and readings. For whatever runs more than
// one clock in a process (the tests, the benchmarks); the graphics library
// and the backend are set up again by opening them.
void ResetClockState();
