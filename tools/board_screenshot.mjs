// A screenshot of the page's scores view, served by zaldor-server with a few of the bot's games on its board, for docs/.
// Usage: node tools/board_screenshot.mjs PAGE_FOLDER BUILD_FOLDER OUT_FOLDER
//   (after "npm ci" in drivers/ and tests/web; BUILD_FOLDER holds bin/zaldor-server, bin/zaldor and bin/board_bot;
//   writes scores.png)
import path from 'node:path';
import { firstTab, loadGame, openBrowser } from '../drivers/browser_page.mjs';
import { botEntry, startBoard } from '../tests/board/board_server.mjs';

const [pageFolder, build, outFolder] = process.argv.slice(2).map((p) => p && path.resolve(p));
if (!pageFolder || !build || !outFolder) {
  console.error('usage: node tools/board_screenshot.mjs PAGE_FOLDER BUILD_FOLDER OUT_FOLDER');
  process.exit(64);
}

// The bot's games are made faster than real time: the board allows them.
const board = await startBoard(build, pageFolder, ['--allowance', '36000000']);
const { browser, close } = await openBrowser({ viewport: { width: 960, height: 600 } });
try {
  const levels = (await board.call('GET', 'api/boards')).json().boards[0].levels;
  for (const [name, playMs] of [['Marta', 60000], ['kestrel', 25000], ['Ödön', 40000], ['<b>me!</b>', 15000],
    ['J. Ruiz', 90000], ['tomás', 8000]]) {
    await botEntry(board, levels, name, playMs);
  }
  const page = await firstTab(browser);
  await loadGame(page, board.address + '?seed=4242');
  await page.waitForFunction(() => document.body.classList.contains('board'), null, { timeout: 10000 });
  await page.click('#scores-button');
  await page.waitForFunction(() => document.querySelectorAll('#scores-entries tr').length === 6, null, { timeout: 10000 });
  await page.screenshot({ path: path.join(outFolder, 'scores.png') });
} finally {
  await close();
  await board.stop();
}
