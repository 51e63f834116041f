// The level editor's page: a level file checked by the game's loader, drawn by its painters, edited and saved.
import {
  DEFAULTS, EMPTY, HIGHEST_LEVEL, NUMBER_SETTINGS, WELL_COLUMNS, WELL_ROWS, addLevel, decodeBytes, encodeText,
  homeBlock, inheritSetting, levelRecord, paintCells, presetProblem, readLevelFile, setSetting, setStageName,
  settingProblem,
} from './level_file.js';

// The work in progress, written at every change and read back when the page
// opens: {name, encoding, text, level, saved}.
const WORK_KEY = 'zaldor.editor.work';
// The text the game's page plays with ?levels=editor.
const PLAY_KEY = 'zaldor.editor.levels';
// A bigger file is checked and reported, but not edited or kept.
const EDIT_LIMIT = 1 << 20;
const SHOWN_OF_BIG_FILE = 64 * 1024;
const HISTORY_LIMIT = 300;
const TEXT_GROUP_MS = 1000;
const WELL_SCALE = 2;
// Lines of the loader's output shown one by one, linked to the text.
const LINKED_MESSAGES = 500;

const BRICK_NAMES = ['dark grey', 'blue', 'green', 'cyan', 'red', 'magenta', 'yellow', 'light grey', 'anchored',
  'lasting'];
// The closing level the game adds after the file's last level.
const CLOSING_SETTINGS = 'five-brick pieces, speed 0, acceleration 5, background 0, elevator every 5 landings, ' +
  'defects about one in 20, no preset; it never ends.';

const FIELDS = [
  { key: 'lines', label: 'Lines to clear', note: 'full rows the player clears to end the level' },
  { key: 'speed', label: 'Starting speed', note: '0: a row every 0.6 s; 100: at once' },
  { key: 'acceleration', label: 'Acceleration', note: 'how fast the speed follows landings and clears' },
  { key: 'pieceSet', label: 'Piece set' },
  { key: 'background', label: 'Background', note: 'the tile of the empty cells' },
  { key: 'elevator', label: 'Elevator',
    note: 'a row pushed in after this many landings without a clear; 0 turns it off' },
  { key: 'defects', label: 'Defects', note: 'about one piece in this many wanders by itself; 0 turns them off' },
];
const RANGES = new Map(NUMBER_SETTINGS.map((s) => [s.key, s]));
const KEYWORD_OF = new Map([...NUMBER_SETTINGS.map((s) => [s.key, s.keyword]), ['pieceSet', 'tetris / zaldor']]);

const $ = (id) => document.getElementById(id);
const el = (tag, props, ...children) => {
  const node = document.createElement(tag);
  Object.assign(node, props || {});
  for (const child of children) {
    node.append(child);
  }
  return node;
};

const state = {
  editor: null,
  layout: null,
  doc: null,
  file: null,
  check: null,
  disagreeing: new Set(),
  namesDisagree: false,
  level: 1,
  brush: 1,
  history: [],
  at: -1,
  lastTextEdit: 0,
  savedText: null,
  stored: true,
};
// What a test (or a curious designer) may look at from the console.
window.levelEditor = { ready: false, state };

// ---- the game's loader and painters

function runCheck(bytes) {
  const m = state.editor;
  const pointer = m._malloc(Math.max(bytes.length, 1));
  m.HEAPU8.set(bytes, pointer);
  const errors = m._editor_check(pointer, bytes.length);
  m._free(pointer);
  const at = m._editor_messages();
  const text = new TextDecoder().decode(m.HEAPU8.subarray(at, at + m._editor_messages_length()));
  return { errors, text, closingLevel: m._editor_closing_level(), ...readMessages(text) };
}

// The printed lines, those naming a line of the file by its number, and the
// levels they name (every message but one says which level it was filling).
function readMessages(text) {
  const lines = text.split('\n');
  const byLine = new Map();
  const levels = new Set();
  for (const line of lines) {
    const number = /^Error lineas? (\d+):/.exec(line);
    if (number) {
      const key = Number(number[1]);
      (byLine.get(key) || byLine.set(key, []).get(key)).push(line);
    }
    const level = /-nivel (\d+)-/.exec(line);
    if (level) {
      levels.add(Number(level[1]));
    }
  }
  return { lines, byLine, levels };
}

function picture(pointer, width, height) {
  return new ImageData(new Uint8ClampedArray(state.editor.HEAPU8.subarray(pointer, pointer + width * height * 4)),
    width, height);
}

// Whether the page's reading of level n is the loader's, setting by setting and cell by cell.
function agreesWithLoader(n) {
  const m = state.editor;
  const at = m._editor_level_record(n) / 4;
  const table = m.HEAP32.subarray(at, at + 10 + WELL_ROWS * WELL_COLUMNS);
  const v = levelRecord(state.file, n).values;
  const expected = [v.height, v.elevator ? 1 : 255, v.elevator, v.defects ? 1 : 255, v.defects, v.lines, v.speed * 6,
    v.background, v.pieceSet === 'tetris' ? 255 : 1, v.acceleration];
  if (expected.some((value, i) => table[i] !== value)) {
    return false;
  }
  const grid = levelRecord(state.file, n).grid;
  return grid.every((row, r) => row.every((code, c) => table[10 + r * WELL_COLUMNS + c] === code));
}

function namesAgree() {
  const m = state.editor;
  const stages = Math.floor((state.file.lastLevel - 1) / 3) + 1;
  for (let s = 0; s < stages; s++) {
    const at = m._editor_stage_name(s);
    const end = m.HEAPU8.indexOf(0, at);
    let stored = m.HEAPU8.subarray(at, end);
    if (stored.length && stored[stored.length - 1] === 10) {
      stored = stored.subarray(0, stored.length - 1);
    }
    const entry = state.file.stageNames[s];
    const mine = encodeText(entry ? entry.name : '', state.file.encoding);
    if (mine.length !== stored.length || mine.some((b, i) => b !== stored[i])) {
      return false;
    }
  }
  return true;
}

function compareWithLoader() {
  state.disagreeing.clear();
  state.namesDisagree = false;
  if (state.file === null) {
    return;
  }
  if (state.check.closingLevel !== state.file.lastLevel + 1) {
    for (let n = 1; n <= HIGHEST_LEVEL; n++) {
      state.disagreeing.add(n);
    }
    state.namesDisagree = true;
    return;
  }
  for (let n = 1; n <= state.file.lastLevel; n++) {
    if (!agreesWithLoader(n)) {
      state.disagreeing.add(n);
    }
  }
  state.namesDisagree = !namesAgree();
}

// ---- the document and its history

function docBytes(doc) {
  return doc.big ? doc.bytes : encodeText(doc.text, doc.encoding);
}

function docFromBytes(bytes, name) {
  if (bytes.length > EDIT_LIMIT) {
    return { name, big: true, bytes };
  }
  const { text, encoding } = decodeBytes(bytes);
  return { name, encoding, text };
}

// Makes doc the current one. "step" records it for undo, "text" records it
// too but merges quick typing into one step, "live" (a stroke being painted)
// waits for the stroke's end.
function change(doc, how, options = {}) {
  state.doc = doc;
  if (how === 'step' || how === 'text') {
    record(how);
  }
  refresh(options);
}

function record(how) {
  const now = performance.now();
  const entry = { doc: state.doc, level: state.level, how };
  const top = state.history[state.at];
  if (top && top.doc === state.doc) {
    return;
  }
  state.history.length = state.at + 1;
  if (how === 'text' && top && top.how === 'text' && now - state.lastTextEdit < TEXT_GROUP_MS && state.at > 0) {
    state.history[state.at] = entry;
  } else {
    state.history.push(entry);
    if (state.history.length > HISTORY_LIMIT) {
      state.history.shift();
    }
    state.at = state.history.length - 1;
  }
  state.lastTextEdit = how === 'text' ? now : 0;
}

function undoOrRedo(step) {
  flushText();
  const target = state.at + step;
  if (target < 0 || target >= state.history.length) {
    return;
  }
  // The level shown is the one the change undone or redone was made in.
  state.level = state.history[Math.max(state.at, target)].level;
  state.at = target;
  state.doc = state.history[target].doc;
  state.lastTextEdit = 0;
  refresh({});
}

// An edit of the model: the new text, or a note saying why there is none.
function edit(newText, what) {
  if (newText === null || newText === undefined) {
    setStatus(`Cannot ${what} here: edit the text instead.`);
    render();
    return;
  }
  if (newText === state.doc.text) {
    return;
  }
  const before = state.file;
  change({ ...state.doc, text: newText }, 'step', { showChangeFrom: before });
}

// ---- storage

function store() {
  const doc = state.doc;
  if (doc.big) {
    state.stored = false;
    return;
  }
  try {
    localStorage.setItem(WORK_KEY, JSON.stringify({
      name: doc.name, encoding: doc.encoding, text: doc.text, level: state.level, saved: doc.text === state.savedText,
    }));
    state.stored = true;
  } catch (e) {
    state.stored = false;
  }
}

function restore() {
  let work = null;
  try {
    work = JSON.parse(localStorage.getItem(WORK_KEY));
  } catch (e) {
    work = null;
  }
  if (!work || typeof work.text !== 'string' || (work.encoding !== 'utf-8' && work.encoding !== 'latin1')) {
    return false;
  }
  state.level = Number.isInteger(work.level) ? work.level : 1;
  state.savedText = work.saved ? work.text : null;
  change({ name: String(work.name || 'levels.dat'), encoding: work.encoding, text: work.text }, 'step');
  setStatus(work.saved ? `Reopened ${work.name}.` : `Restored the unsaved work on ${work.name}.`);
  return true;
}

// ---- opening and saving

function openBytes(bytes, name) {
  flushText();
  const doc = docFromBytes(bytes, name);
  state.savedText = doc.big ? null : doc.text;
  state.level = 1;
  change(doc, 'step');
  if (doc.big) {
    setStatus(`${name} is ${(bytes.length / 1048576).toFixed(1)} MB: checked, but too big to edit here.`);
  } else {
    setStatus(`Opened ${name}` + (doc.encoding === 'latin1' ? ' (not UTF-8: one character a byte).' : '.'));
  }
}

async function openFile(file) {
  if (!file) {
    return;
  }
  try {
    openBytes(new Uint8Array(await file.arrayBuffer()), file.name || 'levels.dat');
  } catch (e) {
    setStatus(`Cannot read ${file.name}: ${e.message}`);
  }
}

function openCampaign() {
  openBytes(state.editor.FS.readFile('/campaign/levels.dat'), 'levels.dat');
}

function save() {
  flushText();
  const doc = state.doc;
  const blob = new Blob([docBytes(doc)], { type: 'application/octet-stream' });
  const url = URL.createObjectURL(blob);
  const link = el('a', { href: url, download: doc.name || 'levels.dat' });
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
  if (!doc.big) {
    state.savedText = doc.text;
    store();
  }
  setStatus(`Saved ${doc.name}.`);
  renderButtons();
}

function play() {
  flushText();
  try {
    localStorage.setItem(PLAY_KEY, state.doc.text);
  } catch (e) {
    setStatus('The file does not fit in the page\'s storage, so the game cannot open it.');
    return;
  }
  window.open(`index.html?levels=editor&level=${state.level}`, '_blank');
}

// ---- refreshing and rendering

function setStatus(text) {
  const status = $('status');
  status.textContent = text;
  status.title = text;
}

function refresh(options) {
  const doc = state.doc;
  try {
    state.check = runCheck(docBytes(doc));
  } catch (e) {
    const text = `The file could not be checked: ${e.message}\n`;
    state.check = { errors: -1, text, closingLevel: 2, ...readMessages(text) };
  }
  state.file = doc.big ? null : readLevelFile(doc.text, doc.encoding);
  compareWithLoader();
  const highest = state.file ? state.file.lastLevel + 1 : state.check.closingLevel;
  state.level = Math.min(Math.max(1, state.level), highest);
  store();
  render();
  if (!options.fromText) {
    renderText(options.showChangeFrom || null);
  }
  renderMessages();
}

function render() {
  renderList();
  renderLevel();
  renderWell();
  renderButtons();
}

function renderButtons() {
  const doc = state.doc;
  $('undo').disabled = state.at <= 0;
  $('redo').disabled = state.at >= state.history.length - 1;
  const faulty = state.check.errors !== 0;
  $('play').disabled = doc.big || faulty;
  $('play').title = doc.big ? 'The file is too big to hand to the game from here.'
    : faulty ? 'The game refuses a file with errors: mend them first.'
      : `Open the game on this file at level ${state.level}`;
  const unsaved = !doc.big && doc.text !== state.savedText;
  $('saved-state').textContent = doc.big ? 'too big to keep in this browser'
    : !unsaved ? 'no unsaved changes'
      : state.stored ? 'unsaved, kept in this browser' : 'unsaved, and too big to keep in this browser';
  $('saved-state').classList.toggle('unsaved', unsaved || !state.stored);
  $('add-level').disabled = !state.file || addLevel(state.file) === null;
}

function closingLevel() {
  return state.file ? state.file.lastLevel + 1 : state.check.closingLevel;
}

// The name the game's card shows: the closing level gives its own to the
// stage its number falls in, over the file's.
const CLOSING_NAME = 'LAST STAGE ';
function shownStageName(stage) {
  if (stage === Math.floor(closingLevel() / 3)) {
    return CLOSING_NAME;
  }
  const entry = state.file && state.file.stageNames[stage];
  return entry ? entry.name : '';
}

function renderList() {
  const closing = closingLevel();
  const faulty = state.check.levels;
  const items = [];
  for (let stage = 0; stage * 3 + 1 <= closing; stage++) {
    const name = shownStageName(stage);
    items.push(el('div', { className: 'stage', textContent: `Stage ${stage + 1}` + (name ? `  ${name}` : '') }));
    for (let n = stage * 3 + 1; n <= stage * 3 + 3 && n <= closing; n++) {
      const written = state.file && homeBlock(state.file, n) !== null;
      const button = el('button', { type: 'button', textContent: `Level ${n}` + (n === closing ? ' (closing)' : '') });
      button.dataset.level = n;
      button.classList.toggle('selected', n === state.level);
      button.classList.toggle('unwritten', state.file !== null && !written && n !== closing);
      if (faulty.has(n)) {
        button.append(el('span', { className: 'mark', textContent: '!', title: 'the loader reports a fault here' }));
      }
      items.push(button);
    }
  }
  items.push(el('button', { id: 'add-level', type: 'button', textContent: '+ Add a level',
    title: 'A new level after the last one, taking everything over from it' }));
  $('list').replaceChildren(...items);
}

function levelOf(statement) {
  return statement.block.nivelLine < 0 ? 'before the first nivel line' : `level ${statement.block.level}`;
}

// Where a level's setting comes from, and which levels take it over from here.
function sourceText(n, key) {
  const file = state.file;
  const s = levelRecord(file, n).sources[key];
  const home = homeBlock(file, n);
  if (!s) {
    return home === null ? 'the plain default' : 'the plain default: no level before sets it';
  }
  if (home !== null && s.block === home) {
    const followers = [];
    for (let m = 1; m <= file.lastLevel; m++) {
      if (m !== n && levelRecord(file, m).sources[key] === s) {
        followers.push(m);
      }
    }
    return `set here, line ${s.line + 1}` + (followers.length ? `; level${followers.length > 1 ? 's' : ''} ` +
      `${followers.join(', ')} take${followers.length > 1 ? '' : 's'} it over` : '');
  }
  return `taken over from ${levelOf(s)}, line ${s.line + 1}`;
}

// The loader's messages about some lines (numbered from 1).
function messagesAbout(lineNumbers) {
  return [...lineNumbers].flatMap((n) => state.check.byLine.get(n) || []);
}

function buildFields() {
  const fields = $('fields');
  const nameInput = el('input', { type: 'text', id: 'field-name', maxLength: 40 });
  const nameBox = el('div', { className: 'setting', id: 'setting-name' },
    el('label', { htmlFor: 'field-name', textContent: 'Stage name' }),
    el('div', { className: 'row' }, nameInput,
      el('span', { className: 'range', textContent: 'nombre, up to 20 characters' })),
    el('div', { className: 'source' }), el('div', { className: 'problem' }));
  nameInput.addEventListener('change', () => {
    const stage = Math.floor((state.level - 1) / 3);
    edit(setStageName(state.file, stage, nameInput.value), 'name this stage');
  });
  fields.append(nameBox);

  for (const field of FIELDS) {
    let input;
    if (field.key === 'pieceSet') {
      input = el('select', { id: 'field-pieceSet' },
        el('option', { value: 'tetris', textContent: '4 bricks (tetris)' }),
        el('option', { value: 'zaldor', textContent: '5 bricks and the mirror key (zaldor)' }));
    } else {
      const range = RANGES.get(field.key);
      input = el('input', { type: 'number', id: `field-${field.key}`, min: range.min, max: range.max, step: 1 });
    }
    const range = RANGES.get(field.key);
    const inherit = el('button', { type: 'button', className: 'inherit', textContent: 'take over',
      title: 'Remove this level\'s own line, so the level takes the setting over from the one before' });
    const box = el('div', { className: 'setting' },
      el('label', { htmlFor: input.id, textContent: field.label }),
      el('div', { className: 'row' }, input,
        el('span', { className: 'range',
          textContent: KEYWORD_OF.get(field.key) + (range ? `, ${range.min} to ${range.max}` : '') }),
        inherit),
      field.note ? el('div', { className: 'source note-text', textContent: field.note }) : '',
      el('div', { className: 'source' }), el('div', { className: 'problem' }));
    box.dataset.key = field.key;
    if (field.key === 'background') {
      box.append(el('div', { id: 'backgrounds' }));
    }
    input.addEventListener('change', () => {
      const value = field.key === 'pieceSet' ? input.value : input.value.trim();
      if (field.key !== 'pieceSet' && !/^-?\d+$/.test(value)) {
        renderLevel();
        return;
      }
      edit(setSetting(state.file, state.level, field.key, field.key === 'pieceSet' ? value : Number(value),
        $('keep-later').checked), `change ${field.label.toLowerCase()}`);
    });
    inherit.addEventListener('click', () => {
      edit(inheritSetting(state.file, state.level, field.key, $('keep-later').checked), 'take the setting over');
    });
    fields.append(box);
  }
}

function renderLevel() {
  const n = state.level;
  const file = state.file;
  const closing = closingLevel();
  const stage = Math.floor((n - 1) / 3);
  const shownName = shownStageName(stage);
  $('level-title').textContent = `Level ${n}` + (n === closing ? ' (closing)' : '') + `, stage ${stage + 1}` +
    (shownName ? `  ${shownName}` : '');
  let note = '';
  const editable = file !== null && n !== closing && !state.disagreeing.has(n) && homeBlock(file, n) !== null;
  if (file === null) {
    note = 'This file is too big to edit here; the game\'s loader has read it all and its report is beside.';
  } else if (n === closing) {
    note = 'The game adds this level after the file\'s last: ' + CLOSING_SETTINGS +
      ' Reaching it is worth 1,000,000 points.';
  } else if (state.disagreeing.has(n)) {
    note = 'The editor reads this level differently from the game\'s loader, so it leaves it to the text.';
  } else if (homeBlock(file, n) === null) {
    note = 'No nivel line writes this level: it plays with the plain defaults, whatever its neighbours hold.';
  } else {
    note = `Three levels make a stage; this is level ${(n - 1) % 3 + 1} of stage ${stage + 1}.`;
  }
  $('level-note').textContent = note;

  const nameBox = $('setting-name');
  const nameInput = $('field-name');
  const nameStatements = (file && file.nameStatements[stage]) || [];
  const nameEntry = file && file.stageNames[stage];
  if (document.activeElement !== nameInput) {
    nameInput.value = nameEntry ? nameEntry.name : '';
  }
  nameInput.disabled = !editable || state.namesDisagree;
  nameBox.querySelector('.source').textContent = (nameEntry
    ? `names stage ${stage + 1} (levels ${stage * 3 + 1} to ${stage * 3 + 3}), line ${nameEntry.statement.line + 1}`
    : `stage ${stage + 1} has no name`) + (shownName === CLOSING_NAME
    ? `; the closing level ${closing} gives it its own, ${CLOSING_NAME.trim()}` : '');
  nameBox.querySelector('.problem').textContent =
    messagesAbout(new Set(nameStatements.map((s) => s.line + 1))).join('\n');
  nameBox.classList.toggle('invalid', nameBox.querySelector('.problem').textContent !== '');

  const record = file && n !== closing ? levelRecord(file, n) : null;
  const home = file ? homeBlock(file, n) : null;
  for (const box of $('fields').querySelectorAll('.setting[data-key]')) {
    const key = box.dataset.key;
    const input = box.querySelector('input, select');
    const value = record ? record.values[key] : file ? closingValue(key) : '';
    const own = home && record ? home.statements.filter((s) => s.key === key) : [];
    // A value the loader refuses stays in the field, beside what the level plays instead.
    const refused = own.length && !own[own.length - 1].accepted ? own[own.length - 1] : null;
    if (document.activeElement !== input) {
      input.value = String(refused ? refused.value : value);
    }
    const problem = editable ? settingProblem(file, n, key) : null;
    input.disabled = !editable || problem !== null;
    box.querySelector('.inherit').classList.toggle('hidden', !editable || own.length === 0);
    box.querySelector('.source:not(.note-text)').textContent = !record ? ''
      : (refused ? `line ${refused.line + 1} is refused, so the level plays ${value}, ` : '') + sourceText(n, key);
    const messages = messagesAbout(new Set(own.map((s) => s.line + 1)));
    box.querySelector('.problem').textContent = [problem, ...messages].filter(Boolean).join('\n');
    box.classList.toggle('invalid', messages.length > 0);
  }
  renderBackgrounds(record ? record.values.background : 0, editable);
  renderPresetNote(editable);
}

function closingValue(key) {
  return { lines: 0, speed: 0, acceleration: 5, background: 0, elevator: 5, defects: 20, pieceSet: 'zaldor' }[key] ??
    DEFAULTS[key];
}

function renderPresetNote(editable) {
  const n = state.level;
  const file = state.file;
  const lines = [];
  let warning = false;
  if (editable) {
    const problem = presetProblem(file, n);
    const home = homeBlock(file, n);
    const preset = home.presets[0];
    if (problem) {
      lines.push(`The preset is left to the text: ${problem}.`);
    } else if (preset) {
      const from = preset.heightSource;
      const height = from === null ? 'altura 0, the default'
        : from.block === home ? `altura ${preset.height} on line ${from.line + 1}`
          : `altura ${preset.height} taken over from line ${from.line + 1}`;
      lines.push(`${preset.height} row${preset.height === 1 ? '' : 's'} from the pantalla block on line ` +
        `${preset.statement.line + 1} (${height}). The rows follow what you paint.`);
      if (preset.height > 15) {
        lines.push('More than 15 rows may leave no room for the first piece: '
          + 'keep columns 2 to 7 of the top rows empty.');
        warning = true;
      }
    } else {
      lines.push('No preset: the well starts empty. Paint bricks to add one; a preset is never taken over.');
    }
    lines.push('Left button paints, right button erases; keys 0 to 9 and . pick a brick.');
  }
  const note = $('preset-note');
  note.textContent = lines.join('\n');
  note.style.whiteSpace = 'pre-wrap';
  note.classList.toggle('warning', warning);
  $('well').style.cursor = editable && presetProblem(file, n) === null ? 'crosshair' : 'not-allowed';
}

function renderWell() {
  const canvas = $('well');
  const [width, height] = state.layout;
  const context = canvas.getContext('2d');
  context.putImageData(picture(state.editor._editor_draw_well(state.level), width, height), 0, 0);
}

let tiles = null;

// The tiles as the game paints them, cut from one strip.
function tileCanvas(index) {
  const canvas = el('canvas', { width: 12, height: 12 });
  canvas.getContext('2d').putImageData(tiles, -index * 12, 0, index * 12, 0, 12, 12);
  return canvas;
}

function buildPalette() {
  const [, , , , , backgrounds, count] = state.layout;
  tiles = picture(state.editor._editor_draw_tiles(), count * 12, 12);
  const palette = $('palette');
  const choices = [...BRICK_NAMES.map((name, code) => ({ code, label: `${code} ${name}`, tile: backgrounds + code })),
    { code: EMPTY, label: '. empty', tile: 0 }];
  for (const choice of choices) {
    const button = el('button', { type: 'button', title: choice.label }, tileCanvas(choice.tile),
      el('span', { textContent: choice.label }));
    button.dataset.code = choice.code;
    button.setAttribute('role', 'radio');
    button.addEventListener('click', () => chooseBrush(choice.code));
    palette.append(button);
  }
  const strip = $('backgrounds');
  for (let i = 0; i < backgrounds; i++) {
    const button = el('button', { type: 'button', title: `fondo ${i}` }, tileCanvas(i));
    button.dataset.background = i;
    button.addEventListener('click', () => {
      if (!button.disabled) {
        edit(setSetting(state.file, state.level, 'background', i, $('keep-later').checked), 'change the background');
      }
    });
    strip.append(button);
  }
  chooseBrush(state.brush);
}

function renderBackgrounds(value, editable) {
  for (const button of $('backgrounds').children) {
    button.classList.toggle('selected', Number(button.dataset.background) === value);
    button.disabled = !editable || settingProblem(state.file, state.level, 'background') !== null;
  }
}

function chooseBrush(code) {
  state.brush = code;
  for (const button of $('palette').children) {
    const selected = Number(button.dataset.code) === code;
    button.classList.toggle('selected', selected);
    button.setAttribute('aria-checked', String(selected));
  }
}

// The text beside, with the first line a model edit changed brought into view.
function renderText(before) {
  const textarea = $('text');
  const doc = state.doc;
  let shown;
  if (doc.big) {
    shown = decodeBytes(doc.bytes.subarray(0, SHOWN_OF_BIG_FILE)).text +
      `\n\n[... ${doc.bytes.length - SHOWN_OF_BIG_FILE} more bytes not shown]`;
  } else {
    shown = state.file.lines.map((l) => l.replace(/\r$/, '')).join('\n');
  }
  textarea.readOnly = !!doc.big;
  if (textarea.value !== shown) {
    textarea.value = shown;
  }
  renderGutter();
  if (before && !doc.big) {
    const old = before.lines;
    const now = state.file.lines;
    let first = 0;
    while (first < old.length && first < now.length && old[first] === now[first]) {
      first++;
    }
    scrollToLine(first + 1);
  }
}

function renderGutter() {
  const count = $('text').value.split('\n').length;
  const gutter = $('gutter');
  if (gutter.dataset.count !== String(count)) {
    const numbers = new Array(count);
    for (let i = 0; i < count; i++) {
      numbers[i] = i + 1;
    }
    gutter.textContent = numbers.join('\n') + '\n';
    gutter.dataset.count = count;
  }
  gutter.scrollTop = $('text').scrollTop;
}

function lineHeight() {
  return parseFloat(getComputedStyle($('text')).lineHeight) || 18;
}

// Brings a line into view; at the top of the view, when asked, with two lines above it.
function scrollToLine(number, atTop = false) {
  const textarea = $('text');
  const top = (number - 1) * lineHeight();
  if (atTop) {
    textarea.scrollTop = Math.max(0, top - 2 * lineHeight());
  } else if (top < textarea.scrollTop || top > textarea.scrollTop + textarea.clientHeight - 2 * lineHeight()) {
    textarea.scrollTop = Math.max(0, top - textarea.clientHeight / 3);
  }
  renderGutter();
}

// Selects line number (1 for the first) in the text, and the level it fills.
function selectLine(number, level) {
  const textarea = $('text');
  const lines = textarea.value.split('\n');
  let start = 0;
  for (let i = 0; i < number - 1 && i < lines.length; i++) {
    start += lines[i].length + 1;
  }
  const end = start + (lines[number - 1] || '').length;
  textarea.focus();
  textarea.setSelectionRange(start, end);
  scrollToLine(number);
  if (level !== null && level !== state.level) {
    state.level = level;
    render();
  }
}

// The loader's output as it printed it, each line naming a line of the file
// linked to it.
function renderMessages() {
  const check = state.check;
  const summary = $('summary');
  summary.textContent = check.errors === 0 ? 'The game\'s loader reads the file cleanly.'
    : check.errors > 0 ? `The game's loader finds ${check.errors} error${check.errors === 1 ? '' : 's'}; `
        + 'the game refuses the file until they are mended.'
      : 'The file could not be checked.';
  summary.className = check.errors === 0 ? 'clean' : 'faulty';
  const parts = [];
  const printed = check.lines;
  const linked = Math.min(printed.length, LINKED_MESSAGES);
  for (let i = 0; i < linked; i++) {
    const line = printed[i];
    const m = /^Error lineas? (\d+):/.exec(line);
    const level = /-nivel (\d+)-/.exec(line);
    if (m || level) {
      const span = el('span', { className: 'linked', textContent: line, tabIndex: 0,
        title: m ? `Show line ${m[1]}` : `Show level ${level[1]}` });
      const go = () => {
        if (m) {
          selectLine(Number(m[1]), level ? Number(level[1]) : null);
        } else {
          state.level = Number(level[1]);
          render();
        }
      };
      span.addEventListener('click', go);
      span.addEventListener('keydown', (ev) => {
        if (ev.key === 'Enter') {
          go();
        }
      });
      parts.push(span);
    } else {
      parts.push(line);
    }
    if (i < printed.length - 1) {
      parts.push('\n');
    }
  }
  // The rest stays one piece of text, laid out only when asked for.
  const more = $('more-messages');
  if (linked < printed.length) {
    const rest = el('span', { className: 'hidden', textContent: printed.slice(linked).join('\n') });
    parts.push(rest);
    more.textContent = `Show the other ${printed.length - linked} lines`;
    more.onclick = () => {
      rest.classList.remove('hidden');
      more.classList.add('hidden');
    };
  }
  more.classList.toggle('hidden', linked === printed.length);
  $('messages').replaceChildren(...parts);
  renderButtons();
}

// ---- painting

const stroke = { active: false, code: EMPTY, last: null, pointer: null };

function cellAt(ev) {
  const canvas = $('well');
  const rect = canvas.getBoundingClientRect();
  const [width, height, cellsX, cellsY, cell] = state.layout;
  const x = ((ev.clientX - rect.left) * width) / rect.width;
  const y = ((ev.clientY - rect.top) * height) / rect.height;
  const column = Math.floor((x - cellsX) / cell);
  const row = Math.floor((y - cellsY) / cell);
  return column >= 0 && column < WELL_COLUMNS && row >= 0 && row < WELL_ROWS ? { row, column } : null;
}

function paintAt(ev) {
  const cell = cellAt(ev);
  if (cell === null || (stroke.last && stroke.last.row === cell.row && stroke.last.column === cell.column)) {
    return;
  }
  stroke.last = cell;
  const text = paintCells(state.file, state.level, [{ ...cell, code: stroke.code }]);
  if (text !== null) {
    const before = state.file;
    change({ ...state.doc, text }, 'live', { showChangeFrom: before });
  }
}

function canPaint() {
  const n = state.level;
  const file = state.file;
  return file !== null && n <= file.lastLevel && !state.disagreeing.has(n) && presetProblem(file, n) === null;
}

function setUpWell() {
  const canvas = $('well');
  const [width, height] = state.layout;
  canvas.width = width;
  canvas.height = height;
  canvas.style.width = `${width * WELL_SCALE}px`;
  canvas.style.height = `${height * WELL_SCALE}px`;
  canvas.addEventListener('contextmenu', (ev) => ev.preventDefault());
  canvas.addEventListener('pointerdown', (ev) => {
    flushText();
    if (!canPaint() || (ev.button !== 0 && ev.button !== 2)) {
      return;
    }
    ev.preventDefault();
    canvas.setPointerCapture(ev.pointerId);
    stroke.active = true;
    stroke.pointer = ev.pointerId;
    stroke.code = ev.button === 2 ? EMPTY : state.brush;
    stroke.last = null;
    paintAt(ev);
  });
  canvas.addEventListener('pointermove', (ev) => {
    if (stroke.active && ev.pointerId === stroke.pointer) {
      paintAt(ev);
    }
  });
  const end = (ev) => {
    if (stroke.active && ev.pointerId === stroke.pointer) {
      stroke.active = false;
      record('step');
      renderButtons();
    }
  };
  canvas.addEventListener('pointerup', end);
  canvas.addEventListener('pointercancel', end);
}

// ---- the text view

let textTimer = 0;

// Lines the designer did not touch keep their own line ends; new ones get the file's.
function mergedText(file, shown) {
  const old = file.lines;
  const plain = old.map((l) => l.replace(/\r$/, ''));
  const now = shown.split('\n');
  let start = 0;
  while (start < plain.length && start < now.length && plain[start] === now[start]) {
    start++;
  }
  let endOld = plain.length;
  let endNew = now.length;
  while (endOld > start && endNew > start && plain[endOld - 1] === now[endNew - 1]) {
    endOld--;
    endNew--;
  }
  const middle = now.slice(start, endNew).map((l, i) => l + (file.crlf && start + i < now.length - 1 ? '\r' : ''));
  return [...old.slice(0, start), ...middle, ...old.slice(endOld)].join('\n');
}

function handEdit() {
  clearTimeout(textTimer);
  textTimer = 0;
  if (state.doc.big) {
    return;
  }
  const text = mergedText(state.file, $('text').value);
  if (text !== state.doc.text) {
    change({ ...state.doc, text }, 'text', { fromText: true });
  }
}

// Typing not yet taken into the model goes in before anything else changes it.
function flushText() {
  if (textTimer) {
    handEdit();
  }
}

function setUpText() {
  const textarea = $('text');
  textarea.addEventListener('input', () => {
    renderGutter();
    clearTimeout(textTimer);
    textTimer = setTimeout(handEdit, 250);
  });
  textarea.addEventListener('blur', flushText);
  textarea.addEventListener('scroll', () => {
    $('gutter').scrollTop = textarea.scrollTop;
  });
}

// ---- start

function setUpControls() {
  $('open').addEventListener('click', () => $('open-file').click());
  $('open-file').addEventListener('change', (ev) => {
    openFile(ev.target.files[0]);
    ev.target.value = '';
  });
  $('campaign').addEventListener('click', openCampaign);
  $('save').addEventListener('click', save);
  $('undo').addEventListener('click', () => undoOrRedo(-1));
  $('redo').addEventListener('click', () => undoOrRedo(1));
  $('play').addEventListener('click', play);
  $('list').addEventListener('click', (ev) => {
    const button = ev.target.closest('button');
    if (!button) {
      return;
    }
    if (button.id === 'add-level') {
      const text = addLevel(state.file);
      const next = state.file.lastLevel + 1;
      edit(text, 'add a level');
      if (text !== null) {
        state.level = homeBlock(state.file, next) !== null ? next : state.level;
        render();
      }
      return;
    }
    flushText();
    state.level = Number(button.dataset.level);
    render();
    store();
    const home = state.file && homeBlock(state.file, state.level);
    if (home && home.nivelLine >= 0) {
      scrollToLine(home.nivelLine + 1, true);
    }
  });

  document.addEventListener('keydown', (ev) => {
    const typing = ev.target.closest && ev.target.closest('input, textarea, select');
    if ((ev.ctrlKey || ev.metaKey) && !typing) {
      const key = ev.key.toLowerCase();
      if (key === 'z' || key === 'y') {
        ev.preventDefault();
        undoOrRedo(key === 'y' || ev.shiftKey ? 1 : -1);
      }
      return;
    }
    if (!typing && !ev.altKey && !ev.ctrlKey && !ev.metaKey) {
      if (/^[0-9]$/.test(ev.key)) {
        chooseBrush(Number(ev.key));
      } else if (ev.key === '.') {
        chooseBrush(EMPTY);
      }
    }
  });

  // Drag and drop: a file dropped anywhere on the page opens.
  let depth = 0;
  const carriesFiles = (ev) => ev.dataTransfer && Array.from(ev.dataTransfer.types).includes('Files');
  document.addEventListener('dragenter', (ev) => {
    if (carriesFiles(ev)) {
      depth++;
      document.body.classList.add('dragging');
    }
  });
  document.addEventListener('dragleave', (ev) => {
    if (carriesFiles(ev) && --depth <= 0) {
      depth = 0;
      document.body.classList.remove('dragging');
    }
  });
  document.addEventListener('dragover', (ev) => {
    if (carriesFiles(ev)) {
      ev.preventDefault();
      ev.dataTransfer.dropEffect = 'copy';
    }
  });
  document.addEventListener('drop', (ev) => {
    if (carriesFiles(ev)) {
      ev.preventDefault();
      depth = 0;
      document.body.classList.remove('dragging');
      openFile(ev.dataTransfer.files[0]);
    }
  });
}

async function start() {
  try {
    state.editor = await createLevelEditor();
  } catch (e) {
    setStatus(`The game's loader could not start: ${e.message}`);
    return;
  }
  const at = state.editor._editor_layout() / 4;
  state.layout = Array.from(state.editor.HEAP32.subarray(at, at + 7));
  buildFields();
  setUpControls();
  setUpText();
  setUpWell();
  if (!restore()) {
    openCampaign();
  }
  buildPalette();
  render();
  window.levelEditor.ready = true;
}

start();
