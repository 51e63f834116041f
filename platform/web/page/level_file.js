// The level file as the game's loader reads it, and edits that leave every line they do not change as it was.
//
// The reading follows the loader line for line (pieces of its length,
// leading blanks dropped, keywords by their beginning, one character skipped
// before a number, refused values changing nothing, a block reading as many
// rows as the last altura said), by the loader's own rules, which the
// WebAssembly hands over, so the editor knows which line sets what. It is no
// check: the game's own loader, compiled into the page, judges the file, and
// the page compares its table with this reading before letting a level be
// edited.

import { LEVEL_FILE_RULES } from './editor_wasm.js';

export const { emptyCell: EMPTY, wellRows: WELL_ROWS, wellColumns: WELL_COLUMNS } = LEVEL_FILE_RULES;

const { pieceLength: PIECE_LENGTH, commentMark: COMMENT_MARK, endKeyword: END_KEYWORD, maxErrors: MAX_ERRORS } =
  LEVEL_FILE_RULES;
// The loader's statements, tried in its order: each keyword, what it sets,
// where its value starts, its range and its refusal.
export const STATEMENTS = LEVEL_FILE_RULES.statements;
const BY_FIELD = new Map(STATEMENTS.map((s) => [s.field, s]));
const LEVEL = BY_FIELD.get('level');
const STAGE_NAME = BY_FIELD.get('stageName');
export const HIGHEST_LEVEL = LEVEL.maximum;
// The longest stage name a nombre line takes: its newline counts.
export const NAME_CHARACTERS = STAGE_NAME.maximum - 1;
// The piece sets are chosen by the keyword alone.
const PIECE_SETS = new Set(['zaldorPieces', 'tetrisPieces']);
// Each statement's keyword, by what it sets: KEYWORD.level is "nivel".
export const KEYWORD = Object.fromEntries(STATEMENTS.map((s) => [s.field, s.keyword]));
const BY_KEYWORD = new Map(STATEMENTS.map((s) => [s.keyword, s]));

// The settings written as a keyword and a number, with the range the reader
// takes; each is known by what it sets.
export const NUMBER_SETTINGS = STATEMENTS.filter((s) => s.valueAt > 0 && s !== LEVEL && s !== STAGE_NAME)
  .map((s) => ({ key: s.field, keyword: s.keyword, min: s.minimum, max: s.maximum }));
const BY_KEY = new Map(NUMBER_SETTINGS.map((s) => [s.key, s]));

// What a level holds when no line says otherwise (the piece set is zaldor's five bricks).
export const DEFAULTS = { lines: 5, speed: 0, acceleration: 10, background: 0, elevator: 0, defects: 0, height: 0,
  pieceSet: KEYWORD.zaldorPieces };

// ---- bytes and text

// UTF-8 when the bytes are, otherwise one character a byte, so that saving
// gives back exactly the bytes that were opened.
export function decodeBytes(bytes) {
  try {
    return { text: new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(bytes), encoding: 'utf-8' };
  } catch (e) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 8192) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    }
    return { text, encoding: 'latin1' };
  }
}

const UTF8 = new TextEncoder();

// A character a one-byte file cannot hold becomes '?'.
export function encodeText(text, encoding) {
  if (encoding === 'utf-8') {
    return UTF8.encode(text);
  }
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    bytes[i] = c < 256 ? c : 0x3f;
  }
  return bytes;
}

function decodeName(bytes, encoding) {
  return encoding === 'utf-8' ? new TextDecoder().decode(bytes) : String.fromCharCode.apply(null, bytes);
}

// ---- reading

function isSpace(b) {
  return b === 0x20 || (b >= 0x09 && b <= 0x0d);
}

function withoutLeadingBlanks(bytes) {
  let i = 0;
  while (i < bytes.length && (bytes[i] === 0x20 || bytes[i] === 0x09)) {
    i++;
  }
  return bytes.subarray(i);
}

// Case is ignored for A to Z only.
function startsWith(bytes, keyword) {
  if (bytes.length < keyword.length) {
    return false;
  }
  for (let i = 0; i < keyword.length; i++) {
    let c = bytes[i];
    if (c >= 0x41 && c <= 0x5a) {
      c += 0x20;
    }
    if (c !== keyword.charCodeAt(i)) {
      return false;
    }
  }
  return true;
}

// A whole number after blanks, with a sign; no digits read as 0. Digits
// past 32 bits stop growing it, so it stays out of every range.
function readNumber(bytes, offset) {
  let i = offset;
  while (i < bytes.length && isSpace(bytes[i])) {
    i++;
  }
  let negative = false;
  if (i < bytes.length && (bytes[i] === 0x2b || bytes[i] === 0x2d)) {
    negative = bytes[i] === 0x2d;
    i++;
  }
  let v = 0;
  while (i < bytes.length && bytes[i] >= 0x30 && bytes[i] <= 0x39) {
    if (v <= 2147483647) {
      v = v * 10 + (bytes[i] - 0x30);
    }
    i++;
  }
  return negative ? -v : v;
}

// The pieces the loader reads: carriage returns dropped, the data ending at
// the first 0x1A, each line cut into pieces of at most the loader's length,
// counting its newline. A piece is complete when it ends the line (the last line of the
// data gets its newline).
function linePieces(lines, encoding) {
  const pieces = [];
  for (let i = 0; i < lines.length; i++) {
    let content = lines[i].replace(/\r/g, '');
    let hasNewline = i < lines.length - 1;
    const stop = content.indexOf('\x1a');
    if (stop >= 0) {
      content = content.slice(0, stop);
      hasNewline = false;
    }
    const bytes = encodeText(content, encoding);
    const total = bytes.length + (hasNewline ? 1 : 0);
    for (let offset = 0; offset < total; offset += PIECE_LENGTH) {
      const end = Math.min(offset + PIECE_LENGTH, total);
      pieces.push({
        line: i,
        bytes: bytes.subarray(offset, Math.min(end, bytes.length)),
        complete: (hasNewline && end === total) || end - offset < PIECE_LENGTH,
        whole: offset === 0 && end === total,
      });
    }
    if (stop >= 0) {
      break;
    }
  }
  return pieces;
}

function newRecord() {
  return {
    values: { ...DEFAULTS },
    sources: {},
    grid: Array.from({ length: WELL_ROWS }, () => new Array(WELL_COLUMNS).fill(EMPTY)),
  };
}

// The file read as the loader reads it. Every statement knows its line (an
// index into lines, the loader's line number less one) and its block: the
// lines from one accepted "nivel" to the next (block 0 holds what comes
// before the first, which fills level 1).
export function readLevelFile(text, encoding) {
  const lines = text.split('\n');
  const pieces = linePieces(lines, encoding);
  const file = {
    lines,
    encoding,
    crlf: lines.filter((l) => l.endsWith('\r')).length * 2 > lines.length - 1 && lines.length > 1,
    blocks: [],
    levelBlocks: [],
    records: [],
    stageNames: [],
    nameStatements: [],
    presets: [],
    errorCount: 0,
    lastLevel: 1,
    endLine: lines.length,
  };
  const record = (n) => file.records[n] || (file.records[n] = newRecord());
  const current = { values: { ...DEFAULTS }, sources: {} };
  let level = 1;
  let errors = 0;
  const newBlock = (n, line) => {
    const block = { index: file.blocks.length, level: n, nivelLine: line, lastLine: line, statements: [], presets: [] };
    file.blocks.push(block);
    (file.levelBlocks[n] || (file.levelBlocks[n] = [])).push(block);
    return block;
  };
  let block = newBlock(1, -1);
  record(1);

  let p = 0;
  const take = () => (p < pieces.length ? pieces[p++] : null);
  const set = (r, statement, key, value) => {
    r.values[key] = current.values[key] = value;
    r.sources[key] = current.sources[key] = statement;
  };

  reading: for (let piece = take(); piece !== null; piece = take()) {
    const t = withoutLeadingBlanks(piece.bytes);
    if ((piece.complete && t.length === 0) || (t.length > 0 && t[0] === COMMENT_MARK)) {
      continue;
    }
    if (!piece.complete) {
      errors++;
      continue;
    }
    const rule = STATEMENTS.find((s) => startsWith(t, s.keyword));
    if (rule === undefined) {
      if (startsWith(t, END_KEYWORD) || errors >= MAX_ERRORS) {
        file.endLine = piece.line;
        break;
      }
      errors++;
      continue;
    }
    const keyword = rule.keyword;
    const statement = { line: piece.line, keyword, field: rule.field, whole: piece.whole, accepted: true, value: null,
      block };
    const r = record(level);
    if (rule === LEVEL) {
      const v = readNumber(t, rule.valueAt);
      statement.value = v;
      if (v < rule.minimum || v > rule.maximum) {
        statement.accepted = false;
        errors++;
      } else {
        level = v;
        block = newBlock(v, piece.line);
        statement.block = block;
        // The preset screen is never taken over.
        const nr = record(v);
        nr.values = { ...current.values, height: 0 };
        nr.sources = { ...current.sources, height: null };
      }
    } else if (rule === STAGE_NAME) {
      const stage = Math.floor((level - 1) / 3);
      statement.stage = stage;
      (file.nameStatements[stage] || (file.nameStatements[stage] = [])).push(statement);
      // The name runs to the end of the line, its newline counted.
      const length = Math.max(t.length + 1 - rule.valueAt, 0);
      if (length < rule.minimum || length > rule.maximum) {
        statement.accepted = false;
        errors++;
      } else {
        statement.value = decodeName(t.subarray(Math.min(rule.valueAt, t.length)), encoding);
        file.stageNames[stage] = { name: statement.value, statement };
      }
    } else if (PIECE_SETS.has(rule.field)) {
      statement.key = 'pieceSet';
      statement.value = keyword;
      set(r, statement, 'pieceSet', keyword);
    } else if (rule.field === 'presetScreen') {
      const height = current.values.height;
      const preset = { statement, level, height, heightSource: current.sources.height || null, rowLines: [],
        rowsWhole: true, complete: false };
      statement.preset = preset;
      block.presets.push(preset);
      file.presets.push(preset);
      block.statements.push(statement);
      block.lastLine = piece.line;
      for (let row = WELL_ROWS - height; row < WELL_ROWS; row++) {
        let rowPiece;
        do {
          rowPiece = take();
          if (rowPiece === null) {
            r.values.height = height;
            r.sources.height = preset.heightSource;
            break reading;
          }
        } while (rowPiece.complete && withoutLeadingBlanks(rowPiece.bytes).length === 0);
        preset.rowLines.push(rowPiece.line);
        preset.rowsWhole = preset.rowsWhole && rowPiece.whole;
        block.lastLine = rowPiece.line;
        const cells = withoutLeadingBlanks(rowPiece.bytes);
        for (let x = 0; x < WELL_COLUMNS; x++) {
          if (x >= cells.length) {
            errors++;
            r.grid[row].fill(EMPTY, x);
            break;
          }
          const c = cells[x];
          r.grid[row][x] = c >= 0x30 && c <= 0x39 ? c - 0x30 : EMPTY;
        }
      }
      preset.complete = true;
      r.values.height = height;
      r.sources.height = preset.heightSource;
      continue;
    } else {
      const v = readNumber(t, rule.valueAt);
      statement.key = rule.field;
      statement.value = v;
      if (v < rule.minimum || v > rule.maximum) {
        statement.accepted = false;
        errors++;
      } else {
        set(r, statement, rule.field, v);
      }
    }
    statement.block.statements.push(statement);
    statement.block.lastLine = Math.max(statement.block.lastLine, piece.line);
  }
  file.errorCount = errors;
  file.lastLevel = level;
  return file;
}

// ---- what a level is made of

// The block a level's own lines go to: the last one that started it.
export function homeBlock(file, n) {
  const blocks = file.levelBlocks[n];
  if (!blocks) {
    return null;
  }
  const home = blocks[blocks.length - 1];
  // Block 0 fills level 1 only when it holds something.
  return home.nivelLine < 0 && home.statements.length === 0 ? null : home;
}

export function levelRecord(file, n) {
  return file.records[n] || newRecord();
}

function ownStatements(block, key) {
  return block.statements.filter((s) => s.key === key);
}

function lastOwn(block, key) {
  const own = ownStatements(block, key);
  return own.length ? own[own.length - 1] : null;
}

// A row of a block the editor can rewrite cell by cell: one piece, plain
// bytes in its ten cells, no carriage return inside.
function rowEditable(file, line) {
  const body = file.lines[line].replace(/\r$/, '').replace(/^[ \t]*/, '');
  return !body.includes('\r') && /^[\x20-\x7e]*$/.test(body.slice(0, WELL_COLUMNS));
}

// Why the level's preset cannot be painted, or null when it can.
export function presetProblem(file, n) {
  const home = homeBlock(file, n);
  if (home === null) {
    return 'the level is not written in the file';
  }
  if (file.levelBlocks[n].some((b) => b !== home && b.presets.length > 0)) {
    return 'the level is written more than once with a preset';
  }
  if (home.presets.length > 1) {
    return 'the level has more than one pantalla block';
  }
  const preset = home.presets[0];
  const ownHeights = ownStatements(home, 'height');
  if (preset) {
    if (!preset.complete || !preset.rowsWhole || !preset.statement.whole) {
      return 'its pantalla block is cut short or has lines too long';
    }
    if (!preset.rowLines.every((line) => rowEditable(file, line))) {
      return 'a row of its pantalla block holds characters the editor leaves alone';
    }
    if (ownHeights.some((s) => s.line > preset.statement.line && s.accepted)) {
      return 'an altura line follows its pantalla block';
    }
  }
  if (ownHeights.some((s) => !s.whole)) {
    return 'its altura line is too long';
  }
  return null;
}

// Why a setting of the level cannot be changed, or null.
export function settingProblem(file, n, key) {
  const home = homeBlock(file, n);
  if (home === null) {
    return 'the level is not written in the file';
  }
  const own = lastOwn(home, key);
  return own !== null && !own.whole ? 'its line is too long' : null;
}

// ---- writing

// The look of new lines in a block: the indentation of its statements, the
// case of its keywords, the line end of the file.
export function lineStyle(file, block) {
  const sample = block.statements.find((s) => s.field !== 'level') || block.statements[0];
  const line = sample ? file.lines[sample.line] : '';
  const indent = /^[ \t]*/.exec(line)[0];
  const word = line.slice(indent.length);
  return { indent, upper: /^[A-Z]{2}/.test(word), end: file.crlf ? '\r' : '' };
}

export function statementLine(style, keyword, value) {
  const word = style.upper ? keyword.toUpperCase() : keyword;
  return style.indent + word + (value === null || value === undefined ? '' : ' ' + value) + style.end;
}

// Splits a line into its indentation, its text and its line end.
function lineParts(raw) {
  const end = raw.endsWith('\r') ? '\r' : '';
  const rest = end ? raw.slice(0, -1) : raw;
  const indent = /^[ \t]*/.exec(rest)[0];
  return { indent, body: rest.slice(indent.length), end };
}

// The statement's line with its number replaced; what follows the number
// (a note to the reader) stays.
export function withNumber(raw, keyword, value) {
  const { indent, body, end } = lineParts(raw);
  // The character before the value separates it from the keyword.
  const k = BY_KEYWORD.get(keyword).valueAt - 1;
  let i = k + 1;
  while (i < body.length && /\s/.test(body[i])) {
    i++;
  }
  const signAt = i;
  if (body[i] === '+' || body[i] === '-') {
    i++;
  }
  const digitsAt = i;
  while (i < body.length && body[i] >= '0' && body[i] <= '9') {
    i++;
  }
  const hasDigits = i > digitsAt;
  if (hasDigits && (body[k] === ' ' || body[k] === '\t')) {
    return indent + body.slice(0, signAt) + value + body.slice(i) + end;
  }
  return indent + body.slice(0, k) + ' ' + value + (hasDigits ? body.slice(i) : '') + end;
}

// Applies edits given against the old line indices: {at, remove, insert}.
// Bottom up, and at one index the removal first, so no edit moves another.
function applyEdits(lines, edits) {
  const result = lines.slice();
  const sorted = edits.slice().sort((a, b) => b.at - a.at || (b.remove || 0) - (a.remove || 0));
  for (const e of sorted) {
    result.splice(e.at, e.remove || 0, ...(e.insert || []));
  }
  return result.join('\n');
}

// Where a new setting line goes: after the block's last plain statement
// before its preset, else right after its "nivel" line.
function settingInsertionLine(block) {
  const presetLine = block.presets.length ? block.presets[0].statement.line : Infinity;
  const plain = block.statements.filter((s) => s.field !== 'height' && s.field !== 'presetScreen' &&
    s.line < presetLine);
  if (plain.length) {
    return plain[plain.length - 1].line + 1;
  }
  if (block.nivelLine >= 0) {
    return block.nivelLine + 1;
  }
  return block.statements.length ? block.statements[0].line : 0;
}

function settingEdits(file, block, key, value) {
  const own = lastOwn(block, key);
  const style = lineStyle(file, block);
  if (key === 'pieceSet') {
    if (own) {
      const { indent, body, end } = lineParts(file.lines[own.line]);
      const word = /^[A-Z]/.test(body) ? value.toUpperCase() : value;
      return [{ at: own.line, remove: 1, insert: [indent + word + body.slice(value.length) + end] }];
    }
    return [{ at: settingInsertionLine(block), insert: [statementLine(style, value, null)] }];
  }
  const keyword = BY_KEY.get(key).keyword;
  if (own) {
    return [{ at: own.line, remove: 1, insert: [withNumber(file.lines[own.line], keyword, value)] }];
  }
  return [{ at: settingInsertionLine(block), insert: [statementLine(style, keyword, value)] }];
}

// When the change is to stay in its level, the next block, which takes the
// setting over from it, gets the old value written down.
function keepNextBlock(before, text, blockIndex, key) {
  const next = before.blocks[blockIndex + 1];
  if (!next) {
    return text;
  }
  const after = readLevelFile(text, before.encoding);
  const nextAfter = after.blocks[blockIndex + 1];
  const old = levelRecord(before, next.level).values[key];
  if (!nextAfter || levelRecord(after, next.level).values[key] === old) {
    return text;
  }
  return applyEdits(after.lines, settingEdits(after, nextAfter, key, old));
}

// Sets a setting in level n's own lines: its own line rewritten, or a new
// one. Later levels that take the setting over change with it, unless
// keepLater asks for the next level to keep what it had.
export function setSetting(file, n, key, value, keepLater) {
  if (settingProblem(file, n, key) !== null) {
    return null;
  }
  const home = homeBlock(file, n);
  const text = applyEdits(file.lines, settingEdits(file, home, key, value));
  return keepLater ? keepNextBlock(file, text, home.index, key) : text;
}

// Removes level n's own lines for a setting, so it takes it over again.
export function inheritSetting(file, n, key, keepLater) {
  const home = homeBlock(file, n);
  if (home === null) {
    return null;
  }
  const own = ownStatements(home, key);
  if (own.length === 0 || own.some((s) => !s.whole)) {
    return null;
  }
  const text = applyEdits(file.lines, own.map((s) => ({ at: s.line, remove: 1 })));
  return keepLater ? keepNextBlock(file, text, home.index, key) : text;
}

// Names stage s (0 for the first): its last nombre line rewritten, or a new
// one after the "nivel" line of its first level; an empty name removes them.
export function setStageName(file, stage, name) {
  const statements = file.nameStatements[stage] || [];
  if (statements.some((s) => !s.whole)) {
    return null;
  }
  if (name === '') {
    return applyEdits(file.lines, statements.map((s) => ({ at: s.line, remove: 1 })));
  }
  if (statements.length) {
    const last = statements[statements.length - 1];
    const { indent, body, end } = lineParts(file.lines[last.line]);
    const k = STAGE_NAME.valueAt - 1;
    const separator = body.length > k ? body[k] : ' ';
    const line = indent + body.slice(0, k) + separator + name + end;
    return applyEdits(file.lines, [{ at: last.line, remove: 1, insert: [line] }]);
  }
  for (let n = stage * 3 + 1; n <= stage * 3 + 3; n++) {
    const home = homeBlock(file, n);
    if (home !== null && home.nivelLine >= 0) {
      const line = statementLine(lineStyle(file, home), KEYWORD.stageName, name);
      return applyEdits(file.lines, [{ at: home.nivelLine + 1, insert: [line] }]);
    }
  }
  return null;
}

function cellCharacter(code) {
  return code === EMPTY ? '.' : String(code);
}

// A row's line with some cells changed; what stands after the tenth cell stays.
function paintedRow(raw, codes, columns) {
  const { indent, body, end } = lineParts(raw);
  const cells = body.padEnd(WELL_COLUMNS, '.').split('');
  for (const column of columns) {
    cells[column] = cellCharacter(codes[column]);
  }
  return indent + cells.join('') + end;
}

// Paints cells of level n's preset: [{row, column, code}], rows counted from
// the top of the well. The block grows to the highest row painted and, when
// its top row is erased, shrinks to the highest brick left; its altura line
// follows. A later block that read its rows with this level's altura keeps
// its own, written down before it.
export function paintCells(file, n, cells) {
  if (presetProblem(file, n) !== null) {
    return null;
  }
  const home = homeBlock(file, n);
  const record = levelRecord(file, n);
  const preset = home.presets[0] || null;
  const oldHeight = preset ? preset.height : 0;
  const oldTop = WELL_ROWS - oldHeight;
  const grid = record.grid.map((row, r) => (r >= oldTop ? row.slice() : new Array(WELL_COLUMNS).fill(EMPTY)));
  const changed = new Map();
  let erasedTop = false;
  for (const { row, column, code } of cells) {
    if (grid[row][column] === code) {
      continue;
    }
    grid[row][column] = code;
    (changed.get(row) || changed.set(row, new Set()).get(row)).add(column);
    erasedTop = erasedTop || (code === EMPTY && row === oldTop);
  }
  if (changed.size === 0) {
    return null;
  }
  const highest = grid.findIndex((row) => row.some((c) => c !== EMPTY));
  const topBrick = highest < 0 ? WELL_ROWS : highest;
  let height = oldHeight;
  if (topBrick < oldTop || (erasedTop && grid[oldTop].every((c) => c === EMPTY))) {
    height = WELL_ROWS - topBrick;
  }
  const top = WELL_ROWS - height;

  const style = lineStyle(file, home);
  const rowStyle = preset && preset.rowLines.length ? lineParts(file.lines[preset.rowLines[0]]).indent : style.indent;
  const newRow = (r) => rowStyle + grid[r].map(cellCharacter).join('') + style.end;
  const heightLines = ownStatements(home, 'height').filter((s) => !preset || s.line < preset.statement.line);
  const heightLine = heightLines.length ? heightLines[heightLines.length - 1] : null;
  const edits = [];
  if (preset && height > 0) {
    const firstRowAt = preset.rowLines.length ? preset.rowLines[0] : preset.statement.line + 1;
    const added = [];
    for (let r = top; r < oldTop; r++) {
      added.push(newRow(r));
    }
    if (added.length) {
      edits.push({ at: firstRowAt, insert: added });
    }
    preset.rowLines.forEach((line, i) => {
      const r = oldTop + i;
      if (r < top) {
        edits.push({ at: line, remove: 1 });
      } else if (changed.has(r)) {
        edits.push({ at: line, remove: 1, insert: [paintedRow(file.lines[line], grid[r], changed.get(r))] });
      }
    });
    if (height !== oldHeight) {
      edits.push(heightLine
        ? { at: heightLine.line, remove: 1, insert: [withNumber(file.lines[heightLine.line], KEYWORD.height, height)] }
        : { at: preset.statement.line, insert: [statementLine(style, KEYWORD.height, height)] });
    }
  } else if (preset) {
    edits.push({ at: preset.statement.line, remove: 1 });
    preset.rowLines.forEach((line) => edits.push({ at: line, remove: 1 }));
    heightLines.forEach((s) => edits.push({ at: s.line, remove: 1 }));
  } else {
    const block = [];
    if (heightLine) {
      const line = withNumber(file.lines[heightLine.line], KEYWORD.height, height);
      edits.push({ at: heightLine.line, remove: 1, insert: [line] });
    } else {
      block.push(statementLine(style, KEYWORD.height, height));
    }
    block.push(statementLine(style, KEYWORD.presetScreen, null));
    for (let r = top; r < WELL_ROWS; r++) {
      block.push(newRow(r));
    }
    edits.push({ at: home.lastLine + 1, insert: block });
  }
  const text = applyEdits(file.lines, edits);
  return keepLaterPresets(file, text, home);
}

// The first block after this one that reads its rows with an altura from
// here or before keeps the number of rows it read.
function keepLaterPresets(before, text, home) {
  const next = before.presets.find((p) => p.statement.line > home.lastLine);
  if (!next || (next.heightSource !== null && next.heightSource.line > home.lastLine)) {
    return text;
  }
  const after = readLevelFile(text, before.encoding);
  const line = next.statement.line + after.lines.length - before.lines.length;
  const moved = after.presets.find((p) => p.statement.line === line);
  if (moved && moved.height === next.height) {
    return text;
  }
  const block = moved ? moved.statement.block : after.blocks[after.blocks.length - 1];
  const height = statementLine(lineStyle(after, block), KEYWORD.height, next.height);
  return applyEdits(after.lines, [{ at: line, insert: [height] }]);
}

// A new level after the last one, taking everything over from it.
export function addLevel(file) {
  const written = file.blocks.filter((b) => b.nivelLine >= 0 || b.statements.length > 0);
  const number = file.blocks.some((b) => b.nivelLine >= 0) ? file.lastLevel + 1 : 1;
  if (number > HIGHEST_LEVEL) {
    return null;
  }
  const last = written[written.length - 1];
  const style = last ? lineStyle(file, last) : { indent: '', upper: false, end: file.crlf ? '\r' : '' };
  const at = last ? last.lastLine + 1 : Math.min(file.endLine, file.lines.length);
  const nivel = statementLine({ ...style, indent: '' }, KEYWORD.level, number);
  return applyEdits(file.lines, [{ at, insert: [style.end, nivel] }]);
}
