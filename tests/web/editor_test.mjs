// The level editor driven in headless Chromium, its work checked by the native program.
//
// It loads the campaign, changes a level's lines and paints three bricks,
// downloads the file and has "zaldor --check" read it and a headless run
// play that level and show the bricks; a bad value must show the loader's
// own message, and every range the form shows must be the loader's. Then
// the text view, undo, a reload, "Play this level", what a level takes
// over, files that are odd (CR LF and notes, markup in names, not UTF-8,
// binary, 50 MB) opened from the file picker or dropped on the page, and
// campaigns damaged at random, read as the loader reads them and edited
// without touching anything else. Then the drawing tools and whole levels
// moved about, each one step of the history; the well as the level starts
// beside the game's own picture of it; the designer's numbers; the page on
// a phone; a page that cannot start; its markup and accessibility.
// Usage: node tests/web/editor_test.mjs PAGE_FOLDER ZALDOR_BINARY DATA_FOLDER
//   (after "npm ci" in drivers/ and tests/web; DATA_FOLDER holds the built evgraph.dat and levels.dat)
import { spawnSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { firstTab, openBrowser, servePage } from '../../drivers/browser_page.mjs';
import { check, endChecks, htmlErrors, seriousAxeViolations } from './checks.mjs';
import { readPng } from './png.mjs';

const [pageFolder, binary, dataFolder] = process.argv.slice(2).map((p) => p && path.resolve(p));
if (!pageFolder || !binary || !dataFolder) {
  console.error('usage: node tests/web/editor_test.mjs PAGE_FOLDER ZALDOR_BINARY DATA_FOLDER');
  process.exit(64);
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zaldor-editor-'));
let folders = 0;

// "zaldor --check" in a folder of its own holding these bytes as levels.dat.
function nativeCheck(bytes) {
  const folder = path.join(work, `check${++folders}`);
  fs.mkdirSync(folder);
  fs.writeFileSync(path.join(folder, 'levels.dat'), bytes);
  fs.copyFileSync(path.join(dataFolder, 'evgraph.dat'), path.join(folder, 'evgraph.dat'));
  const env = { ...process.env };
  delete env.ZALDOR_DATA;
  const run = spawnSync(binary, ['--check'], { cwd: folder, env, maxBuffer: 1 << 24 });
  return { folder, status: run.status, stdout: run.stdout.toString('utf8') };
}

const editorText = (page) => page.evaluate(() => window.levelEditor.state.doc.text);
const shownText = (page) => page.$eval('#text', (t) => t.value);
const printed = (page) => page.$eval('#messages', (m) => m.textContent);
const fieldValue = (page, key) => page.$eval(`#field-${key}`, (i) => i.value);
const readsAsLoader = (page) => page.evaluate(() =>
  window.levelEditor.state.disagreeing.size === 0 && !window.levelEditor.state.namesDisagree);
const sourceOf = (page, key) => page.$eval(`.setting[data-key="${key}"] .source:not(.note-text)`, (s) => s.textContent);

async function waitForEditor(page) {
  await page.waitForFunction(() => window.levelEditor && window.levelEditor.ready, null, { timeout: 20000 });
}

async function selectLevel(page, n) {
  await page.click(`#list button[data-level="${n}"]`);
}

async function setField(page, key, value) {
  await page.fill(`#field-${key}`, String(value));
  await page.press(`#field-${key}`, 'Enter');
  await page.locator('#level-title').click();
}

// Clicks the middle of a cell of the well (rows from the top, columns from the left).
async function clickCell(page, row, column, button = 'left') {
  const box = await page.locator('#well').boundingBox();
  const [width, height, cellsX, cellsY, cell] = await page.evaluate(() => window.levelEditor.state.layout);
  const x = box.x + ((cellsX + cell * column + cell / 2) * box.width) / width;
  const y = box.y + ((cellsY + cell * row + cell / 2) * box.height) / height;
  await page.mouse.click(x, y, { button });
}

// A 12x12 cell of a well's canvas (the painted one unless named), as RGB.
async function canvasCell(page, row, column, canvas = 'well') {
  return page.evaluate(([r, c, id]) => {
    const [, , cellsX, cellsY, cell] = window.levelEditor.state.layout;
    const d = document.getElementById(id).getContext('2d')
      .getImageData(cellsX + cell * c, cellsY + cell * r, cell, cell).data;
    const rgb = [];
    for (let i = 0; i < d.length; i += 4) {
      rgb.push(d[i], d[i + 1], d[i + 2]);
    }
    return rgb;
  }, [row, column, canvas]);
}

// The same cell of a 640x350 shot of the game, whose well's cells start at (192, 36).
function shotCell(shot, row, column) {
  const rgb = [];
  for (let y = 0; y < 12; y++) {
    for (let x = 0; x < 12; x++) {
      const i = ((36 + 12 * row + y) * shot.width + 192 + 12 * column + x) * 3;
      rgb.push(shot.rgb[i], shot.rgb[i + 1], shot.rgb[i + 2]);
    }
  }
  return rgb;
}

const same = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);

// The middle of a cell of the well, in the page.
async function cellPoint(page, row, column) {
  const box = await page.locator('#well').boundingBox();
  const [width, height, cellsX, cellsY, cell] = await page.evaluate(() => window.levelEditor.state.layout);
  return { x: box.x + ((cellsX + cell * column + cell / 2) * box.width) / width,
    y: box.y + ((cellsY + cell * row + cell / 2) * box.height) / height };
}

// One stroke: pressed on the first cell, one move event to each of the
// others, let go on the last.
async function dragCells(page, cells) {
  const points = [];
  for (const [row, column] of cells) {
    points.push(await cellPoint(page, row, column));
  }
  await page.mouse.move(points[0].x, points[0].y);
  await page.mouse.down();
  for (const point of points.slice(1)) {
    await page.mouse.move(point.x, point.y);
  }
  await page.mouse.up();
}

// Level n as the loader's table holds it: the settings, then the 20 rows
// ("." for an empty cell).
async function loaderLevel(page, n) {
  return page.evaluate((level) => {
    const m = window.levelEditor.state.editor;
    const at = m._editor_level_record(level) / 4;
    const table = Array.from(m.HEAP32.subarray(at, at + 210));
    const rows = [];
    for (let r = 0; r < 20; r++) {
      rows.push(table.slice(10 + 10 * r, 20 + 10 * r).map((code) => (code === 99 ? '.' : String(code))).join(''));
    }
    return { settings: table.slice(0, 10), rows };
  }, n);
}

// The "nivel" numbers of a text, in order.
const nivelNumbers = (text) => [...text.matchAll(/^nivel (\d+)/gm)].map((m) => Number(m[1]));
const oneToN = (numbers) => numbers.every((n, i) => n === i + 1);

async function openFromPicker(page, name, contents) {
  const file = path.join(work, name);
  fs.writeFileSync(file, contents);
  await page.setInputFiles('#open-file', file);
  await page.waitForFunction((n) => window.levelEditor.state.doc.name === n, name);
}

// The campaign with a few of its lines damaged, the same for the same seed:
// lines dropped, copied or indented, statements of any case with values in
// and out of range, over-long lines and comments, short rows, carriage
// returns, an end-of-file byte, extra preset blocks.
function damagedCampaign(text, seed) {
  // mulberry32: every bit of it random enough for small choices.
  let state = seed * 7919 + 1;
  const random = (n) => {
    state = (state + 0x6d2b79f5) | 0;
    let t = Math.imul(state ^ (state >>> 15), 1 | state);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) % n;
  };
  const pick = (list) => list[random(list.length)];
  const keyword = () => {
    const word = pick(['aceleracion', 'altura', 'nombre', 'elevador', 'defectos', 'lineas', 'velocidad', 'fondo',
      'zaldor', 'tetris', 'nivel', 'pantalla', 'fin', 'final', 'linea']);
    return random(3) ? word : word.toUpperCase();
  };
  const value = () => pick(['0', '3', '20', '21', '100', '150', '151', '200', '201', '-1', '+7', '60001', '99999999999',
    '', 'x', 'EXACTLY TWENTY CHARS', 'TWENTY ONE CHARACTERS', '\u00d1and\u00fa']);
  const row = () => pick(['', '  ']) + Array.from({ length: pick([10, 10, 4, 12, 0]) },
    () => pick(['.', '1', '8', '9', ' ', 'x', '#'])).join('');
  const lines = text.split('\n');
  for (let k = 1 + random(12); k > 0; k--) {
    const at = random(lines.length);
    const damage = [
      () => lines.splice(at, 1),
      () => lines.splice(at, 0, lines[random(lines.length)]),
      () => lines.splice(at, 0, pick(['', '  ', '\t']) + keyword() + pick([' ', '\t', '', 'x']) + value() +
        pick(['', ' # note'])),
      () => lines.splice(at, 0, 'nivel ' + (1 + random(40))),
      () => lines.splice(at, 0, 'x'.repeat(80 + random(120))),
      // Lines at the loader's limit: 88 characters fit, 89 do not.
      () => lines.splice(at, 0, pick(['lineas 7', '#', 'nombre X']).padEnd(pick([88, 89, 177, 178]),
        pick([' ', 'c']))),
      () => lines.splice(at, 0, '#' + 'c'.repeat(80 + random(120)) + pick(['', 'lineas 7'])),
      () => lines.splice(at, 0, pick(['', '   ', '\t', '\r'])),
      () => { lines[at] = row(); },
      () => { lines[at] += '\r'; },
      () => lines.splice(at, 0, '\x1a'),
      () => { lines[at] = pick(['  ', '\t']) + lines[at]; },
      () => lines.splice(at, 0, 'altura ' + random(22), 'pantalla', row(), row(), row()),
    ];
    pick(damage)();
  }
  return lines.join('\n');
}

// Edits of damaged campaigns, checked on the page's own reading (which the
// loader vouches for above): a painted cell changes that cell of that level
// (and its height), a value changes that setting of that level and, as the
// file says, of the levels that take it over, or of no other level when
// they are to keep theirs. The first fault found, or null.
async function editDamagedCampaigns(text) {
  const model = await import(pathToFileURL(path.join(pageFolder, 'level_file.js')).href);
  const { EMPTY, levelRecord, paintCells, presetProblem, readLevelFile, setSetting, settingProblem } = model;
  const shown = (record) => ({ values: { ...record.values },
    rows: record.grid.map((r, i) => (i >= 20 - record.values.height ? r.join('') : '')) });
  const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
  let edits = 0;
  for (let i = 0; edits < 1500; i++) {
    const file = readLevelFile(damagedCampaign(text, 1000 + i), 'latin1');
    const n = 1 + (i % file.lastLevel);
    const r = (i * 7) % 20;
    const c = (i * 3) % 10;
    const code = [0, 4, 8, 9, EMPTY][i % 5];
    const key = ['lines', 'speed', 'acceleration', 'background', 'elevator', 'defects', 'pieceSet'][i % 7];
    const value = key === 'pieceSet' ? ['tetris', 'zaldor'][i % 2] : 1 + (i % 20);
    const keep = i % 2 === 0;
    const painting = i % 3 === 0;
    if (painting ? presetProblem(file, n) !== null : settingProblem(file, n, key) !== null) {
      continue;
    }
    const edited = painting ? paintCells(file, n, [{ row: r, column: c, code }])
      : setSetting(file, n, key, value, keep);
    if (edited === null) {
      continue;
    }
    edits++;
    const after = readLevelFile(edited, 'latin1');
    const expected = shown(levelRecord(file, n));
    if (painting) {
      const rows = levelRecord(file, n).grid.map((row, i) => (expected.rows[i] ? row.slice() : Array(10).fill(EMPTY)));
      rows[r][c] = code;
      const top = rows.findIndex((row) => row.some((cell) => cell !== EMPTY));
      const got = shown(levelRecord(after, n));
      const gotRows = got.rows.map((row, i) => row || Array(10).fill(EMPTY).join(''));
      if (!same(gotRows, rows.map((row) => row.join(''))) || (top >= 0 && got.values.height < 20 - top) ||
        !same({ ...got.values, height: 0 }, { ...expected.values, height: 0 })) {
        return `painting ${r},${c} of level ${n} in damaged file ${1000 + i}`;
      }
    } else if (levelRecord(after, n).values[key] !== value) {
      return `setting ${key} of level ${n} in damaged file ${1000 + i}`;
    }
    for (let m = 1; m <= file.lastLevel; m++) {
      if (m === n) {
        continue;
      }
      const before = shown(levelRecord(file, m));
      const now = shown(levelRecord(after, m));
      // Without keeping, the levels after may take the new value over, and only it.
      const unchanged = painting || keep ? same(before, now)
        : same({ ...before.values, [key]: 0 }, { ...now.values, [key]: 0 }) && same(before.rows, now.rows);
      if (!unchanged) {
        const what = painting ? 'painting' : `setting ${key}`;
        return `${what} in level ${n} changed level ${m} in damaged file ${1000 + i}`;
      }
    }
    if (after.lastLevel !== file.lastLevel || !same(after.stageNames.map((s) => s && s.name),
      file.stageNames.map((s) => s && s.name))) {
      return `an edit of level ${n} changed the levels or names of damaged file ${1000 + i}`;
    }
  }
  return null;
}

const { server, address } = await servePage(pageFolder);
const { browser, close } = await openBrowser();

try {
  const page = await firstTab(browser);
  await page.setViewportSize({ width: 1400, height: 860 });
  const pageErrors = [];
  page.on('pageerror', (e) => pageErrors.push(e.message));
  const outsideRequests = [];
  browser.on('request', (r) => {
    if (!r.url().startsWith(address) && !r.url().startsWith('blob:') && !r.url().startsWith('data:')) {
      outsideRequests.push(r.url());
    }
  });

  // A first visit starts from the campaign, read as the game reads it.
  await page.goto(address + 'editor.html');
  await waitForEditor(page);
  const campaign = fs.readFileSync(path.join(dataFolder, 'levels.dat'));
  const campaignText = campaign.toString('utf8');
  check((await shownText(page)) === campaignText, 'the campaign is opened, its text shown whole');
  const campaignCheck = nativeCheck(campaign);
  check((await printed(page)) === campaignCheck.stdout,
    `the editor shows what "zaldor --check" prints for the campaign (${JSON.stringify(campaignCheck.stdout)})`);
  const names = [...campaignText.matchAll(/^nombre (.*)$/gm)].map((m) => m[1]);
  const stages = await page.$$eval('#list .stage', (list) => list.map((s) => s.textContent));
  check(names.length === 10 && names.every((name, i) => stages[i] === `Stage ${i + 1}  ${name}`),
    `the list names the ten stages (${stages.slice(0, 3).join(' | ')} ...)`);
  check((await page.$$('#list button[data-level]')).length === 31, 'the list holds the 30 levels and the closing one');
  check(await readsAsLoader(page), 'the page reads every level of the campaign as the game\'s loader does');

  // Level 2 takes its speed over from level 1 and sets its own lines.
  await selectLevel(page, 2);
  const speedSource = await sourceOf(page, 'acceleration');
  check(speedSource === 'taken over from level 1, line 18',
    `level 2 shows where its acceleration comes from ("${speedSource}")`);

  // Its lines changed, three cells painted on its empty well.
  await setField(page, 'lines', 12);
  await page.click('#palette button[data-code="4"]');
  await clickCell(page, 19, 0);
  await page.keyboard.press('8');
  await clickCell(page, 19, 1);
  await page.click('#palette button[data-code="9"]');
  await clickCell(page, 19, 2);
  const campaignLines = campaignText.split('\n');
  const expectedLines = [...campaignLines.slice(0, 24), 'lineas 12', ...campaignLines.slice(25, 27),
    'altura 1', 'pantalla', '489.......', ...campaignLines.slice(27)];
  const edited = await editorText(page);
  check(edited === expectedLines.join('\n'),
    'the new lines value and the preset block are written into level 2, every other line as it was');
  check((await shownText(page)) === edited, 'the text view shows the edited file');

  const download = page.waitForEvent('download');
  await page.click('#save');
  const saved = path.join(work, 'downloaded.dat');
  await (await download).saveAs(saved);
  const downloaded = fs.readFileSync(saved);
  check(downloaded.toString('utf8') === edited, 'Save downloads the edited file');
  const cleanCheck = nativeCheck(downloaded);
  check(cleanCheck.status === 0 && cleanCheck.stdout === 'WAIT A MOMENT.......\n',
    `"zaldor --check" reads the download cleanly (status ${cleanCheck.status}, ${JSON.stringify(cleanCheck.stdout)})`);
  check((await printed(page)) === cleanCheck.stdout, 'the editor shows the same clean report');

  // The game plays level 2 from the download: the three bricks are where
  // they were painted, drawn as the editor drew them.
  const shotFile = path.join(work, 'level2.png');
  const run = spawnSync(binary, ['--headless', '--level', '2', '--seed', '7', '--until', '2000',
    '--shot', `1500:${shotFile}`], { cwd: cleanCheck.folder });
  check(run.status === 0, `a headless run of level 2 ends well (status ${run.status})`);
  const shot = readPng(shotFile);
  const painted = [];
  for (let column = 0; column < 3; column++) {
    painted.push(await canvasCell(page, 19, column));
  }
  const background = await canvasCell(page, 19, 3);
  check(painted.every((cell, column) => same(shotCell(shot, 19, column), cell)),
    'the shot shows the three painted bricks pixel for pixel as the editor draws them');
  check(same(shotCell(shot, 19, 3), background) && painted.every((c) => !same(c, background)) &&
    !same(painted[0], painted[1]) && !same(painted[1], painted[2]),
    'the three bricks differ from each other and from the background beside them');

  // A value out of range: the loader's own message, its line number pointing into the text shown.
  await setField(page, 'lines', 70000);
  const bad = await editorText(page);
  const badCheck = nativeCheck(Buffer.from(bad, 'utf8'));
  const badPrinted = await printed(page);
  check(badCheck.status === 1 && badPrinted === badCheck.stdout,
    `a bad value shows exactly what "zaldor --check" prints (${JSON.stringify(badPrinted)})`);
  const message = /Error lineas (\d+): en valor de 'lineas' -nivel 2- \(1\.\.\.60000\)\./.exec(badPrinted);
  check(message !== null && (await shownText(page)).split('\n')[Number(message[1]) - 1] === 'lineas 70000',
    'the message\'s line number is the line of the text view holding the bad value');
  const fieldProblem = await page.$eval('.setting[data-key="lines"] .problem', (p) => p.textContent);
  check(message !== null && fieldProblem === message[0], 'the lines field shows the message beside it');
  await page.click('#messages .linked');
  const selected = await page.$eval('#text', (t) => t.value.slice(t.selectionStart, t.selectionEnd));
  check(selected === 'lineas 70000', `clicking the message selects its line in the text ("${selected}")`);
  check((await page.$eval('#play', (b) => b.disabled)), '"Play this level" waits until the file is clean');

  // Every range the settings form shows is the one the loader keeps: its
  // ends are taken and one past them refused by "zaldor --check".
  const ranges = await page.$$eval('.setting:not([data-key="pieceSet"])', (boxes) => boxes.map((box) => {
    const input = box.querySelector('input');
    return { text: box.querySelector('.range').textContent, min: input.min, max: input.max };
  }));
  const wrongRanges = [];
  for (const { text, min, max } of ranges) {
    const number = /^(\w+), (-?\d+) to (-?\d+)$/.exec(text);
    const name = /^(\w+), up to (\d+) characters$/.exec(text);
    if (!number && !name) {
      wrongRanges.push(`"${text}" shows no range`);
      continue;
    }
    if (number && (min !== number[2] || max !== number[3])) {
      wrongRanges.push(`${text}: the field takes ${min} to ${max}`);
    }
    const tried = number ? [[number[2], 0], [number[3], 0], [number[2] - 1, 1], [Number(number[3]) + 1, 1]]
      : [['n'.repeat(name[2]), 0], ['n'.repeat(Number(name[2]) + 1), 1]];
    const keyword = (number || name)[1];
    for (const [value, status] of tried) {
      const run = nativeCheck(Buffer.from(`nivel 1\n${keyword} ${value}\n`));
      if (run.status !== status) {
        wrongRanges.push(`${keyword} ${value}: status ${run.status}`);
      }
    }
  }
  check(ranges.length === 7 && wrongRanges.length === 0,
    `the settings form shows the loader's own ranges (${ranges.map((r) => r.text).join('; ')}` +
    `${wrongRanges.length ? '; wrong: ' + wrongRanges.join('; ') : ''})`);

  // Undo and redo walk the changes back and forth.
  await page.click('#undo');
  check((await editorText(page)) === edited && (await printed(page)) === cleanCheck.stdout,
    'Undo brings back the clean file');
  await page.click('#redo');
  check((await editorText(page)) === bad, 'Redo the bad value again');
  await page.keyboard.press('Control+z');
  await page.click('#undo');
  check((await editorText(page)) === edited.replace('489.......', '48........'),
    'Ctrl+Z and Undo step back over the last brick painted');
  await page.click('#redo');
  check((await editorText(page)) === edited, 'Redo paints it again');

  // The text view stays editable: a hand edit reaches the form.
  const lines = (await shownText(page)).split('\n');
  const lineStart = lines.slice(0, 24).join('\n').length + 1;
  await page.focus('#text');
  await page.$eval('#text', (t, [start, end]) => t.setSelectionRange(start, end),
    [lineStart, lineStart + 'lineas 12'.length]);
  await page.keyboard.type('lineas 9');
  await page.locator('#level-title').click();
  await page.waitForFunction(() => document.getElementById('field-lines').value === '9');
  const handEdited = await editorText(page);
  check(handEdited === edited.replace('lineas 12', 'lineas 9'),
    'a hand edit in the text changes that line only and the form follows it');

  // Nothing is lost on a reload.
  await page.reload();
  await waitForEditor(page);
  check((await editorText(page)) === handEdited && (await fieldValue(page, 'lines')) === '9',
    'after a reload the work in progress and the selected level are back');

  // "Play this level" hands the file to the game's page and opens it at the level.
  const popup = browser.waitForEvent('page');
  await page.click('#play');
  const game = await popup;
  await game.waitForURL(/index\.html/);
  const handed = await page.evaluate(() => localStorage.getItem('zaldor.editor.levels'));
  check(new URL(game.url()).search === '?levels=editor&level=2' && new URL(game.url()).pathname === '/index.html',
    `"Play this level" opens ${new URL(game.url()).pathname}${new URL(game.url()).search}`);
  check(handed === handEdited, 'and leaves the file under zaldor.editor.levels for the game\'s page');
  await game.close();

  // A file with CR LF line ends, upper-case keywords, indentation, notes
  // after numbers and markup in a name: edits keep all of it.
  const odd = ['# <b>not bold</b> & a comment', 'NIVEL 1', '  NOMBRE <i>X</i>&amp;', '  LINEAS   7   # as drafted',
    '  TETRIS', 'NIVEL 2', '  ALTURA 2', '  PANTALLA', '  12........ a note after the row', '  ..........', 'fin',
    'ignored <script>window.injected = 1</script>', ''].join('\r\n');
  await openFromPicker(page, 'odd.dat', odd);
  check(await readsAsLoader(page), 'the page reads the odd file as the loader does');
  const stageLabel = await page.$eval('#list .stage', (s) => s.textContent);
  const markup = await page.$$('#list i, #text-panel b, body script:not([src])');
  check(stageLabel === 'Stage 1  <i>X</i>&amp;' && markup.length === 0 &&
    !(await page.evaluate(() => 'injected' in window)),
    `names and comments are shown as text, never as markup ("${stageLabel}")`);
  await selectLevel(page, 1);
  await setField(page, 'lines', 9);
  await selectLevel(page, 2);
  await page.click('#palette button[data-code="8"]');
  await clickCell(page, 17, 5);
  await clickCell(page, 18, 0, 'right');
  const oddExpected = ['# <b>not bold</b> & a comment', 'NIVEL 1', '  NOMBRE <i>X</i>&amp;',
    '  LINEAS   9   # as drafted', '  TETRIS', 'NIVEL 2', '  ALTURA 3', '  PANTALLA', '  .....8....',
    '  .2........ a note after the row', '  ..........',
    'fin', 'ignored <script>window.injected = 1</script>', ''].join('\r\n');
  const oddEdited = await editorText(page);
  check(oddEdited === oddExpected, 'its edits keep the line ends, case, indentation, notes and what follows fin');
  check(nativeCheck(Buffer.from(oddEdited)).stdout === await printed(page),
    'and the loader\'s report matches the native one');

  // What a level takes over: a change carries over to the levels that take
  // the setting over, unless they are to keep what they had; a level's own
  // line removed makes it take the setting over again; a preset that grows
  // leaves the next block, which read its rows with this level's altura, as
  // it was.
  const chainCases = [
    { what: 'a change carries over to the levels after', level: 1, keep: false, act: ['set', 'acceleration', 6],
      before: 'nivel 1\naceleracion 3\nnivel 2\nlineas 8\nnivel 3\n',
      after: 'nivel 1\naceleracion 6\nnivel 2\nlineas 8\nnivel 3\n',
      source: 'set here, line 2; levels 2, 3 take it over' },
    { what: 'with "keep later levels" the next level keeps its value', level: 1, keep: true,
      act: ['set', 'acceleration', 6],
      before: 'nivel 1\naceleracion 3\nnivel 2\nlineas 8\nnivel 3\n',
      after: 'nivel 1\naceleracion 6\nnivel 2\nlineas 8\naceleracion 3\nnivel 3\n',
      source: 'set here, line 2' },
    { what: '"take over" removes the level\'s own line', level: 2, keep: false, act: ['inherit', 'acceleration'],
      before: 'nivel 1\naceleracion 3\nnivel 2\naceleracion 5\nnivel 3\n',
      after: 'nivel 1\naceleracion 3\nnivel 2\nnivel 3\n',
      source: 'taken over from level 1, line 2' },
    { what: 'a growing preset writes down the altura the next block read', level: 1, keep: false, act: ['paint', 17, 0],
      before: 'nivel 1\naltura 2\npantalla\n11........\n22........\nnivel 2\npantalla\n33........\n44........\n',
      after: 'nivel 1\naltura 3\npantalla\n8.........\n11........\n22........\n' +
        'nivel 2\naltura 2\npantalla\n33........\n44........\n' },
  ];
  for (const [i, c] of chainCases.entries()) {
    await openFromPicker(page, `chain${i}.dat`, c.before);
    await selectLevel(page, c.level);
    await page.setChecked('#keep-later', c.keep);
    if (c.act[0] === 'set') {
      await setField(page, c.act[1], c.act[2]);
    } else if (c.act[0] === 'inherit') {
      await page.click(`.setting[data-key="${c.act[1]}"] .inherit`);
    } else {
      await page.click('#palette button[data-code="8"]');
      await clickCell(page, c.act[1], c.act[2]);
    }
    const result = await editorText(page);
    const source = c.source && await sourceOf(page, 'acceleration');
    const sourceRight = !c.source || source === c.source;
    check(result === c.after && sourceRight && await readsAsLoader(page),
      c.what + (result === c.after ? '' : `: ${JSON.stringify(result)}`) + (sourceRight ? '' : ` ("${source}")`));
  }
  await page.setChecked('#keep-later', false);

  // Not UTF-8: one character a byte, and the same bytes saved back.
  const latin = Buffer.from('nivel 1\nnombre CAMPA\xd1A\nlineas 3\n', 'latin1');
  await openFromPicker(page, 'latin.dat', latin);
  await setField(page, 'lines', 4);
  const latinDownload = page.waitForEvent('download');
  await page.click('#save');
  const latinSaved = path.join(work, 'latin-saved.dat');
  await (await latinDownload).saveAs(latinSaved);
  check(fs.readFileSync(latinSaved).equals(Buffer.from('nivel 1\nnombre CAMPA\xd1A\nlineas 4\n', 'latin1')),
    'a file that is not UTF-8 is saved back byte for byte, with the change');
  check((await page.$eval('#field-name', (i) => i.value)) === 'CAMPA\u00d1A', 'its name shows one character a byte');

  // Binary bytes and a 50 MB file: read by the same loader, reported as the native program reports them.
  const random = crypto.createHash('sha256');
  const binaryBytes = Buffer.concat(Array.from({ length: 2048 }, (_, i) => random.update(String(i)).copy().digest()));
  await openFromPicker(page, 'binary.dat', binaryBytes);
  check((await printed(page)) === nativeCheck(binaryBytes).stdout, 'a binary file gets the native loader\'s report');
  const comment = '# a comment line of the huge file\n';
  const huge = Buffer.alloc(50 * 1024 * 1024, comment);
  const hugeBytes = Buffer.concat([huge.subarray(0, huge.length - (huge.length % comment.length)),
    Buffer.from('nivel 1\nlineas 0\n')]);
  await openFromPicker(page, 'huge.dat', hugeBytes);
  const hugePrinted = await printed(page);
  check(hugePrinted === nativeCheck(hugeBytes).stdout && hugePrinted.includes('Total errors : 1'),
    `a 50 MB file is read whole and reported (${JSON.stringify(hugePrinted.split('\n')[1])})`);
  check((await page.$eval('#text', (t) => t.readOnly && t.value.length < 100000)),
    'the page shows only its beginning, read-only');

  // Campaigns damaged at random: the page reads each as the loader does,
  // and an edit changes what it should and nothing else.
  let misread = null;
  for (let i = 0; i < 40 && misread === null; i++) {
    const text = damagedCampaign(campaignText, i);
    const reading = await page.evaluate(async ([bytes, name]) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(bytes)], name));
      document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
      while (window.levelEditor.state.doc.name !== name) {
        await new Promise((resolve) => setTimeout(resolve, 5));
      }
      const s = window.levelEditor.state;
      return { levels: [...s.disagreeing].slice(0, 5), names: s.namesDisagree,
        errors: [s.check.errors, s.file.errorCount] };
    }, [Array.from(Buffer.from(text, 'latin1')), `damaged${i}.dat`]);
    if (reading.levels.length || reading.names || reading.errors[0] !== reading.errors[1]) {
      misread = `file ${i}: ${JSON.stringify(reading)}`;
    }
  }
  check(misread === null, 'damaged campaigns are read as the loader reads them' + (misread ? ` (${misread})` : ''));
  const editFault = await editDamagedCampaigns(campaignText);
  check(editFault === null, 'painting a cell or setting a value in them changes that and nothing else' +
    (editFault ? ` (${editFault})` : ''));

  // A file dropped on the page opens.
  await page.evaluate(() => {
    const transfer = new DataTransfer();
    transfer.items.add(new File(['nivel 1\nlineas 6\n'], 'dropped.dat'));
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  });
  await page.waitForFunction(() => window.levelEditor.state.doc.name === 'dropped.dat');
  check((await fieldValue(page, 'lines')) === '6', 'a file dropped on the page opens');

  // A quick stroke: four pointer events across the bottom row paint every
  // cell between them; the cells show at once, while the file and the
  // loader wait for the stroke's end, which writes and checks it once.
  await page.click('#campaign');
  await selectLevel(page, 2);
  await page.keyboard.press('b');
  await page.click('#palette button[data-code="1"]');
  const beforeStroke = await page.evaluate(() => [window.levelEditor.state.doc.text, window.levelEditor.state.checks]);
  const strokePoints = [];
  for (const column of [0, 3, 6, 9]) {
    strokePoints.push(await cellPoint(page, 19, column));
  }
  await page.mouse.move(strokePoints[0].x, strokePoints[0].y);
  await page.mouse.down();
  for (const point of strokePoints.slice(1)) {
    await page.mouse.move(point.x, point.y);
  }
  const duringStroke = await page.evaluate(() => [window.levelEditor.state.doc.text, window.levelEditor.state.checks]);
  const brickTile = await canvasCell(page, 19, 0);
  const shownDuring = await canvasCell(page, 19, 5);
  await page.mouse.up();
  const afterStroke = await page.evaluate(() => window.levelEditor.state.checks);
  check(duringStroke[0] === beforeStroke[0] && duringStroke[1] === beforeStroke[1] && same(shownDuring, brickTile),
    'while a stroke is drawn its cells show at once, and the file is neither written nor checked');
  check(afterStroke === beforeStroke[1] + 1, `the stroke's end writes it and checks it once (${afterStroke - beforeStroke[1]} checks)`);
  const strokeRow = (await loaderLevel(page, 2)).rows[19];
  check(strokeRow === '1111111111', `a quick stroke across row 19 paints every cell on its way (${strokeRow})`);

  // A value that is no whole number is refused out loud, the level keeping its own.
  const linesBefore = await fieldValue(page, 'lines');
  const textBefore = await editorText(page);
  await setField(page, 'lines', '2.5');
  const refusal = await page.$eval('.setting[data-key="lines"] .problem', (p) => p.textContent);
  check((await fieldValue(page, 'lines')) === linesBefore && (await editorText(page)) === textBefore &&
    /"2\.5" is not a whole number/.test(refusal) &&
    (await page.$eval('#field-lines', (i) => i.getAttribute('aria-invalid'))) === 'true',
    `"2.5" for the lines to clear is refused beside the field, which shows the level's ${linesBefore} (${refusal})`);

  // Zoom, grid and the cell under the pointer, as the game counts them.
  await page.selectOption('#zoom', '3');
  const [wellWidth] = await page.evaluate(() => window.levelEditor.state.layout);
  const zoomed = await page.$eval('#well', (c) => c.getBoundingClientRect().width);
  await page.keyboard.press('-');
  const stepped = await page.$eval('#well', (c) => c.getBoundingClientRect().width);
  await page.keyboard.press('z');
  const fitted = await page.$eval('#well', (c) => c.getBoundingClientRect());
  const room = await page.$eval('#wells', (w) => w.getBoundingClientRect());
  check(zoomed === 3 * wellWidth && stepped === 2 * wellWidth && fitted.width <= room.width && fitted.width >= wellWidth,
    `zoom 3x, "-" to 2x, "z" fits the well to its room (${zoomed}, ${stepped}, ${fitted.width} of ${room.width} px)`);
  await page.keyboard.press('g');
  const gridOn = await page.$eval('#grid', (b) => b.getAttribute('aria-pressed'));
  const hover = await cellPoint(page, 17, 3);
  await page.mouse.move(hover.x, hover.y);
  const pointerText = await page.$eval('#pointer-cell', (o) => o.textContent);
  await page.keyboard.press('g');
  check(gridOn === 'true' && pointerText === 'row 17, column 3',
    `"g" shows the grid, and the cell under the pointer reads "${pointerText}"`);

  // Ctrl+S downloads the file.
  const quickSave = page.waitForEvent('download');
  await page.keyboard.press('Control+s');
  const quickSaved = path.join(work, 'ctrl-s.dat');
  await (await quickSave).saveAs(quickSaved);
  check(fs.readFileSync(quickSaved, 'utf8') === await editorText(page), 'Ctrl+S downloads the file');

  // The drawing tools on a small level: each has its button and its key,
  // changes what it should, and is one step that Undo takes back and Redo
  // makes again.
  const toolFile = ['nivel 1', 'lineas 5', 'altura 4', 'pantalla', '..........', '.11.......', '.11.......',
    '4444444.44', '', 'nivel 2', 'lineas 5', ''].join('\n');
  const toolCases = [
    { what: 'the brush paints a stroke', key: 'b', brush: 2, act: [['drag', [16, 5], [16, 8]]],
      rows: { 16: '.....2222.' } },
    { what: 'the eraser empties a stroke', key: 'e', act: [['drag', [17, 1], [18, 2]]],
      rows: { 17: '..1.......', 18: '.1........' } },
    { what: 'a line runs from press to release, the preset growing to hold it', key: 'l', brush: 3,
      act: [['drag', [12, 0], [13, 1], [15, 3]]],
      rows: { 12: '3.........', 13: '.3........', 14: '..3.......', 15: '...3......', 16: '..........' } },
    { what: 'a rectangle draws its edge', key: 'r', brush: 5, act: [['drag', [13, 4], [15, 7]]],
      rows: { 13: '....5555..', 14: '....5..5..', 15: '....5555..' } },
    { what: 'Shift+R fills the rectangle', key: 'Shift+R', tool: 'rect', brush: 5, act: [['drag', [13, 4], [15, 7]]],
      rows: { 13: '....5555..', 14: '....5555..', 15: '....5555..' } },
    { what: 'fill changes the cells joined to the one touched', key: 'f', brush: 6, act: [['drag', [19, 0]]],
      rows: { 19: '6666666.44' } },
    { what: 'the picker takes a cell\'s brick and hands back the brush', key: 'i', tool: 'pick', brush: 0,
      before: 'b', act: [['drag', [17, 1]], ['drag', [19, 7]]], rows: { 19: '4444444144' } },
    { what: 'a selection copied pastes into another level', key: 's', tool: 'select',
      act: [['drag', [17, 1], [18, 2]], ['key', 'Control+c'], ['level', 2], ['key', 'Control+v']], level: 2,
      rows: { 17: '.11.......', 18: '.11.......', 19: '..........' } },
    { what: 'a selection cut leaves empty cells', key: 's', tool: 'select',
      act: [['drag', [18, 0], [19, 3]], ['key', 'Control+x']], rows: { 18: '..........', 19: '....444.44' } },
    { what: 'a selection dragged moves its cells', key: 's', tool: 'select',
      act: [['drag', [17, 1], [18, 2]], ['drag', [17, 1], [15, 5]]],
      rows: { 15: '.....11...', 16: '.....11...', 17: '..........', 18: '..........' } },
    { what: 'a selection mirrors left to right', key: 's', tool: 'select', act: [['drag', [19, 0], [19, 9]], ['key', 'm']],
      rows: { 19: '44.4444444' } },
    { what: 'a selection clears', key: 's', tool: 'select', act: [['drag', [19, 0], [19, 3]], ['key', 'Delete']],
      rows: { 19: '....444.44' } },
    { what: 'the arrow keys move a selection', key: 's', tool: 'select',
      act: [['drag', [17, 1], [18, 2]], ['key', 'ArrowRight']], rows: { 17: '..11......', 18: '..11......' } },
  ];
  for (const [i, c] of toolCases.entries()) {
    await openFromPicker(page, `tools${i}.dat`, toolFile);
    await selectLevel(page, 1);
    const tool = c.tool || { b: 'brush', e: 'erase', l: 'line', r: 'rect', f: 'fill' }[c.key];
    if (c.brush !== undefined) {
      await page.click(`#palette button[data-code="${c.brush}"]`);
    }
    if (c.before) {
      await page.keyboard.press(c.before);
    }
    await page.keyboard.press(c.key);
    const button = await page.$eval(`#tools [data-tool="${tool}"]`, (b) => [b.title, b.getAttribute('aria-pressed')]);
    const keyShown = button[0].includes(`(${c.key === 'Shift+R' ? 'R' : c.key.toUpperCase()})`);
    for (const [kind, ...rest] of c.act) {
      if (kind === 'drag') {
        await dragCells(page, rest);
      } else if (kind === 'key') {
        await page.keyboard.press(rest[0]);
      } else {
        await selectLevel(page, rest[0]);
      }
    }
    const level = c.level || 1;
    const rows = (await loaderLevel(page, level)).rows;
    const wrong = Object.entries(c.rows).filter(([r, row]) => rows[r] !== row);
    const result = await editorText(page);
    await page.keyboard.press('Control+z');
    const undone = await editorText(page);
    await page.keyboard.press('Control+y');
    const redone = await editorText(page);
    check(button[1] === 'true' && keyShown && wrong.length === 0 && undone === toolFile && redone === result &&
      await readsAsLoader(page),
      `${c.what} ("${c.key}", its key in its tooltip "${button[0]}"), one step of the history` +
      (wrong.length ? `: row ${wrong[0][0]} is ${rows[wrong[0][0]]}` : undone === toolFile ? '' : ': Undo missed'));
  }

  // Whole levels of the campaign moved about: the text renumbered, the
  // loader's check clean, every level playing as it did, one step each.
  const campaignTables = [];
  await page.click('#campaign');
  for (let n = 1; n <= 30; n++) {
    campaignTables[n] = JSON.stringify(await loaderLevel(page, n));
  }
  const levels = Array.from({ length: 30 }, (_, i) => i + 1);
  const levelCases = [
    { action: 'duplicate', order: [...levels.slice(0, 5), 5, ...levels.slice(5)], selected: 6 },
    { action: 'insert', order: [...levels.slice(0, 4), null, ...levels.slice(4)], selected: 5 },
    { action: 'delete', order: [...levels.slice(0, 4), ...levels.slice(5)], selected: 5 },
    { action: 'up', order: [1, 2, 3, 5, 4, ...levels.slice(5)], selected: 4 },
    { action: 'down', order: [1, 2, 3, 4, 6, 5, ...levels.slice(6)], selected: 6 },
  ];
  for (const c of levelCases) {
    await page.click('#campaign');
    await selectLevel(page, 5);
    await page.click(`#level-tools [data-level-action="${c.action}"]`);
    const text = await editorText(page);
    const numbers = nivelNumbers(text);
    const moved = [];
    for (const [i, from] of c.order.entries()) {
      if (from !== null && JSON.stringify(await loaderLevel(page, i + 1)) !== campaignTables[from]) {
        moved.push(i + 1);
      }
    }
    const native = nativeCheck(Buffer.from(text));
    const stageNames = await page.$$eval('#list .stage', (list) => list.slice(0, 10).map((s) => s.textContent));
    const selected = await page.evaluate(() => window.levelEditor.state.level);
    await page.keyboard.press('Control+z');
    const undone = await editorText(page);
    check(numbers.length === c.order.length && oneToN(numbers) && moved.length === 0 && native.status === 0 &&
      (await printed(page)) === campaignCheck.stdout && stages.slice(0, 10).every((s, i) => stageNames[i] === s) &&
      selected === c.selected && undone === campaignText,
      `${c.action} level 5: ${numbers.length} levels numbered in order, each playing as before, the stage names ` +
      `kept, "zaldor --check" clean, level ${selected} selected, one step of the history` +
      (moved.length ? `; level ${moved[0]} plays differently` : ''));
  }

  // The well as the level starts: its full row removed and its lasting
  // brick settled by the game's own code, as the game shows it; and the
  // numbers a designer balances, from the game's own code too.
  const startFile = ['nivel 1', 'lineas 5', 'velocidad 10', 'aceleracion 4', 'elevador 12', 'nivel 2', 'altura 4',
    'pantalla', '9.........', '..........', '1111111111', '.8........', 'nivel 3', 'altura 20', 'pantalla',
    ...Array(20).fill('.88888888.'), ''].join('\n');
  await openFromPicker(page, 'start.dat', startFile);
  await selectLevel(page, 2);
  const startCheck = nativeCheck(Buffer.from(startFile));
  const startShot = path.join(work, 'start.png');
  spawnSync(binary, ['--headless', '--level', '2', '--seed', '3', '--until', '700', '--shot', `600:${startShot}`],
    { cwd: startCheck.folder });
  const gameStart = readPng(startShot);
  let startMatches = true;
  let startDiffers = false;
  for (let row = 8; row < 20; row++) {
    for (let column = 0; column < 10; column++) {
      const shown = await canvasCell(page, row, column, 'well-start');
      startMatches = startMatches && same(shown, shotCell(gameStart, row, column));
      startDiffers = startDiffers || !same(shown, await canvasCell(page, row, column));
    }
  }
  check(startMatches && startDiffers,
    'the well as the level starts is the game\'s own first picture of it (rows 8 to 19), not the cells as written');
  const presetNumbers = await page.$eval('#number-preset', (p) => p.textContent);
  check(presetNumbers === 'The preset fills 3 rows; the set-up removes 1 full row, leaving bricks in 1 row.',
    `the numbers tell what the set-up does (${presetNumbers})`);
  // The speed after each landing as the level guide gives it: the gap to
  // 600 closed by a/600 of it, a row every 601 - speed ms.
  let speed = 60;
  const expectedMs = [];
  for (let landings = 0; landings <= 100; landings++) {
    if ([0, 10, 50, 100].includes(landings)) {
      expectedMs.push(`${601 - speed} ms`);
    }
    speed += Math.trunc(((600 - speed) * 4) / 600);
  }
  const shownMs = await page.$$eval('#numbers tbody td:last-child', (cells) => cells.map((c) => c.textContent));
  const elevatorText = await page.$eval('#number-elevator', (p) => p.textContent);
  check(JSON.stringify(shownMs) === JSON.stringify(expectedMs) && elevatorText.includes('after 12 landings'),
    `the speed at the start and after 10, 50 and 100 landings (${shownMs.join(', ')}), the elevator's first push ` +
    `(${elevatorText})`);
  check(!(await page.isVisible('#start-warning')), 'a level with room for its first piece has no warning');
  await selectLevel(page, 3);
  const warning = await page.$eval('#start-warning', (p) => (p.hidden ? '' : p.textContent));
  const traceFile = path.join(work, 'start3.jsonl');
  spawnSync(binary, ['--headless', '--level', '3', '--seed', '3', '--until', '5000', '--trace', traceFile],
    { cwd: startCheck.folder });
  const over = fs.readFileSync(traceFile, 'utf8').split('\n').filter((l) => l.includes('"over"'));
  check(warning.startsWith('The game cannot start this level') && over.length === 1 && over[0].includes('full'),
    `a preset with no room for the first piece is warned of ("${warning}"), and the game is indeed over at once`);

  // The page's markup is valid and nothing in it is a serious accessibility fault.
  await openFromPicker(page, 'faulty.dat', 'nivel 1\nlineas 0\naltura 2\npantalla\n1.........\n');
  const markupErrors = await htmlErrors(path.join(pageFolder, 'editor.html'));
  check(markupErrors.length === 0, 'html-validate finds no error in editor.html' +
    (markupErrors.length ? `: ${markupErrors.join('; ')}` : ''));
  const axeFaults = await seriousAxeViolations(page);
  check(axeFaults.length === 0, 'axe-core finds no serious fault on the editor' +
    (axeFaults.length ? `: ${axeFaults.join('; ')}` : ''));

  // Part of the installed app: the game's manifest, its colour, installable.
  const manifestUrl = await page.$eval('link[rel="manifest"]', (link) => link.href);
  const manifest = await page.evaluate((url) => fetch(url).then((r) => r.json()), manifestUrl);
  const theme = await page.$eval('meta[name="theme-color"]', (m) => m.content).catch(() => null);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 15000 })
    .catch(() => null);
  const cdp = await browser.newCDPSession(page);
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  check(manifestUrl === address + 'manifest.webmanifest' && manifest.name === 'ZALDOR' &&
    theme === manifest.theme_color && installabilityErrors.length === 0,
    'the editor links the game\'s manifest and colour, and the browser finds it installable' +
    (installabilityErrors.length ? `: ${JSON.stringify(installabilityErrors)}` : ''));
  // The service worker keeps every file the editor needs.
  await browser.setOffline(true);
  await page.reload();
  const offline = await page.waitForFunction(() => window.levelEditor && window.levelEditor.ready, null,
    { timeout: 20000 }).then(() => true, () => false);
  await browser.setOffline(false);
  check(offline, 'offline, a reload starts the editor from the service worker\'s files');

  check(outsideRequests.length === 0,
    'the editor asks nothing beyond its own folder' + (outsideRequests.length ? `: ${outsideRequests[0]}` : ''));
  check(pageErrors.length === 0, 'the page raised no error' + (pageErrors.length ? `: ${pageErrors[0]}` : ''));
} finally {
  await close();
  server.close();
}


// On a phone: nothing spills sideways at any width from 360 up, the well
// comes first, every control is big enough for a finger, the words speak
// of no mouse, and the eraser erases by touch.
{
  const { server: phoneServer, address: phoneAddress } = await servePage(pageFolder);
  const { browser: phone, close: closePhone } = await openBrowser({ viewport: { width: 390, height: 844 },
    deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  try {
    const page = await firstTab(phone);
    await page.goto(phoneAddress + 'editor.html');
    await waitForEditor(page);
    const spills = [];
    for (const [width, height] of [[390, 844], [360, 740], [844, 390], [390, 844]]) {
      await page.setViewportSize({ width, height });
      await page.waitForTimeout(200);
      const wide = await page.evaluate(() => document.documentElement.scrollWidth);
      if (wide > width) {
        spills.push(`${width}x${height}: ${wide} px wide`);
      }
    }
    check(spills.length === 0, 'at 390x844, 360x740 and 844x390 nothing spills sideways' +
      (spills.length ? ` (${spills.join(', ')})` : ''));
    const layout = await page.evaluate(() => {
      const well = document.getElementById('well-overlay').getBoundingClientRect();
      const tabs = document.getElementById('tabs').getBoundingClientRect();
      return { left: well.left, right: well.right, bottom: well.bottom, tabs: tabs.top, width: innerWidth };
    });
    check(layout.left >= 0 && layout.right <= layout.width && layout.bottom <= layout.tabs,
      `the well comes first, whole, the panels below it (${JSON.stringify(layout)})`);
    // Every control of every panel, each panel shown by its tab.
    const small = [];
    let mouseWords = null;
    for (const tab of ['levels', 'settings', 'numbers', 'text']) {
      await page.tap(`#tabs [data-panel="${tab}"]`);
      small.push(...await page.evaluate(() => {
        const found = [];
        const controls = document.querySelectorAll('button, select, input, textarea, [role="tab"], .linked, label');
        for (const control of controls) {
          const target = control.matches('input[type="checkbox"]') ? control.closest('label') : control;
          const box = target.getBoundingClientRect();
          const shown = box.width > 0 && getComputedStyle(target).visibility !== 'hidden';
          const needed = !control.matches('label') || control.querySelector('input[type="checkbox"]');
          if (shown && needed && (box.width < 44 || box.height < 44) && !control.matches('input[type="file"]')) {
            found.push(`${control.id || control.textContent.trim().slice(0, 20)} ${Math.round(box.width)}x${Math.round(box.height)}`);
          }
        }
        return found;
      }));
      const words = await page.evaluate(() => document.body.innerText.match(/mouse|left button|right button|click/i));
      mouseWords = mouseWords || words;
    }
    check(small.length === 0, 'every control is at least 44x44 CSS px' + (small.length ? `: ${small.slice(0, 5).join(', ')}` : ''));
    check(mouseWords === null, 'the page\'s words speak of no mouse' + (mouseWords ? `: "${mouseWords[0]}"` : ''));
    await page.tap('#tabs [data-panel="levels"]');
    await page.tap('#list button[data-level="4"]');
    const tapCell = async (row, column) => {
      const point = await cellPoint(page, row, column);
      await page.touchscreen.tap(point.x, point.y);
    };
    await page.tap('#tools [data-tool="erase"]');
    await tapCell(19, 0);
    await page.tap('#tools [data-tool="brush"]');
    await page.tap('#palette button[data-code="7"]');
    await tapCell(19, 4);
    const row = (await loaderLevel(page, 4)).rows[19];
    check(row === '.23475566.', `by touch the eraser empties a cell and the brush paints one (${row})`);
    await page.tap('#view');
    const startShown = await page.evaluate(() => [document.getElementById('start-figure').offsetWidth > 0,
      document.getElementById('painted-figure').offsetWidth > 0]);
    await page.tap('#view');
    check(startShown[0] && !startShown[1] && await page.isVisible('#painted-figure'),
      'on a phone, Start swaps the well as written for the well as the level starts, and back');
    const phoneAxe = await seriousAxeViolations(page);
    check(phoneAxe.length === 0, 'axe-core finds no serious fault on the phone\'s layout' +
      (phoneAxe.length ? `: ${phoneAxe.join('; ')}` : ''));
  } finally {
    await closePhone();
    phoneServer.close();
  }
}

// When the editor cannot start, it says why and what to do, in full, and
// every control is disabled: opened as a file, with its WebAssembly damaged,
// or a script of it missing (the loader's, or a module editor.js imports).
{
  const { server: brokenServer, address: brokenAddress } = await servePage(pageFolder,
    { 'level_editor.wasm': Buffer.from('this is not WebAssembly') });
  const { server: noLoaderServer, address: noLoaderAddress } = await servePage(pageFolder, { 'level_editor.js': null });
  const { server: noModuleServer, address: noModuleAddress } = await servePage(pageFolder, { 'editor_state.js': null });
  const { browser: broken, close: closeBroken } = await openBrowser();
  try {
    const page = await firstTab(broken);
    for (const [what, url, needed] of [
      ['opened as a file', pathToFileURL(path.join(pageFolder, 'editor.html')).href, ['file://', 'tools/web.sh serve']],
      ['its WebAssembly damaged', brokenAddress + 'editor.html', ['level_editor.wasm', 'damaged', 'tools/web.sh']],
      ['its loader\'s script missing', noLoaderAddress + 'editor.html', ['level_editor.js', 'missing', 'tools/web.sh']],
      ['a module of it missing', noModuleAddress + 'editor.html', ['editor.js', 'missing', 'tools/web.sh']],
    ]) {
      await page.goto(url);
      const shown = await page.waitForSelector('#failure:not([hidden])', { timeout: 20000 }).then(() => true, () => false);
      const failure = shown ? await page.$eval('#failure', (f) => ({ text: f.textContent,
        whole: f.scrollWidth <= f.clientWidth && f.scrollHeight <= f.clientHeight })) : { text: '', whole: false };
      const enabled = await page.$$eval('button, input, select, textarea', (list) => list.filter((c) => !c.disabled)
        .map((c) => c.id || c.textContent));
      check(shown && failure.whole && needed.every((n) => failure.text.includes(n)) && !/-s[A-Z]/.test(failure.text) &&
        enabled.length === 0, `${what}, the editor says what happened and what to do, all of it, and disables every ` +
        `control ("${failure.text}"${enabled.length ? `; ${enabled[0]} still enabled` : ''})`);
    }
  } finally {
    await closeBroken();
    brokenServer.close();
    noLoaderServer.close();
    noModuleServer.close();
  }
}

fs.rmSync(work, { recursive: true, force: true });
endChecks('the level editor works');
