// The page around the game: what the address asks for, the picture fitted to the window, keys and touch buttons, Web Audio, recordings and replays, and a plain word when the game cannot go on.
'use strict';

var Module = (function () {
  const body = document.body;
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const picture = new ImageData(640, 350);
  const bar = document.getElementById('bar');
  const hint = document.getElementById('hint');
  const sign = document.getElementById('sign');
  const message = document.getElementById('message');
  const messageText = document.getElementById('message-text');
  const pauseButton = document.getElementById('pause');
  const fullScreenButton = document.getElementById('full-screen');
  const scalingButton = document.getElementById('scaling');
  const recordingButton = document.getElementById('recording');
  const replayButton = document.getElementById('replay');
  const scriptFile = document.getElementById('script-file');

  // The page's storage. The level editor leaves the text of the levels.dat
  // to play under EDITOR_LEVELS and opens this page with ?levels=editor
  // (and ?level=N to start at level N). The recording of the last game
  // played stays under RECORDING until the next game starts. A key script
  // to replay waits under REPLAY (and its file's name under REPLAY_NAME) in
  // the tab's session while the page reloads to play it. FILL says whether
  // the player chose to fill the screen rather than keep whole pixels.
  const EDITOR_LEVELS = 'zaldor.editor.levels';
  const RECORDING = 'zaldor.recording';
  const REPLAY = 'zaldor.replay';
  const REPLAY_NAME = 'zaldor.replay.name';
  const FILL = 'zaldor.fill';
  // Where the page's file system keeps what it hands the game.
  const RECORDING_FILE = '/recording.txt';
  const REPLAY_FILE = '/replay.txt';
  const LEVELS_FILE = '/levels.dat';
  // A key script larger than this is no recording of a game.
  const MAX_SCRIPT_BYTES = 8 * 1024 * 1024;

  // What a test (or a curious player) may look at from the console.
  const state = { firstPicture: null, ended: false, failure: null, phase: 'menu', events: [] };
  window.zaldor = state;

  let running = false;     // the game is loading or playing: it has neither ended nor failed
  let opened = false;      // the game has opened its display: it takes keys
  let failed = false;

  function playing() {
    return running && opened;
  }

  // Tells the player, in a box over the page, as plain text whatever it holds.
  function say(text, failure) {
    messageText.textContent = text;
    message.classList.toggle('failure', failure);
    message.hidden = false;
  }

  // A word about a file while the game goes on is put away by a click or touch.
  message.addEventListener('click', function () {
    if (running) {
      message.hidden = true;
    }
  });

  function stopGame() {
    running = false;
    state.ended = true;
    closeAudio();
    clearInterval(keepTimer);
  }

  // The game cannot start, or stopped where it should not have.
  function fail(text) {
    if (failed) {
      return;
    }
    failed = true;
    state.failure = text;
    keepRecording();
    stopGame();
    say(text, true);
  }

  // Text from outside (the address, a file), cut short for a message.
  function quoted(text) {
    const shown = text.length > 60 ? text.slice(0, 60) + '…' : text;
    return '“' + shown + '”';
  }

  // What the address asks for: ?seed=N plays the game of that seed,
  // ?level=N starts the first game at level N, ?levels=editor plays the
  // level editor's file, ?replay plays back the key script loaded with the
  // replay button. Each value is checked here, so a bad one is one line on
  // the page and the game does not start.
  const query = new URLSearchParams(location.search);
  const args = [];
  const filesToWrite = [];
  let problem = null;
  const seed = query.get('seed');
  if (seed !== null) {
    if (/^[0-9]{1,5}$/.test(seed) && Number(seed) <= 65535) {
      args.push('--seed', String(Number(seed)));
    } else {
      problem = `The address asks for the seed ${quoted(seed)}, but a seed is a whole number from 0 to 65535.`;
    }
  }
  const level = query.get('level');
  if (level !== null && problem === null) {
    if (/^[0-9]{1,3}$/.test(level) && Number(level) >= 1 && Number(level) <= 255) {
      args.push('--level', String(Number(level)));
    } else {
      problem = `The address asks for the level ${quoted(level)}, but a level is a whole number from 1 to the closing level.`;
    }
  }
  const levels = query.get('levels');
  if (levels !== null && problem === null) {
    const text = levels === 'editor' ? localStorage.getItem(EDITOR_LEVELS) : null;
    if (levels !== 'editor') {
      problem = `The address asks for the levels ${quoted(levels)}, but the only other levels the page plays are the editor's (?levels=editor).`;
    } else if (text === null) {
      problem = 'The address asks for the level editor\'s levels, but the editor has left none in this browser: open the page from the editor.';
    } else {
      filesToWrite.push([LEVELS_FILE, text]);
    }
  }
  const replaying = query.has('replay');
  let replayName = '';
  if (replaying && problem === null) {
    const script = sessionStorage.getItem(REPLAY);
    replayName = sessionStorage.getItem(REPLAY_NAME) || 'the key script';
    if (script === null) {
      problem = 'There is nothing to replay in this tab: load a key script with “replay a key script”.';
    } else {
      filesToWrite.push([REPLAY_FILE, script]);
      args.push('--keys', REPLAY_FILE);
    }
  }
  if (!replaying) {
    args.push('--record', RECORDING_FILE);
  }

  // The picture: whole device pixels for each of its pixels when the box
  // holds it at least once over, each pixel as near the shape it had on the
  // 4:3 monitors it was made for (1.37 times as tall as wide) as the box
  // allows, and never wider than tall nor more than twice as tall; otherwise,
  // or when the player asks to fill the screen, the largest 4:3 that fits.
  const PIXEL_SHAPE = 480 / 350;
  let fill = localStorage.getItem(FILL) === '1';

  function pictureSize(boxWidth, boxHeight) {
    const ratio = window.devicePixelRatio || 1;
    if (!fill && boxWidth >= 640 && boxHeight >= 350) {
      const width = Math.floor(boxWidth * ratio);
      const height = Math.floor(boxHeight * ratio);
      for (let down = Math.floor(height / 350); down >= 1; down--) {
        let best = 0;
        for (let across = Math.ceil(down / 2); across <= down && across * 640 <= width; across++) {
          if (best === 0 || Math.abs(Math.log(down / across / PIXEL_SHAPE)) < Math.abs(Math.log(down / best / PIXEL_SHAPE))) {
            best = across;
          }
        }
        if (best > 0) {
          return { width: (640 * best) / ratio, height: (350 * down) / ratio };
        }
      }
    }
    let width = Math.min(boxWidth, (boxHeight * 4) / 3);
    width = Math.max(Math.floor(width * ratio), 160) / ratio;
    return { width, height: Math.floor((width * 3 * ratio) / 4) / ratio };
  }

  // Room the buttons keep beside or below the picture on a touch screen.
  const PAD_WIDTH = 140;
  const PAD_HEIGHT = 210;

  function fit() {
    const touch = body.classList.contains('touch');
    const portrait = window.innerHeight >= window.innerWidth;
    body.classList.toggle('portrait', touch && portrait);
    body.classList.toggle('landscape', touch && !portrait);
    let boxWidth = window.innerWidth;
    let boxHeight = window.innerHeight - bar.offsetHeight - hint.offsetHeight;
    if (touch && portrait) {
      boxHeight = window.innerHeight - bar.offsetHeight - PAD_HEIGHT;
    } else if (touch) {
      boxWidth = window.innerWidth - 2 * PAD_WIDTH;
      boxHeight = window.innerHeight;
    }
    const size = pictureSize(Math.max(boxWidth, 160), Math.max(boxHeight, 120));
    canvas.style.width = size.width + 'px';
    canvas.style.height = size.height + 'px';
  }
  window.addEventListener('resize', fit);

  scalingButton.addEventListener('click', function () {
    fill = !fill;
    try {
      localStorage.setItem(FILL, fill ? '1' : '0');
    } catch (e) {
      // A browser that keeps nothing still scales as asked for this visit.
    }
    scalingButton.textContent = fill ? 'whole pixels' : 'fill the screen';
    scalingButton.blur();
    fit();
  });
  scalingButton.textContent = fill ? 'whole pixels' : 'fill the screen';

  if (document.fullscreenEnabled) {
    fullScreenButton.hidden = false;
    fullScreenButton.addEventListener('click', function () {
      if (document.fullscreenElement) {
        document.exitFullscreen().catch(function () {});
      } else {
        document.documentElement.requestFullscreen({ navigationUI: 'hide' }).catch(function () {});
      }
      fullScreenButton.blur();
    });
    document.addEventListener('fullscreenchange', function () {
      fullScreenButton.textContent = document.fullscreenElement ? 'leave full screen' : 'full screen';
    });
  }

  // The touch buttons show on a touch screen and hide once a keyboard is
  // used; a touch brings them back.
  function showTouch(on) {
    if (body.classList.contains('touch') !== on) {
      body.classList.toggle('touch', on);
      fit();
    }
  }

  // The speaker: one square wave whose frequency and loudness change at
  // times laid out on game time, so tones of a millisecond keep their length.
  const AMPLITUDE = 0.25;    // the +-8192 of a 16-bit sample
  // s ahead of the audio clock a change is laid out: the game runs once a
  // frame, so a change comes up to a frame after its game time.
  const LEAD = 0.04;
  // The speaker silent this long (ms), the audio rests: a running audio
  // clock costs the processor even in silence. The next tone wakes it, and
  // the changes that come while it wakes are laid out together, so each
  // tone keeps its length and its distance from the next.
  const REST_AFTER_MS = 1000;
  const MAX_PENDING = 4000;
  let audio = null;
  let oscillator = null;
  let volume = null;
  let offset = null;         // audio time minus game time, in s
  let current = 0;
  let audioHeld = false;     // the game is held: the audio stops with it
  let resting = false;       // the speaker was silent a while: the audio stopped
  let waking = false;        // the audio is asked to run and has not yet
  let pending = [];          // changes [t, hz] that came meanwhile
  let restTimer = 0;
  let everRan = false;       // once the player has let it run, it may run again unasked

  function sounding() {
    return audio !== null && audio.state === 'running' && !waking;
  }

  // The state of the speaker now, dropping what was laid out ahead.
  function apply() {
    const now = audio.currentTime;
    oscillator.frequency.cancelScheduledValues(now);
    volume.gain.cancelScheduledValues(now);
    if (current > 0) {
      oscillator.frequency.setValueAtTime(current, now);
    }
    volume.gain.setValueAtTime(current > 0 ? AMPLITUDE : 0, now);
    offset = null;
  }

  function layOut(t, hz) {
    const now = audio.currentTime;
    let when = offset === null ? -1 : t / 1000 + offset;
    // Late (the game was held, or a turn of the browser ended late) or far ahead: lay out afresh.
    if (when < now + 0.005 || when > now + LEAD + 0.2) {
      offset = now + LEAD - t / 1000;
      when = now + LEAD;
    }
    if (hz > 0) {
      oscillator.frequency.setValueAtTime(hz, when);
    }
    volume.gain.setValueAtTime(hz > 0 ? AMPLITUDE : 0, when);
  }

  // Runs the audio when the game is not held and the speaker is not resting,
  // stops it otherwise.
  function runAudio() {
    if (audio === null) {
      return;
    }
    const wanted = !audioHeld && !resting;
    if (wanted && audio.state !== 'running' && !waking) {
      waking = true;
      audio.resume().then(function () {
        waking = false;
        everRan = true;
        if (audio === null) {
          return;
        }
        if (pending.length === 0) {
          apply();
        } else {
          const now = audio.currentTime;
          oscillator.frequency.cancelScheduledValues(now);
          volume.gain.cancelScheduledValues(now);
          volume.gain.setValueAtTime(0, now);
          offset = null;
          for (const [t, hz] of pending) {
            layOut(t, hz);
          }
        }
        pending = [];
        restSoon();
      }, function () {
        waking = false;
      });
    } else if (!wanted && audio.state === 'running') {
      pending = [];
      audio.suspend().catch(function () {});
    }
  }

  function restSoon() {
    clearTimeout(restTimer);
    if (current === 0) {
      restTimer = setTimeout(function () {
        if (current === 0 && audio !== null) {
          resting = true;
          runAudio();
        }
      }, REST_AFTER_MS);
    }
  }

  // Browsers keep audio suspended until the player does something.
  function wakeAudio() {
    if (audio === null) {
      const AudioContext = window.AudioContext || window.webkitAudioContext;
      if (!AudioContext) {
        return;
      }
      try {
        audio = new AudioContext();
      } catch (e) {
        return;
      }
      oscillator = audio.createOscillator();
      oscillator.type = 'square';
      volume = audio.createGain();
      volume.gain.value = 0;
      oscillator.connect(volume).connect(audio.destination);
      oscillator.start();
      if (audio.state === 'running') {
        everRan = true;
        restSoon();
      }
    }
    // The browser lets the audio start only while the player acts.
    if (!everRan && !audioHeld) {
      resting = false;
      runAudio();
    }
  }

  // While the game is held the audio stops altogether.
  function holdAudio(held) {
    audioHeld = held;
    resting = current === 0;
    runAudio();
  }

  function closeAudio() {
    clearTimeout(restTimer);
    if (audio !== null) {
      audio.close().catch(function () {});
      audio = null;
    }
  }

  function tone(t, hz) {
    current = hz;
    if (audio === null || audioHeld) {
      return;
    }
    if (sounding()) {
      layOut(t, hz);
      restSoon();
      return;
    }
    // Silence needs no waking; a long wait for the audio keeps the latest changes.
    if (resting && hz === 0) {
      return;
    }
    if (pending.length >= MAX_PENDING) {
      pending.shift();
    }
    pending.push([t, hz]);
    if (resting) {
      resting = false;
      runAudio();
    }
  }

  // The browser's turn while the game waits: it ends at its time, or at
  // once when the player does something the game must see.
  let wakeGame = null;
  let turnTimer = 0;

  function wait(ms, wake) {
    wakeGame = wake;
    if (ms >= 0) {
      turnTimer = setTimeout(endTurn, Math.ceil(ms));
    }
  }

  function endTurn() {
    if (wakeGame !== null && !failed) {
      clearTimeout(turnTimer);
      const wake = wakeGame;
      wakeGame = null;
      wake();
    }
  }

  let hidden = document.hidden;
  let away = false;
  function focus() {
    if (playing()) {
      Module._web_focus(!hidden && !away ? 1 : 0);
      endTurn();
    }
  }
  document.addEventListener('visibilitychange', function () {
    hidden = document.hidden;
    focus();
    if (hidden) {
      keepRecording();
    }
  });
  window.addEventListener('blur', function () { away = true; focus(); });
  window.addEventListener('focus', function () { away = false; focus(); });

  window.addEventListener('keydown', function (ev) {
    showTouch(false);
    if (!playing()) {
      return;
    }
    wakeAudio();
    // The browser keeps its shortcuts.
    if (ev.ctrlKey || ev.metaKey || (ev.altKey && !ev.getModifierState('AltGraph'))) {
      return;
    }
    if (Module.ccall('web_key', 'number', ['string', 'string'], [ev.key, ev.code])) {
      ev.preventDefault();
    }
    endTurn();
  });

  // A touch button sends its key, named as key scripts name it, into the
  // same queue as the keyboard's; the moves repeat while held, as keys do.
  const REPEAT_AFTER_MS = 300;
  const REPEAT_EVERY_MS = 70;

  function press(button) {
    if (!playing() || replaying) {
      return;
    }
    wakeAudio();
    Module.ccall('web_press', 'number', ['string'], [button.dataset.key]);
    endTurn();
  }

  for (const button of document.querySelectorAll('.pad button')) {
    let repeat = 0;
    const release = function () {
      clearTimeout(repeat);
      clearInterval(repeat);
      button.classList.remove('down');
    };
    button.addEventListener('pointerdown', function (ev) {
      // No focus, no emulated mouse, no double-tap zoom: just the key.
      ev.preventDefault();
      button.classList.add('down');
      press(button);
      if (button.hasAttribute('data-repeat')) {
        repeat = setTimeout(function () {
          repeat = setInterval(function () { press(button); }, REPEAT_EVERY_MS);
        }, REPEAT_AFTER_MS);
      }
    });
    button.addEventListener('pointerup', release);
    button.addEventListener('pointercancel', release);
    button.addEventListener('pointerleave', release);
    button.addEventListener('contextmenu', function (ev) { ev.preventDefault(); });
  }
  window.addEventListener('touchstart', function () { showTouch(true); }, { passive: true });

  pauseButton.addEventListener('click', function () {
    pauseButton.blur();
    if (playing()) {
      Module._web_pause();
      endTurn();
    }
  });

  // The game's keys and sound as the settings' text gives them ("left = 4"):
  // the touch buttons send them and the hint names them.
  const keys = { 'rotate-left': '5', 'rotate-right': '9', right: '6', left: '4', down: '2', 'sound-key': 's', quit: 'q', mirror: '8' };
  // While they stand, the game takes the arrows for the keypad's digits.
  const defaultKeys = JSON.stringify(keys);

  function showKeys() {
    for (const button of document.querySelectorAll('[data-setting]')) {
      button.dataset.key = keys[button.dataset.setting];
    }
    if (replaying) {
      hint.textContent = `Replaying ${quoted(replayName)}: the keys are the script's until it ends. Pause pauses.`;
      return;
    }
    hint.textContent = `space play · 1-9 stage · k keys · ${keys.left} ${keys.right} move · ` +
      `${keys['rotate-left']} ${keys['rotate-right']} rotate · ${keys.down} down · ${keys.mirror} mirror · ` +
      `${keys['sound-key']} sound · ${keys.quit} end · Pause pauses` +
      (JSON.stringify(keys) === defaultKeys ? ' · the arrows play as 4 6 2 5' : '');
  }

  function settings(text) {
    for (const line of text.split('\n')) {
      const m = /^([a-z-]+) = (.+)$/.exec(line);
      if (m !== null && Object.prototype.hasOwnProperty.call(keys, m[1])) {
        keys[m[1]] = m[2];
      }
    }
    showKeys();
    fit();
  }

  // Where the game is, from the events it reports: the menu with its stage
  // digits, or a game with its play keys.
  const MAX_EVENTS = 5000;
  let gameStarted = false;

  function setPhase(phase) {
    state.phase = phase;
    body.dataset.phase = phase;
  }

  function event(t, ev, fields) {
    const e = JSON.parse(`{"t":${t},"ev":"${ev}"${fields}}`);
    if (state.events.length < MAX_EVENTS) {
      state.events.push(e);
    }
    if (replaying) {
      return;
    }
    if (ev === 'menu') {
      if (e.code === 1) {
        setPhase('menu');
      } else if (e.code !== -1) {
        setPhase('game');
        startOfGame();
      }
    } else if (ev === 'level') {
      setPhase('game');
      startOfGame();
    } else if (ev === 'records') {
      setPhase('menu');
    }
  }

  // The recording: every key the game reads, as a key script. The last
  // game's is kept in the page's storage, so a reload does not lose it;
  // a new game's replaces it.
  let keepTimer = 0;
  let keptLength = -1;

  function currentRecording() {
    if (playing()) {
      Module._web_flush();
    }
    return Module.FS.readFile(RECORDING_FILE, { encoding: 'utf8' });
  }

  function keepRecording() {
    if (!gameStarted) {
      return;
    }
    try {
      if (playing()) {
        Module._web_flush();
      }
      // Only what grew is read again: the game writes to it only as it reads keys.
      const length = Module.FS.stat(RECORDING_FILE).size;
      if (length !== keptLength) {
        localStorage.setItem(RECORDING, Module.FS.readFile(RECORDING_FILE, { encoding: 'utf8' }));
        keptLength = length;
      }
    } catch (e) {
      // Storage full or refused: the recording can still be downloaded now.
    }
  }

  function startOfGame() {
    if (gameStarted) {
      return;
    }
    gameStarted = true;
    recordingButton.hidden = false;
    keepRecording();
    keepTimer = setInterval(keepRecording, 1000);
  }
  window.addEventListener('pagehide', keepRecording);

  function recordingText() {
    if (gameStarted) {
      try {
        return currentRecording();
      } catch (e) {
        // The run is over and its files gone: what was kept is the same.
      }
    }
    return localStorage.getItem(RECORDING);
  }

  recordingButton.addEventListener('click', function () {
    recordingButton.blur();
    const text = recordingText();
    if (text === null) {
      return;
    }
    const seedLine = /^seed ([0-9]{1,5})\n/.exec(text);
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
    link.download = seedLine !== null ? `zaldor-recording-seed-${seedLine[1]}.txt` : 'zaldor-recording.txt';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
  });
  if (!replaying && localStorage.getItem(RECORDING) !== null) {
    recordingButton.hidden = false;
  }

  // A key script from a file replays at real speed: the page reloads with
  // the script in the tab's session, and the game plays it as the window
  // replays one (its seed is the script's).
  replayButton.addEventListener('click', function () {
    replayButton.blur();
    scriptFile.click();
  });
  scriptFile.addEventListener('change', function () {
    const file = scriptFile.files[0];
    scriptFile.value = '';
    if (!file) {
      return;
    }
    if (file.size > MAX_SCRIPT_BYTES) {
      say(`${quoted(file.name)} is too large to be a key script (over 8 MB).`, false);
      return;
    }
    file.text().then(function (text) {
      try {
        keepRecording();
        sessionStorage.setItem(REPLAY, text);
        sessionStorage.setItem(REPLAY_NAME, file.name);
      } catch (e) {
        say(`${quoted(file.name)} could not be kept for the replay: the browser refused to store it.`, false);
        return;
      }
      location.search = '?replay';
    }, function () {
      say(`${quoted(file.name)} could not be read.`, false);
    });
  });

  // The console's clear-screen sequence means nothing on the page.
  function withoutEscapes(text) {
    return text.replace(/\x1b\[[0-9;]*[A-Za-z]/g, '');
  }
  const messages = [];

  function hold(paused, held) {
    document.title = paused ? 'ZALDOR (pausa)' : 'ZALDOR';
    pauseButton.textContent = paused ? 'go on' : 'pause';
    holdAudio(held !== 0);
    sign.replaceChildren();
    if (paused) {
      const word = document.createElement('strong');
      word.textContent = 'PAUSED';
      sign.append(word, 'Press Pause, or the “go on” button, to go on.');
    } else if (held) {
      sign.textContent = 'The game waits while the page is in the background.\nClick or touch it to go on.';
    }
    sign.hidden = held === 0;
  }

  function black(d, i) {
    return (d[i] | d[i + 1] | d[i + 2]) === 0;
  }

  // bytes: the whole picture as RGBA; the rows from first on (count of
  // them) are what changed since the last paint. Without them, all changed.
  function paint(bytes, first, count) {
    const from = first === undefined ? 0 : first;
    const rows = count === undefined ? 350 : count;
    if (rows > 0 && from >= 0) {
      picture.data.set(bytes.subarray(from * 2560, (from + rows) * 2560), from * 2560);
      context.putImageData(picture, 0, 0, 0, from, 640, rows);
    }
    if (state.firstPicture === null) {
      for (let i = 0; i < bytes.length; i += 4) {
        if (!black(bytes, i)) {
          state.firstPicture = performance.now();
          break;
        }
      }
    }
  }

  // The game is over: the player quit, or the replay came to its end.
  function close() {
    keepRecording();
    stopGame();
    sign.hidden = true;
    context.fillStyle = '#000';
    context.fillRect(0, 0, canvas.width, canvas.height);
    say(replaying ? `The replay of ${quoted(replayName)} has ended. Reload the page to watch it again, ` +
      'or open it without ?replay in the address to play.' : 'ZALDOR has ended. Reload the page to play again.', false);
  }

  const FILE_PAGE = 'ZALDOR cannot start from a page opened as a file: browsers do not let such a page load ' +
    'the game\'s WebAssembly. Serve the page\'s folder with a web server (tools/web.sh serve, or any other) ' +
    'and open its http:// address.';
  const NO_WEBASSEMBLY = 'ZALDOR needs WebAssembly, which this browser lacks or has turned off. ' +
    'Open the page in a current browser, or turn WebAssembly on.';
  const NOT_LOADED = 'ZALDOR could not load its game files. Check the connection and reload the page; ' +
    'if that does not help, the page\'s files on the server are missing or damaged.';
  const STOPPED = 'ZALDOR stopped on an error and cannot go on. Reload the page to play again.';

  function problemText(what) {
    const text = String(what && what.message ? what.message : what);
    return text.length > 200 ? text.slice(0, 200) + '…' : text;
  }

  // Errors nobody caught: the game stopped where it should not have.
  window.addEventListener('error', function (ev) {
    fail(`${ready ? STOPPED : NOT_LOADED}\n(${problemText(ev.error || ev.message)})`);
  });
  window.addEventListener('unhandledrejection', function (ev) {
    fail(`${ready ? STOPPED : NOT_LOADED}\n(${problemText(ev.reason)})`);
  });

  let ready = false;
  if (location.protocol === 'file:') {
    problem = FILE_PAGE;
  } else if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    problem = NO_WEBASSEMBLY;
  }

  setPhase(replaying ? 'replay' : level !== null ? 'game' : 'menu');
  showTouch(window.matchMedia('(pointer: coarse)').matches && !replaying);
  showKeys();
  fit();

  if (problem !== null) {
    fail(problem);
  } else {
    const script = document.createElement('script');
    script.src = 'zaldor.js';
    script.onerror = function () { fail(NOT_LOADED + '\n(zaldor.js did not load)'); };
    document.body.appendChild(script);
    running = true;
  }

  if ('serviceWorker' in navigator && /^https?:$/.test(location.protocol)) {
    window.addEventListener('load', function () {
      navigator.serviceWorker.register('service_worker.js').catch(function () {
        // Without it the page still plays; it only does not work offline.
      });
    });
  }

  return {
    arguments: args,
    canvas: canvas,
    print: function (text) { console.log(text); messages.push(withoutEscapes(text)); },
    printErr: function (text) { console.warn(text); messages.push(withoutEscapes(text)); },
    preRun: [function () {
      for (const [file, text] of filesToWrite) {
        Module.FS.writeFile(file, text);
      }
    }],
    onRuntimeInitialized: function () { ready = true; },
    onAbort: function (what) {
      fail(`${ready ? STOPPED : NOT_LOADED}\n(${problemText(what)})`);
    },
    // Main's own return is lost once the game has waited; a run that fails
    // to start has not waited yet, so its status still arrives here.
    onExit: function (status) {
      if (status !== 0) {
        const advice = levels !== null ? 'Mend the level file in the editor and open the page from it again.'
          : replaying ? 'The key script cannot be played: load another.' : 'Reload the page to try again.';
        fail(`ZALDOR could not start (status ${status}).\n${messages.join('\n')}\n${advice}`);
      }
    },
    wait: wait,
    open: function () {
      opened = true;
      focus();
    },
    close: close,
    paint: paint,
    tone: tone,
    hold: hold,
    settings: settings,
    event: event,
  };
})();
