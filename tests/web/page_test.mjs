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
import { firstTab, loadGame, openBrowser, servePage } from './browser_page.mjs';
import { readPng } from './png.mjs';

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
