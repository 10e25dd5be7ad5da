#include "app/quote.h"

#include <cstdint>  // code points

namespace {

constexpr std::string_view Ellipsis = "…";  // three bytes in UTF-8

// The length of the well-formed UTF-8 character at the start of `text`, and
// its code point; 0 when the bytes there are not one (a stray continuation
// byte, a sequence cut short, an overlong form, a surrogate, past U+10FFFF).
size_t Utf8Length(std::string_view text, uint32_t& code) {
  const auto byte = [&text](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(0);
  size_t length = 0;
  uint32_t minimum = 0;
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1Fu, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0Fu, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07u, minimum = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3Fu);
  }
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

void AppendHex(std::string& out, uint8_t byte) {
  constexpr char Digits[] = "0123456789abcdef";
  out += "\\x";
  out += Digits[byte >> 4];
  out += Digits[byte & 0x0F];
}

// How the character at the start of `text` is shown, and how many bytes of
// `text` it takes.
size_t ShowNext(std::string_view text, bool escapeBackslash, std::string& shown) {
  shown.clear();
  uint32_t code = 0;
  const size_t length = Utf8Length(text, code);
  if (length == 0) {
    AppendHex(shown, static_cast<uint8_t>(text[0]));
    return 1;
  }
  if (code == '\n') {
    shown = "\\n";
  } else if (code == '\r') {
    shown = "\\r";
  } else if (code == '\t') {
    shown = "\\t";
  } else if (code == '\\' && escapeBackslash) {
    shown = "\\\\";
  } else if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) {
    for (size_t i = 0; i < length; ++i) AppendHex(shown, static_cast<uint8_t>(text[i]));
  } else {
    shown = text.substr(0, length);
  }
  return length;
}

// `text` shown character by character within `budget` bytes, less `reserve`
// kept back for what follows; cut with "…" when it does not fit.
std::string Show(std::string_view text, bool escapeBackslash, size_t budget, size_t reserve) {
  const size_t room = budget > reserve ? budget - reserve : 0;
  std::string out, piece;
  // Whether all of it fits is only known at the end; until then, remember
  // where the cut would go if it does not.
  size_t cutAt = std::string::npos;
  for (size_t i = 0; i < text.size();) {
    i += ShowNext(text.substr(i), escapeBackslash, piece);
    if (cutAt == std::string::npos && out.size() + piece.size() + Ellipsis.size() > room) cutAt = out.size();
    if (out.size() + piece.size() > room) {
      out.resize(cutAt);
      if (room >= Ellipsis.size()) out += Ellipsis;
      return out;
    }
    out += piece;
  }
  return out;
}

}  // namespace

std::string Quoted(std::string_view value, size_t budget) { return "'" + Show(value, true, budget, 2) + "'"; }

std::string OneLine(std::string_view text, size_t budget) { return Show(text, false, budget, 0); }
