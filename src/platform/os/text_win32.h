// text_win32.h - text across the Win32 API (Windows only): UTF-16 there, UTF-8 everywhere else.
//
// The clock's strings (paths, messages, display names) are UTF-8, as on
// Linux; Windows' wide entry points take and give UTF-16. Bytes that are not
// UTF-8 (or halves of a surrogate pair that are not paired) are refused, not
// guessed at: a path the user did not mean must not be written.
#pragma once

#include <string>  // both kinds of text

// False when `utf8` is not UTF-8 (or holds a NUL).
bool ToUtf16(const std::string& utf8, std::wstring& utf16);
// Unpaired surrogates become U+FFFD: what Windows names, shown.
std::string ToUtf8(const std::wstring& utf16);
std::string ToUtf8(const wchar_t* utf16);

// What Windows says of error `code` (GetLastError's), in UTF-8, on one line.
std::string SystemMessage(unsigned long code);
