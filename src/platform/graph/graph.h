// graph.h - the clock's graphics library: a 16-colour VGA screen in memory.
//
// The clock was written for a DOS graphics library with a VGA driver at
// 640 x 480 in 16 colours. This module is that library, rebuilt: a screen of
// colour numbers 0-15 in memory, the VGA colour registers they are shown
// through, and the drawing operations under the names the clock calls them
// by. It knows nothing of windows; a display (see graph_host.h) shows the
// screen to a person, and nothing at all is shown when none is set.
//
// Conventions every operation keeps:
//   - Coordinates are 16-bit and relative to the viewport. A pixel that falls
//     off the screen (or outside a clipping viewport) is dropped; nothing ever
//     reads or writes outside the screen's memory, whatever the arguments.
//   - GetPixel off the screen gives 0.
//   - The write mode applies to Line only; every other operation copies.
//   - Strings are bytes (code page 866 for the 8 x 8 font).
//
// What it leaves out: it is the part of the library the clock uses, not the
// whole of it. Lines are solid or drawn with a user bit pattern (style 4),
// thin or thick; the dotted, centre and dashed styles are refused
// (grError). SetFillStyle takes the empty and the solid fill only; any
// other 8 x 8 pattern comes through SetFillPattern. XOR mode reaches lines
// alone: bars, circles, ellipses, flood fills, text and PutPixel copy. The
// stroked fonts hold ASCII 32-126, as the Hershey sets they are made from
// do; any other byte draws nothing and is 0 wide in them (the 8 x 8 font
// has all 256). There are no arcs, rectangles, polygons, pie slices, image
// copies (GetImage, PutImage), pages, or text justification but top left.
#pragma once

#include <cstddef>      // size_t for image sizes
#include <cstdint>      // fixed-width types of the library's interface
#include <string_view>  // texts, as byte strings

// Result codes, as GraphResult reports them. A call that refuses its
// arguments records its code and changes nothing else: the screen, the
// registers and every setting stay as they were. Two go on all the same:
// SetTextStyle, with font 0, and InitGraph refused by the display, which has
// closed the screen that was open. A call that succeeds leaves the code as it
// was (InitGraph alone clears it), so one GraphResult after a run of calls
// tells whether any of them was refused.
enum GraphError : int16_t {
  grOk = 0,
  grNoInitGraph = -1,      // not used: calls on a closed screen do nothing
  grNotDetected = -2,      // InitGraph: the display could not be opened
  grFileNotFound = -3,     // InitGraph: no driver registered
  grInvalidDriver = -4,    // RegisterBGIdriver: not a driver image, or damaged
  grNoLoadMem = -5,        // not used: memory is not rationed
  grFontNotFound = -8,     // SetTextStyle: a stroked font not registered
  grInvalidMode = -10,     // InitGraph: a driver or mode other than VGA, VGAHi
  grError = -11,           // a setting out of range: SetRGBPalette's register,
                           // a colour outside 0-15, an unknown fill, line style,
                           // thickness or write mode, no fill pattern, and
                           // SetViewPort off the screen, inverted or on a
                           // closed screen
  grInvalidFont = -13,     // RegisterBGIfont: not a font image, or damaged
  grInvalidFontNum = -14,  // SetTextStyle: a font number other than 0-2
};

// Drivers, modes, fonts, styles and write modes the clock names.
constexpr int16_t VGA = 9;
constexpr int16_t VGAHi = 2;
constexpr int16_t DefaultFont = 0;
constexpr int16_t TriplexFont = 1;
constexpr int16_t SmallFont = 2;
constexpr int16_t HorizDir = 0;
constexpr int16_t VertDir = 1;
constexpr int16_t SolidLn = 0;
constexpr int16_t NormWidth = 1;
constexpr int16_t ThickWidth = 3;
constexpr int16_t EmptyFill = 0;
constexpr int16_t SolidFill = 1;
constexpr int16_t CopyPut = 0;
constexpr int16_t XORPut = 1;
constexpr int16_t ClipOff = 0;
constexpr int16_t ClipOn = 1;

// --- Registration of the built-in driver and fonts -------------------------
// Each takes a byte image in the format of platform/formats/bgi_image.h and checks it
// (name, version, size, checksum). Result: the driver or font number (0 or
// more) when accepted, a negative GraphError when refused.
int16_t RegisterBGIdriver(const uint8_t* image, size_t size);
int16_t RegisterBGIfont(const uint8_t* image, size_t size);

// --- Opening and closing ---------------------------------------------------
// Opens the screen in the mode the registered driver describes, and the
// display if one is set. Establishes the defaults: whole-screen viewport with
// clipping on, default palette, colour 15, solid fill in colour 15, copy
// mode, thin solid lines, default font at size 1, left/top justification.
void InitGraph(int16_t& graphDriver, int16_t& graphMode, std::string_view driverPath);
int16_t GraphResult();  // the last error, then cleared to grOk
void CloseGraph();      // back to "text mode": the display closes

int16_t GetMaxX();
int16_t GetMaxY();
void GetAspectRatio(uint16_t& xasp, uint16_t& yasp);

// --- Colour ---------------------------------------------------------------
// Sets VGA colour register `reg` (0-255) to three 6-bit intensities. Every
// pixel whose colour is shown through that register changes at once.
void SetRGBPalette(int16_t reg, int16_t red, int16_t green, int16_t blue);
void SetColor(int16_t colour);
int16_t GetColor();
void SetBkColor(int16_t colour);

// --- Styles ---------------------------------------------------------------
void SetFillStyle(int16_t pattern, int16_t colour);
// Eight row bytes; pixel (x, y) of the screen takes the colour when bit
// 7 - (x mod 8) of byte (y mod 8) is set, colour 0 otherwise.
void SetFillPattern(const uint8_t pattern[8], int16_t colour);
void SetLineStyle(int16_t lineStyle, uint16_t pattern, int16_t thickness);
void SetWriteMode(int16_t mode);
// Font 0 is the 8 x 8 bitmap font, 1 and 2 the stroked fonts once registered.
// Any other number records grInvalidFontNum, a stroked font not registered
// grFontNotFound, and both fall back to font 0. Sizes run from 1 to 10 (0
// acts as 1, larger as 10). VertDir turns text a quarter turn anticlockwise,
// to read upwards; any other direction is horizontal.
void SetTextStyle(int16_t font, int16_t direction, int16_t charSize);

// --- Text -----------------------------------------------------------------
// (x, y) is the text's top-left corner. Text copies the current colour, in
// thin strokes whatever the write mode and line style, and its ink stays in
// its TextWidth x TextHeight box. TextHeight is the font's line height,
// whatever the string; TextWidth stops at 65535.
uint16_t TextWidth(std::string_view text);
uint16_t TextHeight(std::string_view text);
void OutTextXY(int16_t x, int16_t y, std::string_view text);

// --- Viewport -------------------------------------------------------------
void SetViewPort(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t clip);
void ClearViewPort();

// --- Drawing --------------------------------------------------------------
void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void Bar(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void Circle(int16_t x, int16_t y, uint16_t radius);
void FillEllipse(int16_t x, int16_t y, uint16_t xRadius, uint16_t yRadius);
void FloodFill(int16_t x, int16_t y, int16_t border);
uint16_t GetPixel(int16_t x, int16_t y);
void PutPixel(int16_t x, int16_t y, uint16_t colour);
