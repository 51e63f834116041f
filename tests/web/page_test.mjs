// The browser page played in headless Chromium, checked against the headless program.
//
// A game is played with the keys; the recording the page offers for download
// must be the keys read, the headless program's replay of that file must give
// the events the page heard and its shots the canvas at the same game times,
// and the page must replay the file to the same events and pictures. A phone
// plays with the touch buttons, upright and on its side. The page must say
// plainly why it cannot start (a missing or damaged game file, no
// WebAssembly, a page opened as a file, an error in play, a bad value in the
// address, a bad level file from the editor), show what it is given as text
// only, play the editor's levels, name the keys the player chose, keep each
// level file's records across a reload (the recording of a game that started
// from them replays to the same trace), and install and start offline. The
// page must ask for nothing beyond its own folder and raise no error while it
// plays. Processor time, key latency and the fall period are measured by the
// benchmarks in bench/, not here.
// Usage: node tests/web/page_test.mjs PAGE_FOLDER ZALDOR_BINARY DATA_FOLDER
//   (after "npm ci" in drivers/; DATA_FOLDER holds the built evgraph.dat and levels.dat)
import { execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { PHONE, firstTab, loadGame, openBrowser, servePage } from '../../drivers/browser_page.mjs';
import { check, endChecks } from './checks.mjs';
import { readPng } from './png.mjs';

const [pageFolder, binary, dataFolder] = process.argv.slice(2).map((p) => p && path.resolve(p));
if (!pageFolder || !binary || !dataFolder) {
  console.error('usage: node tests/web/page_test.mjs PAGE_FOLDER ZALDOR_BINARY DATA_FOLDER');
  process.exit(64);
}

const WIDTH = 640;
const HEIGHT = 350;
// How many pixels of the canvas (RGBA) differ from the shot (RGB), and the first.
function differences(canvasPixels, shotPixels) {
  let count = 0;
  let first = null;
  for (let i = 0; i < WIDTH * HEIGHT; i++) {
    if (canvasPixels[4 * i] !== shotPixels[3 * i] || canvasPixels[4 * i + 1] !== shotPixels[3 * i + 1] ||
      canvasPixels[4 * i + 2] !== shotPixels[3 * i + 2]) {
      if (first === null) {
        first = `(${i % WIDTH}, ${Math.floor(i / WIDTH)})`;
      }
      count++;
    }
  }
  return { count, first };
}

// The canvas and the game time it shows, taken in one go while the game
// waits; a pass of the wipe is half drawn, so it is taken again a bit later.
async function takeCanvas(page) {
  for (let attempt = 0; attempt < 20; attempt++) {
    const taken = await page.evaluate(() => {
      const t = Module._web_show();
      const canvas = document.getElementById('screen');
      const d = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      let bytes = '';
      for (let i = 0; i < d.length; i += 0x8000) {
        bytes += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
      }
      return { t, width: canvas.width, height: canvas.height, pixels: btoa(bytes) };
    });
    if (taken.t >= 0) {
      taken.pixels = Buffer.from(taken.pixels, 'base64');
      return taken;
    }
    await page.waitForTimeout(50);
  }
  throw new Error('the canvas never settled');
}

const { server, address } = await servePage(pageFolder);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zaldor-web-'));
const closers = [];

async function browserWith(options) {
  const opened = await openBrowser(options);
  closers.push(opened.close);
  return opened.browser;
}

// The keys of each line of a key script, the seed line's number first.
function scriptKeys(text) {
  return text.trim().split('\n').filter((l) => !l.startsWith('#')).map((l) => l.trim().split(/\s+/).slice(1).join(' '));
}

function lastStamp(text) {
  return Math.max(...text.trim().split('\n').filter((l) => /^[0-9]/.test(l)).map((l) => Number(l.split(' ')[0])));
}

// The headless program's replay of a key script up to game time until: its
// trace's events, and its shots at the given game times. The data files are
// those of folder.
function replayHeadless(script, until, times, folder = dataFolder) {
  const trace = path.join(work, 'trace.jsonl');
  const args = ['--headless', '--keys', script, '--trace', trace, '--until', String(until)];
  times.forEach((t, i) => args.push('--shot', `${t}:${path.join(work, `shot${i}.png`)}`));
  execFileSync(binary, args, { cwd: folder, stdio: ['ignore', 'ignore', 'inherit'] });
  const events = fs.readFileSync(trace, 'utf8').trim().split('\n').filter((l) => l !== '').map((l) => JSON.parse(l));
  return { events, shots: times.map((t, i) => readPng(path.join(work, `shot${i}.png`))) };
}

function checkScreens(screens, shots) {
  screens.forEach(([name, screen], i) => {
    const d = differences(screen.pixels, shots[i].rgb);
    check(d.count === 0, `the ${name} screen at ${screen.t} ms is the headless shot` +
      (d.count ? ` (${d.count} pixels differ, the first at ${d.first})` : ''));
  });
}

// The events the page heard from the game before game time until.
async function heardEvents(page, until) {
  return (await page.evaluate(() => window.zaldor.events)).filter((e) => e.t < until);
}

function sameEvents(heard, traced, what) {
  const pieces = traced.filter((e) => e.ev === 'piece').length;
  check(JSON.stringify(heard) === JSON.stringify(traced),
    `${what} (${traced.length} events, ${pieces} of them pieces; the page heard ${heard.length})`);
}

// The recording the page offers, as the player gets it from the download button.
async function downloadRecording(page, name) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#recording')]);
  const file = path.join(work, name);
  await download.saveAs(file);
  return file;
}

// Two frames later: the page has sized the picture to a new window.
function afterFrames(page) {
  return page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

// What the page's message box says, whether it is seen, how many elements
// its text holds (none: it is shown as text) and the labels of its buttons.
function message(page) {
  return page.evaluate(() => {
    const box = document.getElementById('message');
    const text = document.getElementById('message-text');
    return { seen: !box.hidden && getComputedStyle(box).display !== 'none', text: text.textContent,
      elements: text.querySelectorAll('*').length,
      buttons: [...document.querySelectorAll('#message-actions button')].map((b) => b.textContent) };
  });
}

async function waitForFailure(page) {
  await page.waitForFunction(() => window.zaldor && window.zaldor.failure !== null, null, { timeout: 20000 })
    .catch(() => {});
  return message(page);
}

try {
  const browser = await browserWith({});
  const page = await firstTab(browser);
  const pageErrors = [];
  page.on('pageerror', (e) => pageErrors.push(e.message));
  const outsideRequests = [];
  page.on('request', (r) => {
    if (!r.url().startsWith(address)) {
      outsideRequests.push(r.url());
    }
  });

  // A game on the keyboard: the title, space to start, x for the stage
  // card, the first piece left alone a while, moved, then sent down to land.
  await loadGame(page, address + '?seed=4242');
  check((await page.title()) === 'ZALDOR', 'the page is titled ZALDOR');
  check((await page.textContent('#hint')).includes('4 6 move · 5 9 rotate · 2 down'), 'the hint names the default keys');
  check((await page.textContent('#hint')).includes('the arrows play as 4 6 2 5'), 'and that the arrows play as the keypad');
  check(!(await page.evaluate(() => document.body.classList.contains('touch'))), 'no touch buttons on a desktop');
  await page.waitForTimeout(1500);
  const title = await takeCanvas(page);
  check(title.width === WIDTH && title.height === HEIGHT, `the canvas is ${WIDTH}x${HEIGHT}`);
  // At 1366x768 the picture's pixels are 2x2 whole pixels; filling the screen, it is the largest 4:3.
  await page.setViewportSize({ width: 1366, height: 768 });
  await afterFrames(page);
  const shownSize = () => page.$eval('#screen', (c) => [c.clientWidth, c.clientHeight]);
  const whole = await shownSize();
  await page.click('#scaling');
  const filled = await shownSize();
  const room = await page.evaluate(() => innerHeight - document.getElementById('bar').offsetHeight -
    document.getElementById('hint').offsetHeight);
  await page.click('#scaling');
  check(whole[0] === 1280 && whole[1] === 700, `at 1366x768 the picture is drawn at whole pixels, 1280x700 (${whole})`);
  check(Math.abs(filled[1] - room) <= 1 && Math.abs(filled[0] - (room * 4) / 3) <= 1,
    `filling the screen it is ${Math.round((room * 4) / 3)}x${room}, 4:3 (${filled})`);
  check(JSON.stringify(await shownSize()) === JSON.stringify(whole), 'and back to whole pixels');
  await page.keyboard.press('Space');
  await page.waitForTimeout(1000);
  await page.keyboard.press('x');
  await page.waitForTimeout(1500);
  const play = await takeCanvas(page);
  await page.waitForTimeout(2000);
  await page.keyboard.press('Numpad4');
  await page.keyboard.press('ArrowRight');
  await page.waitForTimeout(300);
  const moved = await takeCanvas(page);
  for (let i = 0; i < 22; i++) {
    await page.keyboard.press('Numpad2');
    await page.waitForTimeout(40);
  }
  await page.waitForTimeout(500);
  const landed = await takeCanvas(page);

  // The recording: downloaded, it is what the game read, keys and stamps.
  const recordingFile = await downloadRecording(page, 'recording.txt');
  const recording = fs.readFileSync(recordingFile, 'utf8');
  const inPage = await page.evaluate(() => {
    Module._web_flush();
    return Module.FS.readFile('/recording.txt', { encoding: 'utf8' });
  });
  check(recording === inPage, 'the download holds the recording the game wrote');
  const keys = scriptKeys(recording);
  // With the default keys the right arrow is the keypad's 6 to the game.
  check(JSON.stringify(keys.slice(0, 5)) === JSON.stringify(['4242', 'space', 'x', '4', '6']) &&
    keys.slice(5).join(' ').split(' ').every((k) => k === '2') && keys.slice(5).join(' ').split(' ').length === 22,
    `the recording holds space, x, the keypad's 4, the right arrow as 6 and 22 downs (${JSON.stringify(keys)})`);

  // The headless program replays the downloaded file to the same events and pictures.
  const until = landed.t + 1;
  const headless = replayHeadless(recordingFile, until, [title.t, play.t, moved.t, landed.t]);
  checkScreens([['title', title], ['play', play], ['after the moves', moved], ['landed', landed]], headless.shots);
  sameEvents(await heardEvents(page, until), headless.events,
    'the headless replay of the downloaded recording gives the events the page heard');
  check(headless.events.some((e) => e.ev === 'piece'), 'a piece landed in that game');
  const allBlack = (screen) => screen.pixels.every((v, i) => i % 4 === 3 || v === 0);
  check(!allBlack(title) && !allBlack(play), 'the title and the play screen are drawn');

  // The recording outlives a reload, until the next game starts.
  await page.waitForTimeout(1200);
  await loadGame(page, address + '?seed=1');
  check(await page.isVisible('#recording'), 'after a reload the recording button is still there');
  const kept = fs.readFileSync(await downloadRecording(page, 'kept.txt'), 'utf8');
  check(kept === recording, 'and it downloads the last game\'s recording');
  check(outsideRequests.length === 0,
    'the page asks nothing beyond its own folder' + (outsideRequests.length ? `: ${outsideRequests[0]}` : ''));
  check(pageErrors.length === 0, 'the page raised no error' + (pageErrors.length ? `: ${pageErrors[0]}` : ''));

  // The recording loaded from its file replays in the page, at real speed,
  // to the same events and pictures.
  await page.setInputFiles('#script-file', recordingFile);
  await page.waitForFunction(() => window.zaldor.replaying && window.zaldor.firstPicture !== null, null,
    { timeout: 20000 });
  check((await page.textContent('#hint')).includes('Replaying “recording.txt”'), 'the page says which script it replays');
  let replayed = await takeCanvas(page);
  for (let i = 0; i < 100 && replayed.t < lastStamp(recording) + 500; i++) {
    await page.waitForTimeout(200);
    replayed = await takeCanvas(page);
  }
  const replay = replayHeadless(recordingFile, replayed.t + 1, [replayed.t]);
  checkScreens([['replayed', replayed]], replay.shots);
  sameEvents(await heardEvents(page, replayed.t + 1), replay.events,
    'the page\'s replay of the file gives the events of the headless replay');

  // Keys the player defines are the hint's (typed ahead: the definition screen keeps them).
  await loadGame(page, address + '?seed=1');
  await page.waitForTimeout(1000);
  await page.keyboard.press('k');
  await page.waitForTimeout(300);
  for (const key of ['a', 'd', 'w', 'e', 'x', 'm', 'n', 'z']) {
    await page.keyboard.press(key);
  }
  const hinted = await page.waitForFunction(() => document.getElementById('hint').textContent.includes('a d move'),
    null, { timeout: 15000 }).then(() => true, () => false);
  const buttonKeys = await page.$$eval('[data-setting]', (bs) => bs.map((b) => b.dataset.key).join(' '));
  check(hinted && (await page.textContent('#hint')).includes('w e rotate · x down · m mirror · n sound · z end'),
    `the hint names the keys the player defined (${await page.textContent('#hint')})`);
  check(!(await page.textContent('#hint')).includes('arrows'), 'and no longer the arrows');
  check(buttonKeys === 'a d x w e m n z', `the touch buttons send them (${buttonKeys})`);

  // A phone: the touch buttons around the picture, upright and on its side.
  const phoneBrowser = await browserWith(PHONE);
  const phone = await firstTab(phoneBrowser);
  await loadGame(phone, address + '?seed=4242');
  const layout = () => phone.evaluate(() => {
    const box = (e) => {
      const r = e.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    };
    const buttons = [...document.querySelectorAll('.pad button')].filter((b) => b.offsetParent !== null);
    return { touch: document.body.classList.contains('touch'), picture: box(document.getElementById('screen')),
      buttons: buttons.map((b) => ({ key: b.dataset.key, setting: b.dataset.setting, ...box(b) })),
      width: innerWidth, height: innerHeight };
  });
  const apart = (a, b) => a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
  const inside = (a, l) => a.left >= 0 && a.top >= 0 && a.right <= l.width + 0.5 && a.bottom <= l.height + 0.5;
  const checkLayout = (l, how) => {
    check(l.buttons.every((b) => apart(b, l.picture) && inside(b, l)) && inside(l.picture, l),
      `${how}, the buttons and the picture are on the screen and apart`);
  };
  let l = await layout();
  check(l.touch && ['space', '1', '5', '9', 'k', 'q'].every((k) => l.buttons.some((b) => b.key === k)) &&
    !l.buttons.some((b) => b.setting), 'on the phone the menu shows its buttons (space, the stage digits, k, q), not the play keys\'');
  check(Math.abs(l.picture.right - l.picture.left - l.width) < 1, `upright, the picture is as wide as the screen (${l.picture.right - l.picture.left})`);
  checkLayout(l, 'upright');
  await phone.waitForTimeout(1500);
  await phone.tap('button[data-key="space"]');
  await phone.waitForTimeout(1000);
  l = await layout();
  check(['4', '6', '2', '5', '9', '8', 's', 'q'].every((k) => l.buttons.some((b) => b.key === k)) &&
    !l.buttons.some((b) => b.key === 'k'), 'in a game the eight play keys\' buttons show');
  await phone.tap('button[data-setting="down"]');
  await phone.waitForTimeout(1500);
  for (const setting of ['left', 'left', 'rotate-left']) {
    await phone.tap(`button[data-setting="${setting}"]`);
    await phone.waitForTimeout(150);
  }
  await phone.waitForTimeout(300);
  const tapped = await takeCanvas(phone);
  const phoneRecording = await phone.evaluate(() => {
    Module._web_flush();
    return Module.FS.readFile('/recording.txt', { encoding: 'utf8' });
  });
  check(JSON.stringify(scriptKeys(phoneRecording)) === JSON.stringify(['4242', 'space', '2', '4', '4', '5']),
    `the taps reached the game as keys: ${JSON.stringify(scriptKeys(phoneRecording))}`);
  const phoneScript = path.join(work, 'phone.txt');
  fs.writeFileSync(phoneScript, phoneRecording);
  checkScreens([['tapped', tapped]], replayHeadless(phoneScript, tapped.t + 1, [tapped.t]).shots);
  await phone.setViewportSize({ width: PHONE.viewport.height, height: PHONE.viewport.width });
  await phone.waitForTimeout(300);
  l = await layout();
  check(Math.abs(l.picture.bottom - l.picture.top - l.height) < 1, `on its side, the picture is as tall as the screen (${l.picture.bottom - l.picture.top})`);
  checkLayout(l, 'on its side');
  await phone.keyboard.press('Shift');
  const afterKey = (await layout()).touch;
  await phone.touchscreen.tap(l.picture.left + 10, l.picture.top + 10);
  check(!afterKey && (await layout()).touch, 'a key hides the touch buttons and a touch brings them back');

  // Why the page cannot start, said plainly.
  const broken = [
    ['a missing zaldor.wasm', { 'zaldor.wasm': null }, null, 'could not load'],
    ['a damaged zaldor.wasm', { 'zaldor.wasm': Buffer.from('no webassembly here') }, null, 'could not load'],
    ['a missing zaldor.js', { 'zaldor.js': null }, null, 'could not load'],
    ['a browser without WebAssembly', {}, () => { delete window.WebAssembly; }, 'needs WebAssembly'],
  ];
  for (const [what, replace, init, words] of broken) {
    const served = await servePage(pageFolder, replace);
    const tab = await browser.newPage();
    if (init !== null) {
      await tab.addInitScript(init);
    }
    await tab.goto(served.address);
    const m = await waitForFailure(tab);
    check(m.seen && m.text.includes(words) && /reload|browser/i.test(m.text), `with ${what} the page says so: ${JSON.stringify(m.text)}`);
    await tab.close();
    served.server.close();
  }
  {
    const tab = await browser.newPage();
    await tab.goto('file://' + path.join(pageFolder, 'index.html'));
    const m = await waitForFailure(tab);
    check(m.seen && m.text.includes('opened as a file') && m.text.includes('http://'),
      `opened as a file, the page says to serve it: ${JSON.stringify(m.text)}`);
    await tab.close();
  }
  {
    const tab = await browser.newPage();
    await loadGame(tab, address + '?seed=3');
    await tab.evaluate(() => setTimeout(() => Module._web_press(0x7ffffff0), 0));
    const m = await waitForFailure(tab);
    check(m.seen && m.text.includes('stopped on an error') && m.text.includes('Reload'),
      `an error in play stops the game with a word: ${JSON.stringify(m.text)}`);
    await tab.close();
  }

  // A bad value in the address: one line, as text, and no game.
  const badAddresses = [
    ['seed=65536', '0 to 65535'],
    ['seed=abc', '0 to 65535'],
    ['seed=' + encodeURIComponent('<img src=x onerror="window.injected=1">'), '0 to 65535'],
    ['level=0', 'level'],
    ['level=' + encodeURIComponent('<b>2</b>'), 'level'],
    ['levels=mine', 'editor'],
  ];
  for (const [query, words] of badAddresses) {
    const tab = await browser.newPage();
    await tab.goto(address + '?' + query);
    const m = await waitForFailure(tab);
    const given = new URLSearchParams(query).values().next().value;
    const quiet = await tab.evaluate(() => window.injected === undefined && window.zaldor.firstPicture === null &&
      window.createZaldor === undefined);
    check(m.seen && !m.text.includes('\n') && m.text.includes(words) && m.text.includes(given) && m.elements === 0 &&
      quiet,
      `?${decodeURIComponent(query)}: one line of text and no game: ${JSON.stringify(m.text)}`);
    await tab.close();
  }

  // The level editor's file: played from the page's storage, at a chosen
  // level; its loader's complaints shown like any failed start.
  {
    const shipped = fs.readFileSync(path.join(dataFolder, 'levels.dat'), 'latin1');
    const edited = shipped.replace(/^nivel 5\nlineas 10$/m, 'nivel 5\nlineas 7');
    const tab = await browser.newPage();
    await tab.goto(address + '?seed=1');
    await tab.evaluate((text) => localStorage.setItem('zaldor.editor.levels', text), edited);
    await loadGame(tab, address + '?levels=editor&level=5&seed=9');
    const started = await tab.waitForFunction(() => window.zaldor.events.find((e) => e.ev === 'level'), null,
      { timeout: 10000 }).then((h) => h.jsonValue(), () => null);
    check(edited !== shipped && started !== null && started.level === 5 && started.linestogo === 7,
      `?levels=editor&level=5 plays the editor's level 5, with its 7 lines (${JSON.stringify(started && { level: started.level, linestogo: started.linestogo })})`);
    await tab.evaluate(() => localStorage.setItem('zaldor.editor.levels', 'nivel 1\nlineas muchas\n'));
    await tab.goto(address + '?levels=editor');
    const m = await waitForFailure(tab);
    check(m.seen && m.text.includes('Error lineas 2') && m.text.includes('editor'),
      `a bad level file from the editor: the loader's message on the page: ${JSON.stringify(m.text)}`);
    await tab.close();
  }

  // Kept records: a game over on the editor's levels keeps them under the
  // SHA-256 of the file's bytes; after a reload the game starts from them,
  // its recording says so, and the headless program replays that recording
  // to the same trace, records and all. The levels: level 1 with a shaft
  // four rows deep by the left wall, which the first piece of seed 12 fills.
  {
    const shipped = fs.readFileSync(path.join(dataFolder, 'levels.dat'), 'latin1');
    const shaft = shipped.replace(/^defectos 0$/m, 'defectos 0\naltura 4\npantalla\n' + Array(4).fill('.111111111').join('\n'));
    const shaftFolder = path.join(work, 'shaft');
    fs.mkdirSync(shaftFolder);
    fs.copyFileSync(path.join(dataFolder, 'evgraph.dat'), path.join(shaftFolder, 'evgraph.dat'));
    // The page writes the text as UTF-8, so those are the bytes the game reads.
    fs.writeFileSync(path.join(shaftFolder, 'levels.dat'), shaft, 'utf8');
    const digest = crypto.createHash('sha256').update(Buffer.from(shaft, 'utf8')).digest('hex');
    const tab = await browser.newPage();
    const waitFor = (ev) => tab.waitForFunction((name) => window.zaldor.events.some((e) => e.ev === name), ev,
      { timeout: 15000 });
    // A game ended with q, and its game over and records screens passed.
    const endGame = async () => {
      await tab.keyboard.press('q');
      await waitFor('over');
      await tab.waitForTimeout(2500);
      await tab.keyboard.press('Space');
      await tab.waitForTimeout(500);
      await tab.keyboard.press('Space');
      await waitFor('records');
    };
    await tab.goto(address + '?seed=1');
    await tab.evaluate((text) => localStorage.setItem('zaldor.editor.levels', text), shaft);
    await loadGame(tab, address + '?levels=editor&seed=12');
    await tab.waitForTimeout(1000);
    await tab.keyboard.press('Space');
    await tab.waitForTimeout(1000);
    await tab.keyboard.press('x');
    await tab.waitForTimeout(1200);
    for (const [key, times] of [['Numpad4', 5], ['Numpad2', 23]]) {
      for (let i = 0; i < times; i++) {
        await tab.keyboard.press(key);
        await tab.waitForTimeout(40);
      }
    }
    await tab.waitForTimeout(1500);
    await endGame();
    const over = (await tab.evaluate(() => window.zaldor.events)).find((e) => e.ev === 'over');
    const kept = await tab.evaluate((key) => localStorage.getItem(key), `zaldor.records.${digest}`);
    check((await tab.evaluate(() => window.zaldor.levels)) === digest && over.score > 0 &&
      kept === `${over.score} ${over.lines}`, `after the game over the page keeps the records under the level file's ` +
      `SHA-256 (score ${over.score}, ${over.lines} lines; kept ${JSON.stringify(kept)})`);

    await loadGame(tab, address + '?levels=editor&seed=3');
    await tab.waitForTimeout(1000);
    await tab.keyboard.press('Space');
    await tab.waitForTimeout(1000);
    await tab.keyboard.press('x');
    await tab.waitForTimeout(800);
    await endGame();
    const recording = await tab.evaluate(() => {
      Module._web_flush();
      return Module.FS.readFile('/recording.txt', { encoding: 'utf8' });
    });
    const heard = await tab.evaluate(() => window.zaldor.events);
    const records = heard.find((e) => e.ev === 'records');
    check(recording.split('\n')[1] === `records ${over.score} ${over.lines}` && records.maxscore === over.score &&
      records.maxlines === over.lines, `after a reload the game starts from them, and its recording says so ` +
      `(${JSON.stringify(recording.split('\n')[1])}, ${JSON.stringify(records)})`);
    const script = path.join(work, 'kept.txt');
    fs.writeFileSync(script, recording);
    const until = lastStamp(recording) + 1;
    sameEvents(heard.filter((e) => e.t < until), replayHeadless(script, until, [], shaftFolder).events,
      'the headless replay of that recording gives the events the page heard, records and all');
    await tab.close();
  }

  // Installable, and it starts without a network: the manifest, its icons,
  // the service worker; then the server goes and the browser goes offline.
  {
    const tab = await browser.newPage();
    await loadGame(tab, address + '?seed=5');
    const manifestUrl = await tab.$eval('link[rel="manifest"]', (link) => link.href);
    const manifest = await tab.evaluate((url) => fetch(url).then((r) => r.json()), manifestUrl);
    check(manifest.name === 'ZALDOR' && manifest.start_url === './' && manifest.display === 'fullscreen',
      'the manifest names the game, where it starts and how it shows');
    for (const side of [192, 512]) {
      const icon = manifest.icons.find((i) => i.sizes === `${side}x${side}`);
      const png = icon && (await tab.evaluate((src) => fetch(src).then((r) => r.arrayBuffer())
        .then((b) => [...new Uint8Array(b, 0, 24)]), new URL(icon.src, manifestUrl).href));
      const header = png && Buffer.from(png);
      check(header && header.toString('latin1', 1, 4) === 'PNG' && header.readUInt32BE(16) === side &&
        header.readUInt32BE(20) === side && icon.type === 'image/png', `the manifest's ${side}x${side} icon is a PNG of that size`);
    }
    const maskable = manifest.icons.find((i) => String(i.purpose).split(' ').includes('maskable'));
    const maskablePng = maskable && Buffer.from(await tab.evaluate((src) => fetch(src).then((r) => r.arrayBuffer())
      .then((b) => [...new Uint8Array(b, 0, 24)]), new URL(maskable.src, manifestUrl).href));
    check(maskablePng && maskablePng.toString('latin1', 1, 4) === 'PNG' && maskablePng.readUInt32BE(16) === 512,
      'the manifest offers a maskable 512x512 icon');
    const controlled = await tab.waitForFunction(() => navigator.serviceWorker.controller !== null, null,
      { timeout: 15000 }).then(() => true, () => false);
    check(controlled, 'the service worker registers and takes the page');
    const cdp = await browser.newCDPSession(tab);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    check(installabilityErrors.length === 0, 'the browser finds the page installable' +
      (installabilityErrors.length ? `: ${JSON.stringify(installabilityErrors)}` : ''));
    server.closeAllConnections();
    server.close();
    await browser.setOffline(true);
    await tab.reload();
    const offline = await tab.waitForFunction(() => window.zaldor && window.zaldor.firstPicture !== null, null,
      { timeout: 20000 }).then(() => true, () => false);
    check(offline, 'with the server gone and the browser offline, a reload starts the game');
    await tab.close();
  }
} finally {
  for (const close of closers) {
    await close();
  }
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}

endChecks('the browser page plays');
