#include "face/date_panel.h"

void ShowDate() {}
