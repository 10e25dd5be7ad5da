// date_panel.h - the day name with AM or PM, and the date, on the dial.
#pragma once

#include <string_view>  // day names

extern const std::string_view DayNames[7];  // 0 = Sunday

// Blanks the panel and writes the day line and the date for the moment of
// the call, in the current write mode.
void ShowDate();
