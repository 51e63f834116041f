// The built browser page served over http and opened in headless Chromium: shared by the browser tests, the browser benchmarks and the page's screenshots.
import { chromium } from 'playwright-core';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

const CONTENT_TYPES = {
  '.html': 'text/html', '.css': 'text/css', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// A phone held upright, with touch: what the touch buttons are for.
export const PHONE = { viewport: { width: 393, height: 851 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

// Serves the files of pageFolder, and nothing outside it, on a free local
// port: file:// cannot load the wasm, and a player gets the page over http.
// replace maps a file's name to other contents, or to null for a 404, so a
// test can break the page on purpose. Gives the server and the page's address.
export function servePage(pageFolder, replace = {}) {
  const folder = path.resolve(pageFolder);
  const server = http.createServer((request, response) => {
    let name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    if (name.endsWith('/')) {
      name += 'index.html';
    }
    const file = path.join(folder, path.normalize(name));
    if (!file.startsWith(folder + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    const replaced = replace[path.basename(file)];
    if (replaced === null) {
      response.writeHead(404).end();
      return;
    }
    const read = replaced !== undefined ? (f, done) => done(null, replaced) : fs.readFile;
    read(file, (error, contents) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { 'Content-Type': CONTENT_TYPES[path.extname(file)] || 'application/octet-stream' });
      response.end(contents);
    });
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({ server, address: `http://127.0.0.1:${server.address().port}/` }));
  });
}

// Headless Chromium with a profile of its own and nothing of its own on the
// network; options are playwright's for the context (a viewport, touch...).
// Gives the browser and close(), which also removes the profile.
export async function openBrowser(options = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zaldor-chromium-'));
  const browser = await chromium.launchPersistentContext(profile, {
    ...options,
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  return {
    browser,
    async close() {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// The browser's tab to play in.
export async function firstTab(browser) {
  return browser.pages()[0] || (await browser.newPage());
}

// Loads the page at url in the tab and waits for the game's first picture;
// gives the ms from opening the page to that picture.
export async function loadGame(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => window.zaldor && window.zaldor.firstPicture !== null, null, { timeout: 20000 });
  return page.evaluate(() => window.zaldor.firstPicture);
}

// Gives the page window.wellHash(pixels): a hash of the well's part of a
// painted 640x350 RGBA picture, to tell when the well changed.
export function defineWellHash(page) {
  return page.evaluate(() => {
    window.wellHash = (b) => {
      let h = 0;
      for (let y = 36; y < 276; y++) {
        for (let i = (y * 640 + 192) * 4; i < (y * 640 + 312) * 4; i += 4) {
          h = (Math.imul(h, 31) + b[i] + 7 * b[i + 1] + 13 * b[i + 2]) | 0;
        }
      }
      return h;
    };
  });
}
