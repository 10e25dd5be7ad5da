// web_page.js - what the web host (web_host.cpp) asks of the page: the
// canvas's size and pixels, the wait, the input. Linked into deskclock.js
// with --js-library; the page's own state lives in page.js (DeskclockPage).
mergeInto(LibraryManager.library, {
  deskclock_canvas_size: function (width, height) {
    const size = DeskclockPage.size();
    HEAP32[width >> 2] = size.width;
    HEAP32[height >> 2] = size.height;
  },
  deskclock_present: function (pixels, width, height, x, y, w, h) {
    // The wasm memory as it is now: it may have grown since the last time.
    DeskclockPage.present(HEAPU8.buffer, pixels, width, height, x, y, w, h);
  },
  // Both sleep: listed in ASYNCIFY_IMPORTS, or the clock would fail on waking.
  deskclock_wait: function (milliseconds) {
    return Asyncify.handleSleep(function (wakeUp) { DeskclockPage.sleep(milliseconds, wakeUp); });
  },
  deskclock_wait_to_start: function () {
    return Asyncify.handleSleep(function (wakeUp) { DeskclockPage.stopped(wakeUp); });
  },
  deskclock_take_key: function () { return DeskclockPage.takeKey(); },
  deskclock_ctrl_held: function () { return DeskclockPage.ctrlHeld() ? 1 : 0; },
  deskclock_page_query__deps: ['malloc'],
  deskclock_page_query: function () {
    const query = location.search;
    const size = lengthBytesUTF8(query) + 1;
    const text = _malloc(size);
    if (text) stringToUTF8(query, text, size);
    return text;
  },
  deskclock_show_problem: function (line) { DeskclockPage.problem(UTF8ToString(line)); },
  // The local zone: Date counts milliseconds in a double, where the C
  // library's 32-bit seconds end in January 2038.
  deskclock_zone_fields: function (seconds, fields) {
    const date = new Date(seconds * 1000);
    if (isNaN(date.getTime())) return 0;
    const values = [date.getFullYear(), date.getMonth() + 1, date.getDate(), date.getDay(), date.getHours(),
                    date.getMinutes(), date.getSeconds()];
    for (let i = 0; i < 7; ++i) HEAP32[(fields >> 2) + i] = values[i];
    return 1;
  },
  deskclock_zone_moment: function (year, month, day, hour, minute, second) {
    // Set field by field: Date's constructor takes years 0-99 as 1900-1999.
    const date = new Date(2000, 0, 1, 0, 0, 0, 0);
    date.setFullYear(year, month - 1, day);
    date.setHours(hour, minute, second, 0);
    // A time the clocks skipped comes back moved on: the zone has no such moment.
    if (isNaN(date.getTime()) || date.getFullYear() !== year || date.getMonth() !== month - 1 ||
        date.getDate() !== day || date.getHours() !== hour || date.getMinutes() !== minute ||
        date.getSeconds() !== second) return NaN;
    // A time the clocks went back over names two moments, and Date takes the
    // earlier; the clock takes the later (standard time), as on the desktop.
    // The zones' changes are half an hour, an hour or two hours.
    for (const shift of [7200, 3600, 1800]) {
      const later = new Date(date.getTime() + shift * 1000);
      if (later.getFullYear() === year && later.getMonth() === month - 1 && later.getDate() === day &&
          later.getHours() === hour && later.getMinutes() === minute && later.getSeconds() === second)
        return Math.floor(later.getTime() / 1000);
    }
    return Math.floor(date.getTime() / 1000);
  },
  deskclock_shown: function (year, month, day, dayOfWeek, hour, minute, second) {
    DeskclockPage.shown(year, month, day, dayOfWeek, hour, minute, second);
  },
});
