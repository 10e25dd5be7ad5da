// options.h - the values of the clock's options, read and checked as typed.
//
// The command line (cli.cpp, through CLI11) and the web page (its address's
// query) take the same options; both read each value here, so that a value
// one accepts the other accepts, and a bad one is refused with the same
// words. Nothing here knows how the options arrived: each reader is given the
// option's name as the user wrote it ("--scale" on the command line, "scale"
// in an address) and returns "" when the value is good, else one message
// that starts with that name. The user's text in a message is escaped and
// cut (app/quote.h).
#pragma once

#include <cstdint>      // X window ids
#include <string>       // the values and the messages
#include <string_view>  // the values as typed

#include "platform/host/services_host.h"  // LocalTime

// Decimal digits only, of any length, "010" being ten; 0 when `text` is
// anything else. A value past a million fits no screen and names no display:
// `tooLarge`, and the value is then just past it.
int ReadDecimal(std::string_view text, bool& tooLarge);

// A whole-number scale of 1 or more, in decimal digits. `largest` is the
// largest scale the screen holds: 0 when not even 1 does, -1 when the host
// cannot tell (then any scale passes, to fail when the screen opens).
std::string ReadScale(std::string_view name, const std::string& text, int largest, int& scale);

// "YYYY-MM-DD HH:MM:SS", every field in full, a day of the calendar and a time
// of day. `moment` gets it, with its day of the week.
std::string ReadMoment(std::string_view name, const std::string& text, LocalTime& moment);

// The moment as seconds since the epoch in the local time zone, for a clock
// that counts on from it; refused when the zone skips it (the clocks went
// forward over it).
std::string MomentInLocalZone(std::string_view name, const std::string& text, const LocalTime& moment,
                              long long& seconds);

// One of the theme names, as ThemeNumber counts them (themes/themes.h);
// InstallTheme installs the number.
std::string ReadTheme(std::string_view name, const std::string& text, int& theme);

// An X window id as screen savers pass it: hex with 0x, or decimal, within
// 32 bits and not 0. Returns "" and sets `id` when `text` is one, else what
// is wrong with it.
std::string ReadWindowId(const std::string& text, uint32_t& id);
