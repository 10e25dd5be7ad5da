// Lines, bars, circles, ellipses and flood fills.
#include "platform/graph_internal.h"

void Line(int16_t, int16_t, int16_t, int16_t) {}
void Bar(int16_t, int16_t, int16_t, int16_t) {}
void Circle(int16_t, int16_t, uint16_t) {}
void FillEllipse(int16_t, int16_t, uint16_t, uint16_t) {}
void FloodFill(int16_t, int16_t, int16_t) {}
