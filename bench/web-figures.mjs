// web-figures.mjs - what the clock costs in a browser; bench/web-figures runs
// it. Prints a table of figures and checks each against its target; exit 1
// when one is missed.
//
//   node bench/web-figures.mjs SITE [chromium|firefox...]
//
// IDLE_SECONDS (30) and CTRL_SECONDS (10) set how long each is measured.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {Browsers, launch, serve, setViewport, sleep, until, work} from '../tests/web/lib.mjs';

const [site, ...asked] = process.argv.slice(2);
const browsers = asked.length ? asked : Object.keys(Browsers);
const idleSeconds = Number(process.env.IDLE_SECONDS ?? 30);
const ctrlSeconds = Number(process.env.CTRL_SECONDS ?? 10);
const firstRuns = 10;
let missed = 0;
function figure(what, value, unit, target, ok) {
  const verdict = target === '' ? '' : ok ? `target ${target}: met` : `target ${target}: MISSED`;
  if (target !== '' && !ok) ++missed;
  console.log(`| ${what} | ${value} ${unit} | ${verdict} |`);
}

// What a first visit transfers: every response body the server sent (gzipped
// at level 9 where the browser asked for it, as static hosts do) from the
// navigation to the service worker's having cached the site, in a fresh
// browser context, read from the server's own log.
async function firstVisit(browser, server, name) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await setViewport(page, name, 1, 640, 480);
  const from = server.log.length;
  await page.goto(server.url);
  await until('the clock', () => page.evaluate(() => (window.deskclock?.frames ?? 0) > 0));
  await page.evaluate(() => navigator.serviceWorker.ready);
  await sleep(1000);
  const sent = server.log.slice(from);
  await context.close();
  const files = new Map();
  for (const {path: file, bytes} of sent) files.set(file, (files.get(file) ?? 0) + bytes);
  const total = [...files.values()].reduce((a, b) => a + b, 0);
  const each = [...files].sort((a, b) => b[1] - a[1]).map(([file, bytes]) =>
    `${file.split('/').at(-1) || './'} ${(bytes / 1000).toFixed(1)}`).join(', ');
  figure(`${name}: a first visit transfers (${sent.length} answers: ${each} kB)`, (total / 1000).toFixed(1), 'kB',
      '<= 100 kB', total <= 100000);
}

// Every process of one browser: those under the one it started, and those
// (Chromium's crash reporter) that left the tree but name its folders, which
// are all in this run's own temporary folder.
function processes(browser) {
  const root = browser.process().pid;
  const parent = new Map();
  const named = new Set();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      parent.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
      if (fs.readFileSync(`/proc/${entry}/cmdline`, 'utf8').includes(work)) named.add(Number(entry));
    } catch {
      // gone meanwhile
    }
  }
  const found = new Set([root, ...named]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, ppid] of parent) {
      if (!found.has(pid) && found.has(ppid)) {
        found.add(pid);
        grew = true;
      }
    }
  }
  return [...found];
}

// CPU time of every thread of every process of the browser, nanoseconds.
function cpuNs(browser) {
  let total = 0;
  for (const pid of processes(browser)) {
    let tasks = [];
    try {
      tasks = fs.readdirSync(`/proc/${pid}/task`);
    } catch {
      continue;
    }
    for (const task of tasks) {
      try {
        total += Number(fs.readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8').split(' ')[0]);
      } catch {
        // ended meanwhile
      }
    }
  }
  return total;
}

// Proportional set size of every process of the browser, MB.
function pssMb(browser) {
  let total = 0;
  for (const pid of processes(browser)) {
    try {
      const rollup = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      total += Number(/^Pss:\s+(\d+) kB/m.exec(rollup)?.[1] ?? 0);
    } catch {
      // ended meanwhile
    }
  }
  return total / 1024;
}

// Share of one core the browser takes over `seconds`.
async function share(browser, seconds) {
  const before = cpuNs(browser);
  const started = process.hrtime.bigint();
  await sleep(seconds * 1000);
  const wall = Number(process.hrtime.bigint() - started);
  return (100 * (cpuNs(browser) - before)) / wall;
}

// From the start of the navigation to the frame after the first picture
// was put on the canvas, in each of `firstRuns` new browser contexts (no
// cache, no service worker): the median and the slowest.
async function firstPicture(browser, server, name) {
  const canvas = [];
  const frame = [];
  const arrived = [];
  for (let i = 0; i < firstRuns; ++i) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await setViewport(page, name, 1, 640, 480);
    // The first pixels put on any canvas, and the frame that shows them;
    // performance.now() counts from the start of the navigation.
    await page.evaluateOnNewDocument(() => {
      const prototype = CanvasRenderingContext2D.prototype;
      for (const method of ['putImageData', 'drawImage']) {
        const original = prototype[method];
        prototype[method] = function(...args) {
          original.apply(this, args);
          if (window.firstCanvasMs !== undefined) return;
          window.firstCanvasMs = performance.now();
          requestAnimationFrame(() => {
            window.firstFrameMs = performance.now();
          });
        };
      }
    });
    await page.goto(server.url);
    const [onCanvas, inFrame] = await until('the first picture',
        () => page.evaluate(() => window.firstFrameMs === undefined ? null : [window.firstCanvasMs, window.firstFrameMs]));
    canvas.push(onCanvas);
    frame.push(inFrame);
    // When index.html had come: what goes before is the browser's own (a new
    // context starts a new renderer process).
    arrived.push(await page.evaluate(() => performance.getEntriesByType('navigation')[0].responseEnd));
    await context.close();
  }
  const median = (list) => list.sort((a, b) => a - b)[Math.floor(list.length / 2)];
  figure(`${name}: index.html in after navigation (median; slowest)`,
      `${median(arrived).toFixed(0)} ms; ${arrived.at(-1).toFixed(0)}`, 'ms', '', true);
  figure(`${name}: first picture on the canvas after navigation (median of ${firstRuns}; slowest)`,
      `${median(canvas).toFixed(0)} ms; ${canvas.at(-1).toFixed(0)}`, 'ms', '', true);
  figure(`${name}: the frame that shows it (median; slowest)`, `${median(frame).toFixed(0)} ms; ${
    frame.at(-1).toFixed(0)}`, 'ms', '<= 100 ms', median(frame) <= 100);
}

// The yardstick: a page that puts a 640 x 480 canvas's pixels once a
// second and does nothing else, served beside the clock.
function minimalSite() {
  const dir = fs.mkdtempSync(path.join(work, 'minimal-'));
  fs.writeFileSync(path.join(dir, 'index.html'), '<!DOCTYPE html><html><body style="margin:0;background:#000">' +
    '<canvas id="c" width="640" height="480"></canvas><script src="minimal.js"></script></body></html>\n');
  fs.writeFileSync(path.join(dir, 'minimal.js'), `const context = document.getElementById('c').getContext('2d');
const image = context.createImageData(640, 480);
let n = 0;
function draw() {
  image.data.fill(++n % 256);
  context.putImageData(image, 0, 0);
  setTimeout(draw, 1000 - (Date.now() % 1000) + 1);
}
draw();
`);
  return dir;
}

async function costs(name, server, minimal) {
  const browser = await launch(name);
  await firstVisit(browser, server, name);
  await firstPicture(browser, server, name);

  // Each page in a tab of its own, closed after it is measured: a page
  // navigated away from stays in the back-forward cache, and its renderer
  // would count for the next.
  const idle = async (url, ready) => {
    const page = await browser.newPage();
    await setViewport(page, name, 1, 1280, 960);
    await page.goto(url);
    if (ready) await until('the page', () => page.evaluate(ready));
    await sleep(5000);  // start-up work done
    const cpu = await share(browser, idleSeconds);
    const pss = pssMb(browser);
    await page.close();
    await sleep(2000);  // its processes gone
    return {cpu, pss};
  };
  const blank = await idle('about:blank');
  const clock = await idle(server.url, () => (window.deskclock?.frames ?? 0) > 0);
  const yardstick = await idle(minimal.url, null);
  const page = await browser.newPage();
  await setViewport(page, name, 1, 1280, 960);
  figure(`${name}: the whole browser idle with about:blank, ${idleSeconds} s (every process, the GPU's too)`,
      `${blank.cpu.toFixed(2)} % of a core, ${blank.pss.toFixed(1)} MB PSS`, '', '', true);
  figure(`${name}: the same with a 640 x 480 canvas put once a second`,
      `+${(yardstick.cpu - blank.cpu).toFixed(2)} %, +${(yardstick.pss - blank.pss).toFixed(1)} MB`, '', '', true);
  figure(`${name}: the same with the clock, 1280 x 960`,
      `+${(clock.cpu - blank.cpu).toFixed(2)} %, +${(clock.pss - blank.pss).toFixed(1)} MB`, '',
      'CPU within 0.3 % of a core of about:blank', clock.cpu - blank.cpu <= 0.3);

  await page.goto(server.url);
  await until('the clock', () => page.evaluate(() => (window.deskclock?.frames ?? 0) > 0));
  await page.keyboard.down('Control');
  const frames = await page.evaluate(() => window.deskclock.frames);
  const held = await share(browser, ctrlSeconds);
  const steps = (await page.evaluate(() => window.deskclock.frames)) - frames;
  await page.keyboard.up('Control');
  figure(`${name}: Ctrl held ${ctrlSeconds} s (${(steps / ctrlSeconds).toFixed(0)} pictures a second)`,
      held.toFixed(1), '% of a core', '', true);
  await browser.close();
}

const os = await import('node:os');
console.log(`${new Date().toISOString()}, ${execFileSync('uname', ['-srm']).toString().trim()}, ${os.cpus().length} x ${
  os.cpus()[0].model}, load average ${os.loadavg().map((l) => l.toFixed(1)).join(' ')}`);
console.log('| what | figure | |\n|---|---|---|');
const server = await serve(site);
const minimal = await serve(minimalSite());
for (const name of browsers) {
  if (!fs.existsSync(Browsers[name])) {
    console.log(`| ${name} | missing | |`);
    continue;
  }
  await costs(name, server, minimal);
}
await server.stop();
await minimal.stop();
process.exit(missed === 0 ? 0 : 1);
