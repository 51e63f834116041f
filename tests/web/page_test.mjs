// The browser page played in headless Chromium, checked against the headless program.
// It starts a game with the keys, checks the keys the page recorded, and
// compares the canvas with the headless shots of the same recording at the
// same game times; the page must ask for nothing beyond its own folder and
// raise no error. How fast a row falls in the browser's wall time is measured
// by bench/browser_fall_period.mjs, not here.
// Usage: node tests/web/page_test.mjs PAGE_FOLDER ZALDOR_BINARY DATA_FOLDER
//   (after "npm ci" in tests/web; DATA_FOLDER holds the built evgraph.dat and levels.dat)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { firstTab, loadGame, openBrowser, servePage } from './browser_page.mjs';

const [pageFolder, binary, dataFolder] = process.argv.slice(2).map((p) => p && path.resolve(p));
if (!pageFolder || !binary || !dataFolder) {
  console.error('usage: node tests/web/page_test.mjs PAGE_FOLDER ZALDOR_BINARY DATA_FOLDER');
  process.exit(64);
}

const WIDTH = 640;
const HEIGHT = 350;
let failures = 0;

function check(passed, text) {
  console.log((passed ? 'ok   ' : 'FAIL ') + text);
  if (!passed) {
    failures++;
  }
}

// RGB of a PNG as the program writes it: 8-bit RGB or a palette of 1 to 8
// bits a pixel, not interlaced, any filter.
function readPng(file) {
  const b = fs.readFileSync(file);
  let p = 8;
  let width = 0;
  let height = 0;
  let bitDepth = 0;
  let colourType = 0;
  let palette = null;
  const dataChunks = [];
  while (p < b.length) {
    const length = b.readUInt32BE(p);
    const chunkType = b.toString('latin1', p + 4, p + 8);
    const chunk = b.subarray(p + 8, p + 8 + length);
    if (chunkType === 'IHDR') {
      width = chunk.readUInt32BE(0);
      height = chunk.readUInt32BE(4);
      bitDepth = chunk[8];
      colourType = chunk[9];
      if (!((colourType === 2 && bitDepth === 8) || colourType === 3) || chunk[12] !== 0) {
        throw new Error(file + ': neither 8-bit RGB nor a palette, or interlaced');
      }
    } else if (chunkType === 'PLTE') {
      palette = chunk;
    } else if (chunkType === 'IDAT') {
      dataChunks.push(chunk);
    }
    p += 12 + length;
  }
  if (colourType === 3 && palette === null) {
    throw new Error(file + ': a palette image without its palette');
  }
  const filtered = zlib.inflateSync(Buffer.concat(dataChunks));
  // Filters work on bytes, against the byte of the pixel to the left (the
  // previous byte when pixels are smaller than one).
  const step = colourType === 2 ? 3 : 1;
  const rowBytes = colourType === 2 ? width * 3 : Math.ceil((width * bitDepth) / 8);
  const rows = Buffer.alloc(rowBytes * height);
  for (let y = 0; y < height; y++) {
    const filter = filtered[y * (rowBytes + 1)];
    const source = filtered.subarray(y * (rowBytes + 1) + 1, (y + 1) * (rowBytes + 1));
    for (let x = 0; x < rowBytes; x++) {
      const left = x >= step ? rows[y * rowBytes + x - step] : 0;
      const up = y > 0 ? rows[(y - 1) * rowBytes + x] : 0;
      const upLeft = y > 0 && x >= step ? rows[(y - 1) * rowBytes + x - step] : 0;
      let v = source[x];
      if (filter === 1) {
        v += left;
      } else if (filter === 2) {
        v += up;
      } else if (filter === 3) {
        v += (left + up) >> 1;
      } else if (filter === 4) {
        const estimate = left + up - upLeft;
        const toLeft = Math.abs(estimate - left);
        const toUp = Math.abs(estimate - up);
        const toUpLeft = Math.abs(estimate - upLeft);
        v += toLeft <= toUp && toLeft <= toUpLeft ? left : toUp <= toUpLeft ? up : upLeft;
      }
      rows[y * rowBytes + x] = v & 255;
    }
  }
  if (colourType === 2) {
    return { width, height, rgb: rows };
  }
  // Palette indices, the leftmost pixel in the high bits of its byte.
  const rgb = Buffer.alloc(width * height * 3);
  const pixelsPerByte = 8 / bitDepth;
  const mask = (1 << bitDepth) - 1;
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const byte = rows[y * rowBytes + Math.floor(x / pixelsPerByte)];
      const index = (byte >> ((pixelsPerByte - 1 - (x % pixelsPerByte)) * bitDepth)) & mask;
      palette.copy(rgb, (y * width + x) * 3, index * 3, index * 3 + 3);
    }
  }
  return { width, height, rgb };
}

// How many pixels of the canvas (RGBA) differ from the shot (RGB), and the first.
function differences(canvasPixels, shotPixels) {
  let count = 0;
  let first = null;
  for (let i = 0; i < WIDTH * HEIGHT; i++) {
    if (canvasPixels[4 * i] !== shotPixels[3 * i] || canvasPixels[4 * i + 1] !== shotPixels[3 * i + 1] ||
      canvasPixels[4 * i + 2] !== shotPixels[3 * i + 2]) {
      if (first === null) {
        first = `(${i % WIDTH}, ${Math.floor(i / WIDTH)})`;
      }
      count++;
    }
  }
  return { count, first };
}

// The canvas and the game time it shows, taken in one go while the game
// waits; a pass of the wipe is half drawn, so it is taken again a bit later.
async function takeCanvas(page) {
  for (let attempt = 0; attempt < 20; attempt++) {
    const taken = await page.evaluate(() => {
      const t = Module._web_show();
      const canvas = document.getElementById('screen');
      const d = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      let bytes = '';
      for (let i = 0; i < d.length; i += 0x8000) {
        bytes += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
      }
      return { t, width: canvas.width, height: canvas.height, pixels: btoa(bytes) };
    });
    if (taken.t >= 0) {
      taken.pixels = Buffer.from(taken.pixels, 'base64');
      return taken;
    }
    await page.waitForTimeout(50);
  }
  throw new Error('the canvas never settled');
}

const { server, address } = await servePage(pageFolder);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zaldor-web-'));
const { browser, close } = await openBrowser();

try {
  const page = await firstTab(browser);
  const pageErrors = [];
  page.on('pageerror', (e) => pageErrors.push(e.message));
  const outsideRequests = [];
  page.on('request', (r) => {
    if (!r.url().startsWith(address)) {
      outsideRequests.push(r.url());
    }
  });

  await loadGame(page, address + '?seed=4242&record');
  check((await page.title()) === 'ZALDOR', 'the page is titled ZALDOR');

  // The title screen, with its first prompt up.
  await page.waitForTimeout(1500);
  const title = await takeCanvas(page);
  check(title.width === WIDTH && title.height === HEIGHT, `the canvas is ${WIDTH}x${HEIGHT}`);

  // Space starts a game at stage 1, any key dismisses the stage card.
  await page.keyboard.press('Space');
  await page.waitForTimeout(1000);
  await page.keyboard.press('x');
  await page.waitForTimeout(1500);
  const play = await takeCanvas(page);

  // Nobody touches the keys while the first piece falls a few rows.
  await page.waitForTimeout(2000);

  // The keypad's digits by position, and an extended key.
  await page.keyboard.press('Numpad4');
  await page.keyboard.press('ArrowRight');
  await page.waitForTimeout(300);
  const moved = await takeCanvas(page);

  await page.evaluate(() => Module._web_flush());
  const recording = await page.evaluate(() => Module.FS.readFile('/recording.txt', { encoding: 'utf8' }));
  const script = path.join(work, 'keys.txt');
  fs.writeFileSync(script, recording);
  const recordedKeys = recording.trim().split('\n').map((l) => l.trim().split(/\s+/).slice(1).join(' '));
  check(JSON.stringify(recordedKeys) === JSON.stringify(['4242', 'space', 'x', '4', 'right']),
    `the page read space, x, the keypad's 4 and the right arrow (${JSON.stringify(recordedKeys)})`);

  // The same keys, at the same game times, headless.
  const screens = [['title', title], ['play', play], ['after the moves', moved]];
  const args = ['--headless', '--keys', script, '--trace', path.join(work, 'trace.jsonl'),
    '--until', String(moved.t + 1)];
  screens.forEach(([, screen], i) => args.push('--shot', `${screen.t}:${path.join(work, `shot${i}.png`)}`));
  execFileSync(binary, args, { cwd: dataFolder, stdio: ['ignore', 'ignore', 'inherit'] });
  screens.forEach(([name, screen], i) => {
    const shot = readPng(path.join(work, `shot${i}.png`));
    const d = differences(screen.pixels, shot.rgb);
    check(d.count === 0, `the ${name} screen at ${screen.t} ms is the headless shot` +
      (d.count ? ` (${d.count} pixels differ, the first at ${d.first})` : ''));
  });
  const allBlack = (screen) => screen.pixels.every((v, i) => i % 4 === 3 || v === 0);
  check(!allBlack(title) && !allBlack(play), 'the title and the play screen are drawn');

  const trace = fs.readFileSync(path.join(work, 'trace.jsonl'), 'utf8').trim().split('\n').map((l) => JSON.parse(l));
  const levelStart = trace.find((e) => e.ev === 'level');
  check(levelStart !== undefined && levelStart.t < play.t, 'a level had started when the play screen was taken');

  check(outsideRequests.length === 0,
    'the page asks nothing beyond its own folder' + (outsideRequests.length ? `: ${outsideRequests[0]}` : ''));
  check(pageErrors.length === 0, 'the page raised no error' + (pageErrors.length ? `: ${pageErrors[0]}` : ''));
} finally {
  await close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}

if (failures > 0) {
  console.log(`${failures} check(s) failed`);
  process.exit(1);
}
console.log('the browser page plays');
