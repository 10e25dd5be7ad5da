// ray_tracer.h - lines that flood-fill every second cell they cross.
#pragma once

#include <cstdint>  // 16-bit arguments and counter

// Calls of TraceRay so far; never 8, never reset.
extern int16_t RayCount;

// Draws a ray from (x1, y1) to (x2, y2) in `colour`, filling at every second
// crossing of an earlier line of that colour (see ray_tracer.cpp).
void TraceRay(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour);
