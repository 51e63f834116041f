// Benchmark of the browser page's pace: how often a row falls, in the browser's wall time, against the game's 601 ms.
//
// Usage: node bench/browser_fall_period.mjs PAGE_FOLDER [RUNS]
//   PAGE_FOLDER  the built page (tools/web.sh puts it in build-web/page)
//   RUNS         how many times the page is loaded and measured (default 3)
// Needs playwright-core ("npm ci" in drivers/) and /usr/bin/chromium.
//
// Method: the page is served over http and opened in headless Chromium with
// ?seed=4242. After the title (1.5 s) space starts stage 1 and x dismisses
// its card; 1.5 s later the first piece is falling in an empty well. For the
// next 6.5 s nobody touches the keys, and every picture the page hands to
// Module.paint is hashed over the well (columns 16 to 25, rows 3 to 22 of
// the 12-pixel grid); the wall time (performance.now) of each picture whose
// well differs from the one before is kept. Each change is the piece falling
// one row, so the period is (last change - first change) / (changes - 1).
// Level 1 of the shipped campaign plays at speed 0, so the game lets a row
// fall every 601 - 0 ms. Single intervals jitter by up to a display frame;
// the mean over the nine or so rows watched hardly does.
//
// Prints, for each run, the time to the first picture, the period, the
// number of rows it was taken over and the shortest and longest interval;
// then the mean period of the runs and how far it is from 601 ms. It
// asserts nothing.
import path from 'node:path';
import { defineWellHash, firstTab, loadGame, openBrowser, servePage } from '../drivers/browser_page.mjs';

const EXPECTED_MS = 601;
const WATCH_MS = 6500;

const [pageFolderArg, runsArg] = process.argv.slice(2);
const runs = runsArg === undefined ? 3 : Number(runsArg);
if (!pageFolderArg || !Number.isInteger(runs) || runs < 1) {
  console.error('usage: node bench/browser_fall_period.mjs PAGE_FOLDER [RUNS]');
  process.exit(64);
}

// Wall times at which the page painted a changed well, over ms of watching.
async function wellChangeTimes(page, ms) {
  await defineWellHash(page);
  return page.evaluate(async (watchMs) => {
    const paint = Module.paint;
    const changes = [];
    let previous = null;
    Module.paint = (b, ...rows) => {
      const h = window.wellHash(b);
      if (previous !== null && h !== previous) {
        changes.push(performance.now());
      }
      previous = h;
      paint(b, ...rows);
    };
    await new Promise((resolve) => setTimeout(resolve, watchMs));
    Module.paint = paint;
    return changes;
  }, ms);
}

const { server, address } = await servePage(path.resolve(pageFolderArg));
const { browser, close } = await openBrowser();
const periods = [];
try {
  const page = await firstTab(browser);
  for (let run = 1; run <= runs; run++) {
    const firstPicture = await loadGame(page, address + '?seed=4242');
    await page.waitForTimeout(1500);
    await page.keyboard.press('Space');
    await page.waitForTimeout(1000);
    await page.keyboard.press('x');
    await page.waitForTimeout(1500);
    const changes = await wellChangeTimes(page, WATCH_MS);
    const intervals = changes.slice(1).map((t, i) => t - changes[i]);
    if (intervals.length === 0) {
      console.log(`run ${run}: first picture after ${firstPicture.toFixed(0)} ms; the well changed ` +
        `${changes.length} time(s) in ${WATCH_MS} ms, no period to give`);
      continue;
    }
    const period = (changes[changes.length - 1] - changes[0]) / intervals.length;
    periods.push(period);
    console.log(`run ${run}: first picture after ${firstPicture.toFixed(0)} ms; a row fell every ` +
      `${period.toFixed(1)} ms over ${intervals.length} rows ` +
      `(intervals ${Math.min(...intervals).toFixed(1)} to ${Math.max(...intervals).toFixed(1)} ms)`);
  }
} finally {
  await close();
  server.close();
}

if (periods.length > 0) {
  const mean = periods.reduce((a, b) => a + b, 0) / periods.length;
  const off = (((mean - EXPECTED_MS) / EXPECTED_MS) * 100).toFixed(2);
  const signedOff = off.startsWith('-') && Number(off) !== 0 ? off : `+${off.replace('-', '')}`;
  console.log(`fall period: ${mean.toFixed(1)} ms, mean of ${periods.length} run(s), against the game's ` +
    `${EXPECTED_MS} ms (${signedOff}%)`);
}
