#include "common/clock_state.h"

#include <cmath>  // std::lround

int32_t ScreenMaxX = 0, ScreenMaxY = 0;
int32_t ClockCenterX = 0, ClockCenterY = 0;
int32_t ClockRadiusX = 0, ClockRadiusY = 0;
int16_t TextColor = 0;
int16_t DateBackColor = 0;
int16_t HandColor = 0;
int16_t SecondHandColor = 0;
int16_t ThemeNumber = 0;
int16_t RightSideFill = 0, AnchorFill = 0;

int32_t Round(double value) { return static_cast<int32_t>(std::lround(value)); }
