// lib.mjs - what the browser tests and bench/web-figures share: a static
// server for the built site, Debian's chromium and firefox-esr started
// headless with fresh profiles, the canvas and the screen read back in
// device pixels, and the comparison with the native --snapshot.
import {spawnSync} from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import {PNG} from 'pngjs';
import puppeteer from 'puppeteer-core';

export const Browsers = {
  chromium: '/usr/bin/chromium',
  firefox: '/usr/bin/firefox-esr',
};

// Exit code 77 tells CTest the test was skipped.
export function skip(reason) {
  console.log(`SKIP: ${reason}`);
  process.exit(77);
}

export const work = fs.mkdtempSync(path.join(os.tmpdir(), 'deskclock-web-'));
process.on('exit', () => fs.rmSync(work, {recursive: true, force: true}));

const Types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.mjs': 'text/javascript',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.css': 'text/css',
  '.txt': 'text/plain; charset=utf-8',
};

// Serves `site` under /a/sub/path/ of a port the system picks on 127.0.0.1,
// so that a page which names its files by absolute paths fails here as it
// would on a static host that gives it a folder. Every request outside the
// folder, and every file that is not there, is kept in `strays`. As static
// hosts do, it answers "has it changed?" (If-None-Match, If-Modified-Since)
// with 304 and gzips what it sends when asked to; `log` holds each answer's
// path, status and the bytes of its body on the wire. `rewrite(name, bytes)`
// may change a file as it is sent (the tests' stand-in for another host's
// headers or an older browser's view).
export async function serve(site, {rewrite = null} = {}) {
  const base = '/a/sub/path/';
  const strays = [];
  const log = [];
  const root = fs.realpathSync(site);
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    let file = null;
    if (url.pathname.startsWith(base)) {
      let name = decodeURIComponent(url.pathname.slice(base.length));
      if (name === '' || name.endsWith('/')) name += 'index.html';
      const full = path.resolve(root, name);
      if (full.startsWith(root + path.sep) && fs.existsSync(full) && fs.statSync(full).isFile()) file = full;
    }
    if (file === null) {
      if (url.pathname !== '/favicon.ico') strays.push(url.pathname);
      response.writeHead(404, {'Content-Type': 'text/plain'});
      response.end('not found\n');
      return;
    }
    let bytes = fs.readFileSync(file);
    if (rewrite) bytes = rewrite(path.relative(root, file), bytes);
    const stat = fs.statSync(file);
    const tag = `"${crypto.createHash('sha256').update(bytes).digest('hex').slice(0, 16)}"`;
    const modified = new Date(Math.floor(stat.mtimeMs / 1000) * 1000).toUTCString();
    const headers = {'Cache-Control': 'no-cache', 'ETag': tag, 'Last-Modified': modified};
    const since = request.headers['if-modified-since'];
    if (request.headers['if-none-match'] === tag ||
        (request.headers['if-none-match'] === undefined && since !== undefined &&
         Date.parse(since) >= Math.floor(stat.mtimeMs / 1000) * 1000)) {
      response.writeHead(304, headers);
      response.end();
      log.push({path: url.pathname, status: 304, bytes: 0});
      return;
    }
    headers['Content-Type'] = Types[path.extname(file)] ?? 'application/octet-stream';
    if (/\bgzip\b/.test(request.headers['accept-encoding'] ?? '') && !/\.png$/.test(file)) {
      bytes = zlib.gzipSync(bytes, {level: 9});
      headers['Content-Encoding'] = 'gzip';
      headers['Vary'] = 'Accept-Encoding';
    }
    headers['Content-Length'] = bytes.length;
    response.writeHead(200, headers);
    response.end(request.method === 'HEAD' ? undefined : bytes);
    log.push({path: url.pathname, status: 200, bytes: request.method === 'HEAD' ? 0 : bytes.length});
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  return {
    origin,
    url: origin + base,
    strays,
    log,
    // As a host that has gone away: the port refuses every connection.
    async stop() {
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}

// Starts one browser headless with a fresh profile. `ratio` is the real
// device-pixel ratio of its screen (Chromium's --force-device-scale-factor;
// Firefox's layout.css.devPixelsPerPx); `zone` its TZ.
// Every browser started, for closeAll.
const started = [];
export async function closeAll() {
  await Promise.all(started.splice(0).map((browser) => browser.close().catch(() => {})));
}

export async function launch(name, options = {}) {
  const browser = await start(name, options);
  started.push(browser);
  return browser;
}

async function start(name, {ratio = 1, zone = 'UTC'}) {
  const executablePath = Browsers[name];
  if (!fs.existsSync(executablePath)) skip(`${executablePath} is missing: scripts/install-deps --test installs it`);
  const userDataDir = fs.mkdtempSync(path.join(work, `${name}-profile-`));
  // A home of its own too: Chromium's crash reporter and the caches (Mesa's
  // shaders, Firefox's) would otherwise write under the user's.
  const home = fs.mkdtempSync(path.join(work, `${name}-home-`));
  const env = {
    ...process.env,
    TZ: zone,
    HOME: home,
    XDG_CONFIG_HOME: path.join(home, '.config'),
    XDG_CACHE_HOME: path.join(home, '.cache'),
    XDG_DATA_HOME: path.join(home, '.local', 'share'),
  };
  if (name === 'firefox') {
    return puppeteer.launch({
      browser: 'firefox',
      protocol: 'webDriverBiDi',
      executablePath,
      headless: true,
      defaultViewport: null,
      userDataDir,
      env,
      extraPrefsFirefox: {'layout.css.devPixelsPerPx': String(ratio)},
    });
  }
  const args = [
    `--force-device-scale-factor=${ratio}`,
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
  ];
  // Chromium's sandbox cannot start as root; anyone else keeps it.
  if (process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({executablePath, headless: true, defaultViewport: null, userDataDir, env, args});
}

// Sizes the page's viewport in CSS pixels, leaving the device-pixel ratio
// the real one the browser was started with (CDP's emulated ratios place
// pixels differently from a real screen's).
// The override lasts as long as the session that set it: one a page.
const sessions = new WeakMap();
export async function setViewport(page, name, ratio, width, height) {
  if (name === 'firefox') {
    await page.setViewport({width, height, deviceScaleFactor: ratio});
    return;
  }
  if (!sessions.has(page)) sessions.set(page, await page.createCDPSession());
  await sessions.get(page).send('Emulation.setDeviceMetricsOverride',
      {width, height, deviceScaleFactor: 0, mobile: false});
}

// A new page that records what must never happen: a console error, an
// uncaught exception, a Content-Security-Policy violation, a request to
// another origin. `problems` lists them as they come.
export async function watchedPage(browser, origin) {
  const page = await browser.newPage();
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`uncaught: ${error.message ?? error}`));
  page.on('request', (request) => {
    const url = request.url();
    if (!url.startsWith(origin + '/') && !url.startsWith('data:') && !url.startsWith('blob:'))
      problems.push(`request to another origin: ${url}`);
  });
  await page.evaluateOnNewDocument(() => {
    document.addEventListener('securitypolicyviolation', (event) => {
      console.error(`CSP violation: ${event.violatedDirective} ${event.blockedURI}`);
    });
  });
  return {page, problems};
}

// The clock's canvas as it holds its pixels (device pixels): width, height
// and RGB bytes. Null while there is no canvas with a picture size yet.
export async function readCanvas(page) {
  const t0 = Date.now();
  const got = await page.evaluate(() => {
    const canvas = document.querySelector('canvas');
    if (canvas === null || canvas.width === 0 || canvas.height === 0) return null;
    const copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    const context = copy.getContext('2d');
    context.drawImage(canvas, 0, 0);
    const rgba = context.getImageData(0, 0, copy.width, copy.height).data;
    const rgb = new Uint8Array((rgba.length / 4) * 3);
    for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) {
      rgb[j] = rgba[i];
      rgb[j + 1] = rgba[i + 1];
      rgb[j + 2] = rgba[i + 2];
    }
    let text = '';
    for (let i = 0; i < rgb.length; i += 0x8000) text += String.fromCharCode(...rgb.subarray(i, i + 0x8000));
    return {width: copy.width, height: copy.height, rgb: btoa(text)};
  });
  if (got === null) return null;
  return {width: got.width, height: got.height, rgb: Buffer.from(got.rgb, 'base64'), t0, t1: Date.now()};
}

// The page as the screen shows it, in device pixels.
export async function readScreen(page) {
  const t0 = Date.now();
  const png = PNG.sync.read(Buffer.from(await page.screenshot()));
  const t1 = Date.now();
  const rgb = Buffer.alloc(png.width * png.height * 3);
  for (let i = 0; i < png.width * png.height; ++i) png.data.copy(rgb, i * 3, i * 4, i * 4 + 3);
  return {width: png.width, height: png.height, rgb, t0, t1};
}

// Local date and time fields of a moment in a zone, as --at takes them.
export function localText(epochMs, zone) {
  const parts = new Intl.DateTimeFormat('en-CA', {
    timeZone: zone,
    hourCycle: 'h23',
    year: 'numeric',
    month: '2-digit',
    day: '2-digit',
    hour: '2-digit',
    minute: '2-digit',
    second: '2-digit',
  }).formatToParts(new Date(epochMs));
  const f = Object.fromEntries(parts.map((p) => [p.type, p.value]));
  return `${f.year}-${f.month}-${f.day} ${f.hour}:${f.minute}:${f.second}`;
}

// The moment a local time names in a zone (the earlier of two, in a repeated
// hour).
export function zonedEpoch(text, zone) {
  const asUtc = Date.parse(text.replace(' ', 'T') + 'Z');
  for (const offsetHours of [-14, -13, -12, -11, -10, -9, -8, -7, -6, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5,
    6, 7, 8, 9, 10, 11, 12, 13, 14]) {
    for (const minutes of [0, 30, 45]) {
      const offset = Math.sign(offsetHours || 1) * (Math.abs(offsetHours) * 60 + minutes) * 60000;
      const epoch = asUtc - offset;
      if (localText(epoch, zone) === text) return epoch;
    }
  }
  throw new Error(`${text} names no moment in ${zone}`);
}

// The native clock: its snapshots, and the comparison of a picture with one.
export class Native {
  constructor(deskclock, screenCheck) {
    this.deskclock = deskclock;
    this.screenCheck = screenCheck;
    this.snapshots = new Map();
    this.count = 0;
  }

  // The PNG file of `deskclock --snapshot --at AT --theme THEME`.
  snapshot(at, theme) {
    const key = `${at}|${theme}`;
    if (!this.snapshots.has(key)) {
      const file = path.join(work, `snapshot-${this.snapshots.size}.png`);
      const run = spawnSync(this.deskclock, ['--snapshot', file, '--at', at, '--theme', theme], {encoding: 'utf8'});
      if (run.status !== 0) throw new Error(`deskclock --snapshot --at '${at}': ${run.stderr}`);
      this.snapshots.set(key, file);
    }
    return this.snapshots.get(key);
  }

  // Runs `screen_check MODE SNAPSHOT SHOT WIDTH HEIGHT ...` on the picture:
  // '' when it holds, else what differs (or what it printed, with `output`).
  check(mode, picture, at, theme, extra = [], output = false) {
    const shot = path.join(work, `shot-${this.count++}.rgb`);
    fs.writeFileSync(shot, picture.rgb);
    const run = spawnSync(
        this.screenCheck,
        [mode, this.snapshot(at, theme), shot, String(picture.width), String(picture.height), ...extra],
        {encoding: 'utf8'});
    fs.rmSync(shot);
    if (output) return run.status === 0 ? run.stdout.trim() : null;
    if (run.status === 0) return '';
    return (run.stdout + run.stderr).trim() || `screen_check exit ${run.status}`;
  }

  // Whether the picture is the snapshot as the clock's own painter fits it
  // in a target of the picture's size: at the largest whole scale centred on
  // black, or scaled down where 640 x 480 does not fit. Else what differs.
  differs(picture, at, theme) {
    return this.check('fitted', picture, at, theme);
  }

  // Where the snapshot shows at whole `scale` in the picture: "X,Y", or null.
  foundAt(picture, at, theme, scale) {
    return this.check('found', picture, at, theme, [String(scale)], true);
  }

  // Which of the candidate moments and themes the picture shows, or null.
  shows(picture, moments, themes, how = 'fitted') {
    for (const at of moments) {
      for (const theme of themes) {
        if (this.check(how, picture, at, theme) === '') return {at, theme};
      }
    }
    return null;
  }
}

export const Themes = ['red', 'blue', 'magenta', 'grey'];

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The moments a page whose clock started at `at` (in `zone`) after `fromMs`
// can show in a picture read between picture.t0 and picture.t1: from two
// seconds before the time elapsed (the page's start and the browser's
// pace) to one after.
export function momentsSince(at, zone, fromMs, picture) {
  const start = zonedEpoch(at, zone);
  const moments = [];
  const last = Math.ceil((picture.t1 - fromMs) / 1000) + 1;
  for (let s = Math.max(0, Math.floor((picture.t0 - fromMs) / 1000) - 2); s <= last; ++s)
    moments.push(localText(start + s * 1000, zone));
  return moments;
}

// Waits until `probe` returns something other than null or false.
export async function until(what, probe, timeoutMs = 5000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const got = await probe();
    if (got !== null && got !== false && got !== undefined) return got;
    if (Date.now() > end) throw new Error(`timed out: ${what}`);
    await sleep(50);
  }
}
