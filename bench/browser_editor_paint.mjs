// Benchmark of the level editor's painting: the main thread's time for each cell a stroke paints, and for the stroke's end.
//
// Usage: node bench/browser_editor_paint.mjs PAGE_FOLDER [CELLS]
//   PAGE_FOLDER  the built page (tools/web.sh puts it in build-web/page)
//   CELLS        how many cells one stroke paints (default 50, at most 200)
// Needs playwright-core ("npm ci" in drivers/) and /usr/bin/chromium.
//
// Method: the editor is served over http and opened in headless Chromium
// (1400x860) on the campaign, brick 1 picked. One stroke is drawn with the
// mouse on level 2, whose well is empty: pressed on the bottom left cell,
// then moved to the middle of the next cell of a snake through the bottom
// rows, one move event a cell, then released. Chromium's trace (its
// devtools timeline) records every task of the page's main thread. The
// event's handling is its dispatch, the page's handlers included. Each task
// is also given to the last pointer event dispatched at or before its start,
// so a cell's whole time is everything the thread did from its move event
// to the next one: the handler, style, layout, painting, garbage collection
// (each move here gets a frame of its own, where a real quick stroke shares
// a frame among several cells). The release's time runs to the end of the
// trace, a second after it. The same stroke is then drawn over the closing
// level, which cannot be painted: what the browser spends on the events and
// frames by itself, the floor under the first stroke's figures.
//
// Prints, for each stroke, the median and the longest of both times of a
// cell, and the release's time. It asserts nothing.
import path from 'node:path';
import { firstTab, openBrowser, servePage } from '../drivers/browser_page.mjs';

const [pageFolderArg, cellsArg] = process.argv.slice(2);
const cells = cellsArg === undefined ? 50 : Number(cellsArg);
if (!pageFolderArg || !Number.isInteger(cells) || cells < 2 || cells > 200) {
  console.error('usage: node bench/browser_editor_paint.mjs PAGE_FOLDER [CELLS]');
  process.exit(64);
}

// The snake from the bottom left cell: row 19 left to right, row 18 back, ...
function snake(n) {
  const route = [];
  for (let i = 0; i < n; i++) {
    const row = 19 - Math.floor(i / 10);
    const step = i % 10;
    route.push({ row, column: (19 - row) % 2 === 0 ? step : 9 - step });
  }
  return route;
}

async function readTrace(cdp) {
  const done = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
  await cdp.send('Tracing.end');
  const { stream } = await done;
  let text = '';
  for (;;) {
    const chunk = await cdp.send('IO.read', { handle: stream });
    text += chunk.base64Encoded ? Buffer.from(chunk.data, 'base64').toString('utf8') : chunk.data;
    if (chunk.eof) {
      break;
    }
  }
  await cdp.send('IO.close', { handle: stream });
  const parsed = JSON.parse(text);
  return Array.isArray(parsed) ? parsed : parsed.traceEvents;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

// The stroke over level n, traced: each cell's handling and whole time, and the release's.
async function stroke(browser, page, n) {
  await page.click(`#list button[data-level="${n}"]`);
  const box = await page.locator('#well').boundingBox();
  const [width, height, cellsX, cellsY, cell] = await page.evaluate(() => window.levelEditor.state.layout);
  const route = snake(cells).map(({ row, column }) => ({
    x: box.x + ((cellsX + cell * column + cell / 2) * box.width) / width,
    y: box.y + ((cellsY + cell * row + cell / 2) * box.height) / height,
  }));
  await page.waitForTimeout(500);

  const cdp = await browser.newCDPSession(page);
  await cdp.send('Tracing.start', {
    traceConfig: { includedCategories: ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'toplevel'] },
    transferMode: 'ReturnAsStream',
  });
  await page.mouse.move(route[0].x, route[0].y);
  await page.mouse.down();
  for (const point of route.slice(1)) {
    await page.mouse.move(point.x, point.y);
  }
  await page.mouse.up();
  await page.waitForTimeout(1000);
  const events = await readTrace(cdp);
  await cdp.detach();

  // The page's main thread is the one that dispatched the pointer events.
  const dispatches = events.filter((e) => e.name === 'EventDispatch' && e.args && e.args.data &&
    /^pointer(down|move|up)$/.test(e.args.data.type));
  const { pid, tid } = dispatches[0];
  const all = dispatches.filter((e) => e.pid === pid && e.tid === tid).sort((a, b) => a.ts - b.ts);
  // From the press on: the move that brought the pointer to the first cell is not the stroke's.
  const marks = all.slice(all.findIndex((e) => e.args.data.type === 'pointerdown'));
  const tasks = events.filter((e) => e.pid === pid && e.tid === tid && e.ph === 'X' &&
    (e.name === 'RunTask' || e.name === 'ThreadControllerImpl::RunTask')).sort((a, b) => a.ts - b.ts);
  // Only the outermost tasks: a nested one is counted in its parent.
  const outer = [];
  for (const task of tasks) {
    const last = outer[outer.length - 1];
    if (!last || task.ts >= last.ts + last.dur) {
      outer.push(task);
    }
  }
  // A mark's window opens with the task holding its dispatch.
  const opens = marks.map((mark) => {
    const holder = outer.find((t) => t.ts <= mark.ts && mark.ts <= t.ts + t.dur);
    return holder ? holder.ts : mark.ts;
  });
  const spent = marks.map(() => 0);
  for (const task of outer) {
    let i = -1;
    while (i + 1 < opens.length && opens[i + 1] <= task.ts) {
      i++;
    }
    if (i >= 0) {
      spent[i] += task.dur / 1000;
    }
  }
  const result = { whole: [], handling: [], release: null, events: marks.length };
  marks.forEach((mark, i) => {
    if (mark.args.data.type === 'pointerup') {
      result.release = spent[i];
    } else {
      result.whole.push(spent[i]);
      result.handling.push(mark.dur / 1000);
    }
  });
  // The bricks the level holds in the loader's table once the stroke is checked.
  result.bricks = await page.evaluate((level) => {
    const m = window.levelEditor.state.editor;
    const at = m._editor_level_record(level) / 4;
    return Array.from(m.HEAP32.subarray(at + 10, at + 210)).filter((code) => code === 1).length;
  }, n);
  return result;
}

function report(what, r) {
  const ms = (v) => `${v.toFixed(2)} ms`;
  console.log(`${what}: ${r.events} pointer events, ${r.bricks} bricks in the level once checked`);
  console.log(`  a cell's handling: median ${ms(median(r.handling))}, longest ${ms(Math.max(...r.handling))}`);
  console.log(`  a cell's whole main-thread time: median ${ms(median(r.whole))}, longest ${ms(Math.max(...r.whole))}`);
  console.log(`  the release: ${r.release === null ? 'not seen' : ms(r.release)}`);
}

const { server, address } = await servePage(path.resolve(pageFolderArg));
const { browser, close } = await openBrowser({ viewport: { width: 1400, height: 860 } });
try {
  const page = await firstTab(browser);
  await page.goto(address + 'editor.html');
  await page.waitForFunction(() => window.levelEditor && window.levelEditor.ready, null, { timeout: 20000 });
  await page.click('#palette button[data-code="1"]');
  report(`painting ${cells} cells of level 2`, await stroke(browser, page, 2));
  const closing = await page.evaluate(() => window.levelEditor.state.check.closingLevel);
  report(`the same stroke over the closing level, which paints nothing`, await stroke(browser, page, closing));
} finally {
  await close();
  server.close();
}
