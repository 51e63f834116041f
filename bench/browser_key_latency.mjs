// Benchmark of the browser page's key-to-pixel latency: from a key's event to the picture that shows its move.
//
// Usage: node bench/browser_key_latency.mjs PAGE_FOLDER [PRESSES]
//   PAGE_FOLDER  the built page (tools/web.sh puts it in build-web/page)
//   PRESSES      how many moves are timed (default 20)
// Needs playwright-core ("npm ci" in drivers/) and /usr/bin/chromium.
//
// Method: the page is served over http and opened in headless Chromium with
// ?seed=4242; space starts stage 1 and x dismisses its card, and the first
// piece falls in an empty well. The keypad's 4 and 6 are then pressed in
// turn (so the piece moves left, right, left... and never meets a wall),
// one every 250 ms plus a random part of a frame, so presses fall anywhere
// in the page's frame. In the page, a keydown listener on the window,
// registered before the page's own, takes performance.now() for each press,
// and Module.paint is wrapped to take performance.now() for every picture
// it hands the canvas whose well (columns 16 to 25, rows 3 to 22 of the
// 12-pixel grid) differs from the one before. A press's latency is the time
// from its event to the first such picture after it; a press whose picture
// came after the next press, or whose first change was the piece falling a
// row (the well changed between the presses without the piece moving
// sideways is not told apart), is not counted if it took longer than
// 100 ms. This is the time the page takes to hand the picture to the
// canvas; the display shows it at its next refresh, as for any page.
//
// Prints the shortest, median and longest latency, and how many presses
// were counted. It asserts nothing.
import path from 'node:path';
import { defineWellHash, firstTab, loadGame, openBrowser, servePage } from '../drivers/browser_page.mjs';

const [pageFolderArg, pressesArg] = process.argv.slice(2);
const presses = pressesArg === undefined ? 20 : Number(pressesArg);
if (!pageFolderArg || !Number.isInteger(presses) || presses < 1) {
  console.error('usage: node bench/browser_key_latency.mjs PAGE_FOLDER [PRESSES]');
  process.exit(64);
}

const { server, address } = await servePage(path.resolve(pageFolderArg));
const { browser, close } = await openBrowser();
let latencies = [];
try {
  const page = await firstTab(browser);
  await page.addInitScript(() => {
    window.keyTimes = [];
    window.addEventListener('keydown', () => window.keyTimes.push(performance.now()), true);
  });
  await loadGame(page, address + '?seed=4242');
  await page.waitForTimeout(1500);
  await page.keyboard.press('Space');
  await page.waitForTimeout(1000);
  await page.keyboard.press('x');
  await page.waitForTimeout(1500);
  await defineWellHash(page);
  await page.evaluate(() => {
    const paint = Module.paint;
    window.changeTimes = [];
    window.keyTimes = [];
    let previous = null;
    Module.paint = (b, ...rows) => {
      const h = window.wellHash(b);
      if (previous !== null && h !== previous) {
        window.changeTimes.push(performance.now());
      }
      previous = h;
      paint(b, ...rows);
    };
  });
  for (let i = 0; i < presses; i++) {
    await page.keyboard.press(i % 2 === 0 ? 'Numpad4' : 'Numpad6');
    await page.waitForTimeout(250 + Math.random() * 17);
  }
  const { keyTimes, changeTimes } = await page.evaluate(() => ({
    keyTimes: window.keyTimes,
    changeTimes: window.changeTimes,
  }));
  latencies = keyTimes
    .map((t, i) => {
      const next = i + 1 < keyTimes.length ? keyTimes[i + 1] : Infinity;
      const change = changeTimes.find((c) => c >= t);
      return change !== undefined && change < next ? change - t : null;
    })
    .filter((l) => l !== null && l < 100);
} finally {
  await close();
  server.close();
}

if (latencies.length === 0) {
  console.log('no press was followed by a changed picture');
} else {
  latencies.sort((a, b) => a - b);
  const median = latencies[Math.floor(latencies.length / 2)];
  console.log(`key to picture: ${latencies[0].toFixed(1)} ms shortest, ${median.toFixed(1)} ms median, ` +
    `${latencies[latencies.length - 1].toFixed(1)} ms longest, over ${latencies.length} of ${presses} presses`);
}
