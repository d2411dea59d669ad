// SPDX-License-Identifier: MIT
// The editor's page in a real browser (the machine's Chromium, headless),
// driven as a user drives it, and looked at through pixel probes of
// screenshots: the splash shows; Space leaves it for Draw mode's grid; a
// click places a ball; a drag from it to empty space draws a link and a
// second ball; P plays, and the figure falls; F11 fills the screen and
// leaves it; the canvas follows a smaller page on a denser screen; Quit ends
// the editor and the page says so. Any error of the page or on its console
// fails the test.
//
//     node browser.js URL [SCREENSHOT.png]
'use strict';
const fs = require('fs');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');

const [url, screenshotPath] = process.argv.slice(2);
const width = 1024, height = 700;
const problems = [];

// ---- Screenshots as pixels: Chromium writes 8-bit RGB or RGBA PNGs. ----
function decodePng(png) {
  let at = 8, w = 0, h = 0, channels = 0;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at), type = png.toString('ascii', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      w = body.readUInt32BE(0); h = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('unexpected PNG form');
      channels = { 2: 3, 6: 4 }[body[9]];
    } else if (type === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = w * channels, out = Buffer.alloc(h * stride);
  for (let y = 0; y < h; ++y) {
    const filter = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? out[y * stride + x - channels] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? out[(y - 1) * stride + x - channels] : 0;
      let add = 0;
      if (filter === 1) add = a;
      else if (filter === 2) add = b;
      else if (filter === 3) add = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[y * stride + x] = (line[x] + add) & 0xff;
    }
  }
  return { w, h, pixel: (x, y) => [0, 1, 2].map(i => out[(y * w + x) * channels + i]) };
}

const isBlack = ([r, g, b]) => r + g + b < 30;
function litIn(shot, left, top, right, bottom) {
  let lit = 0;
  for (let y = top; y < bottom; ++y) for (let x = left; x < right; ++x) lit += isBlack(shot.pixel(x, y)) ? 0 : 1;
  return lit;
}

async function shot(page) { return decodePng(Buffer.from(await page.screenshot({ type: 'png' }))); }

// Screenshots until `seen` holds, for at most `seconds`.
async function until(page, seconds, what, seen) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const s = await shot(page);
    if (seen(s)) return s;
    if (Date.now() > end) throw new Error(`not seen within ${seconds} s: ${what}`);
    await new Promise(r => setTimeout(r, 100));
  }
}

// The editor runs a frame in each of the page's animation frames; a hand
// holds a button down across several of them, so the steps of a drag wait
// for frames to pass between them, as a person's hand takes its time.
async function frames(page, count) {
  await page.evaluate(n => new Promise(done => {
    const next = () => (n-- > 0 ? requestAnimationFrame(next) : done());
    next();
  }), count);
}

async function drive(page) {
  await page.goto(url, { waitUntil: 'load', timeout: 30000 });
  // The splash: the logo above the middle, its two lines of text below.
  await until(page, 20, 'the splash logo', s => litIn(s, 409, 162, 614, 437) > 2000 &&
    litIn(s, 0, 450, width, 530) > 200);
  console.log('seen: the splash');
  await page.keyboard.press('Space');
  // Draw mode: its grid's lines are grey (one crosses (140, 300)).
  await until(page, 10, "Draw mode's grid", s => s.pixel(140, 300).join(' ') === '120 120 120');
  console.log("seen: Draw mode's grid");

  // (500, 400) lies between the grid lines: black until a ball covers it.
  let s = await shot(page);
  if (!isBlack(s.pixel(500, 400))) throw new Error('the drawing area is not empty at (500, 400)');
  await page.mouse.click(500, 400);
  await until(page, 5, 'a ball placed at (500, 400)', s => !isBlack(s.pixel(500, 400)));
  console.log('seen: a ball placed with a click');

  // A drag from the ball to empty space: a link, and a ball where it ends.
  await page.mouse.move(500, 400);
  await frames(page, 3);
  await page.mouse.down();
  await frames(page, 3);
  for (let x = 510; x <= 650; x += 10) {
    await page.mouse.move(x, 400);
    await frames(page, 1);
  }
  await frames(page, 3);
  await page.mouse.up();
  await frames(page, 3);
  await page.mouse.move(900, 315);
  s = await until(page, 5, 'a link from (500, 400) to a ball at (650, 400)',
    s => !isBlack(s.pixel(650, 400)) && !isBlack(s.pixel(575, 400)));
  console.log('seen: a link drawn with a drag');

  // Play mode: the figure falls.
  const before = await shot(page);
  await page.keyboard.press('p');
  await until(page, 10, 'the figure falling in Play mode', s => moved(before, s));
  console.log('seen: the figure falls in Play mode');
  if (screenshotPath) fs.writeFileSync(screenshotPath, await page.screenshot({ type: 'png' }));

  // F11 fills the screen with the canvas, and F11 again leaves it.
  for (const wanted of ['canvas', 'none']) {
    await page.keyboard.down('F11');
    await frames(page, 3);
    await page.keyboard.up('F11');
    await page.waitForFunction(w => (document.fullscreenElement ? document.fullscreenElement.id : 'none') === w,
      { timeout: 5000 }, wanted);
  }
  console.log('seen: F11 in and out of full screen');

  // A smaller page on a screen of twice the pixels: the canvas follows both,
  // and the toolbar stays at the right-hand edge, drawn at full sharpness.
  await page.setViewport({ width: 900, height: 600, deviceScaleFactor: 2 });
  await page.waitForFunction(() => {
    const c = document.getElementById('canvas');
    return c.width === 1800 && c.height === 1200 && c.clientWidth === 900;
  }, { timeout: 5000 });
  await frames(page, 3);
  await until(page, 5, 'the toolbar at the right-hand edge of a smaller page',
    s => s.w === 1800 && litIn(s, 1360, 0, 1800, 1200) > 200000 && litIn(s, 1000, 0, 1300, 1200) < 100000);
  console.log("seen: the canvas follows the page's size and pixel ratio");
  await page.setViewport({ width, height });
  await frames(page, 3);

  // Quit on the toolbar: the editor stops and the page says so, quietly.
  await page.mouse.move(900, 688);
  await frames(page, 3);
  await page.mouse.down();
  await frames(page, 3);
  await page.mouse.up();
  await page.waitForFunction(() => document.getElementById('status').textContent === 'The editor has ended.',
    { timeout: 5000 });
  console.log('seen: Quit ends the editor in the page');
}

// Whether the drawing area's picture changed: the figure, or the world
// under a view that follows it.
function moved(a, b) {
  let changed = 0;
  for (let y = 0; y < height; y += 2) for (let x = 0; x < 780; x += 2)
    if (a.pixel(x, y).join() !== b.pixel(x, y).join()) ++changed;
  return changed > 200;
}

async function main() {
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run',
      ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])],
    defaultViewport: { width, height },
    protocolTimeout: 30000,
    timeout: 30000,
  });
  try {
    const page = await browser.newPage();
    page.on('pageerror', e => problems.push(`page error: ${e.message}`));
    page.on('console', m => { if (m.type() === 'error') problems.push(`console error: ${m.text()}`); });
    page.on('requestfailed', r => problems.push(`request failed: ${r.url()}`));
    page.setDefaultTimeout(30000);
    try {
      await drive(page);
    } catch (e) {
      // What the page showed when it failed, for whoever looks into it.
      const failed = require('path').join(require('os').tmpdir(), 'tumbla-browser-failure.png');
      await page.screenshot({ path: failed }).then(() => problems.push(`last screenshot: ${failed}`), () => {});
      throw e;
    }
  } finally {
    await browser.close();
  }
}

const watchdog = setTimeout(() => { console.error('FAIL: the browser test took longer than 120 s'); process.exit(1); }, 120000);
main().then(() => {
  clearTimeout(watchdog);
  if (problems.length) { console.error('FAIL: ' + problems.join('\nFAIL: ')); process.exit(1); }
  console.log('PASS: the page draws, takes the mouse and keys, and plays');
}, e => {
  clearTimeout(watchdog);
  console.error('FAIL: ' + e.message + (problems.length ? '\n' + problems.join('\n') : ''));
  process.exit(1);
});
