// The game's page against outside checkers: html-validate's recommended rules, and axe-core in headless Chromium on a desktop and a phone.
//
// The page must have no html-validate error, and no serious or critical
// axe-core violation while it plays, with its message box open, and on a
// phone with the touch buttons; its landmarks are one main and one h1.
// Usage: node tests/web/page_checks_test.mjs PAGE_FOLDER
//   (after "npm ci" in drivers/ and tests/web)
import path from 'node:path';
import { PHONE, firstTab, loadGame, openBrowser, servePage } from '../../drivers/browser_page.mjs';
import { check, endChecks, htmlErrors, seriousAxeViolations } from './checks.mjs';

const [pageFolder] = process.argv.slice(2).map((p) => p && path.resolve(p));
if (!pageFolder) {
  console.error('usage: node tests/web/page_checks_test.mjs PAGE_FOLDER');
  process.exit(64);
}

const markupErrors = await htmlErrors(path.join(pageFolder, 'index.html'));
check(markupErrors.length === 0, 'html-validate finds no error in index.html' +
  (markupErrors.length ? `: ${markupErrors.join('; ')}` : ''));

const { server, address } = await servePage(pageFolder);
const closers = [];
try {
  const cases = [
    ['on a desktop, at the title', {}, '?seed=1', null],
    ['on a desktop, with a message open', {}, '?seed=x', null],
    ['on a phone, at the title', PHONE, '?seed=1', null],
    ['on a phone, in a game', PHONE, '?seed=1', 'button[data-key="space"]'],
  ];
  for (const [what, options, query, tap] of cases) {
    const opened = await openBrowser(options);
    closers.push(opened.close);
    const page = await firstTab(opened.browser);
    if (query === '?seed=x') {
      await page.goto(address + query);
      await page.waitForFunction(() => window.zaldor.failure !== null, null, { timeout: 20000 });
    } else {
      await loadGame(page, address + query);
      await page.waitForTimeout(1000);
    }
    if (tap !== null) {
      await page.tap(tap);
      await page.waitForTimeout(800);
    }
    const violations = await seriousAxeViolations(page);
    check(violations.length === 0, `${what}, axe-core finds no serious or critical violation` +
      violations.map((v) => `\n     ${v}`).join(''));
    const landmarks = await page.evaluate(() => [document.querySelectorAll('main, [role="main"]').length,
      document.querySelectorAll('h1').length]);
    check(landmarks[0] === 1 && landmarks[1] === 1, `${what}, the page has one main and one h1 (${landmarks})`);
  }
} finally {
  for (const close of closers) {
    await close();
  }
  server.close();
}

endChecks('the page passes the outside checks');
