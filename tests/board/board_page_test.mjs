// The score board in the page, in headless Chromium: a ranked game played in the page served by zaldor-server, submitted, ranked, watched and downloaded.
// The board's entries are shown as text (markup in a name stays text); the
// game the board ranked is the one the page played (its score, and its
// replay's events); the name is remembered; the views open and close from
// the keyboard with the game held meanwhile; nothing moves when the board's
// buttons appear; the outside checkers find nothing serious in the view and
// the question; neither page breaks the server's strict CSP (the level
// editor starts under it). Served without a board, the page shows none of it.
// Usage: node tests/board/board_page_test.mjs PAGE_FOLDER BUILD_FOLDER
//   (after "npm ci" in drivers/ and tests/web; BUILD_FOLDER holds bin/zaldor-server, bin/zaldor and bin/board_bot)
import fs from 'node:fs';
import path from 'node:path';
import { firstTab, loadGame, openBrowser, servePage } from '../../drivers/browser_page.mjs';
import { check, endChecks, section, seriousAxeViolations } from '../web/checks.mjs';
import { botEntry, startBoard } from './board_server.mjs';

const [pageFolder, build] = process.argv.slice(2).map((p) => p && path.resolve(p));
if (!pageFolder || !build) {
  console.error('usage: node tests/board/board_page_test.mjs PAGE_FOLDER BUILD_FOLDER');
  process.exit(64);
}

// The bot's games are made faster than real time: the board allows them.
const board = await startBoard(build, pageFolder, ['--allowance', '36000000']);
const closers = [];

async function browserWith(options) {
  const opened = await openBrowser(options);
  closers.push(opened.close);
  return opened.browser;
}

// Watches a tab for breaches of the CSP, errors, and layout shifts.
async function watched(tab) {
  const errors = [];
  tab.on('pageerror', (e) => errors.push(e.message));
  await tab.addInitScript(() => {
    window.breaches = [];
    document.addEventListener('securitypolicyviolation', (e) => window.breaches.push(`${e.violatedDirective} ${e.blockedURI}`));
    window.shift = 0;
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) {
        window.shift += e.hadRecentInput ? 0 : e.value;
      }
    }).observe({ type: 'layout-shift', buffered: true });
  });
  return errors;
}

function waitForEvent(tab, ev, timeout = 15000) {
  return tab.waitForFunction((name) => window.zaldor.events.some((e) => e.ev === name), ev, { timeout });
}

// A ranked game from the title: started by its button, stage 1 played a
// moment with the down key, then ended with the quit key: the board's question.
async function playRankedGame(tab) {
  await tab.click('#ranked');
  await tab.waitForFunction(() => window.zaldor.firstPicture !== null && /ranked game/.test(document.getElementById('hint').textContent),
    null, { timeout: 20000 });
  await tab.waitForTimeout(800);
  await tab.keyboard.press('Space');
  await tab.waitForTimeout(1000);
  await tab.keyboard.press('x');
  await tab.waitForTimeout(1200);
  for (let i = 0; i < 8; i++) {
    await tab.keyboard.press('Numpad2');
    await tab.waitForTimeout(60);
  }
  await tab.keyboard.press('q');
  await waitForEvent(tab, 'over');
  await tab.waitForSelector('#submit:not([hidden])', { timeout: 5000 });
  return tab.evaluate(() => window.zaldor.events.slice());
}

// The boxes of the controls shown, too small to touch.
function smallControls(tab, selector) {
  return tab.$$eval(selector, (controls) => controls.filter((c) => c.offsetParent !== null).map((c) => {
    const r = c.getBoundingClientRect();
    return { name: c.textContent, width: r.width, height: r.height };
  }).filter((c) => c.width < 44 || c.height < 44));
}

try {
  const levels = (await board.call('GET', 'api/boards')).json().boards[0].levels;
  const markup = '<b id=x>Bo</b>';
  const first = await botEntry(board, levels, markup, 20000);
  check(first.status === 200 && first.rank === 1, `the bot's game is on the board first (${first.status}, rank ${first.rank})`);

  const browser = await browserWith({ viewport: { width: 1280, height: 800 } });
  const tab = await firstTab(browser);
  const errors = await watched(tab);
  let played = null;
  let submitted = null;

  await section('a ranked game', async () => {
    await loadGame(tab, board.address + '?seed=4242');
    await tab.waitForFunction(() => document.body.classList.contains('board'), null, { timeout: 10000 });
    const shown = await tab.$$eval('#ranked, #scores-button', (bs) => bs.map((b) => getComputedStyle(b).visibility));
    check(shown.every((v) => v === 'visible'), `served by a board, the page offers a ranked game and the scores (${shown})`);
    await tab.waitForTimeout(500);
    const shift = await tab.evaluate(() => window.shift);
    check(shift < 0.02, `nothing moves when the board's buttons appear (layout shift ${shift.toFixed(3)})`);

    played = await playRankedGame(tab);
    const focused = await tab.evaluate(() => document.activeElement.id);
    check(focused === 'submit-name', `after the game over the board asks for a name, in focus (${focused})`);
    const axe = await seriousAxeViolations(tab);
    check(axe.length === 0, 'axe-core finds nothing serious in the question' + axe.map((v) => `\n     ${v}`).join(''));
    // Typed into the field, the keys are not the game's.
    await tab.keyboard.type('Page player');
    await tab.keyboard.press('Enter');
    await tab.waitForSelector('#submit[data-state="ranked"]', { timeout: 30000 });
    const said = await tab.textContent('#submit-said');
    const over = played.find((e) => e.ev === 'over');
    const entries = (await board.call('GET', `api/boards/${levels}`)).json().entries;
    submitted = entries.find((e) => e.name === 'Page player');
    check(said.startsWith('Rank 2 on the board') && submitted !== undefined && submitted.rank === 2 &&
      submitted.score === over.score && submitted.lines === over.lines && submitted.level === over.level,
      `submitted, the board ranks the game the page played: ${JSON.stringify(said)} (${JSON.stringify(submitted)}, ` +
      `the page's game over ${JSON.stringify(over)})`);
    const keys = (await board.call('GET', `api/runs/${submitted.run}/keys`)).text;
    const recording = await tab.evaluate(() => {
      Module._web_flush();
      return Module.FS.readFile('/recording.txt', { encoding: 'utf8' });
    });
    check(keys === recording, 'the board keeps the page\'s recording of the game');
  });

  await section('the scores view', async () => {
    await tab.click('#submit-scores');
    await tab.waitForFunction(() => document.querySelectorAll('#scores-entries tr').length === 2, null, { timeout: 10000 });
    const rows = await tab.$$eval('#scores-entries tr', (trs) => trs.map((tr) => ({
      cells: [...tr.children].slice(0, 3).map((td) => td.textContent),
      elements: tr.querySelector('.name').children.length,
    })));
    check(rows[0].cells[1] === markup && rows[0].elements === 0 && rows[1].cells[1] === 'Page player' &&
      rows.map((r) => r.cells[0]).join() === '1,2' && (await tab.evaluate(() => document.getElementById('x') === null)),
      `the scores view lists the board best first, the markup in a name as text (${JSON.stringify(rows)})`);
    check(await tab.evaluate(() => !document.getElementById('sign').hidden), 'the game is held while the view is shown');
    const axe = await seriousAxeViolations(tab);
    check(axe.length === 0, 'axe-core finds nothing serious in the scores view' + axe.map((v) => `\n     ${v}`).join(''));
    const small = await smallControls(tab, '#view-scores button, #view-scores a');
    check(small.length === 0, 'the view\'s controls are 44 px or more' + (small.length ? `: ${JSON.stringify(small)}` : ''));

    const [download] = await Promise.all([tab.waitForEvent('download'),
      tab.click('#scores-entries tr:nth-child(2) a')]);
    const file = await download.path();
    const keys = (await board.call('GET', `api/runs/${submitted.run}/keys`)).text;
    check(fs.readFileSync(file, 'utf8') === keys, '"download" saves the game\'s key script');

    // Closed and opened again from the keyboard.
    await tab.keyboard.press('Escape');
    const closed = await tab.evaluate(() => document.getElementById('view-scores').hidden);
    const released = await tab.evaluate(() => document.getElementById('sign').hidden);
    await tab.focus('#scores-button');
    await tab.keyboard.press('Enter');
    await tab.waitForFunction(() => document.querySelectorAll('#scores-entries tr').length === 2, null, { timeout: 10000 });
    const inView = await tab.evaluate(() => document.getElementById('view-scores').contains(document.activeElement));
    check(closed && released && inView, `Esc closes the view and the game goes on; the keyboard opens it again with the focus in it (${closed} ${released} ${inView})`);
  });

  await section('watching', async () => {
    await tab.click('#scores-entries tr:nth-child(2) button');
    await tab.waitForFunction(() => window.zaldor.replaying && window.zaldor.events.some((e) => e.ev === 'over'), null,
      { timeout: 30000 });
    const hint = await tab.textContent('#hint');
    const upToOver = (events) => JSON.stringify(events.slice(0, events.findIndex((e) => e.ev === 'over') + 1));
    const watchedEvents = await tab.evaluate(() => window.zaldor.events.slice());
    check(hint.includes('Replaying “Page player, rank 2”') && upToOver(watchedEvents) === upToOver(played),
      `"watch" replays the game in the page, to the events the page heard as it was played (${hint})`);
  });

  await section('the name remembered', async () => {
    await loadGame(tab, board.address);
    await tab.waitForFunction(() => document.body.classList.contains('board'), null, { timeout: 10000 });
    await playRankedGame(tab);
    const name = await tab.inputValue('#submit-name');
    await tab.click('#submit-cancel');
    check(name === 'Page player' && (await tab.isHidden('#submit')), `the next ranked game asks with the name given last (${name})`);
  });

  await section('the strict CSP', async () => {
    const breaches = await tab.evaluate(() => window.breaches);
    check(breaches.length === 0 && errors.length === 0, 'the game\'s page breaks nothing of the CSP and raises no error' +
      (breaches.length ? `: ${breaches[0]}` : '') + (errors.length ? `: ${errors[0]}` : ''));
    const header = (await board.call('GET', 'editor.html')).headers.get('content-security-policy');
    const scripts = header.split(';').find((d) => d.trim().startsWith('script-src'));
    const editor = await browser.newPage();
    await watched(editor);
    await editor.goto(board.address + 'editor.html');
    const ready = await editor.waitForFunction(() => window.levelEditor && window.levelEditor.ready, null,
      { timeout: 20000 }).then(() => true, () => false);
    const editorBreaches = await editor.evaluate(() => window.breaches);
    check(!scripts.includes('unsafe-inline') && ready && editorBreaches.length === 0,
      `the level editor starts under the same strict CSP (${scripts.trim()})` +
      (editorBreaches.length ? `: ${editorBreaches[0]}` : ''));
    await editor.close();
  });

  await section('no board', async () => {
    const { server, address } = await servePage(pageFolder);
    try {
      const plain = await browser.newPage();
      await loadGame(plain, address + '?seed=1');
      await plain.waitForTimeout(1500);
      const seen = await plain.evaluate(() => [document.body.classList.contains('board'),
        ...['ranked', 'scores-button'].map((id) => getComputedStyle(document.getElementById(id)).visibility)]);
      check(seen.join() === 'false,hidden,hidden', `served without a board, the page shows none of it (${seen})`);
      await plain.close();
    } finally {
      server.close();
    }
  });
} finally {
  for (const close of closers) {
    await close();
  }
  await board.stop();
}

endChecks('the score board plays in the page');
