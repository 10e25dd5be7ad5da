// graph_host.h - the graphics library as the host program and its tests see it.
//
// The clock's own code draws through graph.h and never includes this: what
// is here shows the screen to a person (a display, the damage to send it),
// reads the screen's memory and colours back, and checks its guard zones.
#pragma once

#include "platform/formats/bgi_image.h"  // VgaHiMode
#include "platform/graph/graph.h"        // the library itself

// The size of the clock's picture, the screen it opens: what a host fits
// into its window before the screen is open.
constexpr int PictureWidth = VgaHiMode.width;
constexpr int PictureHeight = VgaHiMode.height;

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

namespace graph {

// How the screen reaches a person, as little of it as the library needs:
// InitGraph calls Open with the screen's size and fails with grNotDetected
// when it says false; CloseGraph calls Close. A host implements it as
// host::Display (platform/host/host.h), which is this very class: the
// library stays below the host and knows nothing of what a host is.
class Display {
 public:
  virtual ~Display() = default;
  virtual bool Open(int width, int height) const = 0;
  virtual void Close() const = 0;
};

}  // namespace graph

void SetDisplay(const graph::Display* display);  // nullptr: no display (the default)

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
