#include "app/page_options.h"

#include <algorithm>  // any_of, equal
#include <iterator>   // size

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

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `name` is at most one edit from `known`, letters compared without
// their case: one letter added, dropped or changed, or two neighbours swapped.
bool OneEditFrom(std::string_view name, std::string_view known) {
  const auto same = [](char a, char b) { return Lower(a) == Lower(b); };
  size_t front = 0;
  while (front < name.size() && front < known.size() && same(name[front], known[front])) ++front;
  name.remove_prefix(front);
  known.remove_prefix(front);
  size_t back = 0;
  while (back < name.size() && back < known.size() &&
         same(name[name.size() - 1 - back], known[known.size() - 1 - back]))
    ++back;
  name.remove_suffix(back);
  known.remove_suffix(back);
  if (name.size() + known.size() <= 1) return true;        // the same, or one letter more or less
  if (name.size() == 1 && known.size() == 1) return true;  // one letter changed
  return name.size() == 2 && known.size() == 2 && same(name[0], known[1]) && same(name[1], known[0]);
}

bool SameLetters(std::string_view name, std::string_view known) {
  return name.size() == known.size() && std::equal(name.begin(), name.end(), known.begin(),
                                                   [](char a, char b) { return Lower(a) == Lower(b); });
}

// The command line's options that mean nothing on a page: asked for, they
// are refused rather than silently ignored.
constexpr std::string_view DesktopOnly[] = {"window",   "window-id", "root", "display", "list-displays",
                                            "geometry", "snapshot",  "help", "version"};

// A name the clock does not know is someone else's (fbclid, utm_source,
// ref, amp: what sites add to a link shared through them) and is ignored,
// unless it is meant for the clock: one of the command line's options, or a
// slip on one of the page's own (the same letters in another case, or one
// edit away and at least three letters long: shorter names one edit from
// "at", such as "a", "t" or "id", are too common elsewhere).
bool MeantForTheClock(std::string_view name, const std::string_view* known, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (SameLetters(name, known[i]) || (name.size() >= 3 && OneEditFrom(name, known[i]))) return true;
  return std::any_of(std::begin(DesktopOnly), std::end(DesktopOnly),
                     [name](std::string_view d) { return SameLetters(name, d); });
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
  constexpr std::string_view Names[] = {"scale", "theme", "at", "fill"};
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;  // "?&theme=blue", "?theme=blue&": nothing between
    const size_t equals = pair.find('=');
    std::string name, value;
    // A name that is no form-encoding at all is none of the clock's.
    if (!Decode(pair.substr(0, equals), name)) continue;
    Given* option = nullptr;
    for (Given* g : known)
      if (name == g->name) option = g;
    if (option == nullptr) {
      if (!MeantForTheClock(name, Names, std::size(Names))) continue;
      return "unknown option " + Quoted(name) + "; the page takes theme, at, scale and fill";
    }
    if (equals != std::string_view::npos && !Decode(pair.substr(equals + 1), value))
      return Quoted(pair) + " is not form-encoded (a '%' without two hex digits)";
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
