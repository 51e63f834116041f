// Whole levels moved about in the level file: duplicated, inserted, deleted, moved up or down, every level still playing as it did.
//
// A level's lines (its "nivel" line to its last statement or preset row)
// move as one piece; the comments and blank lines between levels stay where
// they stand, so a stage's heading stays before the stage. The "nivel"
// lines are renumbered. A level takes over what the level before it set, so
// after the move every level is read again and, where it would now take
// over something else, the value it played with is written into its own
// lines; a preset that read its rows with an "altura" from elsewhere gets
// its own. Stage names stay with their stages. The result is read once more
// and refused (null) unless every level plays exactly as before.
import {
  HIGHEST_LEVEL, KEYWORD, NUMBER_SETTINGS, WELL_ROWS, homeBlock, levelRecord, lineStyle, readLevelFile, setSetting,
  setStageName, statementLine, withNumber,
} from './level_file.js';

// What a level takes over from the one before: every setting but its preset's height.
const SETTING_KEYS = [...NUMBER_SETTINGS.map((s) => s.key).filter((key) => key !== 'height'), 'pieceSet'];

// Why the levels of this file cannot be moved about here, or null.
export function orderProblem(file) {
  const written = file.blocks.filter((b) => b.nivelLine >= 0);
  if (file.errorCount > 0) {
    return 'the game\'s loader reports errors in the file: mend them first';
  }
  if (written.length === 0) {
    return 'the file has no nivel line';
  }
  if (written.some((b, i) => b.level !== i + 1)) {
    return 'its levels are not written once each, in order from 1';
  }
  const first = file.blocks[0];
  if (first.nivelLine < 0 && (first.presets.length > 0 || first.statements.some((s) => s.field === 'stageName'))) {
    return 'lines before the first nivel line hold a preset or a stage name';
  }
  for (const block of written) {
    if (block.statements.some((s) => !s.whole && (s.field === 'level' || s.field === 'stageName')) ||
      block.presets.some((p) => !p.complete)) {
      return 'a level\'s lines are too long or cut short';
    }
  }
  return null;
}

// What level n plays with: its settings and its preset.
function playedAs(file, n) {
  const record = levelRecord(file, n);
  const values = {};
  for (const key of SETTING_KEYS) {
    values[key] = record.values[key];
  }
  const height = record.values.height;
  return { values, height, rows: record.grid.slice(WELL_ROWS - height).map((row) => row.join(',')) };
}

function samePlay(a, b) {
  return JSON.stringify(a) === JSON.stringify(b);
}

function stageCount(file) {
  return Math.floor(file.lastLevel / 3) + 1;
}

function stageName(file, stage) {
  const entry = file.stageNames[stage];
  return entry ? entry.name : '';
}

function isBlank(lines) {
  return lines.every((line) => line.trim() === '');
}

// The file cut into the lines before level 1, each level's own lines, the
// lines between levels and what follows the last level.
function cut(file) {
  const blocks = file.blocks.filter((b) => b.nivelLine >= 0);
  const head = file.lines.slice(0, blocks[0].nivelLine);
  const levels = blocks.map((b) => ({
    from: b.level,
    lines: file.lines.slice(b.nivelLine, b.lastLine + 1),
    names: b.statements.filter((s) => s.field === 'stageName').map((s) => s.line - b.nivelLine),
  }));
  const gaps = blocks.map((b, i) => (i === 0 ? [] : file.lines.slice(blocks[i - 1].lastLine + 1, b.nivelLine)));
  const tail = file.lines.slice(blocks[blocks.length - 1].lastLine + 1);
  return { head, levels, gaps, tail };
}

// Puts the pieces back together, every level numbered by its place; a
// level that changes stage leaves its "nombre" lines behind.
function assemble(file, { head, levels, gaps, tail }) {
  const lines = [...head];
  levels.forEach((level, i) => {
    const n = i + 1;
    const keepNames = level.from !== null && Math.floor((level.from - 1) / 3) === Math.floor((n - 1) / 3) &&
      !level.copy;
    const own = level.lines.map((line, k) => (k === 0 ? withNumber(line, KEYWORD.level, n) : line))
      .filter((line, k) => keepNames || !level.names.includes(k));
    lines.push(...gaps[i], ...own);
  });
  lines.push(...tail);
  return lines.join('\n');
}

// Writes into each level what it played with before, in order, and the
// stage names back; null when the result does not play as before.
function settle(text, encoding, targets, names) {
  let file = readLevelFile(text, encoding);
  for (let n = 1; n < targets.length; n++) {
    const target = targets[n];
    if (!target) {
      continue;
    }
    const home = homeBlock(file, n);
    const preset = home && home.presets[0];
    if (preset && preset.height !== target.height) {
      const lines = file.lines.slice();
      lines.splice(preset.statement.line, 0, statementLine(lineStyle(file, home), KEYWORD.height, target.height));
      file = readLevelFile(lines.join('\n'), encoding);
    }
    for (const key of SETTING_KEYS) {
      if (levelRecord(file, n).values[key] !== target.values[key]) {
        const edited = setSetting(file, n, key, target.values[key], false);
        if (edited === null) {
          return null;
        }
        file = readLevelFile(edited, encoding);
      }
    }
  }
  for (let stage = 0; stage < stageCount(file); stage++) {
    const wanted = names[stage] || '';
    if (stageName(file, stage) !== wanted) {
      const edited = setStageName(file, stage, wanted);
      if (edited === null) {
        return null;
      }
      file = readLevelFile(edited, encoding);
    }
  }
  const plays = targets.every((target, n) => !target || samePlay(playedAs(file, n), target));
  const named = Array.from({ length: stageCount(file) }, (_, s) => s).every((s) => stageName(file, s) === (names[s] || ''));
  return plays && named && file.errorCount === 0 ? file.lines.join('\n') : null;
}

// Rearranges the levels: order lists, for each new place, the old level
// number, or null for a new level that takes everything over from the one
// before it. The gaps between levels follow the list given.
function rearrange(file, order, gaps) {
  if (orderProblem(file) !== null || order.length < 1 || order.length > HIGHEST_LEVEL) {
    return null;
  }
  const pieces = cut(file);
  const style = lineStyle(file, file.blocks.find((b) => b.nivelLine >= 0));
  const levels = order.map((from) => (from === null || from.copy
    ? { from: from && from.copy, copy: from !== null,
      lines: from ? pieces.levels[from.copy - 1].lines : [KEYWORD.level + style.end],
      names: from ? pieces.levels[from.copy - 1].names : [] }
    : pieces.levels[from - 1]));
  const targets = [null, ...order.map((from) => (from === null ? null : playedAs(file, from.copy || from)))];
  const names = Array.from({ length: stageCount(file) }, (_, s) => stageName(file, s));
  const text = assemble(file, { head: pieces.head, levels, gaps: gaps(pieces.gaps, style.end), tail: pieces.tail });
  return settle(text, file.encoding, targets, names);
}

function levelNumbers(file) {
  return file.blocks.filter((b) => b.nivelLine >= 0).map((b) => b.level);
}

// A copy of level n right after it, its stage name left out.
export function duplicateLevel(file, n) {
  const order = levelNumbers(file);
  order.splice(n, 0, { copy: n });
  return rearrange(file, order, (gaps, end) => [...gaps.slice(0, n), [end], ...gaps.slice(n)]);
}

// A new level in place of level n, which moves down one; it takes
// everything over from the level before it.
export function insertLevel(file, n) {
  const order = levelNumbers(file);
  order.splice(n - 1, 0, null);
  return rearrange(file, order, (gaps, end) => [...gaps.slice(0, n), [end], ...gaps.slice(n)]);
}

// Level n removed; the levels after it move up one.
export function deleteLevel(file, n) {
  const order = levelNumbers(file);
  if (order.length < 2) {
    return null;
  }
  order.splice(n - 1, 1);
  return rearrange(file, order, (gaps) => {
    const kept = gaps.slice();
    if (n === gaps.length) {
      kept.pop();
    } else if (isBlank(gaps[n])) {
      kept.splice(n, 1);
    } else if (n > 1 && isBlank(gaps[n - 1])) {
      kept.splice(n - 1, 1);
    } else {
      kept.splice(n - 1, 2, [...gaps[n - 1], ...gaps[n]]);
    }
    return kept;
  });
}

// Level n swapped with the one before (step -1) or after (step 1).
export function moveLevel(file, n, step) {
  const order = levelNumbers(file);
  const other = n + step;
  if (other < 1 || other > order.length) {
    return null;
  }
  [order[n - 1], order[other - 1]] = [order[other - 1], order[n - 1]];
  return rearrange(file, order, (gaps) => gaps);
}
