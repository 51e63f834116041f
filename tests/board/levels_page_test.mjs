// Published level files in the page and the editor, in headless Chromium, served by zaldor-server: publishing from the editor, the levels view, playing, boards, the maker's clear, offline play.
// The editor publishes a small two-level file: its clear played in the
// game's tab and ended early is refused in the board's own sentence, then
// the bot's clear for the same seed, sent as a recording, publishes it. The
// page's levels view lists it (title and maker as text), plays it ranked on
// its own board, shows that board, and replays the maker's clear on the
// file; a file played once plays again offline. The views and the dialog
// pass axe-core, their controls are 44 px on a phone and reached with the
// keyboard. Served without a board, neither page shows any of it.
// Usage: node tests/board/levels_page_test.mjs PAGE_FOLDER BUILD_FOLDER
//   (after "npm ci" in drivers/ and tests/web; BUILD_FOLDER holds bin/zaldor-server, bin/zaldor and bin/board_bot)
import path from 'node:path';
import { PHONE, firstTab, loadGame, openBrowser, servePage } from '../../drivers/browser_page.mjs';
import { check, endChecks, section, seriousAxeViolations } from '../web/checks.mjs';
import { publishLevels, sha256, startBoard } from './board_server.mjs';

const [pageFolder, build] = process.argv.slice(2).map((p) => p && path.resolve(p));
if (!pageFolder || !build) {
  console.error('usage: node tests/board/levels_page_test.mjs PAGE_FOLDER BUILD_FOLDER');
  process.exit(64);
}

// Two short levels in the first stage, which the bot clears with any seed.
const TWO_LEVELS = '# two short levels\nnivel 1\nnombre TWO STEPS\nlineas 2\nnivel 2\nlineas 3\nfin\n';
const LEVELS = sha256(TWO_LEVELS);
const TITLE = '<i id=x>Two</i> steps';
const MAKER = 'Ana & <b>Bo</b>';

// The bot's clears are made faster than real time: the board allows them.
const board = await startBoard(build, pageFolder, ['--allowance', '36000000']);
const closers = [];

async function browserWith(options) {
  const opened = await openBrowser(options);
  closers.push(opened.close);
  return opened.browser;
}

function axeSays(violations) {
  return violations.map((v) => `\n     ${v}`).join('');
}

// The controls shown in selector, too small to touch.
function smallControls(tab, selector) {
  return tab.$$eval(selector, (controls) => controls.filter((c) => c.offsetParent !== null).map((c) => {
    const r = c.getBoundingClientRect();
    return { name: c.textContent, width: r.width, height: r.height };
  }).filter((c) => c.width < 44 || c.height < 44));
}

// A moment of stage 1 with the down key, then the quit key: the game over.
async function playAMoment(tab) {
  await tab.keyboard.press('Space');
  await tab.waitForTimeout(1000);
  await tab.keyboard.press('x');
  await tab.waitForTimeout(1200);
  for (let i = 0; i < 6; i++) {
    await tab.keyboard.press('Numpad2');
    await tab.waitForTimeout(60);
  }
  await tab.keyboard.press('q');
  await tab.waitForFunction(() => window.zaldor.events.some((e) => e.ev === 'over'), null, { timeout: 15000 });
  await tab.waitForSelector('#submit:not([hidden])', { timeout: 5000 });
}

function visibility(tab, selector) {
  return tab.$eval(selector, (e) => getComputedStyle(e).visibility);
}

try {
  const browser = await browserWith({ viewport: { width: 1280, height: 800 } });
  const editor = await firstTab(browser);
  const errors = [];
  browser.on('page', (tab) => tab.on('pageerror', (e) => errors.push(e.message)));
  editor.on('pageerror', (e) => errors.push(e.message));

  await section('publishing from the editor', async () => {
    await editor.goto(board.address + 'editor.html');
    await editor.waitForFunction(() => window.levelEditor && window.levelEditor.ready, null, { timeout: 20000 });
    await editor.setInputFiles('#open-file', { name: 'two.dat', mimeType: 'text/plain', buffer: Buffer.from(TWO_LEVELS) });
    await editor.waitForFunction((text) => window.levelEditor.state.doc.text === text &&
      window.levelEditor.state.check.errors === 0, TWO_LEVELS, { timeout: 10000 });
    await editor.waitForFunction(() => !document.getElementById('publish').disabled, null, { timeout: 10000 });
    check(await visibility(editor, '#publish') === 'visible', 'served by a board, the editor offers to publish');
    await editor.click('#publish');
    await editor.fill('#publish-title', TITLE);
    await editor.fill('#publish-name', MAKER);
    const axe = await seriousAxeViolations(editor);
    check(axe.length === 0, 'axe-core finds nothing serious in the publishing dialog' + axeSays(axe));

    // The clear played in the game's tab, from the title with the board's
    // seed; ended at once, the board refuses it in its own sentence.
    const [clearTab] = await Promise.all([browser.waitForEvent('page'), editor.click('#publish-play')]);
    await clearTab.waitForFunction(() => window.zaldor && window.zaldor.firstPicture !== null, null, { timeout: 20000 });
    const handed = await editor.evaluate(() => JSON.parse(localStorage.getItem('zaldor.editor.publish')));
    const hint = await clearTab.textContent('#hint');
    check(handed.last === 2 && hint.includes(`The clear of “${TITLE}”, seed ${handed.seed}`) &&
      hint.includes('level 2, the last') && new URL(clearTab.url()).searchParams.get('publish') === handed.run,
      `the clear opens in the game's tab, from the title, with the run's seed (${hint})`);
    await playAMoment(clearTab);
    const asked = await clearTab.evaluate(() => [document.getElementById('submit').dataset.kind,
      document.getElementById('submit-levels-title').value, document.getElementById('submit-name').value,
      document.activeElement.id]);
    check(asked.join('|') === `levels|${TITLE}|${MAKER}|submit-levels-title`,
      `at its game over the tab asks to publish, with the editor's title and name (${asked})`);
    const question = await seriousAxeViolations(clearTab);
    check(question.length === 0, 'axe-core finds nothing serious in the publishing question' + axeSays(question));
    await clearTab.click('#submit-send');
    await clearTab.waitForSelector('#submit[data-state="answered"]', { timeout: 30000 });
    const said = await clearTab.textContent('#submit-said');
    const listed = (await board.call('GET', 'api/levels')).json().files;
    check(/ends in level 1/.test(said) && listed.length === 0 && (await clearTab.isVisible('#submit-again')),
      `a clear that ends in the first level is refused in the board's sentence, nothing published, and it may ` +
      `be played again (${said})`);
    await clearTab.close();

    // The bot's clear for the same seed, sent from the editor.
    const keys = board.botGame(handed.seed, 60000, TWO_LEVELS);
    const [chooser] = await Promise.all([editor.waitForEvent('filechooser'), editor.click('#publish-recording')]);
    await chooser.setFiles({ name: 'clear.txt', mimeType: 'text/plain', buffer: Buffer.from(keys) });
    await editor.waitForSelector('#publish-done:not([hidden])', { timeout: 30000 });
    const published = await editor.textContent('#publish-said');
    const files = (await board.call('GET', 'api/levels')).json().files;
    const link = await editor.getAttribute('#publish-open', 'href');
    check(files.length === 1 && files[0].levels === LEVELS && files[0].title === TITLE && files[0].maker === MAKER &&
      published === `Published: “${TITLE}” is on the board for anyone to play.` &&
      link === `index.html?levels=${LEVELS}`,
      `the bot's clear, sent as a recording, publishes the file with its title and maker (${published})`);
    await editor.click('#publish-close');
  });

  const tab = await browser.newPage();
  await section('the levels view', async () => {
    await loadGame(tab, board.address + '?seed=77');
    await tab.waitForFunction(() => document.body.classList.contains('served'), null, { timeout: 10000 });
    await tab.focus('#levels-button');
    await tab.keyboard.press('Enter');
    await tab.waitForFunction(() => document.querySelectorAll('#levels-list li').length === 1, null, { timeout: 10000 });
    const item = await tab.$eval('#levels-list li', (li) => ({ title: li.querySelector('h3').textContent,
      about: li.querySelector('.about').textContent, elements: li.querySelector('h3').children.length +
        li.querySelector('.about').children.length, injected: document.getElementById('x') !== null }));
    check(item.title === TITLE && item.elements === 0 && !item.injected &&
      item.about === `by ${MAKER} · 2 levels · TWO STEPS · 0 games played · no score yet`,
      `the levels view lists the file: title, maker, levels, stages, plays, best, as text (${JSON.stringify(item)})`);
    const axe = await seriousAxeViolations(tab);
    check(axe.length === 0, 'axe-core finds nothing serious in the levels view' + axeSays(axe));
    // The keyboard reaches the file's buttons from the view's heading.
    const reached = [];
    for (let i = 0; i < 8 && reached.length < 3; i++) {
      await tab.keyboard.press('Tab');
      const label = await tab.evaluate(() => document.activeElement.closest('#levels-list li')
        ? document.activeElement.textContent : null);
      if (label !== null) {
        reached.push(label);
      }
    }
    check(reached.join('|') === 'play|board|watch the maker\'s clear',
      `Tab reaches play, its board and its maker's clear (${reached})`);
  });

  await section('watching the maker\'s clear', async () => {
    await tab.click('#levels-list li button:has-text("watch")');
    await tab.waitForFunction((levels) => window.zaldor.replaying && window.zaldor.levels === levels &&
      window.zaldor.events.some((e) => e.ev === 'levelend' && e.level === 1), LEVELS, { timeout: 60000 });
    const hint = await tab.textContent('#hint');
    const clear = (await board.call('GET', 'api/levels')).json().files[0].clear;
    const keys = (await board.call('GET', `api/runs/${clear}/keys`)).text;
    const seed = Number(/^seed ([0-9]+)/.exec(keys)[1]);
    const started = await tab.evaluate(() => window.zaldor.events.find((e) => e.ev === 'level'));
    check(hint.includes(`Replaying “the clear of ${TITLE} by ${MAKER}”`) && started.level === 1 && seed >= 0,
      `"watch the maker's clear" replays the clear on the published file, through its first level (${hint})`);
  });

  let played = null;
  await section('playing a published file on its board', async () => {
    await tab.click('#levels-button');
    await tab.waitForSelector('#levels-list li', { timeout: 10000 });
    await tab.click('#levels-list li button:has-text("play")');
    await tab.waitForFunction((levels) => window.zaldor.levels === levels && window.zaldor.firstPicture !== null &&
      /ranked game/.test(document.getElementById('hint').textContent) && document.body.classList.contains('board'),
    LEVELS, { timeout: 20000 });
    check(new URL(tab.url()).searchParams.get('levels') === LEVELS, 'the address names the file played');
    await tab.waitForTimeout(500);
    await playAMoment(tab);
    played = await tab.evaluate(() => window.zaldor.events.find((e) => e.ev === 'over'));
    await tab.fill('#submit-name', 'Player');
    await tab.press('#submit-name', 'Enter');
    await tab.waitForSelector('#submit[data-state="ranked"]', { timeout: 30000 });
    const entries = (await board.call('GET', `api/boards/${LEVELS}`)).json().entries;
    const campaign = (await board.call('GET', 'api/boards')).json().boards[0];
    check(entries.length === 1 && entries[0].name === 'Player' && entries[0].score === played.score &&
      campaign.entries === 0, `the game goes on the file's own board, not the campaign's (${JSON.stringify(entries)})`);
    const listed = (await board.call('GET', 'api/levels')).json().files[0];
    check(listed.plays === 1 && listed.best === played.score, 'the listing counts the game and its score');
  });

  await section('the file\'s board', async () => {
    await tab.click('#submit-close');
    await tab.click('#levels-button');
    await tab.waitForSelector('#levels-list li', { timeout: 10000 });
    await tab.click('#levels-list li button:has-text("board")');
    await tab.waitForFunction(() => document.querySelectorAll('#scores-entries tr').length === 1, null, { timeout: 10000 });
    const heading = await tab.textContent('#scores-heading');
    const row = await tab.$$eval('#scores-entries tr td', (tds) => tds.slice(0, 3).map((td) => td.textContent));
    check(heading === `Scores of “${TITLE}”` && row.join() === `1,Player,${played.score}`,
      `"board" shows the file's board (${heading}: ${row})`);
  });

  await section('offline play of a file played before', async () => {
    const controlled = await tab.waitForFunction(() => navigator.serviceWorker.controller !== null, null,
      { timeout: 15000 }).then(() => true, () => false);
    // The browser's own cache would keep it too (the board says it never
    // changes); emptied, only the service worker's keeping is left.
    const cdp = await browser.newCDPSession(tab);
    await cdp.send('Network.clearBrowserCache');
    await board.stop();
    await browser.setOffline(true);
    await tab.goto(board.address + `?levels=${LEVELS}`);
    const offline = await tab.waitForFunction((levels) => window.zaldor && window.zaldor.firstPicture !== null &&
      window.zaldor.levels === levels, LEVELS, { timeout: 20000 }).then(() => true, () => false);
    await tab.waitForTimeout(500);
    const seen = await tab.evaluate(() => [window.zaldor.failure, document.body.classList.contains('served')]);
    check(controlled && offline && seen[0] === null && seen[1] === false,
      `with the board gone and the browser offline, the file played before plays again, without the board (${seen})`);
    await browser.setOffline(false);
  });

  check(errors.length === 0, 'neither page raises an error' + (errors.length ? `: ${errors[0]}` : ''));
} finally {
  for (const close of closers.splice(0)) {
    await close();
  }
  await board.stop();
}

// On a phone, served by a board with a file published: the levels view and
// the editor's dialog, their controls a finger's size.
const phoneBoard = await startBoard(build, pageFolder, ['--allowance', '36000000']);
try {
  const published = await publishLevels(phoneBoard, TWO_LEVELS, TITLE, MAKER, 60000);
  check(published.status === 201, `the bot's clear publishes the file (${published.status})`);
  const phone = await browserWith(PHONE);
  const tab = await firstTab(phone);
  await section('on a phone', async () => {
    await loadGame(tab, phoneBoard.address + '?seed=1');
    await tab.waitForFunction(() => document.body.classList.contains('served'), null, { timeout: 10000 });
    await tab.tap('#levels-button');
    await tab.waitForSelector('#levels-list li', { timeout: 10000 });
    const small = await smallControls(tab, '#view-levels button, #view-levels select, #levels-button');
    check(small.length === 0, 'the levels view\'s controls are 44 px or more on a phone' +
      (small.length ? `: ${JSON.stringify(small)}` : ''));
    const axe = await seriousAxeViolations(tab);
    check(axe.length === 0, 'axe-core finds nothing serious in the levels view on a phone' + axeSays(axe));
    await tab.goto(phoneBoard.address + 'editor.html');
    await tab.waitForFunction(() => window.levelEditor && window.levelEditor.ready &&
      !document.getElementById('publish').disabled, null, { timeout: 20000 });
    await tab.tap('#publish');
    const smallInDialog = await smallControls(tab, '#publish-dialog button, #publish-dialog input');
    check(smallInDialog.length === 0, 'the publishing dialog\'s controls are 44 px or more on a phone' +
      (smallInDialog.length ? `: ${JSON.stringify(smallInDialog)}` : ''));
  });
} finally {
  for (const close of closers.splice(0)) {
    await close();
  }
  await phoneBoard.stop();
}

// Served without a board: nothing of publishing or of the levels.
const { server, address } = await servePage(pageFolder);
try {
  const plain = await browserWith({ viewport: { width: 1280, height: 800 } });
  const tab = await firstTab(plain);
  await section('no board', async () => {
    await loadGame(tab, address + '?seed=1');
    await tab.waitForTimeout(1500);
    const page = await visibility(tab, '#levels-button');
    await tab.goto(address + 'editor.html');
    await tab.waitForFunction(() => window.levelEditor && window.levelEditor.ready, null, { timeout: 20000 });
    await tab.waitForTimeout(500);
    const editorSees = [await visibility(tab, '#publish'), await tab.isDisabled('#publish')];
    check(page === 'hidden' && editorSees.join() === 'hidden,true',
      `served without a board, the page offers no levels and the editor no publishing (${page}, ${editorSees})`);
  });
} finally {
  for (const close of closers.splice(0)) {
    await close();
  }
  server.close();
}

endChecks('published level files play in the page');
