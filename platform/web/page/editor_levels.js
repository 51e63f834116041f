// The level editor's list of stages and levels, and what is done to whole levels: add, duplicate, insert, delete, move up or down.
import { HIGHEST_LEVEL, addLevel, homeBlock } from './level_file.js';
import { deleteLevel, duplicateLevel, insertLevel, moveLevel, orderProblem } from './level_order.js';
import { $, actions, el, state } from './editor_state.js';

// The name the game's card shows for the closing level's stage, whatever the file says.
export const CLOSING_NAME = 'LAST STAGE ';

export function closingLevel() {
  return state.file ? state.file.lastLevel + 1 : state.check.closingLevel;
}

export function shownStageName(stage) {
  if (stage === Math.floor(closingLevel() / 3)) {
    return CLOSING_NAME;
  }
  const entry = state.file && state.file.stageNames[stage];
  return entry ? entry.name : '';
}

// What each button does to the selected level, the level selected after it, and its title.
const LEVEL_ACTIONS = [
  { id: 'duplicate', label: 'Duplicate', run: (file, n) => duplicateLevel(file, n), then: (n) => n + 1,
    title: 'A copy of this level right after it' },
  { id: 'insert', label: 'Insert', run: (file, n) => insertLevel(file, n), then: (n) => n,
    title: 'A new level in this one\'s place, taking everything over from the level before; this one moves down' },
  { id: 'delete', label: 'Delete', run: (file, n) => deleteLevel(file, n), then: (n) => n,
    title: 'Removes this level; the levels after it move up one' },
  { id: 'up', label: 'Move up', run: (file, n) => moveLevel(file, n, -1), then: (n) => n - 1,
    title: 'Swaps this level with the one before' },
  { id: 'down', label: 'Move down', run: (file, n) => moveLevel(file, n, 1), then: (n) => n + 1,
    title: 'Swaps this level with the one after' },
];

export function setUpLevels() {
  $('list').addEventListener('click', (ev) => {
    const button = ev.target.closest('button[data-level]');
    if (button) {
      actions.selectLevel(Number(button.dataset.level), true);
    }
  });
  const bar = $('level-tools');
  for (const a of LEVEL_ACTIONS) {
    const button = el('button', { type: 'button', textContent: a.label, title: a.title });
    button.dataset.levelAction = a.id;
    button.addEventListener('click', () => {
      actions.flushText();
      const n = state.level;
      const text = a.run(state.file, n);
      if (text === null) {
        actions.setStatus(`Cannot ${a.label.toLowerCase()} level ${n} here.`);
        return;
      }
      state.level = a.then(n);
      actions.edit(text, `${a.label.toLowerCase()} level ${n}`);
    });
    bar.append(button);
  }
  $('add-level').addEventListener('click', () => {
    actions.flushText();
    const text = addLevel(state.file);
    const next = state.file.lastLevel + 1;
    if (text !== null) {
      state.level = next;
    }
    actions.edit(text, 'add a level');
  });
}

export function renderLevels() {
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
      if (n === state.level) {
        button.setAttribute('aria-current', 'true');
      }
      button.classList.toggle('unwritten', state.file !== null && !written && n !== closing);
      if (faulty.has(n)) {
        button.append(el('span', { className: 'mark', textContent: '!', title: 'the loader reports a fault here' }));
      }
      items.push(button);
    }
  }
  $('list').replaceChildren(...items);
  renderLevelTools();
}

function renderLevelTools() {
  const file = state.file;
  const n = state.level;
  const problem = file === null ? 'the file is too big to edit here' : orderProblem(file);
  const last = file ? file.lastLevel : 0;
  const possible = { duplicate: last < HIGHEST_LEVEL, insert: last < HIGHEST_LEVEL, delete: last > 1, up: n > 1,
    down: n < last };
  for (const button of $('level-tools').querySelectorAll('button')) {
    button.disabled = problem !== null || n > last || !possible[button.dataset.levelAction];
  }
  $('level-tools-note').textContent = problem === null ? ''
    : `Levels are moved about in the text here: ${problem}.`;
  $('add-level').disabled = !file || addLevel(file) === null;
}
