#include "app/geometry.h"

#include "app/options.h"  // ReadDecimal
#include "app/quote.h"    // Quoted

namespace {

// The run of decimal digits at `at`, read as a number; false when there is
// none. One past a million sets `huge`.
bool ReadNumber(std::string_view text, size_t& at, int& value, bool& huge) {
  const size_t start = at;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  if (at == start) return false;
  bool tooLarge = false;
  value = ReadDecimal(text.substr(start, at - start), tooLarge);
  huge = huge || tooLarge;
  return true;
}

// One offset: its sign, then digits.
bool ReadOffset(std::string_view text, size_t& at, int& value, bool& negative, bool& huge) {
  if (at >= text.size() || (text[at] != '+' && text[at] != '-')) return false;
  negative = text[at++] == '-';
  return ReadNumber(text, at, value, huge);
}

}  // namespace

std::string ReadGeometry(std::string_view name, const std::string& text, WindowGeometry& geometry) {
  const std::string_view t = text;
  WindowGeometry g;
  bool huge = false;
  size_t at = !t.empty() && t[0] == '=' ? 1 : 0;
  bool good = at < t.size();
  if (good && t[at] >= '0' && t[at] <= '9') good = g.hasWidth = ReadNumber(t, at, g.width, huge);
  if (good && at < t.size() && (t[at] == 'x' || t[at] == 'X')) {
    ++at;
    good = g.hasHeight = ReadNumber(t, at, g.height, huge);
  }
  if (good && at < t.size()) {
    g.hasPosition = ReadOffset(t, at, g.x, g.fromRight, huge) && ReadOffset(t, at, g.y, g.fromBottom, huge);
    good = g.hasPosition;
  }
  good = good && at == t.size() && (g.hasWidth || g.hasHeight || g.hasPosition);
  if (!good)
    return std::string(name) + ": " + Quoted(text) +
           " is not a geometry WIDTHxHEIGHT+X+Y (parts may be left out, as in 800x600 or -0+0)";
  if (huge) return std::string(name) + ": " + Quoted(text) + " is larger than any desktop";
  if ((g.hasWidth && g.width < 1) || (g.hasHeight && g.height < 1))
    return std::string(name) + ": " + Quoted(text) + " has no pixels";
  geometry = g;
  return "";
}
