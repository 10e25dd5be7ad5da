// quote.h - a user's text, made safe to show in a one-line message.
//
// Whatever comes from the command line or the file system may hold a
// newline, a terminal escape or bytes that are not UTF-8, and may run to
// any length. Messages show it escaped and cut, so that every message stays
// one short line and cannot write anything else onto the terminal.
#pragma once

#include <cstddef>      // size_t
#include <string>       // the results
#include <string_view>  // the texts shown

// `value` in single quotes, at most `budget` bytes in all: control
// characters (C0, DEL and C1) as \n, \r, \t or \xHH, bytes that are not
// UTF-8 as \xHH, a backslash doubled; a longer value is cut on a character
// boundary and ends in "…" before the closing quote.
std::string Quoted(std::string_view value, size_t budget = 72);

// A whole message for one line: control characters and bytes that are not
// UTF-8 escaped as in Quoted (a backslash stays as it is, so text that was
// quoted already is shown unchanged), cut to at most `budget` bytes with
// "…" at the end.
std::string OneLine(std::string_view text, size_t budget);
