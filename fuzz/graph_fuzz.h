// graph_fuzz.h - a fuzz target for the graphics library.
//
// Each input is read as a sequence of calls of platform/graph/graph.h with their
// arguments: any coordinates, colours, styles, patterns, viewports, write
// modes and texts. After every call the screen's guard zones are checked, and
// at the end of an input that every pixel is a colour number 0-15 and that
// every pixel that changed lies in the damage the display is told about.
// A failed check prints what broke and aborts, as a sanitizer report does.
#pragma once

#include <cstddef>  // size_t
#include <cstdint>  // input bytes, call counts

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Calls of the graphics library made so far, over all inputs.
extern uint64_t GraphFuzzCalls;

// A CRC-32 of what the inputs so far drew: each time the damage is taken, the
// damaged part of the screen, and at the end of each input the screen's size
// and colour registers. Pinned over a fixed run, it shows that a rewrite of
// the drawing code changed no pixel for any of the run's arguments.
extern uint32_t GraphFuzzScreens;

// The same CRC-32 over the last input alone, so that two builds' runs can
// be held side by side input by input (graph_fuzz --each).
extern uint32_t GraphFuzzInputScreens;
