// main_sequence.h - the clock from registration to the closed screen.
#pragma once

// Registers the built-ins, opens the screen, paints the scene and the face,
// runs the clock until a keystroke and closes the screen. Returns the exit
// code, 0; a start-up failure ends the process with code 1 through Halt.
// `afterScene`, when given, runs between the scene and the face (the command
// line installs its theme there, where the scene installs the red one).
int RunMainSequence(void (*afterScene)() = nullptr);
