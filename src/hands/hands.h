// hands.h - where the clock's three hands end, for the time of day now.
#pragma once

#include <cstdint>  // signed 32-bit screen coordinates

// The end points of the three hands, in screen pixels. Each hand is drawn as
// two lines from the clock centre: one to its tip, one to its tail.
struct HandPoints {
  int32_t HourTipX, HourTipY;
  int32_t MinuteTipX, MinuteTipY;
  int32_t SecondTipX, SecondTipY;
  int32_t HourTailX, HourTailY;
  int32_t MinuteTailX, MinuteTailY;
  int32_t SecondTailX, SecondTailY;
  bool operator==(const HandPoints&) const = default;
};

// Reads the clock (GetTime) and fills all twelve fields; keeps nothing.
void ComputeHands(HandPoints& hands);
