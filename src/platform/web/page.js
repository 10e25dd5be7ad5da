// page.js - the page around the clock: the canvas in device pixels, the
// wait between seconds, keys, pointer and touch, full screen, the screen
// kept on, the text alternative, the service worker, and the hooks the
// browser tests read (window.deskclock). Put in front of deskclock.js
// (--pre-js); web_page.js calls into it for the web host.
//
// Nothing here runs between seconds: a wait is one timer to the next second
// (none while the page is hidden), and input only wakes the clock.
var DeskclockPage = (function () {
  'use strict';

  const root = document.documentElement;
  const canvas = document.getElementById('clock');
  const line = document.getElementById('line');
  const context = canvas.getContext('2d', { alpha: false });

  // For people and tests: what the page is doing, how many pictures it has
  // put on the canvas, and the moment the last one shows.
  const hooks = { state: 'loading', frames: 0, shown: '', problem: '' };
  window.deskclock = hooks;

  function setState(state) {
    hooks.state = state;
    root.dataset.state = state;
  }

  // --- The canvas's size, in device pixels --------------------------------
  let size = { width: 0, height: 0 };
  function measure() {
    const ratio = window.devicePixelRatio || 1;
    const box = canvas.getBoundingClientRect();
    return { width: Math.round(box.width * ratio), height: Math.round(box.height * ratio) };
  }
  size = measure();
  function resized(next) {
    if (next.width === size.width && next.height === size.height) return;
    size = next;
    wake();
  }
  // The exact count of device pixels, where the browser gives it: a CSS size
  // times the ratio may round either way at 1.25 or 1.5.
  try {
    new ResizeObserver(function (entries) {
      const entry = entries[entries.length - 1];
      const box = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
      resized(box ? { width: box.inlineSize, height: box.blockSize } : measure());
    }).observe(canvas, { box: 'device-pixel-content-box' });
  } catch (error) {
    try {
      new ResizeObserver(function () { resized(measure()); }).observe(canvas);
    } catch (ignored) {
      window.addEventListener('resize', function () { resized(measure()); });
    }
  }

  // Puts the rectangle x, y, w, h of the canvas-sized block of RGBA bytes at
  // `pointer` in the wasm memory `buffer` on the canvas. One ImageData over
  // that block is made once and reused: putImageData's dirty rectangle
  // copies just the damage (a second's is the second hand's box), where an
  // ImageData made for each would be garbage every second. It is made again
  // only for a new size, or when the memory grew and left a new buffer.
  let image = null;
  function present(buffer, pointer, width, height, x, y, w, h) {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    if (image === null || image.data.buffer !== buffer || image.data.byteOffset !== pointer ||
        image.width !== width || image.height !== height) {
      image = new ImageData(new Uint8ClampedArray(buffer, pointer, width * height * 4), width, height);
    }
    context.putImageData(image, 0, 0, x, y, w, h);
    hooks.frames += 1;
    if (hooks.state !== 'running') {
      setState('running');
      keepAwake();
    }
  }

  // --- The wait ------------------------------------------------------------
  let wakeUp = null;
  let timer = 0;
  function wake() {
    if (timer) clearTimeout(timer);
    timer = 0;
    const resume = wakeUp;
    wakeUp = null;
    if (resume) resume();
  }
  function sleep(milliseconds, resume) {
    wakeUp = resume;
    // Hidden, the page sets no timer: being shown again wakes the clock.
    if (!document.hidden && milliseconds >= 0) timer = setTimeout(wake, milliseconds);
  }

  // --- Keys, pointer and touch --------------------------------------------
  const keys = [];
  let ctrlKey = false;
  let touchHeld = false;
  let startClock = null;  // set while the clock is stopped

  // What the one key rule, compiled into the clock (platform/host/keys.h,
  // web_host.cpp), makes of a key: it leaves the clock as it is (a
  // modifier; volume, media, Print, the browser's zoom), it switches full
  // screen (F11, Alt+Enter), or it is a keystroke with its byte, which ends
  // the clock. Asked only once the clock has started: before, keys do nothing.
  const LeavesClock = -1;
  const ToggleFullScreen = -2;
  function ruleOf(event) {
    const text = Module['_deskclock_key_text'];
    stringToUTF8(event.code || '', text(0), 32);
    stringToUTF8(event.key || '', text(1), 32);
    return Module['_deskclock_page_key'](event.ctrlKey ? 1 : 0, event.altKey ? 1 : 0, event.metaKey ? 1 : 0);
  }

  function start() {
    const resume = startClock;
    startClock = null;
    keys.length = 0;
    if (resume) {
      line.textContent = '';
      setState('loading');
      resume();
    }
  }

  function releaseAll() {
    ctrlKey = false;
    touchHeld = false;
    cancelHold();
  }

  window.addEventListener('keydown', function (event) {
    // Ctrl let go where the page did not see it (another window, a tab
    // switched with Ctrl+Tab) is up by the next key the page sees.
    if (!event.ctrlKey && event.key !== 'Control') ctrlKey = false;
    if (!startClock && hooks.state !== 'running') return;
    const rule = ruleOf(event);
    if (rule === ToggleFullScreen) {
      event.preventDefault();
      if (!event.repeat) toggleFullScreen();
      return;
    }
    // A key that does not stop the clock does not start a stopped one.
    if (startClock) {
      if (!event.repeat && rule !== LeavesClock) start();
      return;
    }
    if (event.key === 'Control') {
      ctrlKey = true;
      wake();
      return;
    }
    if (rule === LeavesClock) return;
    keys.push(rule);
    wake();
  });
  window.addEventListener('keyup', function (event) {
    if (event.key === 'Control' || !event.ctrlKey) ctrlKey = false;
  });
  // Keys let go in another window, or while the page was hidden (Ctrl+Tab
  // to another tab), never reach this one.
  window.addEventListener('blur', releaseAll);
  window.addEventListener('pagehide', releaseAll);

  // A touch held steps the themes as Ctrl held does; a tap alone does
  // nothing, so that a brush of the hand does not stop a tablet's clock.
  const HoldMs = 500;
  const DoubleTapMs = 400;
  let holdTimer = 0;
  // No tap before the first counts as the first of two.
  let lastTap = -Infinity;
  function cancelHold() {
    if (holdTimer) clearTimeout(holdTimer);
    holdTimer = 0;
  }
  // Which kind of pointer the last press came from: a double tap may also
  // send dblclick, and a tap a click, which must not act twice.
  let lastPointer = 'mouse';
  canvas.addEventListener('contextmenu', function (event) { event.preventDefault(); });
  root.addEventListener('pointerdown', function (event) {
    lastPointer = event.pointerType;
    if (event.pointerType === 'mouse' || startClock) return;
    cancelHold();
    holdTimer = setTimeout(function () {
      holdTimer = 0;
      touchHeld = true;
      wake();
    }, HoldMs);
  });
  function pointerEnded(event) {
    if (event.pointerType === 'mouse') return;
    const wasHeld = touchHeld;
    cancelHold();
    touchHeld = false;
    if (wasHeld || event.type === 'pointercancel') return;
    if (startClock) {
      start();
      return;
    }
    if (event.timeStamp - lastTap < DoubleTapMs) {
      lastTap = -Infinity;
      toggleFullScreen();
    } else {
      lastTap = event.timeStamp;
    }
  }
  root.addEventListener('pointerup', pointerEnded);
  root.addEventListener('pointercancel', pointerEnded);
  root.addEventListener('click', function () {
    if (startClock && lastPointer === 'mouse') start();
  });
  root.addEventListener('dblclick', function () {
    if (!startClock && lastPointer === 'mouse') toggleFullScreen();
  });

  function toggleFullScreen() {
    try {
      if (document.fullscreenElement) {
        document.exitFullscreen().catch(function () {});
      } else if (root.requestFullscreen) {
        root.requestFullscreen({ navigationUI: 'hide' }).catch(function () {});
      }
    } catch (ignored) {
      // A browser without the Fullscreen API keeps the page as it is.
    }
  }

  // --- Hidden and shown ------------------------------------------------------
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) {
      if (timer) clearTimeout(timer);
      timer = 0;
      releaseAll();
    } else {
      wake();
      keepAwake();
    }
  });
  // Back from the back-forward cache, or a machine that woke: right at once.
  window.addEventListener('pageshow', function () { wake(); });

  // --- The screen kept on while the clock is shown -------------------------
  let wakeLock = null;
  function keepAwake() {
    if (wakeLock || document.hidden || hooks.state !== 'running' || !navigator.wakeLock) return;
    navigator.wakeLock.request('screen').then(function (lock) {
      wakeLock = lock;
      lock.addEventListener('release', function () { wakeLock = null; });
      if (hooks.state !== 'running') letSleep();
    }, function () {
      // Refused (no permission, a battery saver): the screen sleeps as it would.
    });
  }
  function letSleep() {
    if (wakeLock) wakeLock.release().catch(function () {});
    wakeLock = null;
  }

  // --- The text alternative, updated each minute ---------------------------
  let labelMinute = -1;
  // Set field by field: Date.UTC takes years 0-99 as 1900-1999.
  function utcDate(year, month, day, hour, minute) {
    const date = new Date(0);
    date.setUTCFullYear(year, month - 1, day);
    date.setUTCHours(hour, minute, 0, 0);
    return date;
  }
  const two = function (n) { return (n < 10 ? '0' : '') + n; };
  function shown(year, month, day, dayOfWeek, hour, minute, second) {
    hooks.shown = String(year).padStart(4, '0') + '-' + two(month) + '-' + two(day) + ' ' + two(hour) + ':' +
                  two(minute) + ':' + two(second);
    const stamp = ((year * 13 + month) * 32 + day) * 1440 + hour * 60 + minute;
    if (stamp === labelMinute) return;
    labelMinute = stamp;
    // The date as the dial's panel shows it (day.month.year, the year in
    // four digits), the day's name and the time in the browser's language.
    const date = two(day) + '.' + two(month) + '.' + String(year).padStart(4, '0');
    let text;
    try {
      // The clock's own fields, shown as they are: formatted in UTC, not moved by a zone.
      const moment = utcDate(year, month, day, hour, minute);
      const weekday = new Intl.DateTimeFormat(undefined, { weekday: 'long', timeZone: 'UTC' }).format(moment);
      const time = new Intl.DateTimeFormat(undefined, { hour: 'numeric', minute: '2-digit', timeZone: 'UTC' })
        .format(moment);
      text = weekday + ' ' + date + ', ' + time;
    } catch (ignored) {
      text = date + ', ' + hooks.shown.slice(11, 16);
    }
    canvas.setAttribute('aria-label', 'Desk clock showing ' + text);
    canvas.textContent = 'Desk clock showing ' + text;
  }

  // --- One line in place of the clock ----------------------------------------
  function problem(text) {
    hooks.problem = text;
    line.textContent = 'deskclock: ' + text;
    setState('problem');
    letSleep();
  }
  function stopped(resume) {
    startClock = resume;
    keys.length = 0;
    releaseAll();
    line.textContent = 'The clock is stopped. Press a key, click or tap to start it again.';
    setState('stopped');
    letSleep();
  }

  // The clock could not start at all: no WebAssembly, or a page opened from
  // a file, from which a browser fetches no WebAssembly.
  function cannotStart() {
    if (hooks.state !== 'loading') return;
    problem(location.protocol === 'file:'
      ? 'the page must come from a web server, not a file (scripts/web serves it on this machine)'
      : 'the clock could not start in this browser');
  }
  Module['onAbort'] = cannotStart;
  // A wasm that cannot be fetched at all ends in a promise rejected, not in
  // an abort; from a file, Chromium refuses the fetch and does not even
  // report that to the page (Firefox allows it): a clock that has drawn
  // nothing after a few seconds there has not started.
  window.addEventListener('unhandledrejection', cannotStart);
  if (location.protocol === 'file:') {
    setTimeout(function () { if (hooks.frames === 0) cannotStart(); }, 3000);
  }

  // --- Offline after the first visit -----------------------------------------
  if ('serviceWorker' in navigator && window.isSecureContext) {
    window.addEventListener('load', function () {
      navigator.serviceWorker.register('sw.js').catch(function () {
        // No service worker (a private window, a blocked one): the page works online.
      });
    });
  }

  return {
    size: function () { return size; },
    present: present,
    sleep: sleep,
    stopped: stopped,
    takeKey: function () { return keys.length > 0 ? keys.shift() : -1; },
    ctrlHeld: function () { return ctrlKey || touchHeld; },
    problem: problem,
    shown: shown,
  };
})();
