#include "app/run_loop.h"

void RunClock() {}
