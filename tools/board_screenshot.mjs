// Screenshots of the page served by zaldor-server, for docs/: the scores view with a few of the bot's games on its board, and the levels view with a few files published with the bot's clears, on a desktop and a phone.
// Usage: node tools/board_screenshot.mjs PAGE_FOLDER BUILD_FOLDER OUT_FOLDER
//   (after "npm ci" in drivers/ and tests/web; BUILD_FOLDER holds bin/zaldor-server, bin/zaldor and bin/board_bot;
//   writes scores.png, published.png and published_phone.png)
import path from 'node:path';
import { PHONE, firstTab, loadGame, openBrowser } from '../drivers/browser_page.mjs';
import { botEntry, publishLevels, sha256, startBoard } from '../tests/board/board_server.mjs';

const [pageFolder, build, outFolder] = process.argv.slice(2).map((p) => p && path.resolve(p));
if (!pageFolder || !build || !outFolder) {
  console.error('usage: node tools/board_screenshot.mjs PAGE_FOLDER BUILD_FOLDER OUT_FOLDER');
  process.exit(64);
}

// Files the bot clears with any seed: a few short levels each.
const PUBLISHED = [
  ['Twin peaks', 'Marta', 'nivel 1\nnombre TWIN PEAKS\nlineas 2\nnivel 2\nlineas 3\nfin\n', [['kestrel', 30000]]],
  ['<b>Hard</b> & fast', 'Ödön', 'nivel 1\nnombre QUICK\nlineas 2\nvelocidad 40\nnivel 2\nlineas 2\nnivel 3\nlineas 3\nfin\n',
    [['Marta', 20000], ['tomás', 40000]]],
  ['A gentle start', 'J. Ruiz', 'nivel 1\nnombre WARM UP\nlineas 1\nnivel 2\nlineas 2\nnivel 4\nnombre COOL DOWN\nlineas 2\nfin\n',
    []],
];

// The bot's games are made faster than real time: the board allows them.
const board = await startBoard(build, pageFolder, ['--allowance', '36000000']);
const desktop = await openBrowser({ viewport: { width: 960, height: 600 } });
const phone = await openBrowser(PHONE);
try {
  const levels = (await board.call('GET', 'api/boards')).json().boards[0].levels;
  for (const [name, playMs] of [['Marta', 60000], ['kestrel', 25000], ['Ödön', 40000], ['<b>me!</b>', 15000],
    ['J. Ruiz', 90000], ['tomás', 8000]]) {
    await botEntry(board, levels, name, playMs);
  }
  for (const [title, maker, text, games] of PUBLISHED) {
    const published = await publishLevels(board, text, title, maker, 60000);
    if (published.status !== 201) {
      throw new Error(`${title} was not published: ${published.error}`);
    }
    for (const [name, playMs] of games) {
      await botEntry(board, sha256(text), name, playMs, text);
    }
  }
  const page = await firstTab(desktop.browser);
  await loadGame(page, board.address + '?seed=4242');
  await page.waitForFunction(() => document.body.classList.contains('board'), null, { timeout: 10000 });
  await page.click('#scores-button');
  await page.waitForFunction(() => document.querySelectorAll('#scores-entries tr').length === 6, null, { timeout: 10000 });
  await page.screenshot({ path: path.join(outFolder, 'scores.png') });
  await page.keyboard.press('Escape');
  await page.click('#levels-button');
  await page.waitForFunction((n) => document.querySelectorAll('#levels-list li').length === n, PUBLISHED.length,
    { timeout: 10000 });
  await page.screenshot({ path: path.join(outFolder, 'published.png') });

  const small = await firstTab(phone.browser);
  await loadGame(small, board.address + '?seed=4242');
  await small.waitForFunction(() => document.body.classList.contains('served'), null, { timeout: 10000 });
  await small.tap('#levels-button');
  await small.waitForFunction((n) => document.querySelectorAll('#levels-list li').length === n, PUBLISHED.length,
    { timeout: 10000 });
  await small.screenshot({ path: path.join(outFolder, 'published_phone.png') });
} finally {
  await desktop.close();
  await phone.close();
  await board.stop();
}
