// The level editor's page: a level file checked by the game's loader, drawn by its painters, edited, kept and saved; its history, its keys and its start.
import { EMPTY, decodeBytes, encodeText, readLevelFile } from './level_file.js';
import { compareWithLoader, readMessages, runCheck } from './editor_loader.js';
import { $, actions, state } from './editor_state.js';
import { editorModule } from './editor_wasm.js';
import { renderLevels, setUpLevels } from './editor_levels.js';
import { renderNumbers } from './editor_numbers.js';
import { renderPublish, setUpPublishing } from './editor_publish.js';
import { buildBackgrounds, forgetTypedProblems, renderSettings, setUpSettings } from './editor_settings.js';
import { flushText, renderMessages, renderText, scrollToLine, setUpText } from './editor_text.js';
import { TOOLS, chooseBrush, chooseTool, renderTools, setRectFilled, setUpPalette, setUpTools } from './editor_tools.js';
import {
  clearSelection, copySelection, cutSelection, dropSelection, mirrorSelection, nudgeSelection, paste, setUpSelection,
} from './editor_selection.js';
import { cutTiles, renderWells, setGrid, setUpWells, setView, setZoom, stepZoom } from './editor_well.js';
import { homeBlock } from './level_file.js';

// The work in progress, written at every change and read back when the page
// opens: {name, encoding, text, level, saved}.
const WORK_KEY = 'zaldor.editor.work';
// The text the game's page plays with ?levels=editor.
const PLAY_KEY = 'zaldor.editor.levels';
// A bigger file is checked and reported, but not edited or kept.
const EDIT_LIMIT = 1 << 20;
const HISTORY_LIMIT = 300;
const TEXT_GROUP_MS = 1000;

// What a test (or a curious designer) may look at from the console.
window.levelEditor = { ready: false, state };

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
// too but merges quick typing into one step.
function change(doc, how, options = {}) {
  state.doc = doc;
  record(how);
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
  state.selection = null;
  refresh({});
}

// An edit of the file, one step of the history: the new text, or a note
// saying why there is none.
function edit(newText, what) {
  if (newText === null || newText === undefined) {
    setStatus(`Cannot ${what} here: edit the text instead.`);
    render();
    return;
  }
  if (newText === state.doc.text) {
    render();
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

// ---- opening, saving, playing

function openBytes(bytes, name) {
  flushText();
  const doc = docFromBytes(bytes, name);
  state.savedText = doc.big ? null : doc.text;
  state.level = 1;
  state.selection = null;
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
  const link = document.createElement('a');
  link.href = url;
  link.download = doc.name || 'levels.dat';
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
  $('status').textContent = text;
}

// Checks the file with the game's loader, reads it, and shows it all.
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
  forgetTypedProblems();
  store();
  render();
  if (!options.fromText) {
    renderText(options.showChangeFrom || null);
  }
  renderMessages();
}

function render() {
  renderLevels();
  renderSettings();
  renderWells();
  renderNumbers();
  renderTools();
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
  renderPublish();
  const unsaved = !doc.big && doc.text !== state.savedText;
  $('saved-state').textContent = doc.big ? 'too big to keep in this browser'
    : !unsaved ? 'no unsaved changes'
      : state.stored ? 'unsaved, kept in this browser' : 'unsaved, and too big to keep in this browser';
  $('saved-state').classList.toggle('unsaved', unsaved || !state.stored);
}

function selectLevel(n, showItsLines) {
  flushText();
  if (n !== state.level) {
    state.selection = null;
  }
  state.level = n;
  forgetTypedProblems();
  render();
  store();
  const home = showItsLines && state.file && homeBlock(state.file, n);
  if (home && home.nivelLine >= 0) {
    scrollToLine(home.nivelLine + 1, true);
  }
}

// A narrow page shows one of the panels beside the well at a time.
function showPanel(name) {
  $('main').dataset.panel = name;
  for (const tab of document.querySelectorAll('#tabs [role="tab"]')) {
    const selected = tab.dataset.panel === name;
    tab.setAttribute('aria-selected', String(selected));
    tab.tabIndex = selected ? 0 : -1;
  }
}

Object.assign(actions, { edit, change, render, renderButtons, setStatus, flushText, selectLevel, showPanel });

// ---- keys

const KEY_ACTIONS = {
  g: () => setGrid(!state.grid),
  z: () => setZoom('fit'),
  '+': () => stepZoom(1),
  '=': () => stepZoom(1),
  '-': () => stepZoom(-1),
  v: () => setView(state.view === 'painted' ? 'start' : 'painted'),
  m: () => mirrorSelection(),
  delete: () => clearSelection(),
  backspace: () => clearSelection(),
  escape: () => dropSelection(),
};
const NUDGES = { arrowup: [-1, 0], arrowdown: [1, 0], arrowleft: [0, -1], arrowright: [0, 1] };

function onKey(ev) {
  const typing = ev.target.closest && ev.target.closest('input, textarea, select');
  const key = ev.key.toLowerCase();
  if ((ev.ctrlKey || ev.metaKey) && !ev.altKey) {
    if (key === 's') {
      ev.preventDefault();
      save();
      return;
    }
    if (typing) {
      return;
    }
    if (key === 'z' || key === 'y') {
      ev.preventDefault();
      undoOrRedo(key === 'y' || ev.shiftKey ? 1 : -1);
    } else if (key === 'c' && state.selection) {
      ev.preventDefault();
      copySelection();
    } else if (key === 'x' && state.selection) {
      ev.preventDefault();
      cutSelection();
    } else if (key === 'v' && state.clipboard) {
      ev.preventDefault();
      paste();
    }
    return;
  }
  if (typing || ev.altKey || ev.ctrlKey || ev.metaKey) {
    return;
  }
  if (/^[0-9]$/.test(ev.key)) {
    chooseBrush(Number(ev.key));
  } else if (ev.key === '.') {
    chooseBrush(EMPTY);
  } else if (key === 'r' && ev.shiftKey) {
    chooseTool('rect');
    setRectFilled(!state.rectFilled);
  } else if (TOOLS.some((t) => t.key === key)) {
    chooseTool(TOOLS.find((t) => t.key === key).tool);
  } else if (KEY_ACTIONS[key]) {
    KEY_ACTIONS[key]();
  } else if (NUDGES[key] && state.selection) {
    ev.preventDefault();
    nudgeSelection(...NUDGES[key]);
  }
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
  for (const tab of document.querySelectorAll('#tabs [role="tab"]')) {
    tab.addEventListener('click', () => showPanel(tab.dataset.panel));
  }
  document.addEventListener('keydown', onKey);

  // A file dropped anywhere on the page opens.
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

function start() {
  // Started as the modules loaded; had it failed, the page would have said why and stopped there.
  state.editor = editorModule;
  const at = state.editor._editor_layout() / 4;
  state.layout = Array.from(state.editor.HEAP32.subarray(at, at + 7));
  setUpControls();
  setUpWells();
  setUpSelection();
  setUpTools();
  setUpLevels();
  setUpSettings();
  setUpText();
  setUpPublishing();
  showPanel('settings');
  if (!restore()) {
    openCampaign();
  }
  // The tiles are the game's once its loader has read the tile file.
  cutTiles();
  setUpPalette();
  buildBackgrounds();
  for (const button of document.querySelectorAll('header button')) {
    button.disabled = false;
  }
  render();
  document.body.classList.remove('loading');
  window.levelEditor.ready = true;
  if ('serviceWorker' in navigator && /^https?:$/.test(location.protocol)) {
    navigator.serviceWorker.register('service_worker.js').catch(() => {});
  }
}

if (!window.editorFailed) {
  start();
}
