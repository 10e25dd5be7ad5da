// run_loop.h - the running clock, until a keystroke.
#pragma once

void RunClock();
