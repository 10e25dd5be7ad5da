// geometry.h - a window's size and place as X programs take it (-geometry):
// [=][WIDTH][xHEIGHT][{+-}X{+-}Y], any part left out.
//
// The grammar is XParseGeometry's, read strictly: sizes are decimal digits
// (1 or more), each offset one sign and decimal digits, and nothing else
// anywhere (no spaces, no second sign, no trailing text). A negative offset
// counts from the right or bottom edge, "-0-0" being the bottom right
// corner, as every X program places it.
#pragma once

#include <string>       // the message
#include <string_view>  // the option's name

struct WindowGeometry {
  bool hasWidth = false, hasHeight = false;
  int width = 0, height = 0;
  bool hasPosition = false;  // X and Y come together or not at all
  int x = 0, y = 0;          // distances from the edges named below, never negative
  bool fromRight = false, fromBottom = false;
};

// Reads `text`; "" when it is a geometry (then `geometry` holds it), else one
// message that starts with `name`. A size or an offset past a million pixels
// fits no desktop and is refused too.
std::string ReadGeometry(std::string_view name, const std::string& text, WindowGeometry& geometry);
