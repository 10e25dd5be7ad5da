// web_host.h - the clock in a web page: the canvas, the browser's time and
// the page's keys, pointer and touch.
//
// The only code of the clock that knows the browser; what it asks of the
// page is in web_page.js, the page itself in page.js. The run loop stays as
// it is: its wait (Backend::PresentAndWait) shows the damage on the canvas
// and then sleeps in the browser until the next second, an input event, a
// resize or the page being shown again (Asyncify unwinds the C++ stack to
// the browser and back). A hidden page sets no timer at all.
//
// The canvas's backing store is sized in device pixels, so the picture is
// painted as the native window paints it (platform/host/picture.h): the
// largest whole-number scale that fits, or a given one, nearest-neighbour
// and centred on black; scaled down where not even scale 1 fits.
#pragma once

#include <string>  // the page's query and its one line

struct WebHostOptions {
  int scale = 0;      // 0: the largest that fits, again whenever the page is resized
  bool fill = false;  // with scale 0: as large as it fits, also between whole scales
  // Whole seconds added to the browser's clock: the clock shows another
  // moment and runs on from it at the normal pace.
  long long clockOffsetSeconds = 0;
};

// Makes the page the display and the keyboard of the next InitGraph.
void InstallWebHost(const WebHostOptions& given);

// The query of the page's address, "?..." or "".
std::string WebPageQuery();

// The page shows this one line in place of the clock, for good.
void WebShowProblem(const std::string& line);

// The clock has ended: the page says so in one line, does no work, and
// returns on the next key, click or tap, for a fresh clock.
void WebWaitToStart();
