#include "app/page_options.h"

#include "app/options.h"  // the readers of the option values
#include "app/quote.h"    // Quoted

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Form decoding: '+' is a space and %XX a byte. False for a '%' not followed
// by two hex digits, which no browser writes and which would otherwise be
// taken as typed.
bool Decode(std::string_view text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      if (i + 2 >= text.size()) return false;
      const int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
      if (high < 0 || low < 0) return false;
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += c;
    }
  }
  return true;
}

}  // namespace

std::string ReadPageOptions(std::string_view query, int largestScale, PageOptions& options) {
  options = PageOptions{};
  if (query.starts_with('?')) query.remove_prefix(1);
  struct Given {
    const char* name;
    bool given = false;
    std::string text;
  };
  Given scale{"scale", false, ""}, theme{"theme", false, ""}, at{"at", false, ""}, fill{"fill", false, ""};
  Given* const known[] = {&scale, &theme, &at, &fill};
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;  // "?&theme=blue", "?theme=blue&": nothing between
    const size_t equals = pair.find('=');
    std::string name, value;
    if (!Decode(pair.substr(0, equals), name) ||
        (equals != std::string_view::npos && !Decode(pair.substr(equals + 1), value)))
      return Quoted(pair) + " is not form-encoded (a '%' without two hex digits)";
    Given* option = nullptr;
    for (Given* g : known)
      if (name == g->name) option = g;
    if (option == nullptr)
      return "unknown option " + Quoted(name) + "; the page takes theme, at, scale and fill";
    if (option->given) return name + " is given twice";
    // A flag, as on the command line: "?fill", or "?fill=" as a form sends it.
    if (option == &fill && !value.empty()) return "fill takes no value: " + Quoted(pair);
    if (equals == std::string_view::npos && option != &fill) {
      name += " needs a value: ";
      name += option->name;
      return name + "=...";
    }
    option->given = true;
    option->text = value;
  }
  // In the command line's order: the first problem found is the one shown.
  if (scale.given) {
    std::string problem = ReadScale("scale", scale.text, largestScale, options.scale);
    if (!problem.empty()) return problem;
  }
  if (fill.given && scale.given) return "fill and scale each set the picture's size; give one of them";
  options.fill = fill.given;
  if (at.given) {
    std::string problem = ReadMoment("at", at.text, options.at);
    if (problem.empty()) problem = MomentInLocalZone("at", at.text, options.at, options.atEpochSeconds);
    if (!problem.empty()) return problem;
    options.hasAt = true;
  }
  if (theme.given) return ReadTheme("theme", theme.text, options.theme);
  return "";
}
