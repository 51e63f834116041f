// Measures the game's page with Lighthouse's mobile preset in Debian's Chromium: the category scores, the loading figures and what failed.
//
// Usage: node bench/browser_lighthouse.mjs PAGE_FOLDER [RUNS]
//   PAGE_FOLDER  the built page (tools/web.sh puts it in build-web/page)
//   RUNS         how many cold loads are measured (default 3)
// Needs "npm ci" in bench/ (Lighthouse) and in drivers/ (the page's server),
// and /usr/bin/chromium.
//
// Method: the page is served over http as the page test serves it, and
// Lighthouse loads it cold, RUNS times, each in a fresh headless Chromium
// with a profile of its own, with its default (mobile) settings: a phone's
// screen, a CPU slowed 4x and a slow 4G network, simulated. For each run it
// prints the scores of the four categories, the first contentful paint,
// largest contentful paint, total blocking time, cumulative layout shift and
// speed index, and every audit that failed; then the medians. It also says
// whether the manifest offers a maskable icon (Lighthouse no longer checks
// it). The machine's other load shows in the figures. It asserts nothing.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import lighthouse from 'lighthouse';
import { servePage } from '../drivers/browser_page.mjs';

const [pageFolderArg, runsArg] = process.argv.slice(2);
const runs = runsArg === undefined ? 3 : Number(runsArg);
if (!pageFolderArg || !Number.isInteger(runs) || runs < 1) {
  console.error('usage: node bench/browser_lighthouse.mjs PAGE_FOLDER [RUNS]');
  process.exit(64);
}

// A headless Chromium listening for DevTools on a free port, in a process
// group of its own; gives the port and stop(), which ends the group (the
// browser's helpers go on writing its profile for a moment after it) and
// removes the profile.
function startChromium() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zaldor-lighthouse-'));
  const chromium = spawn('/usr/bin/chromium', ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--remote-debugging-port=0',
    `--user-data-dir=${profile}`, 'about:blank'], { stdio: ['ignore', 'ignore', 'pipe'], detached: true });
  const stop = async () => {
    const ended = new Promise((resolve) => chromium.once('exit', resolve));
    try {
      process.kill(-chromium.pid);
    } catch {
      // Already gone.
    }
    await ended;
    for (let attempt = 0; ; attempt++) {
      try {
        fs.rmSync(profile, { recursive: true, force: true });
        return;
      } catch (e) {
        if (attempt === 50) {
          throw e;
        }
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
    }
  };
  return new Promise((resolve, reject) => {
    let said = '';
    chromium.stderr.on('data', (chunk) => {
      said += chunk;
      const m = /DevTools listening on ws:\/\/[^:]+:([0-9]+)\//.exec(said);
      if (m !== null) {
        resolve({ port: Number(m[1]), stop });
      }
    });
    chromium.once('exit', () => reject(new Error('chromium ended before it listened:\n' + said)));
  });
}

const CATEGORIES = ['performance', 'accessibility', 'best-practices', 'seo'];
const FIGURES = [
  ['first-contentful-paint', 'first contentful paint', 'ms'],
  ['largest-contentful-paint', 'largest contentful paint', 'ms'],
  ['total-blocking-time', 'total blocking time', 'ms'],
  ['cumulative-layout-shift', 'cumulative layout shift', ''],
  ['speed-index', 'speed index', 'ms'],
];

const { server, address } = await servePage(path.resolve(pageFolderArg));
const results = [];
try {
  const manifest = await fetch(address + 'manifest.webmanifest').then((r) => r.json());
  const maskable = (manifest.icons || []).some((i) => String(i.purpose || '').split(/\s+/).includes('maskable'));
  console.log(`the manifest ${maskable ? 'offers' : 'does not offer'} a maskable icon`);
  for (let run = 1; run <= runs; run++) {
    const chromium = await startChromium();
    try {
      const { lhr } = await lighthouse(address, { port: chromium.port, output: 'json', logLevel: 'error' });
      const scores = Object.fromEntries(CATEGORIES.map((c) => [c, Math.round(lhr.categories[c].score * 100)]));
      const figures = Object.fromEntries(FIGURES.map(([id]) => [id, lhr.audits[id].numericValue]));
      results.push({ scores, figures });
      console.log(`run ${run}: ` + CATEGORIES.map((c) => `${c} ${scores[c]}`).join(', '));
      console.log('  ' + FIGURES.map(([id, name, unit]) =>
        `${name} ${unit === 'ms' ? Math.round(figures[id]) + ' ms' : figures[id].toFixed(3)}`).join(', '));
      const failed = Object.values(lhr.categories).flatMap((c) => c.auditRefs.map((r) => lhr.audits[r.id]))
        .filter((a) => a.score !== null && a.score < 0.9 && a.scoreDisplayMode !== 'informative' &&
          a.scoreDisplayMode !== 'manual' && a.scoreDisplayMode !== 'notApplicable');
      for (const a of new Set(failed)) {
        console.log(`  failed: ${a.id} (${a.score}) ${a.displayValue || ''}`);
      }
    } finally {
      await chromium.stop();
    }
  }
} finally {
  server.close();
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
console.log(`medians of ${runs} run(s): ` +
  CATEGORIES.map((c) => `${c} ${median(results.map((r) => r.scores[c]))}`).join(', '));
console.log('  ' + FIGURES.map(([id, name, unit]) => {
  const m = median(results.map((r) => r.figures[id]));
  return `${name} ${unit === 'ms' ? Math.round(m) + ' ms' : m.toFixed(3)}`;
}).join(', '));
