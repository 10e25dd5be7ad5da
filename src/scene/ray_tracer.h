// ray_tracer.h - lines that flood-fill every second cell they cross.
//
// A ray is drawn pixel by pixel while the screen is read back: where it meets
// a line of its own colour (a crossing), every second time it flood-fills the
// cell it has just left. The background scene builds its checkerboard floor
// this way; nothing about the earlier lines is stored but the screen itself.
#pragma once

#include <cstdint>  // 16-bit arguments and counter

// Calls of TraceRay since DrawScene set it to 0; never 8. Its parity
// gives each ray its first fill decision.
extern int16_t RayCount;

// Draws a ray from (x1, y1) to (x2, y2) in `colour`, 8-connected. Fills go
// to the left of a crossing, or to its right when RightSideFill is set, and
// then also through the anchor when AnchorFill is 1 (see common/clock_state.h).
// Every point on the screen's bottom row counts as a crossing. The fills use
// the caller's fill style; `colour` is their border.
void TraceRay(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour);

// --- Test hook ---------------------------------------------------------------
// The floor comes out right only if every crossing and seed falls exactly
// where it should, and those live in TraceRay's locals. This lets a test
// watch them; the program leaves it null.
enum class TraceEvent : uint8_t {
  Start,     // (x, y) is the end point; fillNext the ray's first fill decision
  Crossing,  // (x, y) is the crossing; fillNext as it stood before it flips
  Seed,      // (x, y) is the seed of the FloodFill about to run
};
extern void (*TraceProbe)(TraceEvent event, int16_t x, int16_t y, int16_t fillNext);
