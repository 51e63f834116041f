// The level editor's bridge to the game's own code in the WebAssembly: the loader's check, its table, the wells and tiles drawn by the game's painters, and the numbers of a level as the game plays it.
import { HIGHEST_LEVEL, KEYWORD, STATEMENTS, WELL_COLUMNS, WELL_ROWS, encodeText, levelRecord } from './level_file.js';
import { state } from './editor_state.js';

// Reads the bytes with the game's start-up loading; what it printed, the
// lines of the file it names and the levels it names.
export function runCheck(bytes) {
  const m = state.editor;
  const pointer = m._malloc(Math.max(bytes.length, 1));
  m.HEAPU8.set(bytes, pointer);
  const errors = m._editor_check(pointer, bytes.length);
  m._free(pointer);
  state.checks++;
  const at = m._editor_messages();
  const text = new TextDecoder().decode(m.HEAPU8.subarray(at, at + m._editor_messages_length()));
  return { errors, text, closingLevel: m._editor_closing_level(), ...readMessages(text) };
}

function escaped(text) {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

// How a printed line names a line of the file and a level, learnt from the
// loader's refusals: the text before the line's number and the character
// after it ("Error linea %d:", and "Error lineas %d:" of lineas), and the
// word around the level's ("-nivel %d-"). The loader's other messages take
// the same shapes.
function messageShapes() {
  const lines = new Set();
  const levels = new Set();
  // Which of a refusal's numbers is the level's; the line's, when given, is the first.
  const levelNumber = { lineAndLevel: 1, line: null, level: 0 };
  for (const { refusal, refusalNumbers } of STATEMENTS.filter((s) => s.refusal !== null)) {
    const parts = refusal.split('%d');
    if (refusalNumbers !== 'level') {
      lines.add('^' + escaped(parts[0]) + '(\\d+)' + escaped(parts[1][0]));
    }
    const levelAt = levelNumber[refusalNumbers];
    if (levelAt !== null) {
      const word = /\S*\s?$/.exec(parts[levelAt])[0];
      levels.add(escaped(word) + '(\\d+)' + escaped(/^\S*/.exec(parts[levelAt + 1])[0]));
    }
  }
  const patterns = (set) => [...set].map((pattern) => new RegExp(pattern));
  return { lines: patterns(lines), levels: patterns(levels) };
}

const MESSAGE_SHAPES = messageShapes();

function numberIn(line, patterns) {
  for (const pattern of patterns) {
    const m = pattern.exec(line);
    if (m) {
      return Number(m[1]);
    }
  }
  return null;
}

// The line of the file a printed line names, or null.
export function lineOfMessage(line) {
  return numberIn(line, MESSAGE_SHAPES.lines);
}

// The level a printed line names, or null.
export function levelOfMessage(line) {
  return numberIn(line, MESSAGE_SHAPES.levels);
}

// The printed lines, those naming a line of the file by its number, and the
// levels they name (every message but one says which level it was filling).
export function readMessages(text) {
  const lines = text.split('\n');
  const byLine = new Map();
  const levels = new Set();
  for (const line of lines) {
    const number = lineOfMessage(line);
    if (number !== null) {
      (byLine.get(number) || byLine.set(number, []).get(number)).push(line);
    }
    const level = levelOfMessage(line);
    if (level !== null) {
      levels.add(level);
    }
  }
  return { lines, byLine, levels };
}

function picture(pointer, width, height) {
  return new ImageData(new Uint8ClampedArray(state.editor.HEAPU8.subarray(pointer, pointer + width * height * 4)),
    width, height);
}

// Level n's well as the loader read it, and as the player first sees it.
export function paintedWell(n) {
  const [width, height] = state.layout;
  return picture(state.editor._editor_draw_well(n), width, height);
}

export function startWell(n) {
  const [width, height] = state.layout;
  return picture(state.editor._editor_draw_start(n), width, height);
}

// Every background, then the bricks 0 to 9, side by side.
export function tileStrip() {
  const [, , , , cell, , count] = state.layout;
  return picture(state.editor._editor_draw_tiles(), count * cell, cell);
}

const NUMBER_NAMES = ['presetRows', 'removedRows', 'startRows', 'pieceKinds', 'blockedKinds', 'startSpeed',
  'startRowMs', 'speed10', 'rowMs10', 'speed50', 'rowMs50', 'speed100', 'rowMs100', 'elevatorLandings',
  'elevatorMs'];

// What the game makes of level n: its preset set up, its pieces' room to
// enter and, with speeds, its speed over a hundred landings.
export function levelNumbers(n, withSpeeds) {
  const m = state.editor;
  const at = m._editor_level_numbers(n, withSpeeds ? 1 : 0) / 4;
  const values = m.HEAP32.subarray(at, at + NUMBER_NAMES.length);
  return Object.fromEntries(NUMBER_NAMES.map((name, i) => [name, values[i]]));
}

// Whether the page's reading of level n is the loader's, setting by setting and cell by cell.
function agreesWithLoader(n) {
  const m = state.editor;
  const at = m._editor_level_record(n) / 4;
  const table = m.HEAP32.subarray(at, at + 10 + WELL_ROWS * WELL_COLUMNS);
  const v = levelRecord(state.file, n).values;
  const expected = [v.height, v.elevator ? 1 : 255, v.elevator, v.defects ? 1 : 255, v.defects, v.lines, v.speed * 6,
    v.background, v.pieceSet === KEYWORD.tetrisPieces ? 255 : 1, v.acceleration];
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

// Notes the levels the page reads differently from the loader: the editor
// leaves those to the text.
export function compareWithLoader() {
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
