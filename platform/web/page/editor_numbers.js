// The level editor's numbers of the selected level as the game plays it: its speed over the landings, its preset once set up, its elevator, and whether its first piece has room.
import { levelNumbers } from './editor_loader.js';
import { $, el, state } from './editor_state.js';

// The speeds come from a hundred landings played by the game's own code:
// kept by the settings they depend on, so painting never waits for them.
const speeds = new Map();

function speedKey(n) {
  const m = state.editor;
  const at = m._editor_level_record(n) / 4;
  const record = m.HEAP32.subarray(at, at + 10);
  // elevador, freqelevador, velocidad, juego, aceleracion
  return [1, 2, 6, 8, 9].map((i) => record[i]).join(' ');
}

// What the game makes of level n, as the loader read it.
function numbersOf(n) {
  const key = speedKey(n);
  const known = speeds.get(key);
  const numbers = levelNumbers(n, known === undefined);
  if (known === undefined) {
    speeds.set(key, numbers);
    return numbers;
  }
  return { ...known, ...Object.fromEntries(['presetRows', 'removedRows', 'startRows', 'pieceKinds', 'blockedKinds']
    .map((name) => [name, numbers[name]])) };
}

function plural(count, one, many = `${one}s`) {
  return `${count} ${count === 1 ? one : many}`;
}

function rowsPerSecond(ms) {
  const rate = 1000 / ms;
  return rate >= 100 ? String(Math.round(rate)) : rate.toFixed(rate >= 10 ? 1 : 2);
}

function duration(ms) {
  const seconds = Math.round(ms / 1000);
  return seconds < 60 ? `${seconds} s` : `${Math.floor(seconds / 60)} min ${String(seconds % 60).padStart(2, '0')} s`;
}

// The warning for a level whose first piece may find no room, or ''.
function entryWarning(numbers) {
  const { pieceKinds, blockedKinds } = numbers;
  if (blockedKinds === 0) {
    return '';
  }
  if (blockedKinds === pieceKinds) {
    return `The game cannot start this level: none of its ${pieceKinds} pieces has room where pieces enter ` +
      '(columns 2 to 7 of the top rows), so the game is over at once.';
  }
  return `${blockedKinds} of the level's ${pieceKinds} pieces have no room where pieces enter (columns 2 to 7 of ` +
    'the top rows): when one of them comes first, the game is over at once.';
}

export function renderNumbers() {
  const box = $('numbers');
  const warning = $('start-warning');
  if (!state.check || state.check.errors < 0) {
    box.replaceChildren(el('p', { className: 'note', textContent: 'The loader could not read the file.' }));
    warning.textContent = '';
    return;
  }
  const numbers = numbersOf(state.level);
  const table = el('table', {},
    el('caption', { textContent: 'Speed, with no clear (each clear slows it down again)' }),
    el('thead', {}, el('tr', {}, el('th', { scope: 'col', textContent: 'landings' }),
      el('th', { scope: 'col', textContent: 'rows a second' }), el('th', { scope: 'col', textContent: 'a row every' }))));
  const body = el('tbody');
  for (const [label, speedName, msName] of [['at the start', 'startSpeed', 'startRowMs'], ['after 10', 'speed10', 'rowMs10'],
    ['after 50', 'speed50', 'rowMs50'], ['after 100', 'speed100', 'rowMs100']]) {
    const row = el('tr', {}, el('th', { scope: 'row', textContent: label }),
      el('td', { textContent: rowsPerSecond(numbers[msName]) }), el('td', { textContent: `${numbers[msName]} ms` }));
    row.dataset.speed = numbers[speedName];
    body.append(row);
  }
  table.append(body);

  const preset = numbers.presetRows === 0 ? 'No preset: the well starts empty.'
    : `The preset fills ${plural(numbers.presetRows, 'row')}; the set-up removes ` +
      `${numbers.removedRows === 0 ? 'no full row' : plural(numbers.removedRows, 'full row')}, leaving bricks in ` +
      `${plural(numbers.startRows, 'row')}.`;
  const elevator = numbers.elevatorLandings === 0 ? 'Elevator off.'
    : `The elevator's first push comes after ${plural(numbers.elevatorLandings, 'landing')} without a clear: ` +
      `${duration(numbers.elevatorMs)} of untouched falls through an empty well.`;
  const text = entryWarning(numbers);
  const entry = text || `All ${numbers.pieceKinds} pieces of the set have room where they enter.`;
  box.replaceChildren(table,
    el('p', { id: 'number-preset', textContent: preset }),
    el('p', { id: 'number-elevator', textContent: elevator }),
    el('p', { id: 'number-entry', className: text ? 'warning' : '', textContent: entry }));
  warning.textContent = text;
  warning.hidden = text === '';
}
