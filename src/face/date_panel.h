// date_panel.h - the day name with AM or PM, and the date, on the dial.
#pragma once

#include <cstdint>      // date fields
#include <string_view>  // day names

extern const std::string_view DayNames[7];  // 0 = Sunday

// What the panel on the screen shows, as the last ShowDate wrote it, so the
// run loop can tell when it has gone stale (shown is false before the first).
struct PanelContents {
  bool shown;
  uint16_t year, month, day, dayOfWeek;
  bool pm;
};
extern PanelContents ShownPanel;

// Blanks the panel and writes the day line and the date for the moment of
// the call, in the current write mode; records them in ShownPanel.
void ShowDate();
