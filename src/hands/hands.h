// hands.h - where the clock's three hands end, for the time of day now.
#pragma once

#include <cstdint>  // signed 32-bit screen coordinates

// A point on the screen, in pixels.
struct ScreenPoint {
  int32_t x, y;
  bool operator==(const ScreenPoint&) const = default;
};

// One hand, drawn as two lines from the clock centre: one to its tip, one
// to its tail, which points the opposite way.
struct Hand {
  ScreenPoint Tip, Tail;
  bool operator==(const Hand&) const = default;
};

// The end points of the three hands: twelve coordinates in all.
struct HandPoints {
  Hand Hour, Minute, Second;
  bool operator==(const HandPoints&) const = default;
};

// Reads the clock (GetTime) and fills every end point; keeps nothing.
void ComputeHands(HandPoints& hands);
