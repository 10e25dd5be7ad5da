#include "face/date_panel.h"

const std::string_view DayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};
PanelContents ShownPanel{};

void ShowDate() {}
