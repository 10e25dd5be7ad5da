// The web build of the clock in Debian's chromium and firefox-esr, headless,
// against the native program: every picture the page shows must be the one
// `deskclock --snapshot --at T --theme X` draws, as the native painter fits
// it on that screen.
//
//   web_test.mjs BROWSER.GROUP SITE DESKCLOCK SCREEN_CHECK
//
// BROWSER is chromium or firefox; each GROUP starts the browser once:
//   ratio1   the four themes at device-pixel ratio 1 (canvas and screen),
//            a 320 x 240 viewport, a resize, ?fill, bad options in the
//            address, the page opened from a file
//   ratio2   the four themes at ratio 2, ?scale in device pixels, one at
//            ratio 1.5
//   keys     Ctrl held, a key that stops and one that starts a fresh clock,
//            a tap and a touch held, a double click and a double tap (full
//            screen), the page hidden and shown again (the wake lock)
//   zones    the browser's own clock in Asia/Kathmandu, and America/New_York
//            across the spring change; the repeated autumn hour in Berlin,
//            New York, Lord Howe and Santiago; into 2040, and the text
//            alternative
//   offline  a first visit sending each file once; a reload through the
//            service worker with the server gone; installability (Chromium)
//   legacy   the site's scripts in ES2015; served without 'wasm-unsafe-eval'
//            in its policy, as browsers before it see it: the JavaScript
//            build, the same pictures
//   update   release B unpacked over release A (unzip -o, cp -p) under
//            Python's server and busybox httpd: the second start runs B,
//            and only B's cache is left
// Every group fails on a console error, an uncaught exception, a CSP
// violation, or a request for a file outside the site. Exit 77: a browser, the
// site or the npm drivers are missing.
import {spawn, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import {createRequire} from 'node:module';
import {fileURLToPath, pathToFileURL} from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const [which, site, deskclock, screenCheck] = process.argv.slice(2);
const [browserName, group] = (which ?? '').split('.');

function skip(reason) {
  console.log(`SKIP: ${reason}`);
  process.exit(77);
}
if (!fs.existsSync(path.join(here, 'node_modules', 'puppeteer-core')))
  skip(`the npm drivers are missing: run 'npm ci' in ${here}`);
if (!site || !fs.existsSync(path.join(site, 'index.html')))
  skip(`no built site at ${site}: build it with 'cmake --preset web && cmake --build --preset web'`);

const lib = await import('./lib.mjs');
const {Native, Themes, launch, localText, momentsSince, readCanvas, readScreen, serve, setViewport, sleep, until,
  watchedPage, zonedEpoch} = lib;
if (!(browserName in lib.Browsers)) throw new Error(`no browser ${browserName}`);

const native = new Native(deskclock, screenCheck);
let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAIL'}: ${what}`);
  if (!ok) ++failures;
}

const Start = '2026-06-12 09:41:07';  // a Friday: the date panel's every field
const query = (options) => '?' + new URLSearchParams(options).toString();

// Opens `options` on a page of the server and waits for the canvas to show
// the clock started at options.at; returns what it shows.
async function open(page, server, options, zone = 'UTC', themes = [options.theme ?? 'red']) {
  const from = Date.now();
  await page.goto(server.url + query(options));
  return until(`${query(options)}: a picture of the clock`, async () => {
    const canvas = await readCanvas(page);
    return canvas && native.shows(canvas, momentsSince(options.at, zone, from, canvas), themes);
  });
}

// What the clock that started at `at`, `from`, must show now, and whether
// the canvas and the screen show it (the screen: the clock's picture where
// the painter puts it in the viewport, black around it).
async function showsNow(page, at, from, theme, what, {screen = true, zone = 'UTC'} = {}) {
  const canvas = await readCanvas(page);
  // One pixel of the canvas is one of the screen: it covers the viewport,
  // or holds just the picture at a whole scale.
  const [width, height] = await page.evaluate(() => [innerWidth * devicePixelRatio, innerHeight * devicePixelRatio]);
  const whole = canvas !== null && canvas.width % 640 === 0 && canvas.width * 3 === canvas.height * 4;
  check(canvas !== null && ((canvas.width === width && canvas.height === height) || whole),
      `${what}: the canvas is in device pixels (${canvas?.width} x ${canvas?.height} in ${width} x ${height})`);
  check(canvas !== null && native.shows(canvas, momentsSince(at, zone, from, canvas), [theme]) !== null,
      `${what}: the canvas is the snapshot (${canvas?.width} x ${canvas?.height})`);
  if (!screen) return;
  const shot = await readScreen(page);
  check(native.shows(shot, momentsSince(at, zone, from, shot), [theme]) !== null,
      `${what}: the screen is the snapshot fitted in ${shot.width} x ${shot.height}`);
}

async function themes(browser, server, ratio) {
  const {page, problems} = await watchedPage(browser, server.origin);
  await setViewport(page, browserName, ratio, 700, 500);
  let from = 0;
  for (const theme of Themes) {
    from = Date.now();
    await open(page, server, {theme, at: Start});
    await showsNow(page, Start, from, theme, `ratio ${ratio}, ${theme}`);
  }
  return {page, problems, from, theme: Themes.at(-1)};
}

async function ratio1(browser, server) {
  const {page, problems, from, theme} = await themes(browser, server, 1);

  // Smaller than the picture: the same scaled-down picture the native painter
  // makes there; larger again: back to the whole scale within a second.
  for (const [width, height] of [[320, 240], [1400, 1000]]) {
    await setViewport(page, browserName, 1, width, height);
    await sleep(1000);
    await showsNow(page, Start, from, theme, `a ${width} x ${height} viewport`);
  }

  // A bad value in the address: the one line the command line prints, no
  // broken page.
  for (const [option, value] of [['theme', 'green'], ['at', '2026-02-30 00:00:00'], ['at', '2026-13-01 00:00:00']]) {
    await refused(page, server, option, value, ['--snapshot', path.join(lib.work, 'bad.png')], 'UTC');
  }

  // ?fill: the picture as large as the page holds, painted as --fill paints
  // it; 700 x 500 is no whole scale of 640 x 480, so it is really stretched.
  await setViewport(page, browserName, 1, 700, 500);
  const fillFrom = Date.now();
  await page.goto(server.url + '?fill&' + query({theme: 'blue', at: Start}).slice(1));
  const filled = await until('?fill: a picture of the clock', async () => {
    const canvas = await readCanvas(page);
    return canvas && native.shows(canvas, momentsSince(Start, 'UTC', fillFrom, canvas), ['blue'], 'filled');
  }).catch(() => null);
  check(filled !== null, `?fill: the canvas is the snapshot filled in 700 x 500 (${filled?.at})`);

  await fromFile(browser);
  return problems;
}

// Opened from a file, Chromium fetches no WebAssembly: the page says in one
// line what to do instead of staying black. Firefox fetches it, and there the
// clock simply runs.
async function fromFile(browser) {
  const page = await browser.newPage();
  await page.goto(pathToFileURL(path.join(site, 'index.html')).href);
  const state = await until('from a file: the clock or its line', () => page.evaluate(
      () => ['problem', 'running'].includes(window.deskclock?.state) && window.deskclock.state), 8000).catch(() => null);
  const text = (await page.evaluate(() => document.body.innerText)).trim();
  const line = 'deskclock: the page must come from a web server, not a file';
  if (browserName === 'chromium') {
    check(state === 'problem' && text.startsWith(line) && !text.includes('\n'),
        `from a file: one line says so (${state}: "${text}")`);
  } else {
    check(state === 'running' || (state === 'problem' && text.startsWith(line)),
        `from a file: the clock runs, or one line says why not (${state}: "${text}")`);
  }
  await page.close();
}

// The page opened with a bad value says what the command line says of it, in
// one line, and the page is not broken (no uncaught error: see `problems`).
async function refused(page, server, option, value, otherArguments, zone) {
  const env = {...process.env, TZ: zone};
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const run = spawnSync(deskclock, [...otherArguments, `--${option}`, value], {encoding: 'utf8', env, timeout: 10000});
  const line = run.stderr.trim().replace(/^deskclock: --/, '').replace(/ \(see --help\)$/, '');
  await page.goto(server.url + query({[option]: value}));
  const text = await until(`?${option}=${value}: a message`, () => page.evaluate(() => document.body.innerText.trim() || null))
      .catch(() => '');
  // The message comes at once, its page's icon may still be on its way
  // through the service worker (one just started, on a busy machine): the
  // test's next page would cancel that answer, which Firefox reports on this
  // page as an error. Its requests are done before the test moves on.
  await page.waitForNetworkIdle({timeout: 30000});
  check(run.status === 2 && text.includes(line), `?${option}=${value}: the page says "${line}" (it says "${text.trim()}")`);
}

async function ratio2(browser, server) {
  const {page: themed, problems} = await themes(browser, server, 2);
  // ?scale counts device pixels: 700 x 500 CSS pixels are 1400 x 1000 here,
  // room for scale 2. Scale 1 is the picture once, centred.
  let scaled = Date.now();
  await themed.goto(server.url + query({scale: 1, at: Start}));
  const corner = await until('?scale=1: the picture at scale 1', async () => {
    const canvas = await readCanvas(themed);
    if (canvas === null || canvas.width !== 1400 || canvas.height !== 1000) return null;
    for (const at of momentsSince(Start, 'UTC', scaled, canvas)) {
      const where = native.foundAt(canvas, at, 'red', 1);
      if (where !== null) return where;
    }
    return null;
  }).catch(() => null);
  check(corner === '380,260', `?scale=1: the picture at scale 1, centred in 1400 x 1000 device pixels (at ${corner})`);
  // A scale the page has no room for, opened so or made so, is shown as the
  // largest that fits (or scaled down), and taken again once it fits.
  const fitted = async (what) => {
    const canvas = await until(`${what}: a picture`, async () => {
      const c = await readCanvas(themed);
      return c && native.shows(c, momentsSince(Start, 'UTC', scaled, c), ['red']) && c;
    }).catch(() => null);
    check(canvas !== null, `${what}: the largest picture that fits, as without ?scale`);
  };
  const atScale = async (what, scale, want) => {
    const where = await until(`${what}: scale ${scale}`, async () => {
      const canvas = await readCanvas(themed);
      if (canvas === null) return null;
      for (const at of momentsSince(Start, 'UTC', scaled, canvas)) {
        const found = native.foundAt(canvas, at, 'red', scale);
        if (found !== null) return found;
      }
      return null;
    }).catch(() => null);
    check(where === want, `${what}: the picture at scale ${scale}, at ${want} (${where})`);
  };
  scaled = Date.now();  // each address starts its clock afresh
  await themed.goto(server.url + query({scale: 3, at: Start}));
  await fitted('?scale=3 in 1400 x 1000');
  await setViewport(themed, browserName, 2, 1000, 750);
  await atScale('?scale=3, grown to 2000 x 1500', 3, '40,30');
  await setViewport(themed, browserName, 2, 300, 200);
  await fitted('?scale=3, shrunk to 600 x 400');
  await setViewport(themed, browserName, 2, 700, 500);
  await atScale('?scale=3, grown to 1400 x 1000', 2, '60,20');
  scaled = Date.now();
  await themed.goto(server.url + query({scale: 2, at: Start}));
  await atScale('?scale=2 in 1400 x 1000', 2, '60,20');
  await browser.close();
  // A ratio between whole numbers: the picture still one device pixel a
  // pixel, at the whole scale that fits (1 here), not stretched by the
  // browser.
  const between = await launch(browserName, {ratio: 1.5});
  const {page, problems: more} = await watchedPage(between, server.origin);
  await setViewport(page, browserName, 1.5, 700, 500);
  const from = Date.now();
  await open(page, server, {theme: 'grey', at: Start});
  await showsNow(page, Start, from, 'grey', 'ratio 1.5, grey');
  await between.close();
  return [...problems, ...more];
}

// The theme a picture of the clock started at `at`, `from`, shows, or null.
async function themeShown(page, at, from) {
  const canvas = await readCanvas(page);
  const seen = canvas && native.shows(canvas, momentsSince(at, 'UTC', from, canvas), Themes);
  return seen?.theme ?? null;
}

// Keeps every screen wake lock the page is given, to see whether it holds
// one: the browser's own navigator.wakeLock, only looked at.
function watchWakeLocks() {
  window.wakeLocksSeen = [];
  const wakeLock = navigator.wakeLock;
  if (!wakeLock) return;
  const request = wakeLock.request.bind(wakeLock);
  wakeLock.request = (type) => request(type).then((lock) => {
    window.wakeLocksSeen.push(lock);
    return lock;
  });
}
// How many locks were given, how many of them are held; null without the API.
const wakeLocks = (page) => page.evaluate(() => navigator.wakeLock ?
  {given: window.wakeLocksSeen.length, held: window.wakeLocksSeen.filter((lock) => !lock.released).length} : null);

// A double click, and a double tap, each toggle full screen.
async function fullScreen(page) {
  const isFull = () => page.evaluate(() => document.fullscreenElement !== null);
  // Whether the browser made a dblclick of the driver's two clicks at all.
  await page.evaluate(() => {
    window.doubleClicks = 0;
    addEventListener('dblclick', () => ++window.doubleClicks);
  });
  for (const [how, twice] of [
    ['a double click', () => page.mouse.click(320, 240, {clickCount: 2})],
    ['a double tap', async () => {
      await page.touchscreen.tap(320, 240);
      await sleep(100);
      await page.touchscreen.tap(320, 240);
    }]]) {
    const steps = [];
    for (const want of [true, false]) {
      await twice();
      const got = await until(`${how}: full screen ${want}`, async () => (await isFull()) === want).catch(() => false);
      steps.push(`${want ? 'enters' : 'leaves'}: ${got ? 'ok' : 'no'}`);
      if (!got) break;
      await sleep(500);  // not one more tap of the same double tap
    }
    if (how === 'a double click' && await page.evaluate(() => window.doubleClicks === 0)) {
      // Puppeteer's clicks over WebDriver BiDi each count as a first click.
      console.log(`skip: ${how}: the driver's two clicks make no dblclick in ${browserName}`);
    } else {
      check(!steps.some((step) => step.endsWith('no')), `${how} toggles full screen (${steps.join(', ')})`);
    }
    await until('the window again', async () => !(await isFull())).catch(() => {});
  }
}

// A tap at once after the page starts is one tap, not the second of two:
// touched as soon as the page has run its script, it asks for no full screen.
async function firstTap(browser, server) {
  const {page, problems} = await watchedPage(browser, server.origin);
  await page.evaluateOnNewDocument(() => {
    window.fullScreenAsked = 0;
    Element.prototype.requestFullscreen = function() {
      ++window.fullScreenAsked;
      return Promise.resolve();
    };
    // As soon as the page's script has run (window.deskclock is its first act).
    const poll = setInterval(() => {
      if (window.deskclock === undefined) return;
      clearInterval(poll);
      window.tappedAt = performance.now();
      for (const type of ['pointerdown', 'pointerup'])
        document.documentElement.dispatchEvent(new PointerEvent(type, {pointerType: 'touch', bubbles: true}));
    }, 5);
  });
  await page.goto(server.url);
  await sleep(600);
  const [asked, at] = await page.evaluate(() => [window.fullScreenAsked, window.tappedAt]);
  check(asked === 0, `a tap ${at?.toFixed(0)} ms after the start asks for no full screen (${asked} times)`);
  await page.close();
  return problems;
}

async function keys(browser, server) {
  const early = await firstTap(browser, server);
  const {page, problems} = await watchedPage(browser, server.origin);
  problems.push(...early);
  await page.evaluateOnNewDocument(watchWakeLocks);
  await setViewport(page, browserName, 1, 640, 480);
  const options = {theme: 'blue', at: Start};
  let from = Date.now();
  await open(page, server, options);

  // Ctrl held: every theme shows, each picture whole in one of them.
  await page.keyboard.down('Control');
  const seen = new Set();
  let torn = 0;
  for (let i = 0; i < 40 && seen.size < 4; ++i) {
    const theme = await themeShown(page, Start, from);
    if (theme === null) ++torn; else seen.add(theme);
    await sleep(37);
  }
  await page.keyboard.up('Control');
  check(seen.size === 4 && torn === 0, `Ctrl held: every theme shows (${[...seen]}), no picture between two (${torn})`);
  // Released where it stands; if that is the starting theme, step once more,
  // so that a fresh clock's own theme shows below.
  for (let i = 0; i < 10 && (await themeShown(page, Start, from)) === 'blue'; ++i) {
    await page.keyboard.down('Control');
    await sleep(20 + 13 * i);
    await page.keyboard.up('Control');
  }
  const stepped = await themeShown(page, Start, from);
  const after = [];
  for (let i = 0; i < 5; ++i) {
    await sleep(200);
    after.push(await themeShown(page, Start, from));
  }
  check(stepped !== null && stepped !== 'blue' && after.every((theme) => theme === stepped),
      `Ctrl released: the theme stays (${stepped}, then ${after})`);

  // The keys the browser or the system act on leave the clock running:
  // volume, mute, play/pause, Print, the browser's zoom; F11 and Alt+Enter
  // switch full screen, as in a window of the desktop's.
  const running = () => page.evaluate(() => window.deskclock.state === 'running');
  const isFull = () => page.evaluate(() => document.fullscreenElement !== null);
  const kept = [];
  for (const chord of [['AudioVolumeUp'], ['AudioVolumeDown'], ['AudioVolumeMute'], ['MediaPlayPause'],
    ['PrintScreen'], ['Control', 'Equal'], ['Control', 'Minus'], ['Control', 'Digit0'], ['F11'], ['Alt', 'Enter']]) {
    try {
      for (const key of chord) await page.keyboard.down(key);
      for (const key of [...chord].reverse()) await page.keyboard.up(key);
    } catch (error) {
      // A key the driver cannot press (Firefox's over WebDriver BiDi has no
      // media keys): the same event as the browser would hand the page.
      console.log(`(${chord.join('+')}: ${error.message}; sent as the page's event)`);
      await page.evaluate((code) => {
        for (const type of ['keydown', 'keyup']) window.dispatchEvent(new KeyboardEvent(type, {code, key: code}));
      }, chord.at(-1));
    }
    await sleep(1100);  // the clock ends at its next pass, within the second
    const full = chord.includes('F11') || chord.includes('Enter') ?
      `, full screen ${await until('full screen switched', async () => (await isFull()) === (chord[0] === 'F11'))
          .then(() => 'switched', () => 'not switched')}` : '';
    kept.push(`${chord.join('+')}: ${await running() ? 'runs' : 'STOPPED'}${full}`);
    if (!await running()) {
      await page.keyboard.press('Enter');
      await until('running again', running).catch(() => {});
    }
  }
  check(kept.every((k) => k.includes('runs') && !k.includes('not switched')), `browser keys: ${kept.join('; ')}`);
  // A fresh clock in the address's theme for what follows.
  await open(page, server, options);
  from = Date.now();

  // Any other key stops the clock: the picture stands and one line more says
  // so; a key, or a click, then starts a fresh clock in the address's theme.
  const lines = async () => (await page.evaluate(() => document.body.innerText)).split('\n').filter((l) => l.trim());
  for (const [stop, start] of [['KeyQ', 'Enter'], ['Escape', 'click']]) {
    const running = await lines();
    await page.keyboard.press(stop);
    // The clock ends at its next pass, within the second.
    await until(`${stop}: stopped`, () => page.evaluate(() => window.deskclock.state === 'stopped')).catch(() => {});
    await sleep(200);
    const stopped = await readCanvas(page);
    // A modifier alone starts nothing, as it stops nothing.
    for (const modifier of ['Shift', 'Control', 'Alt']) await page.keyboard.press(modifier);
    await sleep(1900);
    const later = await readCanvas(page);
    const added = (await lines()).filter((l) => !running.includes(l));
    check(stopped.rgb.equals(later.rgb) && added.length === 1 && await page.evaluate(() => window.deskclock.state) ===
        'stopped', `${stop} stops the clock: the picture stands, one line says so, Shift, Ctrl and Alt alone ` +
        `leave it stopped (${JSON.stringify(added)}, ${await page.evaluate(() => window.deskclock.state)}, ` +
        `picture ${stopped.rgb.equals(later.rgb) ? 'stands' : 'moved'})`);
    // A stopped clock lets the screen sleep; a fresh one keeps it on again.
    const stoppedLocks = await wakeLocks(page);
    if (stoppedLocks !== null) check(stoppedLocks.held === 0, `${stop}: no wake lock held (${JSON.stringify(stoppedLocks)})`);
    from = Date.now();
    if (start === 'click') await page.mouse.click(320, 240); else await page.keyboard.press(start);
    await sleep(1000);
    const fresh = await readCanvas(page);
    const gone = !(await lines()).some((l) => added.includes(l));
    check(native.shows(fresh, momentsSince(Start, 'UTC', from, fresh), ['blue']) !== null && gone,
        `${start} after ${stop}: a fresh clock from ${Start} in blue, the line gone`);
    const freshLocks = await wakeLocks(page);
    if (freshLocks !== null) check(freshLocks.held === 1, `${start}: the wake lock taken again (${JSON.stringify(freshLocks)})`);
  }

  // A touch screen: a tap alone leaves the clock running (a brush of the
  // hand must not stop a tablet's clock); a touch held steps the themes as
  // Ctrl does, and where it is lifted the theme stays.
  const before = await themeShown(page, Start, from);
  await page.touchscreen.tap(320, 240);
  await sleep(1200);
  check(await page.evaluate(() => window.deskclock?.state) === 'running' && await themeShown(page, Start, from) === before,
      `a tap: the clock runs on in ${before}`);
  await page.touchscreen.touchStart(320, 240);
  await sleep(600);
  const held = new Set();
  for (let i = 0; i < 30 && held.size < 3; ++i) held.add(await themeShown(page, Start, from));
  await page.touchscreen.touchEnd();
  const lifted = await themeShown(page, Start, from);
  await sleep(500);
  check(held.size >= 3 && !held.has(null) && lifted !== null && await themeShown(page, Start, from) === lifted,
      `a touch held steps the themes (${[...held]}), lifted it stays (${lifted})`);

  // Ctrl down, and the page hidden before it is let go (Ctrl+Tab to another
  // tab): back, the themes stand still.
  await page.keyboard.down('Control');
  await sleep(100);
  const away = await browser.newPage();
  await away.bringToFront();
  await sleep(300);
  await page.bringToFront();
  await away.close();
  await sleep(300);
  const back = [];
  for (let i = 0; i < 6; ++i) {
    back.push(await themeShown(page, Start, from));
    await sleep(150);
  }
  await page.keyboard.up('Control');
  check(back[0] !== null && back.every((theme) => theme === back[0]),
      `Ctrl down, then the page hidden and shown: the theme stands (${back})`);

  // Printed, the page is white: no black page of ink.
  try {
    await page.emulateMediaType('print');
    const shot = await readScreen(page);
    await page.emulateMediaType(null);
    check(shot.rgb.every((byte) => byte === 255), 'printed: a white page');
  } catch (error) {
    console.log(`skip: printed: ${browserName}'s driver cannot show the print media (${error.message})`);
  }

  await fullScreen(page);
  await sleep(500);
  const locks = await wakeLocks(page);
  if (locks === null) console.log(`skip: the wake lock: headless ${browserName} has no navigator.wakeLock`);
  else check(locks.held === 1, `the screen kept on while the clock is shown (${JSON.stringify(locks)})`);

  // Hidden: the page does no work and the picture stands; shown again, it is
  // right within a second.
  const other = await browser.newPage();
  await other.bringToFront();
  await sleep(200);
  const frames = () => page.evaluate(() => window.deskclock?.frames);
  const hidden = await readCanvas(page);
  const framesHidden = await frames();
  await sleep(3000);
  const stillHidden = await readCanvas(page);
  check(await page.evaluate(() => document.visibilityState) === 'hidden' && hidden.rgb.equals(stillHidden.rgb) &&
      framesHidden === await frames(), `hidden 3 s: no picture drawn (${framesHidden} before, ${await frames()} after)`);
  await page.bringToFront();
  await sleep(1000);
  await showsNow(page, Start, from, back[0], 'shown again', {screen: false});
  check(!(await readCanvas(page)).rgb.equals(hidden.rgb), 'shown again: not the picture it was hidden with');
  // Hidden, the browser let the lock go; shown again, the page takes a new one.
  if (locks !== null) {
    const again = await wakeLocks(page);
    check(again.given === locks.given + 1 && again.held === 1,
        `shown again: the screen kept on again (${JSON.stringify(again)})`);
  }
  await other.close();
  return problems;
}

// The browser's own clock in a zone: what its local time is now.
async function zoneNow(browser, server, zone) {
  const {page, problems} = await watchedPage(browser, server.origin);
  await setViewport(page, browserName, 1, 640, 480);
  await page.goto(server.url);
  // The local time a second either side of the moment the canvas was read.
  const near = (canvas) => [-1, 0, 1].map((s) => localText((canvas.t0 + canvas.t1) / 2 + s * 1000, zone));
  let seen = null;
  await until(`${zone}: the clock at the local time`, async () => {
    const canvas = await readCanvas(page);
    seen = canvas && native.shows(canvas, near(canvas), ['red']);
    return seen;
  }).catch(() => {});
  check(seen !== null, `${zone}: the hands show the local time (${localText(Date.now(), zone)}; seen ${seen?.at})`);
  await page.close();
  return problems;
}

// Past January 2038, where 32-bit seconds end: the clock runs on into 2040,
// and the canvas's text alternative, which screen readers read, names the
// minute and the date the picture shows, and follows it to the next minute.
async function past2038(page, server, zone) {
  const at = '2039-12-31 23:59:56';
  const from = Date.now();
  await open(page, server, {at, theme: 'grey'}, zone, ['grey']);
  const label = () => page.evaluate(() => {
    const canvas = document.getElementById('clock');
    return {role: canvas.getAttribute('role'), label: canvas.getAttribute('aria-label'), text: canvas.textContent};
  });
  const before = await label();
  await sleep(4500);
  const canvas = await readCanvas(page);
  const seen = native.shows(canvas, momentsSince(at, zone, from, canvas), ['grey']);
  const after = await label();
  check(seen !== null && seen.at.startsWith('2040-01-01 00:00:0'), `${at} goes on to 2040 (${seen?.at})`);
  // The browser's language here is English.
  // The date in the panel's form: day.month.year with four digits.
  for (const [when, got, want] of [[at, before, /^Desk clock showing Saturday 31\.12\.2039, 11:59\sPM$/],
    [seen?.at, after, /^Desk clock showing Sunday 01\.01\.2040, 12:00\sAM$/]]) {
    check(got.role === 'img' && want.test(got.label) && got.text === got.label,
        `at ${when}, the text alternative: "${got.label}" (${got.role}, fallback "${got.text}")`);
  }
}

// A moment of the hour the clocks go back over is the later one, standard
// time, as on the desktop: three seconds past it, the clock shows the hour
// after, not the same hour again. Each zone in a browser of its own, side by
// side: Lord Howe goes back half an hour, Santiago at midnight.
async function repeatedHour(server) {
  const cases = [
    ['Europe/Berlin', '2025-10-26 02:59:57', '2025-10-26 03:00:0'],
    ['America/New_York', '2025-11-02 01:59:57', '2025-11-02 02:00:0'],
    ['Australia/Lord_Howe', '2025-04-06 01:59:57', '2025-04-06 02:00:0'],
    ['America/Santiago', '2025-04-05 23:59:57', '2025-04-06 00:00:0'],
  ];
  const problems = [];
  await Promise.all(cases.map(async ([zone, at, after]) => {
    const browser = await launch(browserName, {zone});
    const {page, problems: more} = await watchedPage(browser, server.origin);
    problems.push(...more);
    await page.goto(server.url + query({at}));
    const seen = await until(`${zone}, ${at}: the clock runs on`, () => page.evaluate(
        (at) => window.deskclock?.state === 'running' && window.deskclock.shown > at && window.deskclock.shown, at),
    8000).catch(() => null);
    const later = await until(`${zone}, ${at}: three seconds on`, () => page.evaluate(
        (after) => window.deskclock.shown.startsWith(after.slice(0, 13)) && window.deskclock.shown, after), 8000)
        .catch(async () => page.evaluate(() => window.deskclock?.shown));
    check(seen !== null && later.startsWith(after), `${zone}: ${at} is the later one, going on to ${after}x (${later})`);
    await browser.close();
  }));
  return problems;
}

async function zones(browser, server) {
  const problems = await zoneNow(browser, server, 'Asia/Kathmandu');
  await browser.close();
  problems.push(...await repeatedHour(server));
  // Across the change of 8 March 2026: 01:59:59 is followed by 03:00:00.
  const zone = 'America/New_York';
  const newYork = await launch(browserName, {zone});
  const {page, problems: more} = await watchedPage(newYork, server.origin);
  await setViewport(page, browserName, 1, 640, 480);
  const at = '2026-03-08 01:59:58';
  const from = Date.now();
  await open(page, server, {at}, zone);
  await sleep(3200);
  const canvas = await readCanvas(page);
  const seen = native.shows(canvas, momentsSince(at, zone, from, canvas), ['red']);
  check(seen !== null && seen.at.startsWith('2026-03-08 03:00:0'), `${zone}: 01:59:58 goes on to 03:00 (${seen?.at})`);
  check(zonedEpoch('2026-03-08 03:00:00', zone) - zonedEpoch(at, zone) === 2000, 'the test\'s own zone arithmetic');
  // A live clock cannot start in the hour the change skips. (The native
  // program refuses it before it opens a window.)
  await refused(page, server, 'at', '2026-03-08 02:30:00', ['--window'], zone);
  await past2038(page, server, zone);
  await newYork.close();
  return [...problems, ...more];
}

async function offline(browser, server) {
  const {page, problems} = await watchedPage(browser, server.origin);
  await setViewport(page, browserName, 1, 640, 480);
  const options = {theme: 'magenta', at: Start};
  await open(page, server, options);
  const ready = await page.evaluate(async () => {
    if (!('serviceWorker' in navigator)) return 'no service worker';
    await navigator.serviceWorker.ready;
    return 'ready';
  });
  check(ready === 'ready', `the service worker is ${ready}`);
  // The first visit sends each file once: the worker's cache is filled from
  // what the page has just fetched (asked again only whether it changed).
  const sent = new Map();
  for (const entry of server.log) if (entry.status === 200) sent.set(entry.path, (sent.get(entry.path) ?? 0) + 1);
  const twice = [...sent].filter(([, count]) => count > 1).map(([file, count]) => `${file} ${count} times`);
  check(twice.length === 0 && sent.size >= 5, `the first visit sends each file once (${[...sent.keys()]}; ${twice})`);

  if (browserName === 'chromium') {
    const session = await page.createCDPSession();
    const {installabilityErrors} = await session.send('Page.getInstallabilityErrors');
    check(installabilityErrors.length === 0, `installable (${JSON.stringify(installabilityErrors)})`);
    const manifest = await session.send('Page.getAppManifest');
    check(manifest.errors.length === 0, `the manifest has no errors (${JSON.stringify(manifest.errors)})`);
    await session.detach();
  }

  // The host gone: a reload of the address with its options, and another
  // address of the same page, come from the service worker's cache.
  await server.stop();
  for (const next of [options, {theme: 'grey', at: '2026-12-24 23:59:50'}]) {
    const from = Date.now();
    if (next === options) await page.reload(); else await page.goto(server.url + query(next));
    const seen = await until(`offline ${query(next)}`, async () => {
      const canvas = await readCanvas(page);
      return canvas && native.shows(canvas, momentsSince(next.at, 'UTC', from, canvas), [next.theme]);
    }).catch(() => null);
    check(seen !== null, `offline, ${query(next)}: the clock from the cache`);
  }
  return problems;
}

// --- A new release unpacked over the old one -------------------------------

const sources = path.resolve(here, '..', '..', 'src', 'platform', 'web');
const version = (dir) => /const CACHE = PREFIX \+ '([^']+)'/.exec(fs.readFileSync(path.join(dir, 'sw.js'), 'utf8'))[1];

// Packs `dir` as the build does (Zip.cmake), dated `epoch`.
function pack(dir, out, epoch) {
  const run = spawnSync('cmake', [`-DSITE=${dir}`, `-DOUT=${out}`, '-DVERSION=web-test', `-DSOURCE_DIR=${here}`, '-P',
    path.join(sources, 'Zip.cmake')], {encoding: 'utf8', env: {...process.env, SOURCE_DATE_EPOCH: String(epoch)}});
  if (run.status !== 0) throw new Error(`Zip.cmake: ${run.stderr}`);
}

// Release B: the built site with one file changed and its service worker
// written again by the build's own script, as the next release would be.
function nextRelease(dir) {
  fs.cpSync(site, dir, {recursive: true});
  const index = path.join(dir, 'index.html');
  fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('<title>', '<meta name="release" content="B">\n<title>'));
  const files = /const FILES = \[([^\]]*)\]/.exec(fs.readFileSync(path.join(site, 'sw.js'), 'utf8'))[1];
  const names = files.split(',').map((name) => name.trim().replace(/^'|'$/g, '')).join(',');
  const run = spawnSync('cmake', [`-DSITE=${dir}`, `-DTEMPLATE=${path.join(sources, 'site', 'sw.js.in')}`,
    `-DVERSION=${/ '([0-9.]+)-/.exec(` '${version(site)}`)[1]}`, `-DNAMES=${names}`, '-P',
    path.join(sources, 'ServiceWorker.cmake')], {encoding: 'utf8'});
  if (run.status !== 0) throw new Error(`ServiceWorker.cmake: ${run.stderr}`);
}

const freePort = () => new Promise((resolve) => {
  const probe = net.createServer().listen(0, '127.0.0.1', () => {
    const {port} = probe.address();
    probe.close(() => resolve(port));
  });
});

// Two static servers as people run them: Python's (If-Modified-Since) and
// busybox httpd (an ETag of the file's date and size), each told the types a
// page's manifest and wasm need.
const Servers = {
  python: (port, dir) => ['/usr/bin/python3', ['-c', `
import functools, http.server, sys
Handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[2])
Handler.func.extensions_map.update({'.wasm': 'application/wasm', '.webmanifest': 'application/manifest+json',
                                    '.js': 'text/javascript'})
http.server.ThreadingHTTPServer(('127.0.0.1', int(sys.argv[1])), Handler).serve_forever()
`, String(port), dir]],
  busybox: (port, dir) => {
    const conf = path.join(lib.work, 'httpd.conf');
    fs.writeFileSync(conf, '.wasm:application/wasm\n.webmanifest:application/manifest+json\n.js:text/javascript\n');
    return [['/usr/bin/busybox', '/bin/busybox'].find((file) => fs.existsSync(file)) ?? '/usr/bin/busybox', ['httpd', '-f', '-p', `127.0.0.1:${port}`, '-h', dir, '-c', conf]];
  },
};

async function update(browser) {
  const zips = path.join(lib.work, 'zips');
  fs.mkdirSync(zips);
  // Released a day apart, as two commits would be.
  const epoch = Math.floor(Date.now() / 1000) - 3 * 86400;
  pack(site, path.join(zips, 'a.zip'), epoch);
  const b = path.join(zips, 'b-site');
  nextRelease(b);
  pack(b, path.join(zips, 'b.zip'), epoch + 86400);
  const [versionA, versionB] = [version(site), version(b)];
  check(versionA !== versionB, `one file changed, a new service worker (${versionA}, then ${versionB})`);
  const problems = [];
  for (const [server, copy] of [['python', 'unzip'], ['python', 'cp'], ['busybox', 'unzip'], ['busybox', 'cp']]) {
    const what = `${server}, B over A with ${copy === 'unzip' ? 'unzip -o' : 'cp -p'}`;
    const folder = path.join(lib.work, `${server}-${copy}`);
    fs.mkdirSync(folder);
    const unzip = (zip, into) => spawnSync('unzip', ['-o', '-q', zip, '-d', into], {encoding: 'utf8'});
    unzip(path.join(zips, 'a.zip'), folder);
    const port = await freePort();
    const [command, commandArgs] = Servers[server](port, folder);
    if (!fs.existsSync(command)) {
      console.log(`skip: ${what}: ${command} is missing`);
      continue;
    }
    const child = spawn(command, commandArgs, {stdio: 'ignore'});
    try {
      const url = `http://127.0.0.1:${port}/deskclock-web-web-test/`;
      await until(`${server} serves`, () => fetch(url).then((r) => r.ok, () => false), 5000);
      // Each start a page of its own, closed before the next, as a clock
      // is started and later closed: the browser may look for a new
      // service worker only once its pages are gone.
      const origin = `http://127.0.0.1:${port}`;
      const start = async () => {
        const {page, problems: more} = await watchedPage(browser, origin);
        problems.push(...more);
        await page.goto(url);
        await until(`${what}: running`, () => page.evaluate(() => window.deskclock?.state === 'running'), 10000)
            .catch(() => {});
        return page;
      };
      const cachesNow = (page) => page.evaluate(async () => (await caches.keys()).map((name) => name.split(' ').at(-1)));
      // A page of the host outside the clock's folder, to look at its caches.
      const {page: outside} = await watchedPage(browser, origin);
      await outside.goto(origin + '/');
      let page = await start();
      await until(`${what}: A cached`, async () => (await cachesNow(page)).join() === versionA, 10000).catch(() => {});
      await page.evaluate(() => navigator.serviceWorker.ready);
      await sleep(500);
      await page.close();
      if (copy === 'unzip') {
        unzip(path.join(zips, 'b.zip'), folder);
      } else {
        const unpacked = path.join(lib.work, `b-${server}`);
        unzip(path.join(zips, 'b.zip'), unpacked);
        // (path.join would drop the '/.' that has cp copy the folder's contents.)
        spawnSync('cp', ['-pR', `${path.join(unpacked, 'deskclock-web-web-test')}/.`,
          path.join(folder, 'deskclock-web-web-test')]);
      }
      // The first start after the update may still be A's; the second is B's.
      // The browser looks for a new worker a while after a start (some
      // seconds on a busy machine), and a page closed before then may leave
      // the update unlooked-for: the first stays open, as a clock does,
      // until the browser has found B (B's worker caching its files).
      page = await start();
      await until(`${what}: B found`, async () => (await cachesNow(page)).includes(versionB), 20000)
          .catch(() => {});
      await page.close();
      await until(`${what}: B cached`, async () => (await cachesNow(outside)).join() === versionB, 20000)
          .catch(() => {});
      page = await start();
      const runs = await page.evaluate(() => document.querySelector('meta[name="release"]')?.content ?? 'A');
      const left = await cachesNow(page);
      check(runs === 'B' && left.join() === versionB,
          `${what}: the second start runs ${runs}, the caches left: ${left.join(', ')}`);
      await page.close();
      await outside.close();
    } finally {
      child.kill();
    }
  }
  return problems;
}

// --- A browser that may not compile WebAssembly under the page's policy --

// Safari before 16, Chrome before 97 and Firefox before 102 know no
// 'wasm-unsafe-eval', and so refuse WebAssembly under the page's policy: the
// site served with the keyword taken out is the page as they see it. The
// clock then runs from deskclock-js.js, the same picture.
async function legacy(browser, server) {
  // Their syntax too: every script of the site in ES2015 (acorn, which
  // Debian's emscripten brings).
  try {
    const acorn = createRequire(import.meta.url)('/usr/share/nodejs/acorn');
    for (const file of fs.readdirSync(site).filter((name) => name.endsWith('.js'))) {
      let verdict = 'ES2015';
      try {
        acorn.parse(fs.readFileSync(path.join(site, file), 'utf8'), {ecmaVersion: 2015});
      } catch (error) {
        verdict = `not ES2015: ${error.message}`;
      }
      check(verdict === 'ES2015', `${file} is ${verdict}`);
    }
  } catch (error) {
    console.log(`skip: the scripts' syntax: no acorn in /usr/share/nodejs (${error.message})`);
  }
  // With the keyword, the WebAssembly build, and nothing of the other.
  {
    const {page, problems} = await watchedPage(browser, server.origin);
    await open(page, server, {theme: 'grey', at: Start});
    const loaded = await page.evaluate(() => performance.getEntriesByType('resource').map((e) => e.name.split('/').at(-1)));
    check(!loaded.includes('deskclock-js.js'), `with wasm-unsafe-eval: the WebAssembly build alone (${loaded})`);
    await page.close();
    for (const problem of problems) check(false, problem);
  }
  const strict = await serve(site, {rewrite: (name, bytes) => name === 'index.html' ?
    Buffer.from(bytes.toString('utf8').replace(" 'wasm-unsafe-eval'", '')) : bytes});
  try {
    const {page, problems} = await watchedPage(browser, strict.origin);
    await setViewport(page, browserName, 1, 700, 500);
    const from = Date.now();
    await open(page, strict, {theme: 'blue', at: Start});
    await showsNow(page, Start, from, 'blue', 'without wasm-unsafe-eval');
    const loaded = await page.evaluate(() => performance.getEntriesByType('resource').map((e) => e.name.split('/').at(-1)));
    check(loaded.includes('deskclock-js.js'), `without wasm-unsafe-eval: the JavaScript build runs (${loaded})`);
    // Ctrl held steps the themes there too.
    await page.keyboard.down('Control');
    const seen = new Set();
    for (let i = 0; i < 30 && seen.size < 3; ++i) {
      const theme = await themeShown(page, Start, from);
      if (theme !== null) seen.add(theme);
      await sleep(40);
    }
    await page.keyboard.up('Control');
    check(seen.size >= 3, `without wasm-unsafe-eval: Ctrl held steps the themes (${[...seen]})`);
    // The one refusal the page's own probe draws is expected; nothing else.
    return problems.filter((problem) => !/wasm-eval|WebAssembly|unsafe-eval/i.test(problem));
  } finally {
    await strict.stop();
  }
}

const Groups = {ratio1, ratio2, keys, zones, offline, update, legacy};
if (!(group in Groups)) throw new Error(`no group ${group}: one of ${Object.keys(Groups)}`);

const server = await serve(site);
// The zones group starts in Kathmandu (UTC+05:45), the others in UTC.
const browser = await launch(browserName, {ratio: group === 'ratio2' ? 2 : 1,
  zone: group === 'zones' ? 'Asia/Kathmandu' : 'UTC'});
let problems = [];
try {
  problems = await Groups[group](browser, server);
} catch (error) {
  check(false, error.stack ?? String(error));
} finally {
  // The browsers a group started of its own too, whatever failed.
  await lib.closeAll();
  await server.stop().catch(() => {});
}
for (const problem of problems) check(false, problem);
check(server.strays.length === 0, `every request is for a file of the site's folder (${server.strays})`);
console.log(`${browserName}.${group}: ${failures === 0 ? 'passed' : `${failures} failed`}`);
process.exit(failures === 0 ? 0 : 1);
