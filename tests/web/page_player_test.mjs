// The browser page as a new player meets it, on a desktop and on a phone, in headless Chromium: no dead ends, the browser's keys left to it, touch that never zooms the game, and plain words.
//
// A browser that keeps no site data still plays; a bad or empty key script
// is named with its line and the game goes on; a large script replays; the
// function keys, Tab and Esc keep their browser actions (F5 reloads) unless
// they are play keys, and still reach the game, whose stack each key leaves
// as it was; two thumbs on the buttons or the picture zoom nothing while the
// bar still zooms; a held button stops repeating when the game leaves play; touch targets are 44 px or more and
// the pause button is with the pad; the phone's buttons and words follow the
// key definition, the game over screens and the pause; filling the screen
// scales by whole factors and smooths only the rest; nothing moves while the
// page loads; a reload brings a new build; an address's level out of range
// is said plainly.
// Usage: node tests/web/page_player_test.mjs PAGE_FOLDER DATA_FOLDER
//   (after "npm ci" in drivers/ and tests/web; DATA_FOLDER holds the built levels.dat)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { PHONE, firstTab, loadGame, openBrowser, servePage } from '../../drivers/browser_page.mjs';
import { check, endChecks, section } from './checks.mjs';

const [pageFolder, dataFolder] = process.argv.slice(2).map((p) => p && path.resolve(p));
if (!pageFolder || !dataFolder) {
  console.error('usage: node tests/web/page_player_test.mjs PAGE_FOLDER DATA_FOLDER');
  process.exit(64);
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zaldor-player-'));
const closers = [];
const { server, address } = await servePage(pageFolder);

async function browserWith(options) {
  const opened = await openBrowser(options);
  closers.push(opened.close);
  return opened.browser;
}

function started(page, url) {
  return loadGame(page, url).then(() => true, () => false);
}

function message(page) {
  return page.evaluate(() => ({
    seen: !document.getElementById('message').hidden,
    text: document.getElementById('message-text').textContent,
    buttons: [...document.querySelectorAll('#message-actions button')].map((b) => b.textContent),
  }));
}

function events(page) {
  return page.evaluate(() => window.zaldor.events);
}

function waitForEvent(page, ev, timeout = 15000) {
  return page.waitForFunction((name) => window.zaldor.events.some((e) => e.ev === name), ev, { timeout })
    .then(() => true, () => false);
}

// The visible buttons' boxes and names.
function visibleButtons(page) {
  return page.evaluate(() => [...document.querySelectorAll('button')]
    .filter((b) => b.offsetParent !== null && getComputedStyle(b).visibility === 'visible')
    .map((b) => {
      const r = b.getBoundingClientRect();
      return { name: b.getAttribute('aria-label') || b.textContent, id: b.id, left: r.left, top: r.top, right: r.right,
        bottom: r.bottom, width: r.width, height: r.height, inPad: b.closest('.pad') !== null };
    }));
}

function center(page, selector) {
  return page.$eval(selector, (e) => {
    const r = e.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  });
}

// Real touches through the browser's input: one finger down at a, a second
// at b, both moved apart, both lifted. Gives the zoom after it.
async function pinch(page, cdp, a, b) {
  const points = (d) => [{ x: a.x - d, y: a.y, id: 1 }, { x: b.x + d, y: b.y, id: 2 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: a.x, y: a.y, id: 1 }] });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: points(0) });
  for (let d = 5; d <= 60; d += 5) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: points(d) });
    await page.waitForTimeout(16);
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await page.waitForTimeout(400);
  return page.evaluate(() => ({ scale: visualViewport.scale, left: visualViewport.offsetLeft, top: visualViewport.offsetTop }));
}

// The shipped levels with level 1's well preset fourteen rows deep, its
// left column open so nothing falling straight down clears a row.
function nearlyFullLevels() {
  const shipped = fs.readFileSync(path.join(dataFolder, 'levels.dat'), 'latin1');
  const rows = Array(14).fill('.111111111').join('\n');
  return shipped.replace(/^defectos 0$/m, `defectos 0\naltura 14\npantalla\n${rows}`);
}

try {
  const desktop = await browserWith({});

  // A browser that keeps no site data: reading storage throws, as Chromium
  // does when the player blocks it. The game plays, the page says where
  // the recording stays, and the recording downloads; a game over, whose
  // records cannot be kept, goes on to the title.
  await section('site data blocked', async () => {
    const tab = await desktop.newPage();
    tab.setDefaultTimeout(8000);
    await tab.addInitScript(() => {
      for (const name of ['localStorage', 'sessionStorage']) {
        Object.defineProperty(window, name, {
          get() { throw new DOMException('The operation is insecure.', 'SecurityError'); },
        });
      }
    });
    const playedBlocked = await started(tab, address + '?seed=7');
    const line = await tab.evaluate(() => !document.getElementById('note').hidden &&
      document.getElementById('note-text').textContent);
    check(playedBlocked && /memory only/.test(line || ''),
      `with site data blocked the game starts and one line says the recording stays in memory (${JSON.stringify(line)})`);
    if (playedBlocked) {
      await tab.waitForTimeout(1000);
      await tab.keyboard.press('Space');
      await tab.waitForTimeout(800);
      const [download] = await Promise.all([tab.waitForEvent('download'), tab.click('#recording')]);
      const file = path.join(work, 'blocked.txt');
      await download.saveAs(file);
      check(/^seed 7\n[0-9]+ space\s*$/.test(fs.readFileSync(file, 'utf8')), 'and its recording downloads');
      for (const [key, wait] of [['x', 800], ['q', 2500], ['Space', 500], ['Space', 0]]) {
        await tab.keyboard.press(key);
        await tab.waitForTimeout(wait);
      }
      const backAtTitle = await waitForEvent(tab, 'records', 10000) &&
        (await tab.evaluate(() => window.zaldor.phase === 'menu' && window.zaldor.failure === null));
      check(backAtTitle, 'and after a game over, its records not kept, the game goes on to the title');
    }
    await tab.close();
  });

  // Key scripts the game cannot replay are named, with the line, in a box
  // that closes; the game goes on, and a reload brings no box back. A
  // script just under 8 MB replays; one over it is refused saying so.
  await section('bad key scripts', async () => {
    const tab = await desktop.newPage();
    tab.setDefaultTimeout(8000);
    await loadGame(tab, address + '?seed=7');
    await tab.waitForTimeout(1000);
    const scripts = [
      ['bad.txt', 'seed 5\n0 space\n+100 notakey\n', ['bad.txt', 'line 3', 'notakey'], false],
      ['empty.txt', 'seed 5\n# nothing here\n', ['empty.txt', 'no keys'], false],
      ['huge.txt', 'x'.repeat(8 * 1024 * 1024 + 1), ['huge.txt', '8 MB'], false],
      ['large.txt', 'seed 9\n' + '#'.padEnd(999, ' ').concat('\n').repeat(7990) + '1 space\n', [], true],
    ];
    for (const [name, text, words, replays] of scripts) {
      const file = path.join(work, name);
      fs.writeFileSync(file, text);
      await tab.setInputFiles('#script-file', file);
      if (replays) {
        const replaying = await tab.waitForFunction(() => window.zaldor.replaying && window.zaldor.firstPicture !== null,
          null, { timeout: 20000 }).then(() => true, () => false);
        check(replaying && (await tab.textContent('#hint')).includes(name),
          `a key script of ${(text.length / 1e6).toFixed(2)} MB replays`);
        continue;
      }
      await tab.waitForFunction(() => !document.getElementById('message').hidden, null, { timeout: 10000 })
        .catch(() => {});
      const m = await message(tab);
      check(m.seen && words.every((w) => m.text.includes(w)) && !m.text.includes('/replay.txt') &&
        m.buttons.length === 1, `${name}: a closable message that names it (${JSON.stringify(m.text)})`);
      await tab.click('#message-actions button');
      await tab.keyboard.press('x');
      const readX = await tab.waitForFunction(() => {
        Module._web_flush();
        return /[0-9]+ x\s*$/.test(Module.FS.readFile('/recording.txt', { encoding: 'utf8' }));
      }, null, { timeout: 10000 }).then(() => true, () => false);
      check(!(await message(tab)).seen && readX && !(await tab.evaluate(() => window.zaldor.replaying)),
        `${name}: closed, the game goes on and reads keys`);
    }
    await tab.reload();
    await tab.waitForFunction(() => window.zaldor && window.zaldor.firstPicture !== null, null, { timeout: 20000 });
    check(!(await message(tab)).seen && !(await tab.evaluate(() => window.zaldor.replaying)),
      'a reload after them brings no message and no replay back');
    await tab.close();
  });

  // The browser keeps F1-F12, Tab and Esc (F5 reloads, Tab moves the focus)
  // and the game gets them too; the game's own keys are kept from the
  // browser; a function key, Tab or Esc made a play key is the game's alone.
  await section('browser keys', async () => {
    const tab = await desktop.newPage();
    tab.setDefaultTimeout(8000);
    await loadGame(tab, address + '?seed=11');
    await tab.waitForTimeout(1000);
    await tab.evaluate(() => {
      window.blocked = {};
      window.addEventListener('keydown', (e) => { window.blocked[e.key] = e.defaultPrevented; });
    });
    for (const key of ['F1', 'F12', 'Escape', 'Backspace', 'x', 'ArrowLeft', 'Tab']) {
      await tab.keyboard.press(key);
      await tab.waitForTimeout(100);
    }
    await tab.waitForTimeout(300);
    const blocked = await tab.evaluate(() => window.blocked);
    const focused = await tab.evaluate(() => document.activeElement.tagName);
    check(blocked.F1 === false && blocked.F12 === false && blocked.Escape === false && blocked.Tab === false &&
      focused === 'BUTTON', `F1, F12, Esc and Tab keep their browser actions (Tab moved the focus to a ${focused}): ${JSON.stringify(blocked)}`);
    check(blocked.Backspace === true && blocked.x === true && blocked.ArrowLeft === true,
      'the game\'s keys (Backspace, letters, the arrows) are kept from the browser');
    const read = await tab.evaluate(() => {
      Module._web_flush();
      return Module.FS.readFile('/recording.txt', { encoding: 'utf8' });
    });
    check(['f1', 'f12', 'esc', 'tab'].every((k) => new RegExp(` ${k}(\\s|$)`, 'm').test(read)),
      `and the game read them all (${JSON.stringify(read.slice(0, 300))})`);
    // F5 as the browser gets it from the keyboard (playwright's keyboard
    // leaves out the native key code the browser's shortcuts look at).
    await tab.evaluate(() => { window.notReloaded = true; });
    const cdp = await desktop.newCDPSession(tab);
    for (const type of ['rawKeyDown', 'keyUp']) {
      await cdp.send('Input.dispatchKeyEvent', { type, key: 'F5', code: 'F5', windowsVirtualKeyCode: 116, nativeVirtualKeyCode: 116 });
    }
    const reloaded = await tab.waitForFunction(() => window.notReloaded === undefined, null, { timeout: 10000 })
      .then(() => true, () => false);
    check(reloaded, 'F5 reloads the page');
    // Keys defined with Tab for rotating left and the down arrow for down.
    await loadGame(tab, address + '?seed=11');
    await tab.waitForTimeout(1000);
    await tab.keyboard.press('k');
    await tab.waitForTimeout(300);
    for (const key of ['Tab', 'e', 'd', 'a', 'ArrowDown', 'n', 'z', 'm']) {
      await tab.keyboard.press(key);
    }
    await tab.waitForFunction(() => window.zaldor.phase === 'menu', null, { timeout: 30000 }).catch(() => {});
    await tab.waitForTimeout(300);
    await tab.evaluate(() => {
      window.blocked = {};
      window.addEventListener('keydown', (e) => { window.blocked[e.key] = e.defaultPrevented; });
    });
    await tab.keyboard.press('Tab');
    // On a busy machine the hint may be drawn a moment after the menu is back.
    const hint = await tab.waitForFunction(() => {
      const text = document.querySelector('#hint').textContent;
      return text.includes('↓ down') ? text : false;
    }, null, { timeout: 10000 }).then((h) => h.jsonValue(), () => tab.textContent('#hint'));
    check(await tab.evaluate(() => window.blocked.Tab === true), 'Tab made a play key is the game\'s alone');
    check(hint.includes('↓ down') && hint.includes('Tab ') && !hint.includes('down down'),
      `the hint shows the arrow as an arrow: ${JSON.stringify(hint)}`);
    // Each key is handed to the game on its stack for the call only: a
    // thousand presses leave the stack where it was.
    const stackBefore = await tab.evaluate(() => Module.stackSave());
    for (let i = 0; i < 1000; i++) {
      await tab.keyboard.press('x');
    }
    const stackMoved = stackBefore - (await tab.evaluate(() => Module.stackSave()));
    check(stackMoved === 0, `a thousand key presses leave the game's stack as it was (moved ${stackMoved} bytes)`);
    await tab.close();
  });

  // An address's level past the closing level: one plain line.
  await section('level out of range', async () => {
    const tab = await desktop.newPage();
    tab.setDefaultTimeout(8000);
    await tab.goto(address + '?level=32');
    await tab.waitForFunction(() => window.zaldor && window.zaldor.failure !== null, null, { timeout: 20000 })
      .catch(() => {});
    const m = await message(tab);
    check(m.seen && !m.text.includes('\n') && m.text.includes('32') && m.text.includes('1 to 31') &&
      !m.text.includes('--level') && !m.text.includes('status'), `?level=32 says so plainly: ${JSON.stringify(m.text)}`);
    await tab.close();
  });

  // Filling the screen at 1366x768: the picture is made twice as tall by
  // copying rows, then smoothed to its size, so every row has the same
  // height; the tab's title says when the game is paused.
  await section('filling and pause title', async () => {
    const tab = await desktop.newPage();
    tab.setDefaultTimeout(8000);
    await tab.setViewportSize({ width: 1366, height: 768 });
    await loadGame(tab, address + '?seed=4242');
    await tab.waitForTimeout(1000);
    await tab.click('#scaling');
    await tab.waitForTimeout(300);
    const fill = await tab.evaluate(() => {
      const shown = document.getElementById('smooth');
      const source = document.getElementById('screen');
      const s = source.getContext('2d').getImageData(0, 0, 640, 350).data;
      const d = shown.getContext('2d').getImageData(0, 0, shown.width, shown.height).data;
      const across = shown.width / 640;
      const down = shown.height / 350;
      let differ = 0;
      for (let y = 0; y < shown.height; y++) {
        for (let x = 0; x < shown.width; x++) {
          const i = 4 * (y * shown.width + x);
          const j = 4 * (Math.floor(y / down) * 640 + Math.floor(x / across));
          differ += d[i] !== s[j] || d[i + 1] !== s[j + 1] || d[i + 2] !== s[j + 2] ? 1 : 0;
        }
      }
      return { across, down, differ, smoothing: getComputedStyle(shown).imageRendering,
        seen: getComputedStyle(shown).visibility, width: shown.clientWidth, height: shown.clientHeight };
    });
    check(fill.across === 1 && fill.down === 2 && fill.differ === 0 && fill.smoothing === 'auto' &&
      fill.seen === 'visible', `filling, the picture is copied at whole factors (${fill.across}x${fill.down}, ` +
      `${fill.differ} pixels off) and smoothed to ${fill.width}x${fill.height}`);
    await tab.keyboard.press('Pause');
    await tab.waitForTimeout(300);
    check((await tab.title()) === 'ZALDOR (paused)', `paused, the tab says so in English: ${await tab.title()}`);
    await tab.close();
  });

  // Nothing moves while the page loads, even when the browser paints
  // before the page's script arrives: the layout shift stays under 0.02.
  for (const [what, options] of [['desktop', {}], ['phone', PHONE]]) {
    await section(`layout shift on a ${what}`, async () => {
      const browser = await browserWith(options);
      const tab = await firstTab(browser);
      await tab.addInitScript(() => {
        window.shift = 0;
        new PerformanceObserver((list) => {
          for (const e of list.getEntries()) {
            window.shift += e.hadRecentInput ? 0 : e.value;
          }
        }).observe({ type: 'layout-shift', buffered: true });
      });
      await tab.route('**/page.js', (route) => setTimeout(() => route.continue(), 700));
      await loadGame(tab, address + '?seed=1');
      await tab.waitForTimeout(1000);
      const shift = await tab.evaluate(() => window.shift);
      check(shift < 0.02, `on a ${what}, the page loads with a layout shift of ${shift.toFixed(3)}`);
    });
  }

  // A phone, with the editor's nearly full first level to play; each part
  // starts from a fresh page at the title.
  const phoneBrowser = await browserWith(PHONE);
  const phone = await firstTab(phoneBrowser);
  phone.setDefaultTimeout(8000);
  const phoneCdp = await phoneBrowser.newCDPSession(phone);
  await phone.goto(address + '?seed=1');
  await phone.evaluate((text) => localStorage.setItem('zaldor.editor.levels', text), nearlyFullLevels());
  const freshPhone = async () => {
    await loadGame(phone, address + '?levels=editor&seed=3');
    await phone.waitForTimeout(1200);
  };

  // Two thumbs on the buttons or the picture zoom nothing; the bar, which
  // holds text, still zooms.
  await section('zooming', async () => {
    await freshPhone();
    for (const [what, a, b] of [
      ['two stage buttons', 'button[data-key="7"]', 'button[data-key="k"]'],
      ['the picture', '#screen', '#screen'],
    ]) {
      const pa = await center(phone, a);
      const pb = await center(phone, b);
      if (a === b) {
        pa.x -= 40;
        pb.x += 40;
      }
      const zoom = await pinch(phone, phoneCdp, pa, pb);
      check(zoom.scale === 1 && zoom.left === 0 && zoom.top === 0,
        `two thumbs moving apart on ${what} zoom nothing (${JSON.stringify(zoom)})`);
    }
    await freshPhone();
    const bar = await center(phone, '#replay');
    const zoom = await pinch(phone, phoneCdp, { x: bar.x - 30, y: bar.y }, { x: bar.x + 30, y: bar.y });
    check(zoom.scale > 1, `two fingers on the bar's text zoom the page (${zoom.scale.toFixed(2)}x)`);
  });

  // Every button on the phone is 44 px or more each way, upright and on
  // its side; the pause button is with the pad.
  await section('touch targets', async () => {
    await freshPhone();
    for (const [how, size] of [['upright', PHONE.viewport], ['on its side', { width: 851, height: 393 }]]) {
      await phone.setViewportSize(size);
      await phone.waitForTimeout(300);
      for (const phase of ['menu', 'game']) {
        await phone.evaluate((p) => { document.body.dataset.phase = p; }, phase);
        const small = (await visibleButtons(phone)).filter((b) => b.width < 44 || b.height < 44);
        check(small.length === 0, `${how}, at the ${phase} every button is 44 px or more` +
          (small.length ? `: ${JSON.stringify(small.map((b) => [b.name, Math.round(b.width), Math.round(b.height)]))}` : ''));
      }
      const pauses = (await visibleButtons(phone)).filter((b) => b.name === 'pause');
      check(pauses.length === 1 && pauses[0].inPad, `${how}, the one pause button is with the pad`);
    }
    await phone.setViewportSize(PHONE.viewport);
  });

  // The key definition on the phone: its own words, the play buttons, no menu buttons.
  await section('key definition', async () => {
    await freshPhone();
    await phone.tap('button[data-key="k"]');
    await phone.waitForTimeout(500);
    const defining = await visibleButtons(phone);
    const caption = await phone.evaluate(() => [...document.querySelectorAll('.caption')]
      .filter((c) => c.offsetParent !== null).map((c) => c.textContent).join(' '));
    check(/play keys/.test(caption) && !defining.some((b) => ['play', 'quit', '1'].includes(b.name)) &&
      ['move left', 'rotate right', 'mirror', 'end'].every((n) => defining.some((b) => b.name === n)),
      `defining the keys, the phone shows the play buttons and says what to do (${JSON.stringify(caption)})`);
    for (const setting of ['rotate-left', 'rotate-right', 'right', 'left', 'down', 'sound-key', 'quit', 'mirror']) {
      await phone.tap(`button[data-setting="${setting}"]`);
      await phone.waitForTimeout(150);
    }
    check(await phone.waitForFunction(() => window.zaldor.phase === 'menu', null, { timeout: 15000 })
      .then(() => true, () => false), 'tapping the eight buttons defines the keys and brings the menu back');
  });

  // A game whose well overflows while the down button is held: the repeat
  // ends with the game, the game over screen stands, says what to tap, and
  // "go on" goes on.
  await section('game over', async () => {
    await freshPhone();
    await phone.tap('button[data-key="space"]');
    await phone.waitForTimeout(800);
    await phone.tap('button[data-setting="rotate-left"]');
    await phone.waitForTimeout(300);
    const down = await center(phone, 'button[data-setting="down"]');
    await phoneCdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: down.x, y: down.y, id: 1 }] });
    const over = await waitForEvent(phone, 'over', 20000);
    await phone.waitForTimeout(2500);
    await phoneCdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    const after = (await events(phone)).map((e) => e.ev);
    const rest = after.slice(after.indexOf('over') + 1);
    check(over && rest.length === 0 && (await phone.evaluate(() => window.zaldor.phase)) === 'over',
      `holding down as the well overflows, the repeat ends with the game (after it: ${JSON.stringify(rest)})`);
    const seen = await visibleButtons(phone);
    const words = await phone.evaluate(() => [...document.querySelectorAll('.caption')]
      .filter((c) => c.offsetParent !== null).map((c) => c.textContent).join(' '));
    check(seen.some((b) => b.name === 'go on') && /over/.test(words) && !seen.some((b) => b.name === 'move left'),
      `the game over screen says what to tap (${JSON.stringify(words)})`);
    await phone.tap('#right-pad .group.over button');
    await phone.waitForTimeout(800);
    await phone.tap('#right-pad .group.over button');
    check(await waitForEvent(phone, 'records', 10000) && (await phone.evaluate(() => window.zaldor.phase)) === 'menu',
      'and "go on" goes through the records to the title');
  });

  // The pause sign on a phone names what to tap.
  await section('pause sign', async () => {
    await freshPhone();
    await phone.tap('button[data-key="space"]');
    await phone.waitForTimeout(800);
    await phone.tap('.pause-button');
    await phone.waitForTimeout(300);
    const signText = await phone.textContent('#sign');
    check(signText.includes('Tap') && !signText.includes('Press Pause'),
      `paused on a phone the sign says what to tap: ${JSON.stringify(signText)}`);
  });
} finally {
  for (const close of closers) {
    await close();
  }
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}

// A new build is taken up by a reload: the server's files change under a
// page its service worker keeps, and a reload runs the new page script.
{
  const replace = {};
  const served = await servePage(pageFolder, replace);
  const opened = await openBrowser({});
  try {
    const tab = await firstTab(opened.browser);
    await loadGame(tab, served.address + '?seed=2');
    await tab.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 15000 });
    const worker = fs.readFileSync(path.join(pageFolder, 'service_worker.js'), 'utf8');
    replace['service_worker.js'] = worker.replace(/const CACHE = '([^']*)'/, "const CACHE = '$1-new'");
    replace['page.js'] = fs.readFileSync(path.join(pageFolder, 'page.js'), 'utf8') + '\nwindow.newBuild = true;\n';
    await tab.reload();
    const taken = await tab.waitForFunction(() => window.newBuild === true && window.zaldor.firstPicture !== null, null,
      { timeout: 20000 }).then(() => true, () => false);
    check(taken, 'after a new build is put up, a reload brings it');
  } catch (e) {
    check(false, `the new build stopped: ${String(e.message).split('\n')[0]}`);
  } finally {
    await opened.close();
    served.server.close();
  }
}

endChecks('the page meets a player as it should');
