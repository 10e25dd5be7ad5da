#include "face/face.h"

void DrawClockFace() {}
