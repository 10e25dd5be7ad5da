// sdl_host.h - the screen in a real window, and the real keyboard, via SDL2.
//
// The only code that knows about SDL. Installs a Display for the graphics
// library and a Backend for the services: the local clock, keystrokes and
// the Ctrl state from the window.
#pragma once

struct SdlHostOptions {
  bool windowed = false;  // a resizable window instead of full screen
  int scale = 0;          // whole-number scale; 0 picks the largest that fits
};

// Makes SDL the display and the keyboard of the next InitGraph. Opening
// happens in InitGraph, which fails (and the clock exits with code 1) when no
// display can be had.
void InstallSdlHost(const SdlHostOptions& options);
