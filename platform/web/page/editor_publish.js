// The level editor's "Publish…": when a board serves the editor, the file goes on it with a title, the maker's name and a clear, a game the board plays again that finishes every level.
import { $, actions, state } from './editor_state.js';

// The text the game's page plays with ?levels=editor (editor.js writes it too).
const PLAY_KEY = 'zaldor.editor.levels';
// The clear handed to the game's page with &publish=RUN: {run, seed, title, name, last}.
const PUBLISH_KEY = 'zaldor.editor.publish';
// The name last given to a board, shared with the game's page.
const NAME_KEY = 'zaldor.name';
const RUN_ID = /^[0-9a-f]{32}$/;
const SHA256 = /^[0-9a-f]{64}$/;
const UNREACHABLE = 'The board cannot be reached now: check the connection, then try again.';
// A key script larger than this is no recording of a game (the board takes 1 MB).
const MAX_SCRIPT_BYTES = 8 * 1024 * 1024;

// The run the board gave for the clear of the file: {levels, run, seed}.
// Asked again for another file, and after the board used or refused it.
let clearRun = null;
let served = false;

// A call of the board's API: its status and its JSON (null when none).
async function callBoard(method, url, json) {
  const options = { method, credentials: 'same-origin', headers: { Accept: 'application/json' } };
  if (json !== undefined) {
    options.headers['Content-Type'] = 'application/json';
    options.body = JSON.stringify(json);
  }
  const response = await fetch(url, options);
  const isJson = /^application\/json/.test(response.headers.get('Content-Type') || '');
  const body = isJson ? await response.json().catch(() => null) : null;
  return { status: response.status, body };
}

function refusal(answer) {
  return answer.body !== null && typeof answer.body.error === 'string' ? answer.body.error
    : `The board answered with an error (${answer.status}); try again later.`;
}

async function sha256(text) {
  const sum = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(text));
  return Array.from(new Uint8Array(sum), (b) => b.toString(16).padStart(2, '0')).join('');
}

function say(text, published) {
  $('publish-said').textContent = text;
  $('publish-done').hidden = !published;
  if (published) {
    $('publish-open').href = `index.html?levels=${published}`;
  }
}

function remember(key, value) {
  try {
    localStorage.setItem(key, value);
    return true;
  } catch (e) {
    return false;
  }
}

// The file as the board takes it: its text, which it keeps as UTF-8.
function fileText() {
  actions.flushText();
  return state.doc.big ? null : state.doc.text;
}

// The run of the clear of text: the one given before for the same file,
// or a new one; {published: SHA256} when the board has the file already;
// {refused: sentence} otherwise.
async function runFor(text) {
  const levels = await sha256(text);
  if (clearRun !== null && clearRun.levels === levels) {
    return clearRun;
  }
  const answer = await callBoard('POST', 'api/runs', { levels, publish: true });
  const got = answer.body;
  if (answer.status === 201 && got !== null && RUN_ID.test(got.run) && Number.isInteger(got.seed)) {
    clearRun = { levels, run: got.run, seed: got.seed };
    return clearRun;
  }
  if (answer.status === 200 && got !== null && SHA256.test(got.levels)) {
    return { published: got.levels };
  }
  return { refused: refusal(answer) };
}

function lastLevel() {
  return state.check.closingLevel - 1;
}

// Asks the board for the clear's run, and says why there is none.
async function askRun() {
  const text = fileText();
  if (text === null) {
    say('The file is too big to publish: the board takes level files of up to 64 KB.');
    return null;
  }
  if (state.check.errors !== 0) {
    say('The game\'s loader finds errors in the file, and the board refuses such a file: mend them first.');
    return null;
  }
  remember(NAME_KEY, $('publish-name').value);
  say('Asking the board for the clear\'s seed…');
  let got;
  try {
    got = await runFor(text);
  } catch (e) {
    say(UNREACHABLE);
    return null;
  }
  if (got.published) {
    say('The board has these levels already: they stay as they are.', got.published);
    return null;
  }
  if (got.refused) {
    say(got.refused);
    return null;
  }
  return { text, run: got };
}

// "Play the clear": the game's page opens in a tab of its own on the file,
// from the title, with the run's seed; its first game over publishes.
async function playClear() {
  const asked = await askRun();
  if (asked === null) {
    return;
  }
  const { text, run } = asked;
  const handed = { run: run.run, seed: run.seed, title: $('publish-title').value, name: $('publish-name').value,
    last: lastLevel() };
  if (!remember(PLAY_KEY, text) || !remember(PUBLISH_KEY, JSON.stringify(handed))) {
    say('The file does not fit in the page\'s storage, so the game cannot open it: send a recording of the clear ' +
      'instead.');
    return;
  }
  window.open(`index.html?levels=editor&publish=${run.run}`, '_blank');
  say(`The game opens in a tab of its own with the clear's seed, ${run.seed}: play from the first level through ` +
    `level ${lastLevel()}, the last, then end the game, and publish at the game over. Played with seed ${run.seed} ` +
    'elsewhere? “Send a recording…” sends its key script instead.');
}

// "Send a recording…": a key script of a game played with the clear's
// seed (the window's --record, say) goes up with the file.
async function chooseRecording() {
  if (!$('publish-form').reportValidity()) {
    return;
  }
  const text = fileText();
  if (clearRun !== null && text !== null && clearRun.levels === await sha256(text)) {
    $('publish-file').click();
    return;
  }
  const asked = await askRun();
  if (asked !== null) {
    say(`The board gave the seed ${asked.run.seed} for the clear: play the file with it from the first level ` +
      `through level ${lastLevel()}, the last, recording the keys, then send the recording.`);
  }
}

async function sendRecording(file) {
  if (file.size > MAX_SCRIPT_BYTES) {
    say(`${file.name} is too large to be a key script: choose the recording of the clear.`);
    return;
  }
  const text = fileText();
  const run = clearRun;
  if (text === null || run === null || run.levels !== await sha256(text)) {
    say('The file changed since the board gave the clear\'s seed: choose “Send a recording…” again for a ' +
      'new one.');
    clearRun = null;
    return;
  }
  let keys;
  try {
    keys = await file.text();
  } catch (e) {
    say(`${file.name} could not be read: the browser refused it. Choose it again.`);
    return;
  }
  await publish({ title: $('publish-title').value, name: $('publish-name').value, levels: text, run: run.run, keys });
}

async function publish(levels) {
  remember(NAME_KEY, levels.name);
  say('The board is checking the levels and playing the clear again…');
  let answer;
  try {
    answer = await callBoard('POST', 'api/levels', levels);
  } catch (e) {
    say(UNREACHABLE);
    return;
  }
  const got = answer.body;
  if ((answer.status === 201 || answer.status === 200) && got !== null && SHA256.test(got.levels)) {
    clearRun = null;
    say(answer.status === 201 ? `Published: “${levels.title}” is on the board for anyone to play.`
      : 'The board has these levels already: they stay as they are.', got.levels);
    return;
  }
  // A run used, unknown or expired gives way to a new one.
  if ([404, 409, 410].includes(answer.status)) {
    clearRun = null;
  }
  say(refusal(answer));
}

// The button shows when a board serves the editor, and works when the
// file could be played.
export function renderPublish() {
  $('publish').classList.toggle('unavailable', !served);
  $('publish').disabled = !served || state.doc.big || state.check.errors !== 0;
}

export function setUpPublishing() {
  const dialog = $('publish-dialog');
  $('publish').addEventListener('click', () => {
    $('publish-name').value = $('publish-name').value || (() => {
      try {
        return localStorage.getItem(NAME_KEY) || '';
      } catch (e) {
        return '';
      }
    })();
    say('');
    dialog.showModal();
  });
  // The editor's own keys stay out of the dialog.
  dialog.addEventListener('keydown', (ev) => ev.stopPropagation());
  $('publish-form').addEventListener('submit', (ev) => {
    ev.preventDefault();
    playClear();
  });
  $('publish-recording').addEventListener('click', chooseRecording);
  $('publish-file').addEventListener('change', (ev) => {
    const file = ev.target.files[0];
    ev.target.value = '';
    if (file) {
      sendRecording(file);
    }
  });
  $('publish-close').addEventListener('click', () => dialog.close());
  // A board answers JSON here; any other server, or none, does not.
  callBoard('GET', 'api/boards').then((answer) => {
    served = answer.status === 200 && answer.body !== null && Array.isArray(answer.body.boards);
    renderPublish();
  }, () => {});
}
