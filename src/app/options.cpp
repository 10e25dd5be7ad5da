#include "app/options.h"

#include <algorithm>  // min, max

#include "app/quote.h"               // Quoted
#include "common/calendar.h"         // MakeLocalTime
#include "platform/os/local_zone.h"  // ZoneMomentOf
#include "themes/themes.h"           // ThemeNamed, ThemeNames

namespace {

std::string Named(std::string_view name, const std::string& problem) {
  return std::string(name) + ": " + problem;
}

bool IsDigits(const std::string& text, size_t from, size_t count) {
  for (size_t i = from; i < from + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

// A short number, perhaps negative, is shown as typed; anything else quoted.
std::string ShowScale(const std::string& text) {
  const std::string_view digits = std::string_view(text).substr(text.starts_with('-') ? 1 : 0);
  const bool number = !digits.empty() && digits.size() <= 12 &&
                      digits.find_first_not_of("0123456789") == std::string_view::npos;
  return number ? text : Quoted(text);
}

}  // namespace

int ReadDecimal(std::string_view text, bool& tooLarge) {
  constexpr int Ceiling = 1000000;
  tooLarge = false;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 0;
    value = std::min(value * 10 + (c - '0'), Ceiling + 1);  // any longer number is as large
    tooLarge = value > Ceiling;
  }
  return value;
}

std::string ReadScale(std::string_view name, const std::string& text, int largest, int& scale) {
  bool tooLarge = false;
  scale = ReadDecimal(text, tooLarge);
  const std::string shown = ShowScale(text);
  if (scale < 1) return Named(name, shown + " is not a whole number of 1 or more");
  if (largest == 0) {
    return Named(name, "the screen is smaller than 640 x 480; without " + std::string(name) +
                           " the picture is shown scaled down to fit");
  }
  if (largest > 0 && (tooLarge || scale > largest)) {
    return Named(name, shown + " is too large; at most " + std::to_string(largest) + " fits this screen");
  }
  if (tooLarge) return Named(name, shown + " is too large");
  return "";
}

std::string ReadMoment(std::string_view name, const std::string& text, LocalTime& moment) {
  if (text.size() != 19 || !IsDigits(text, 0, 4) || text[4] != '-' || !IsDigits(text, 5, 2) ||
      text[7] != '-' || !IsDigits(text, 8, 2) || text[10] != ' ' || !IsDigits(text, 11, 2) ||
      text[13] != ':' || !IsDigits(text, 14, 2) || text[16] != ':' || !IsDigits(text, 17, 2)) {
    return Named(name, Quoted(text) + " is not a date and time of the form 'YYYY-MM-DD HH:MM:SS'");
  }
  const int year = std::stoi(text.substr(0, 4)), month = std::stoi(text.substr(5, 2));
  const int day = std::stoi(text.substr(8, 2));
  const int hour = std::stoi(text.substr(11, 2)), minute = std::stoi(text.substr(14, 2));
  const int second = std::stoi(text.substr(17, 2));
  LocalTime probe{};
  if (year < 1 || !MakeLocalTime(year, month, day, 0, 0, 0, probe)) {
    return Named(name, "there is no date " + text.substr(0, 10));
  }
  if (!MakeLocalTime(year, month, day, hour, minute, second, moment)) {
    return Named(name, "there is no time of day " + text.substr(11));
  }
  return "";
}

std::string MomentInLocalZone(std::string_view name, const std::string& text, const LocalTime& t,
                              long long& seconds) {
  if (!ZoneMomentOf(t, seconds))
    return Named(name, text + ": the moment does not exist in the local time zone");
  return "";
}

std::string ReadTheme(std::string_view name, const std::string& text, int& theme) {
  theme = ThemeNamed(text);
  if (theme == 0) return Named(name, Quoted(text) + " is not one of " + ThemeNames(", ", ", "));
  return "";
}

std::string ReadWindowId(const std::string& text, uint32_t& id) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const size_t from = hex ? 2 : 0;
  uint64_t value = 0;
  bool digits = text.size() > from;
  for (size_t i = from; i < text.size() && digits; ++i) {
    const char c = text[i];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    digits = digit >= 0;
    value = value * (hex ? 16 : 10) + static_cast<uint64_t>(std::max(digit, 0));
    if (value > UINT32_MAX) break;
  }
  // A decimal id with a leading zero could be meant as octal: refused, not guessed.
  if (!digits || (!hex && text.size() > 1 && text[0] == '0')) {
    return Quoted(text) + " is not a window id (hex 0x... or decimal)";
  }
  if (value > UINT32_MAX) return Quoted(text) + " is too large for a window id";
  if (value == 0) return "0 is no window";
  id = static_cast<uint32_t>(value);
  return "";
}
