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
    // A view of the wasm memory, made anew each time: the memory may have grown.
    DeskclockPage.present(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height, x,
                          y, w, h);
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
  deskclock_shown: function (year, month, day, dayOfWeek, hour, minute, second) {
    DeskclockPage.shown(year, month, day, dayOfWeek, hour, minute, second);
  },
});
