// page_options.h - the clock's options as a web page's address gives them.
//
// "?theme=blue&at=2025-06-21+10:08:36&scale=2" or "?fill": the query of the page's
// address, form-encoded ('+' or %20 for a space). Each value is read by the
// same reader as on the command line (app/options.h), so that the page takes
// and refuses what deskclock does, in the same words; the names are the
// long options without their dashes. Options that name a window, a display
// or a file mean nothing on a page and are refused as unknown, as is any
// name given twice. Every other name is ignored (the parameters sites add to
// a shared link: fbclid, utm_source, ref), but for a near miss of the
// page's own (`Theme`, `them`, `sclae`), which gets the unknown option's line.
#pragma once

#include <string>       // the message
#include <string_view>  // the query

#include "platform/host/services_host.h"  // LocalTime

struct PageOptions {
  int scale = 0;      // 0: the largest that fits, else that scale in device pixels
  bool fill = false;  // as large as it fits, also between whole scales
  int theme = 0;      // 0: the scene's red; else the ThemeNumber to install
  bool hasAt = false;
  LocalTime at{};
  long long atEpochSeconds = 0;  // `at` in the local time zone: the clock runs on from it
};

// Reads `query` (with or without its leading '?'). `largestScale` is the
// largest whole-number scale the page holds now, as for --scale (0: not even
// 1, -1: unknown). Returns "" and fills `options`, or the one line that says
// what is wrong.
std::string ReadPageOptions(std::string_view query, int largestScale, PageOptions& options);
