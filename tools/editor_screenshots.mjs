// Screenshots of the level editor for docs/: on a desktop, and on a phone upright and on its side.
//
// Usage: node tools/editor_screenshots.mjs PAGE_FOLDER OUT_FOLDER
//   (after "npm ci" in drivers/; writes editor.png, editor_phone_portrait.png and editor_phone_landscape.png)
import path from 'node:path';
import { firstTab, openBrowser, servePage } from '../drivers/browser_page.mjs';

const [pageFolder, outFolder] = process.argv.slice(2).map((p) => p && path.resolve(p));
if (!pageFolder || !outFolder) {
  console.error('usage: node tools/editor_screenshots.mjs PAGE_FOLDER OUT_FOLDER');
  process.exit(64);
}

const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

async function openEditor(browser, address) {
  const page = await firstTab(browser);
  await page.goto(address + 'editor.html');
  await page.waitForFunction(() => window.levelEditor && window.levelEditor.ready, null, { timeout: 20000 });
  return page;
}

// A campaign level with lasting bricks, a rectangle selected over its pile.
async function pickLevel(page, tap) {
  const press = tap ? (s) => page.tap(s) : (s) => page.click(s);
  if (await page.isVisible('#tabs')) {
    await press('#tabs [data-panel="levels"]');
  }
  await press('#list button[data-level="14"]');
  if (await page.isVisible('#tabs')) {
    await press('#tabs [data-panel="numbers"]');
  }
  await page.keyboard.press('g');
  await press('#tools [data-tool="brush"]');
  await press('#palette button[data-code="9"]');
}

const { server, address } = await servePage(pageFolder);
try {
  {
    const { browser, close } = await openBrowser({ viewport: { width: 1400, height: 860 } });
    const page = await openEditor(browser, address);
    await pickLevel(page, false);
    // A value the loader refuses, to show its message beside the field and in the report.
    await page.fill('#field-lines', '0');
    await page.press('#field-lines', 'Enter');
    await page.click('#level-title');
    await page.screenshot({ path: path.join(outFolder, 'editor.png') });
    await close();
  }
  {
    const { browser, close } = await openBrowser(PHONE);
    const page = await openEditor(browser, address);
    await pickLevel(page, true);
    await page.screenshot({ path: path.join(outFolder, 'editor_phone_portrait.png') });
    await page.setViewportSize({ width: PHONE.viewport.height, height: PHONE.viewport.width });
    await page.waitForTimeout(500);
    await page.screenshot({ path: path.join(outFolder, 'editor_phone_landscape.png') });
    await close();
  }
} finally {
  server.close();
}
