// Benchmark of the browser page's cold start on a slow phone: the time to the game's first picture, the main thread's blocking time and the layout shift.
//
// Usage: node bench/browser_first_picture.mjs PAGE_FOLDER [LOADS] [SLOWDOWN]
//   PAGE_FOLDER  the built page (tools/web.sh puts it in build-web/page)
//   LOADS        how many cold loads are measured (default 5)
//   SLOWDOWN     how many times slower the CPU is made (default 4)
// Needs playwright-core ("npm ci" in drivers/) and /usr/bin/chromium.
//
// Method: the page is served over http as the page test serves it. Each
// load is cold: a fresh headless Chromium with a profile of its own (no
// cache, no service worker), a phone's screen (412x823, 1.75 device pixels
// a pixel, touch), and its CPU slowed SLOWDOWN times through the DevTools
// protocol (Emulation.setCPUThrottlingRate) before the page is opened.
// A script run before the page's own observes the long tasks (over 50 ms)
// and the layout shifts. Measured from the start of the navigation:
//   first picture  when the page first hands the canvas a picture that is
//                  not all black (the page's own zaldor.firstPicture);
//   blocking       the total blocking time: each long task's time past
//                  50 ms, summed over the tasks that start in the first
//                  5 s, with the longest task;
//   layout shift   the sum of the layout shifts' scores in those 5 s.
// Prints each load's figures, then their medians. It asserts nothing.
import path from 'node:path';
import { firstTab, openBrowser, servePage } from '../drivers/browser_page.mjs';

const WINDOW_MS = 5000;
const PHONE = { viewport: { width: 412, height: 823 }, deviceScaleFactor: 1.75, isMobile: true, hasTouch: true };

const [pageFolderArg, loadsArg, slowdownArg] = process.argv.slice(2);
const loads = loadsArg === undefined ? 5 : Number(loadsArg);
const slowdown = slowdownArg === undefined ? 4 : Number(slowdownArg);
if (!pageFolderArg || !Number.isInteger(loads) || loads < 1 || !(slowdown >= 1)) {
  console.error('usage: node bench/browser_first_picture.mjs PAGE_FOLDER [LOADS] [SLOWDOWN]');
  process.exit(64);
}

const { server, address } = await servePage(path.resolve(pageFolderArg));
const results = [];
try {
  for (let load = 1; load <= loads; load++) {
    const { browser, close } = await openBrowser(PHONE);
    try {
      const page = await firstTab(browser);
      await page.addInitScript(() => {
        window.benchTasks = [];
        window.benchShift = 0;
        new PerformanceObserver((list) => {
          for (const e of list.getEntries()) {
            window.benchTasks.push([e.startTime, e.duration]);
          }
        }).observe({ type: 'longtask', buffered: true });
        new PerformanceObserver((list) => {
          for (const e of list.getEntries()) {
            if (!e.hadRecentInput && e.startTime < 5000) {
              window.benchShift += e.value;
            }
          }
        }).observe({ type: 'layout-shift', buffered: true });
      });
      const cdp = await browser.newCDPSession(page);
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: slowdown });
      await page.goto(address + '?seed=4242');
      await page.waitForFunction(() => window.zaldor && window.zaldor.firstPicture !== null, null, { timeout: 60000 });
      const sinceStart = await page.evaluate(() => performance.now());
      await page.waitForTimeout(Math.max(0, WINDOW_MS - sinceStart) + 200);
      const r = await page.evaluate((windowMs) => {
        const tasks = window.benchTasks.filter(([start]) => start < windowMs);
        return {
          firstPicture: window.zaldor.firstPicture,
          blocking: tasks.reduce((sum, [, d]) => sum + Math.max(0, d - 50), 0),
          longest: tasks.reduce((m, [, d]) => Math.max(m, d), 0),
          shift: window.benchShift,
        };
      }, WINDOW_MS);
      results.push(r);
      console.log(`load ${load}: first picture ${Math.round(r.firstPicture)} ms, blocking ${Math.round(r.blocking)} ms ` +
        `(longest task ${Math.round(r.longest)} ms), layout shift ${r.shift.toFixed(3)}`);
    } finally {
      await close();
    }
  }
} finally {
  server.close();
}

const median = (key) => [...results.map((r) => r[key])].sort((a, b) => a - b)[Math.floor(results.length / 2)];
console.log(`median of ${loads} cold load(s) at ${slowdown}x slower: first picture ${Math.round(median('firstPicture'))} ms, ` +
  `blocking ${Math.round(median('blocking'))} ms (longest task ${Math.round(median('longest'))} ms), ` +
  `layout shift ${median('shift').toFixed(3)}`);
