// The level editor's text view, with its line numbers, and the loader's report under it, each message linked to its line.
import { decodeBytes } from './level_file.js';
import { levelOfMessage, lineOfMessage } from './editor_loader.js';
import { $, actions, el, state } from './editor_state.js';

// Of a file too big to edit, this much is shown.
const SHOWN_OF_BIG_FILE = 64 * 1024;
// Lines of the loader's output shown one by one, linked to the text.
const LINKED_MESSAGES = 500;
// Typing waits this long before the file is read again.
const TYPING_PAUSE_MS = 250;

let textTimer = 0;

// The text beside, with the first line a change from elsewhere made brought into view.
export function renderText(before) {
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
export function scrollToLine(number, atTop = false) {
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
  actions.showPanel('text');
  textarea.focus();
  textarea.setSelectionRange(start, end);
  scrollToLine(number);
  if (level !== null && level !== state.level) {
    actions.selectLevel(level, false);
  }
}

// The loader's output as it printed it, each line naming a line of the file
// linked to it.
export function renderMessages() {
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
    const number = lineOfMessage(line);
    const level = levelOfMessage(line);
    if (number !== null || level !== null) {
      const span = el('span', { className: 'linked', textContent: line, tabIndex: 0,
        title: number !== null ? `Show line ${number}` : `Show level ${level}` });
      span.setAttribute('role', 'link');
      const go = () => {
        if (number !== null) {
          selectLine(number, level);
        } else {
          actions.selectLevel(level, false);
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
}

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
    actions.change({ ...state.doc, text }, 'text', { fromText: true });
  }
}

// Typing not yet taken into the file goes in before anything else changes it.
export function flushText() {
  if (textTimer) {
    handEdit();
  }
}

export function setUpText() {
  const textarea = $('text');
  textarea.addEventListener('input', () => {
    renderGutter();
    clearTimeout(textTimer);
    textTimer = setTimeout(handEdit, TYPING_PAUSE_MS);
  });
  textarea.addEventListener('blur', flushText);
  textarea.addEventListener('scroll', () => {
    $('gutter').scrollTop = textarea.scrollTop;
  });
}
