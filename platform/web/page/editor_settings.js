// The level editor's settings of the selected level: each with its keyword, its range and where its value comes from, and the stage name.
import {
  DEFAULTS, KEYWORD, NAME_CHARACTERS, NUMBER_SETTINGS, homeBlock, inheritSetting, levelRecord, presetProblem,
  setSetting, setStageName, settingProblem,
} from './level_file.js';
import { CLOSING_NAME, closingLevel, shownStageName } from './editor_levels.js';
import { tileCanvas } from './editor_well.js';
import { $, actions, el, state } from './editor_state.js';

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
const KEYWORD_OF = new Map([...NUMBER_SETTINGS.map((s) => [s.key, s.keyword]),
  ['pieceSet', `${KEYWORD.tetrisPieces} / ${KEYWORD.zaldorPieces}`]]);

// What the designer typed that the file cannot take, by setting, until the
// next change or level: shown beside the field, which keeps the level's value.
const typedProblems = new Map();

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

export function setUpSettings() {
  const fields = $('fields');
  const nameInput = el('input', { type: 'text', id: 'field-name', maxLength: 40 });
  const nameBox = el('div', { className: 'setting', id: 'setting-name' },
    el('label', { htmlFor: 'field-name', textContent: 'Stage name' }),
    el('div', { className: 'row' }, nameInput,
      el('span', { className: 'range', textContent: `${KEYWORD.stageName}, up to ${NAME_CHARACTERS} characters` })),
    el('div', { className: 'source' }), el('div', { className: 'problem' }));
  nameInput.addEventListener('change', () => {
    const stage = Math.floor((state.level - 1) / 3);
    actions.edit(setStageName(state.file, stage, nameInput.value), 'name this stage');
  });
  fields.append(nameBox);

  for (const field of FIELDS) {
    const range = RANGES.get(field.key);
    const input = field.key === 'pieceSet'
      ? el('select', { id: 'field-pieceSet' },
        el('option', { value: KEYWORD.tetrisPieces, textContent: `4 bricks (${KEYWORD.tetrisPieces})` }),
        el('option', { value: KEYWORD.zaldorPieces,
          textContent: `5 bricks and the mirror key (${KEYWORD.zaldorPieces})` }))
      : el('input', { type: 'number', id: `field-${field.key}`, min: range.min, max: range.max, step: 1 });
    const inherit = el('button', { type: 'button', className: 'inherit', textContent: 'take over',
      title: 'Remove this level\'s own line, so the level takes the setting over from the one before' });
    const box = el('div', { className: 'setting' },
      el('label', { htmlFor: input.id, textContent: field.label }),
      el('div', { className: 'row' }, input,
        el('span', { className: 'range',
          textContent: KEYWORD_OF.get(field.key) + (range ? `, ${range.min} to ${range.max}` : '') }),
        inherit),
      field.note ? el('div', { className: 'source note-text', textContent: field.note }) : '',
      el('div', { className: 'source' }), el('div', { className: 'problem', id: `problem-${field.key}` }));
    box.dataset.key = field.key;
    input.setAttribute('aria-describedby', `problem-${field.key}`);
    if (field.key === 'background') {
      box.append(el('div', { id: 'backgrounds' }));
    }
    input.addEventListener('change', () => {
      const value = field.key === 'pieceSet' ? input.value : input.value.trim();
      typedProblems.delete(field.key);
      if (field.key !== 'pieceSet' && !/^[-+]?\d+$/.test(value)) {
        // The file takes whole numbers only: say so, and show what the level keeps.
        const typed = input.validity.badInput ? 'What was typed' : value === '' ? 'An empty field' : `"${value}"`;
        typedProblems.set(field.key, `${typed} is not a whole number: ` +
          `${range.keyword} takes a whole number from ${range.min} to ${range.max}. The level keeps its value.`);
        input.blur();
        renderSettings();
        return;
      }
      actions.edit(setSetting(state.file, state.level, field.key, field.key === 'pieceSet' ? value : Number(value),
        $('keep-later').checked), `change ${field.label.toLowerCase()}`);
    });
    inherit.addEventListener('click', () => {
      actions.edit(inheritSetting(state.file, state.level, field.key, $('keep-later').checked), 'take the setting over');
    });
    fields.append(box);
  }
}

// The strip of background tiles to pick from.
export function buildBackgrounds() {
  const [, , , , , backgrounds] = state.layout;
  const strip = $('backgrounds');
  for (let i = 0; i < backgrounds; i++) {
    const button = el('button', { type: 'button', title: `${KEYWORD.background} ${i}` }, tileCanvas(i));
    button.setAttribute('aria-label', `Background ${i}`);
    button.dataset.background = i;
    button.addEventListener('click', () => {
      if (!button.disabled) {
        actions.edit(setSetting(state.file, state.level, 'background', i, $('keep-later').checked),
          'change the background');
      }
    });
    strip.append(button);
  }
}

// A typed value the file cannot take is forgotten once anything else changes.
export function forgetTypedProblems() {
  typedProblems.clear();
}

function closingValue(key) {
  return { lines: 0, speed: 0, acceleration: 5, background: 0, elevator: 5, defects: 20,
    pieceSet: KEYWORD.zaldorPieces }[key] ??
    DEFAULTS[key];
}

// Whether the selected level's settings can be edited.
function levelEditable() {
  const n = state.level;
  const file = state.file;
  return file !== null && n !== closingLevel() && !state.disagreeing.has(n) && homeBlock(file, n) !== null;
}

export function renderSettings() {
  const n = state.level;
  const file = state.file;
  const closing = closingLevel();
  const stage = Math.floor((n - 1) / 3);
  const shownName = shownStageName(stage);
  $('level-title').textContent = `Level ${n}` + (n === closing ? ' (closing)' : '') + `, stage ${stage + 1}` +
    (shownName ? `  ${shownName}` : '');
  const editable = levelEditable();
  let note;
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
    const typed = typedProblems.get(key);
    box.querySelector('.problem').textContent = [typed, problem, ...messages].filter(Boolean).join('\n');
    const invalid = messages.length > 0 || typed !== undefined;
    box.classList.toggle('invalid', invalid);
    input.setAttribute('aria-invalid', String(invalid));
  }
  for (const button of $('backgrounds').children) {
    button.classList.toggle('selected', Number(button.dataset.background) === (record ? record.values.background : 0));
    button.setAttribute('aria-pressed', String(Number(button.dataset.background) === (record ? record.values.background : 0)));
    button.disabled = !editable || settingProblem(file, n, 'background') !== null;
  }
  renderPresetNote(editable);
}

// Where the preset comes from, under the well.
function renderPresetNote(editable) {
  const n = state.level;
  const file = state.file;
  const lines = [];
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
        `${preset.statement.line + 1} (${height}). The rows follow what you draw.`);
    } else {
      lines.push('No preset: the well starts empty. Draw bricks to add one; a preset is never taken over.');
    }
  } else if (file !== null) {
    lines.push('This level\'s well cannot be drawn here; the text holds it.');
  }
  $('preset-note').textContent = lines.join('\n');
}
