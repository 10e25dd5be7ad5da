// graph_host.h - the graphics library as the host program and its tests see it.
//
// The clock's own code draws through graph.h and never includes this: what
// is here shows the screen to a person (a display, the damage to send it),
// reads the screen's memory and colours back, and checks its guard zones.
#pragma once

#include "platform/graph/graph.h"  // the library itself

struct Rgb6 {  // one VGA colour register: 6-bit intensities
  uint8_t red, green, blue;
  bool operator==(const Rgb6&) const = default;
};

// The damage since it was last taken: a rectangle of pixels that changed
// (empty when width or height is 0), and whether any register changed.
struct Damage {
  int x, y, width, height;
  bool paletteChanged;
};

// How the screen reaches a person. Open gets the screen size and says
// whether the display could be opened; InitGraph fails with grNotDetected
// when it cannot.
class Display {
 public:
  virtual ~Display() = default;
  virtual bool Open(int width, int height) const = 0;
  virtual void Close() const = 0;
};
void SetDisplay(const Display* display);  // nullptr: no display (the default)

bool GraphIsOpen();
int ScreenWidth();
int ScreenHeight();
const uint8_t* ScreenPixels();  // row-major colour numbers, ScreenWidth() per row
Rgb6 ColourRegister(int reg);
int RegisterOfColour(int colour);  // which register shows colour 0-15
Rgb6 ShownColour(int colour);      // what colour 0-15 looks like now
Damage TakeDamage();

// Guard zones around the screen's memory: false if anything wrote past it.
bool ScreenGuardsIntact();
