#include "scene/ray_tracer.h"

int16_t RayCount = 0;

void TraceRay(int16_t, int16_t, int16_t, int16_t, int16_t) {}
