// Screenshots of the browser page on a phone, upright and on its side, played with the touch buttons, for docs/.
//
// Usage: node tools/page_screenshots.mjs PAGE_FOLDER OUT_FOLDER
//   (after "npm ci" in drivers/; writes phone_portrait.png and phone_landscape.png)
import path from 'node:path';
import { PHONE, firstTab, loadGame, openBrowser, servePage } from '../drivers/browser_page.mjs';

const [pageFolder, outFolder] = process.argv.slice(2).map((p) => p && path.resolve(p));
if (!pageFolder || !outFolder) {
  console.error('usage: node tools/page_screenshots.mjs PAGE_FOLDER OUT_FOLDER');
  process.exit(64);
}

const { server, address } = await servePage(pageFolder);
const { browser, close } = await openBrowser(PHONE);
try {
  const page = await firstTab(browser);
  await loadGame(page, address + '?seed=4242');
  await page.waitForTimeout(1500);
  // Stage 1, its card dismissed, the first piece moved and turned on its way down.
  await page.tap('button[data-key="space"]');
  await page.waitForTimeout(1000);
  await page.tap('button[data-setting="down"]');
  await page.waitForTimeout(1500);
  for (const setting of ['left', 'left', 'rotate-left']) {
    await page.tap(`button[data-setting="${setting}"]`);
    await page.waitForTimeout(200);
  }
  await page.waitForTimeout(1500);
  await page.screenshot({ path: path.join(outFolder, 'phone_portrait.png') });
  await page.setViewportSize({ width: PHONE.viewport.height, height: PHONE.viewport.width });
  await page.waitForTimeout(700);
  await page.screenshot({ path: path.join(outFolder, 'phone_landscape.png') });
} finally {
  await close();
  server.close();
}
