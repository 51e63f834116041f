// Benchmark of what the browser page costs the processor while nobody plays: a blank page, the title, a game in play, paused.
//
// Usage: node bench/browser_idle_cpu.mjs PAGE_FOLDER [SECONDS] [RUNS]
//   PAGE_FOLDER  the built page (tools/web.sh puts it in build-web/page)
//   SECONDS      how long each state is measured (default 10)
//   RUNS         how many times the states are measured in turn (default 3)
// Needs playwright-core ("npm ci" in drivers/) and /usr/bin/chromium.
//
// Method: the page is served over http and opened in headless Chromium as
// the page test does. The browser's processes are every descendant of this
// node process (the browser, its zygotes, renderers, GPU and utility
// processes); their user and system time is read from /proc/PID/stat and
// summed. For each state the tab is left alone for 2 s, the sum is taken,
// the tab is left alone for SECONDS, the sum is taken again, and the
// difference over the wall time between the two readings is the share of
// one core the browser used. A process that ends between the readings loses
// its share; one that starts counts from 0. The browser first rests 5 s on
// about:blank, as it is busy for a while after it starts. Then, RUNS times:
//   title   the page at ?seed=4242, its title and menu prompts cycling;
//   play    space, then x dismisses the stage card: the first piece of
//           stage 1 falls in an empty well (a row each 601 ms) untouched;
//   paused  the Pause key pressed in that game;
//   blank   about:blank in the tab: what the browser costs doing nothing.
// Every key is pressed before its state's 2 s of rest, so a key's own work
// is not measured. The machine's other load shows in the figures: run it on
// a quiet machine, and more than once.
//
// Prints each run's shares, then each state's median share of a core and
// how far it is above the blank page's median. It asserts nothing.
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { firstTab, loadGame, openBrowser, servePage } from '../drivers/browser_page.mjs';

const SETTLE_MS = 2000;

const [pageFolderArg, secondsArg, runsArg] = process.argv.slice(2);
const seconds = secondsArg === undefined ? 10 : Number(secondsArg);
const runs = runsArg === undefined ? 3 : Number(runsArg);
if (!pageFolderArg || !(seconds > 0) || !Number.isInteger(runs) || runs < 1) {
  console.error('usage: node bench/browser_idle_cpu.mjs PAGE_FOLDER [SECONDS] [RUNS]');
  process.exit(64);
}

const TICKS_PER_SECOND = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim());

// Every process's parent and its user plus system time in clock ticks.
function processTable() {
  const table = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^[0-9]+$/.test(name)) {
      continue;
    }
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
    } catch {
      continue;
    }
    // The command name, in parentheses, may hold blanks: fields count from after it.
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    table.set(Number(name), { parent: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]) });
  }
  return table;
}

// The clock ticks used so far by every descendant of this process.
function browserTicks() {
  const table = processTable();
  const mine = new Set([process.pid]);
  let total = 0;
  let grew = true;
  while (grew) {
    grew = false;
    for (const [pid, entry] of table) {
      if (!mine.has(pid) && mine.has(entry.parent)) {
        mine.add(pid);
        total += entry.ticks;
        grew = true;
      }
    }
  }
  return total;
}

async function measure(page) {
  await page.waitForTimeout(SETTLE_MS);
  const ticksBefore = browserTicks();
  const wallBefore = performance.now();
  await page.waitForTimeout(seconds * 1000);
  const ticks = browserTicks() - ticksBefore;
  const wall = (performance.now() - wallBefore) / 1000;
  return (ticks / TICKS_PER_SECOND / wall) * 100;
}

const { server, address } = await servePage(path.resolve(pageFolderArg));
const { browser, close } = await openBrowser();
const STATES = ['title', 'play', 'paused', 'blank'];
const shares = Object.fromEntries(STATES.map((state) => [state, []]));
try {
  const page = await firstTab(browser);
  await page.goto('about:blank');
  await page.waitForTimeout(5000);
  for (let run = 1; run <= runs; run++) {
    const share = {};
    await loadGame(page, address + '?seed=4242');
    share.title = await measure(page);
    await page.keyboard.press('Space');
    await page.waitForTimeout(1000);
    await page.keyboard.press('x');
    share.play = await measure(page);
    await page.keyboard.press('Pause');
    share.paused = await measure(page);
    await page.goto('about:blank');
    share.blank = await measure(page);
    console.log(`run ${run}: ` + STATES.map((state) => `${state} ${share[state].toFixed(1)}%`).join(', '));
    STATES.forEach((state) => shares[state].push(share[state]));
  }
} finally {
  await close();
  server.close();
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const blank = median(shares.blank);
for (const state of STATES) {
  const m = median(shares[state]);
  const above = state === 'blank' ? '' : ` (${(m - blank).toFixed(1)} above the blank page)`;
  console.log(`${state.padEnd(7)} ${m.toFixed(1)}% of a core, median of ${runs} run(s) of ${seconds} s${above}`);
}
