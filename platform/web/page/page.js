// The page around the game: what the address asks for, the picture fitted to the window, keys and touch buttons, Web Audio, recordings and replays, the score board when a board serves the page, and a plain word when the game cannot go on.
'use strict';

(function () {
  const body = document.body;
  const screenBox = document.getElementById('screen-box');
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const smooth = document.getElementById('smooth');
  const smoothContext = smooth.getContext('2d', { alpha: false });
  const hint = document.getElementById('hint');
  const sign = document.getElementById('sign');
  const note = document.getElementById('note');
  const noteText = document.getElementById('note-text');
  const noteAction = document.getElementById('note-action');
  const message = document.getElementById('message');
  const messageText = document.getElementById('message-text');
  const messageActions = document.getElementById('message-actions');
  const pauseButtons = document.querySelectorAll('#pause, .pause-button');
  const fullScreenButton = document.getElementById('full-screen');
  const scalingButton = document.getElementById('scaling');
  const recordingButton = document.getElementById('recording');
  const replayButton = document.getElementById('replay');
  const scriptFile = document.getElementById('script-file');
  const rankedButton = document.getElementById('ranked');

  // What a test (or a curious player) may look at from the console; the
  // game now playing is window.Module.
  const state = { firstPicture: null, ended: false, failure: null, phase: 'menu', events: [], replaying: false,
    levels: null };
  window.zaldor = state;

  // ---- Messages: a box over the page, a line at its foot.

  let messageOpen = false;

  // Tells the player, in a box over the page, as plain text whatever it
  // holds. actions are [label, what it does] buttons, each of which also
  // closes the box; a failure without actions cannot be closed.
  function say(text, options = {}) {
    const actions = options.actions || (options.failure ? [] : [['OK', function () {}]]);
    messageText.textContent = text;
    message.classList.toggle('failure', options.failure === true);
    messageActions.replaceChildren();
    for (const [label, act] of actions) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = label;
      button.addEventListener('click', function () {
        message.hidden = true;
        messageOpen = false;
        act();
      });
      messageActions.append(button);
    }
    message.hidden = false;
    messageOpen = true;
    if (messageActions.firstChild) {
      messageActions.firstChild.focus();
    }
  }

  // One line at the foot of the page, with a button that acts and puts it away.
  function sayInLine(text, label, act) {
    noteText.textContent = text;
    noteAction.textContent = label;
    noteAction.onclick = function () {
      note.hidden = true;
      act();
    };
    note.hidden = false;
  }

  // Text from outside (the address, a file), cut short for a message.
  function quoted(text) {
    const shown = text.length > 60 ? text.slice(0, 60) + '…' : text;
    return '“' + shown + '”';
  }

  // ---- Storage. The level editor leaves the text of the levels.dat to play
  // under EDITOR_LEVELS and opens this page with ?levels=editor (and
  // ?level=N to start at level N); to publish it, it leaves the clear's run
  // under EDITOR_PUBLISH and adds &publish=RUN. The recording of the last
  // game played stays under RECORDING until the next game starts. FILL says whether the
  // player chose to fill the screen rather than keep whole pixels, NAME the
  // name last put on a score board. (The game keeps its records under
  // zaldor.records.SHA256 itself.) A browser that keeps no site data for the
  // page refuses even to be asked: the page then plays on and keeps the
  // recording in memory only.
  const EDITOR_LEVELS = 'zaldor.editor.levels';
  const EDITOR_PUBLISH = 'zaldor.editor.publish';
  const RECORDING = 'zaldor.recording';
  const FILL = 'zaldor.fill';
  const NAME = 'zaldor.name';

  const storage = (function () {
    try {
      const s = window.localStorage;
      s.getItem(FILL);
      return s;
    } catch (e) {
      return null;
    }
  })();

  function kept(key) {
    try {
      return storage !== null ? storage.getItem(key) : null;
    } catch (e) {
      return null;
    }
  }

  function keep(key, value) {
    try {
      if (storage !== null) {
        storage.setItem(key, value);
        return true;
      }
    } catch (e) {
      // Storage full: what is in memory still serves this visit.
    }
    return false;
  }

  // ---- What the address asks for: ?seed=N plays the game of that seed,
  // ?level=N starts the first game at level N, ?levels=editor plays the
  // level editor's file (&publish=RUN: its clear, to publish it), and
  // ?levels=SHA256 a published file, fetched from the board (or, once
  // played, from the service worker's keeping). Each value is checked
  // here, so a bad one is one line on the page and the game does not start.
  const LEVEL_FILE = '/levels.dat';    // where the game finds the level file it loads
  const SHA256 = /^[0-9a-f]{64}$/;
  const query = new URLSearchParams(location.search);
  const args = [];
  let levelFiles = [];
  // The level file the page plays: the campaign built into the game, the
  // editor's, or a published one (its SHA-256 and, once known, its title).
  const source = { kind: 'campaign', levels: null, title: null };
  let publishing = null;     // the editor's clear to play: { run, seed, title, name, last }
  let problem = null;
  const seed = query.get('seed');
  if (seed !== null) {
    if (/^[0-9]{1,5}$/.test(seed) && Number(seed) <= 65535) {
      args.push('--seed', String(Number(seed)));
    } else {
      problem = `The address asks for the seed ${quoted(seed)}, but a seed is a whole number from 0 to 65535: ` +
        'mend ?seed= in the address, or leave it out for a new game each time.';
    }
  }
  let level = query.get('level');
  if (level !== null && problem === null) {
    if (/^[0-9]{1,3}$/.test(level) && Number(level) >= 1 && Number(level) <= 255) {
      args.push('--level', String(Number(level)));
    } else {
      problem = `The address asks for the level ${quoted(level)}, but a level is a whole number from 1 to the ` +
        'closing level: mend ?level= in the address, or leave it out to start from the title.';
    }
  }
  const levels = query.get('levels');
  if (levels !== null && problem === null && SHA256.test(levels)) {
    source.kind = 'published';
    source.levels = levels;
  } else if (levels !== null && problem === null) {
    const text = levels === 'editor' ? kept(EDITOR_LEVELS) : null;
    if (levels !== 'editor') {
      problem = `The address asks for the levels ${quoted(levels)}, but the other levels the page plays are ` +
        'the editor\'s (?levels=editor) and published ones (?levels= and the 64 hex digits of their SHA-256).';
    } else if (storage === null) {
      problem = 'The address asks for the level editor\'s levels, but this browser keeps no site data for the page, ' +
        'so the editor cannot hand them over: allow the site to keep data, then open the page from the editor again.';
    } else if (text === null) {
      problem = 'The address asks for the level editor\'s levels, but the editor has left none in this browser: ' +
        'open the page from the editor.';
    } else {
      levelFiles.push([LEVEL_FILE, text]);
      source.kind = 'editor';
      publishing = query.get('publish') === null ? null : handedClear(query.get('publish'));
      if (publishing === null && query.get('publish') !== null) {
        problem = 'The address asks to publish the editor\'s levels, but the editor has handed over no clear to ' +
          'play with that run: choose “Publish…” in the editor again.';
      } else if (publishing !== null && level !== null) {
        problem = 'A clear is played from the title, from the first level: leave ?level= out of the address.';
      }
    }
  }

  // The clear the editor handed over for the run named, or null.
  function handedClear(run) {
    let handed = null;
    try {
      handed = JSON.parse(kept(EDITOR_PUBLISH));
    } catch (e) {
      return null;
    }
    const ok = handed !== null && typeof handed === 'object' && handed.run === run && /^[0-9a-f]{32}$/.test(run) &&
      Number.isInteger(handed.seed) && typeof handed.title === 'string' && typeof handed.name === 'string';
    return ok ? { run, seed: handed.seed, title: handed.title, name: handed.name,
      last: Number.isInteger(handed.last) ? handed.last : null } : null;
  }
  if (location.protocol === 'file:') {
    problem = 'ZALDOR cannot start from a page opened as a file: browsers do not let such a page load the game\'s ' +
      'WebAssembly. Serve the page\'s folder with a web server (tools/web.sh serve, or any other) and open its ' +
      'http:// address.';
  } else if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    problem = 'ZALDOR needs WebAssembly, which this browser lacks or has turned off. Open the page in a current ' +
      'browser, or turn WebAssembly on.';
  }

  // ---- The picture: whole device pixels for each of its pixels when the
  // box holds it at least once over, each pixel as near the shape it had on
  // the 4:3 monitors it was made for (1.37 times as tall as wide) as the box
  // allows, and never wider than tall nor more than twice as tall. Otherwise,
  // or when the player asks to fill the screen, the largest 4:3 that fits,
  // scaled "sharp bilinear": the picture is first made larger by whole
  // factors across and down, pixels copied, then smoothed only over the last
  // fraction, so every pixel keeps the same size and only its edges blend.
  const PIXEL_SHAPE = 480 / 350;
  let fill = kept(FILL) === '1';
  let smoothScale = null;   // [across, down] of the smoothed copy; null: whole pixels shown

  function wholePixels(boxWidth, boxHeight, ratio) {
    if (boxWidth < 640 || boxHeight < 350) {
      return null;
    }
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
    return null;
  }

  function filled(boxWidth, boxHeight, ratio) {
    let width = Math.min(boxWidth, (boxHeight * 4) / 3);
    width = Math.max(Math.floor(width * ratio), 160) / ratio;
    return { width, height: Math.floor((width * 3 * ratio) / 4) / ratio };
  }

  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const boxWidth = Math.max(screenBox.clientWidth, 160);
    const boxHeight = Math.max(screenBox.clientHeight, 120);
    const whole = wholePixels(boxWidth, boxHeight, ratio);
    const size = whole !== null && !fill ? whole : filled(boxWidth, boxHeight, ratio);
    // Filling makes a difference only where whole pixels fit.
    scalingButton.classList.toggle('unavailable', whole === null);
    for (const c of [canvas, smooth]) {
      c.style.width = size.width + 'px';
      c.style.height = size.height + 'px';
    }
    const across = Math.max(1, Math.floor((size.width * ratio) / 640));
    const down = Math.max(1, Math.floor((size.height * ratio) / 350));
    // At whole factors of 1 the picture itself is smoothed: no copy needed.
    screenBox.classList.toggle('soft', size !== whole && across === 1 && down === 1);
    if (size === whole || (across === 1 && down === 1)) {
      smoothScale = null;
    } else {
      if (smoothScale === null || smoothScale[0] !== across || smoothScale[1] !== down) {
        smoothScale = [across, down];
        smooth.width = 640 * across;
        smooth.height = 350 * down;
        smoothContext.imageSmoothingEnabled = false;
      }
      copySmooth(0, 350);
    }
    screenBox.classList.toggle('whole', smoothScale === null);
    screenBox.classList.toggle('smooth', smoothScale !== null);
  }

  function copySmooth(from, rows) {
    if (smoothScale !== null && rows > 0) {
      const [across, down] = smoothScale;
      smoothContext.drawImage(canvas, 0, from, 640, rows, 0, from * down, 640 * across, rows * down);
    }
  }

  // The box changes with the window, the bars and the touch buttons; the
  // observer sizes the picture before the change is painted.
  new ResizeObserver(fit).observe(screenBox);

  function showScaling() {
    scalingButton.textContent = fill ? 'whole pixels' : 'fill the screen';
  }
  scalingButton.addEventListener('click', function () {
    fill = !fill;
    keep(FILL, fill ? '1' : '0');
    showScaling();
    scalingButton.blur();
    fit();
  });
  showScaling();

  if (document.fullscreenEnabled) {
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
  } else {
    fullScreenButton.hidden = true;
  }

  // The touch buttons show on a touch screen (the page's first script says
  // so before the first paint) and hide once a keyboard is used; a touch
  // brings them back.
  function showTouch(on) {
    if (body.classList.contains('touch') !== on) {
      body.classList.toggle('touch', on);
      showPaused();
    }
  }

  // ---- The speaker: one square wave whose frequency and loudness change at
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

  // A game that ends leaves the speaker silent.
  function silence() {
    current = 0;
    pending = [];
    if (sounding()) {
      apply();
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

  // ---- The game. Each game is a fresh instance of the compiled program
  // (zaldor.js's createZaldor), run with its own arguments: the address's,
  // or a key script to replay. A game that is left (for a replay, or a new
  // game) is dropped where it waits and never woken again.
  const RECORDING_FILE = '/recording.txt';
  const REPLAY_FILE = '/replay.txt';
  const CHECK_FILE = '/check.txt';
  // A key script larger than this is no recording of a game.
  const MAX_SCRIPT_BYTES = 8 * 1024 * 1024;

  let game = null;           // the game now playing, or the last one
  let compiled = null;       // the compiled program, shared by every game of the visit
  let loadScript = null;     // zaldor.js loading
  let lastRecording = null;  // the last game's recording in memory: all there is when storage keeps none

  function isCurrent(g) {
    return g === game && !g.dropped;
  }

  function playing() {
    return game !== null && game.running && game.opened;
  }

  // Calls an exported function of the game with its text arguments laid on
  // the game's stack for the call only.
  const encoder = new TextEncoder();
  function callWithText(module, fn, texts) {
    const top = module.stackSave();
    try {
      const pointers = texts.map(function (text) {
        const bytes = encoder.encode(text);
        const p = module.stackAlloc(bytes.length + 1);
        module.HEAPU8.set(bytes, p);
        module.HEAPU8[p + bytes.length] = 0;
        return p;
      });
      return fn.apply(null, pointers);
    } finally {
      module.stackRestore(top);
    }
  }

  const NOT_LOADED = 'ZALDOR could not load its game files. Check the connection and reload the page; ' +
    'if that does not help, the page\'s files on the server are missing or damaged.';
  const STOPPED = 'ZALDOR stopped on an error and cannot go on. Reload the page to play again.';

  function problemText(what) {
    const text = String(what && what.message ? what.message : what);
    return text.length > 200 ? text.slice(0, 200) + '…' : text;
  }

  function stopGame(g) {
    g.running = false;
    g.dropped = true;
    g.wake = null;
    clearTimeout(g.turnTimer);
    clearInterval(g.keepTimer);
    stopRepeats();
    silence();
    holdAudio(false);
  }

  // The game cannot start, or stopped where it should not have.
  function fail(text) {
    if (state.failure !== null) {
      return;
    }
    state.failure = text;
    if (game !== null) {
      keepRecording(game);
      stopGame(game);
    }
    state.ended = true;
    say(text, { failure: true });
  }

  // Errors nobody caught: the game stopped where it should not have.
  window.addEventListener('error', function (ev) {
    fail(`${game !== null && game.ready ? STOPPED : NOT_LOADED}\n(${problemText(ev.error || ev.message)})`);
  });
  window.addEventListener('unhandledrejection', function (ev) {
    fail(`${game !== null && game.ready ? STOPPED : NOT_LOADED}\n(${problemText(ev.reason)})`);
  });

  // The compiled program, fetched and compiled once: the page's first
  // script started it. When that failed (a server that does not call the
  // file WebAssembly, a browser that cannot compile as it loads, a file
  // missing or damaged), it is fetched again and compiled from its bytes,
  // which also says what went wrong.
  function compile() {
    if (compiled === null) {
      const early = window.zaldorProgram || Promise.resolve(null);
      compiled = early.then(function (program) {
        return program !== null ? program : compileFromBytes();
      });
    }
    return compiled;
  }

  function compileFromBytes() {
    return fetch('zaldor.wasm', { credentials: 'same-origin' }).then(function (response) {
      if (!response.ok) {
        throw new Error(`zaldor.wasm: ${response.status} ${response.statusText}`);
      }
      return response.arrayBuffer();
    }).then(function (bytes) {
      return WebAssembly.compile(bytes);
    });
  }

  function loadProgram() {
    if (loadScript === null) {
      loadScript = new Promise(function (resolve, reject) {
        const script = document.createElement('script');
        script.src = 'zaldor.js';
        script.onload = resolve;
        script.onerror = function () { reject(new Error('zaldor.js did not load')); };
        document.body.appendChild(script);
      });
    }
    return loadScript;
  }

  // Starts a game: the address's, the replay of a key script
  // ({ name, text }, and levels: the text of the level file it was played
  // on when that is not the page's), or a ranked game from the title with
  // the board's seed ({ run, seed }, and publish: the editor's clear when
  // the game is one). The last game, if any, is dropped.
  function startGame(replay, ranked) {
    if (game !== null) {
      keepRecording(game);
      stopGame(game);
      blacken();
    }
    closeSubmission();
    let gameArgs = args.concat(['--record', RECORDING_FILE]);
    if (replay) {
      gameArgs = ['--keys', REPLAY_FILE];
    } else if (ranked) {
      gameArgs = ['--seed', String(ranked.seed), '--record', RECORDING_FILE];
    }
    const g = {
      replay: replay || null,
      ranked: ranked ? { run: ranked.run, seed: ranked.seed, over: null, publish: ranked.publish || null, finished: 0 }
        : null,
      args: gameArgs,
      running: true, opened: false, ready: false, dropped: false,
      wake: null, turnTimer: 0, keepTimer: 0, started: false, keptLength: -1,
      messages: [], module: null, levels: null,
    };
    game = g;
    state.firstPicture = null;
    state.ended = false;
    state.events = [];
    state.replaying = g.replay !== null;
    setPhase(g.replay !== null ? 'replay' : level !== null ? 'game' : 'menu');
    showKeys();
    hold(0, 0);
    Promise.all([loadProgram(), compile()]).then(function (loaded) {
      if (isCurrent(g)) {
        g.module = makeModule(g, loaded[1]);
        window.Module = g.module;
        return window.createZaldor(g.module);
      }
      return null;
    }).catch(function (e) {
      if (isCurrent(g)) {
        fail(`${NOT_LOADED}\n(${problemText(e)})`);
      }
    });
  }

  // What the compiled program calls in the page, for game g.
  function makeModule(g, program) {
    return {
      noInitialRun: true,
      print: function (text) { console.log(text); g.messages.push(withoutEscapes(text)); },
      printErr: function (text) { console.warn(text); g.messages.push(withoutEscapes(text)); },
      instantiateWasm: function (imports, receive) {
        WebAssembly.instantiate(program, imports).then(function (instance) {
          receive(instance, program);
        }, function (e) {
          if (isCurrent(g)) {
            fail(`${NOT_LOADED}\n(${problemText(e)})`);
          }
        });
        return {};
      },
      // A replay plays the page's level file, unless it brings its own.
      preRun: [function () {
        const played = g.replay !== null && g.replay.levels ? [[LEVEL_FILE, g.replay.levels]] : levelFiles;
        const files = g.replay !== null ? played.concat([[REPLAY_FILE, g.replay.text]]) : played;
        for (const [file, text] of files) {
          g.module.FS.writeFile(file, text);
        }
      }],
      // Main starts once the level file's digest is known, in a turn of its
      // own, so loading and the game's first steps do not make one long task.
      onRuntimeInitialized: function () {
        g.ready = true;
        identifyLevels(g).then(function () {
          setTimeout(function () {
            if (isCurrent(g)) {
              g.module.callMain(g.args);
            }
          }, 0);
        });
      },
      onAbort: function (what) {
        if (isCurrent(g)) {
          fail(`${g.ready ? STOPPED : NOT_LOADED}\n(${problemText(what)})`);
        }
      },
      // Main's own return is lost once the game has waited; a run that fails
      // to start has not waited yet, so its status still arrives here.
      // A replay that cannot start leaves the page to play.
      onExit: function (status) {
        if (!isCurrent(g) || status === 0) {
          return;
        }
        if (g.replay !== null) {
          stopGame(g);
          state.ended = true;
          say(startProblem(g), { failure: true, actions: [['play', function () { startGame(); }]] });
        } else {
          fail(startProblem(g));
        }
      },
      wait: function (ms, wake) {
        if (!isCurrent(g)) {
          return;
        }
        g.wake = wake;
        if (ms >= 0) {
          g.turnTimer = setTimeout(endTurn, Math.ceil(ms));
        }
      },
      open: function () {
        if (isCurrent(g)) {
          g.opened = true;
          focus();
        }
      },
      close: function () {
        if (isCurrent(g)) {
          close(g);
        }
      },
      paint: function (bytes, first, count) {
        if (isCurrent(g)) {
          paint(bytes, first, count);
        }
      },
      tone: function (t, hz) {
        if (isCurrent(g)) {
          tone(t, hz);
        }
      },
      hold: function (paused, held) {
        if (isCurrent(g)) {
          hold(paused, held);
        }
      },
      settings: function (text) {
        if (isCurrent(g)) {
          settings(text);
        }
      },
      event: function (t, ev, fields) {
        if (isCurrent(g)) {
          event(g, t, ev, fields);
        }
      },
      // The SHA-256 of a level file the game loaded, by which it keeps its
      // records: the digest of the page's level file when these are its
      // bytes, "" otherwise.
      digestOf: function (bytes) {
        const known = g.levels;
        const same = known !== null && bytes.length === known.bytes.length &&
          bytes.every(function (b, i) { return b === known.bytes[i]; });
        return same ? known.digest : '';
      },
    };
  }

  // The SHA-256 of the level file the game is to load, worked out by the
  // browser before the game starts: the game keeps its records by it, and
  // a score board knows the file by it. A page not served from a secure
  // address has no digest: its games then keep no records, and it shows
  // no board.
  function identifyLevels(g) {
    let bytes;
    try {
      bytes = g.module.FS.readFile(LEVEL_FILE);
    } catch (e) {
      return Promise.resolve();
    }
    if (typeof crypto !== 'object' || !crypto.subtle) {
      return Promise.resolve();
    }
    return crypto.subtle.digest('SHA-256', bytes).then(function (sum) {
      const digest = Array.from(new Uint8Array(sum), function (b) { return b.toString(16).padStart(2, '0'); }).join('');
      g.levels = { bytes, digest };
      // A replay on a file of its own leaves the page's board on the page's file.
      if (isCurrent(g)) {
        state.levels = digest;
        if (g.replay === null || g.replay.levels === null) {
          heardLevelFile(digest);
        }
      }
    }, function () {});
  }

  // Why a game did not start, from what it printed.
  function startProblem(g) {
    const said = g.messages.join('\n');
    const outOfRange = /--level ([0-9]+): the level file has levels 1 to ([0-9]+)/.exec(said);
    if (outOfRange !== null) {
      const file = source.kind === 'editor' ? 'the editor\'s level file' : 'the level file';
      return `The address asks for the level ${outOfRange[1]}, but ${file} has levels 1 to ${outOfRange[2]} ` +
        `(${outOfRange[2]} is the endless closing level): mend ?level= in the address.`;
    }
    if (g.replay !== null) {
      return `ZALDOR could not replay ${quoted(g.replay.name)}:\n` +
        `${said.split(REPLAY_FILE).join(g.replay.name)}\nChoose another key script, or play.`;
    }
    if (source.kind === 'published') {
      return `ZALDOR could not start: the loader refused the published level file.\n${said}\n` +
        'Choose other levels, or reload the page to try again.';
    }
    if (source.kind === 'editor') {
      return `ZALDOR could not start: the loader refused the editor's level file.\n${said}\n` +
        'Mend the level file in the editor and open the page from it again.';
    }
    return `ZALDOR could not start.\n${said}\nReload the page to try again.`;
  }

  // The browser's turn while the game waits: it ends at its time, or at
  // once when the player does something the game must see.
  function endTurn() {
    const g = game;
    if (g !== null && g.wake !== null && isCurrent(g)) {
      clearTimeout(g.turnTimer);
      const wake = g.wake;
      g.wake = null;
      wake();
    }
  }

  let hidden = document.hidden;
  let away = false;
  function focus() {
    if (playing()) {
      game.module._web_focus(!hidden && !away && shownView === null ? 1 : 0);
      endTurn();
    }
  }
  document.addEventListener('visibilitychange', function () {
    hidden = document.hidden;
    focus();
    if (hidden && game !== null) {
      keepRecording(game);
    }
  });
  window.addEventListener('blur', function () { away = true; focus(); });
  window.addEventListener('focus', function () { away = false; focus(); });

  // ---- Keys and touch. The page takes the game's keys from the browser,
  // but the browser keeps its shortcuts and the keys it needs (the function
  // keys, Tab, Esc) unless the player made one of them a play key; the
  // game gets those too.
  let touched = false;       // the player has done something this visit

  window.addEventListener('pointerdown', function () { touched = true; }, true);
  window.addEventListener('keydown', function (ev) {
    showTouch(false);
    touched = true;
    if (ev.key === 'Escape' && !messageOpen && covered()) {
      closeSubmission();
      closeView();
      return;
    }
    if (messageOpen || covered() || !playing()) {
      return;
    }
    // A control the player moved the focus to with Tab is worked with Enter and space.
    const control = ev.target instanceof Element && ev.target.closest('button, a, input') !== null;
    if (control && (ev.key === 'Enter' || ev.key === ' ')) {
      return;
    }
    wakeAudio();
    if (ev.ctrlKey || ev.metaKey || (ev.altKey && !ev.getModifierState('AltGraph'))) {
      return;
    }
    if (callWithText(game.module, game.module._web_key, [ev.key, ev.code]) !== 0) {
      ev.preventDefault();
    }
    if (ev.key === 'k' && state.phase === 'menu') {
      setPhase('keys');
    }
    endTurn();
  });

  // A touch button sends its key, named as key scripts name it, into the
  // same queue as the keyboard's; the moves repeat while held, as keys do,
  // but never past a change of screen: a repeat ends when the game reports
  // anything but a landed piece.
  const REPEAT_AFTER_MS = 300;
  const REPEAT_EVERY_MS = 70;
  const repeats = new Set();

  function stopRepeats() {
    for (const stop of repeats) {
      stop();
    }
    repeats.clear();
  }

  function press(key) {
    if (!playing() || game.replay !== null) {
      return;
    }
    wakeAudio();
    callWithText(game.module, game.module._web_press, [key]);
    endTurn();
  }

  function pause() {
    if (playing()) {
      game.module._web_pause();
      endTurn();
    }
  }

  for (const button of document.querySelectorAll('.pad button')) {
    let timer = 0;
    const stop = function () {
      clearTimeout(timer);
      clearInterval(timer);
      repeats.delete(stop);
    };
    const release = function () {
      stop();
      button.classList.remove('down');
    };
    button.addEventListener('pointerdown', function (ev) {
      // No focus, no emulated mouse, no double-tap zoom: just the key.
      ev.preventDefault();
      button.classList.add('down');
      if (button.dataset.action === 'pause') {
        pause();
        return;
      }
      if (button.dataset.key === 'k' && state.phase === 'menu' && playing()) {
        setPhase('keys');
      }
      press(button.dataset.key);
      if (button.hasAttribute('data-repeat')) {
        stop();
        repeats.add(stop);
        timer = setTimeout(function () {
          timer = setInterval(function () { press(button.dataset.key); }, REPEAT_EVERY_MS);
        }, REPEAT_AFTER_MS);
      }
    });
    button.addEventListener('pointerup', release);
    button.addEventListener('pointercancel', release);
    button.addEventListener('pointerleave', release);
    button.addEventListener('contextmenu', function (ev) { ev.preventDefault(); });
  }
  window.addEventListener('touchstart', function () { showTouch(true); }, { passive: true });

  document.getElementById('pause').addEventListener('click', function () {
    document.getElementById('pause').blur();
    pause();
  });

  // The game's keys as the settings' text gives them ("left = 4"): the
  // touch buttons send them and the hint names them.
  const keys = { 'rotate-left': '5', 'rotate-right': '9', right: '6', left: '4', down: '2', 'sound-key': 's', quit: 'q', mirror: '8' };
  // While they stand, the game takes the arrows for the keypad's digits.
  const defaultKeys = JSON.stringify(keys);
  const SHOWN_NAMES = { left: '←', right: '→', up: '↑', down: '↓', esc: 'Esc', tab: 'Tab', enter: 'Enter',
    backspace: 'Backspace', home: 'Home', end: 'End', pgup: 'PgUp', pgdn: 'PgDn', ins: 'Ins', del: 'Del' };

  // A key as the player sees it on the keyboard.
  function shown(name) {
    if (Object.prototype.hasOwnProperty.call(SHOWN_NAMES, name)) {
      return SHOWN_NAMES[name];
    }
    return /^f[0-9]{1,2}$/.test(name) ? name.toUpperCase() : name;
  }

  function showKeys() {
    for (const button of document.querySelectorAll('[data-setting]')) {
      button.dataset.key = keys[button.dataset.setting];
    }
    if (state.replaying) {
      hint.textContent = `Replaying ${quoted(game.replay.name)}: the keys are the script's until it ends. Pause pauses.`;
    } else if (state.phase === 'keys') {
      hint.textContent = 'Press the key for each of the eight play keys the game asks for.';
    } else if (state.phase === 'over') {
      hint.textContent = 'The game is over: any key shows the records, then the title.';
    } else if (state.phase === 'menu' && game !== null && game.ranked !== null && game.ranked.publish !== null &&
      game.ranked.over === null) {
      const last = game.ranked.publish.last;
      hint.textContent = `The clear of ${quoted(game.ranked.publish.title)}, seed ${game.ranked.seed}: play from the ` +
        `first level through ${last !== null ? `level ${last}, the last` : 'the last level'}, then end the game; ` +
        'it goes up with the levels · space play · k keys';
    } else if (state.phase === 'menu' && game !== null && game.ranked !== null && game.ranked.over === null) {
      hint.textContent = `A ranked game of seed ${game.ranked.seed}: its first game goes on the board · ` +
        'space play · 1-9 stage · k keys';
    } else {
      const k = (name) => shown(keys[name]);
      const title = source.title !== null && state.phase === 'menu' ? `${quoted(source.title)} · ` : '';
      hint.textContent = `${title}space play · 1-9 stage · k keys · ${k('left')} ${k('right')} move · ` +
        `${k('rotate-left')} ${k('rotate-right')} rotate · ${k('down')} down · ${k('mirror')} mirror · ` +
        `${k('sound-key')} sound · ${k('quit')} end · Pause pauses` +
        (JSON.stringify(keys) === defaultKeys ? ' · the arrows play as 4 6 2 5' : '');
    }
  }

  function settings(text) {
    for (const line of text.split('\n')) {
      const m = /^([a-z-]+) = (.+)$/.exec(line);
      if (m !== null && Object.prototype.hasOwnProperty.call(keys, m[1])) {
        keys[m[1]] = m[2];
      }
    }
    showKeys();
  }

  // ---- Where the game is, from the events it reports: the menu with its
  // stage digits, the key definition, a game with its play keys, the game
  // over and records screens.
  const MAX_EVENTS = 5000;

  function setPhase(phase) {
    if (state.phase !== phase) {
      stopRepeats();
    }
    state.phase = phase;
    body.dataset.phase = phase;
    showKeys();
  }

  function event(g, t, ev, fields) {
    const e = JSON.parse(`{"t":${t},"ev":"${ev}"${fields}}`);
    if (state.events.length < MAX_EVENTS) {
      state.events.push(e);
    }
    if (ev !== 'piece') {
      stopRepeats();
    }
    if (g.replay !== null) {
      return;
    }
    if (ev === 'menu') {
      if (e.code === 1) {
        setPhase('menu');
      } else if (e.code !== -1) {
        setPhase('game');
        startOfGame(g);
      }
    } else if (ev === 'level') {
      setPhase('game');
      startOfGame(g);
    } else if (ev === 'levelend') {
      if (g.ranked !== null && g.ranked.over === null) {
        g.ranked.finished = Math.max(g.ranked.finished, e.level);
      }
    } else if (ev === 'over') {
      setPhase('over');
      if (g.ranked !== null && g.ranked.over === null) {
        g.ranked.over = e;
        offerSubmission(g);
      }
    } else if (ev === 'records' || ev === 'keys') {
      setPhase('menu');
    }
  }

  // ---- The recording: every key the game reads, as a key script. The
  // last game's is kept in the page's storage, so a reload does not lose
  // it; a new game's replaces it. Without storage it stays in memory.
  function keepRecording(g) {
    if (!g.started) {
      return;
    }
    try {
      if (g.running && g.opened) {
        g.module._web_flush();
      }
      // Only what grew is read again: the game writes to it only as it reads keys.
      const length = g.module.FS.stat(RECORDING_FILE).size;
      if (length !== g.keptLength) {
        lastRecording = g.module.FS.readFile(RECORDING_FILE, { encoding: 'utf8' });
        keep(RECORDING, lastRecording);
        g.keptLength = length;
      }
    } catch (e) {
      // The run is over and its files gone: what was kept is the same.
    }
  }

  function startOfGame(g) {
    if (g.started) {
      return;
    }
    g.started = true;
    recordingButton.classList.remove('unavailable');
    keepRecording(g);
    g.keepTimer = setInterval(function () { keepRecording(g); }, 1000);
  }
  window.addEventListener('pagehide', function () {
    if (game !== null) {
      keepRecording(game);
    }
  });

  recordingButton.addEventListener('click', function () {
    recordingButton.blur();
    if (game !== null) {
      keepRecording(game);
    }
    const text = lastRecording !== null ? lastRecording : kept(RECORDING);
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
  if (kept(RECORDING) !== null) {
    recordingButton.classList.remove('unavailable');
  }

  // ---- A key script from a file replays at real speed, in a fresh game,
  // as the window replays one (its seed is the script's). The game now
  // playing reads it first, as the replay will, so a bad script is named
  // with its line and the game goes on.
  replayButton.addEventListener('click', function () {
    replayButton.blur();
    scriptFile.click();
  });

  function sizeText(bytes) {
    return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
  }

  // The script's fault, or null when it replays (or no game can read it
  // now: the replay then says it).
  function scriptFault(name, text) {
    if (!playing()) {
      return null;
    }
    const m = game.module;
    m.FS.writeFile(CHECK_FILE, text);
    const keyLines = callWithText(m, m._web_check_script, [CHECK_FILE]);
    const why = m.UTF8ToString(m._web_script_error());
    m.FS.unlink(CHECK_FILE);
    if (keyLines < 0) {
      return `${quoted(name)} is not a key script the game can replay: ${why}. ` +
        'Mend that line, or choose another script; the game here goes on.';
    }
    if (keyLines === 0) {
      return `${quoted(name)} holds no keys, so there is nothing to replay. Choose a recording of a game.`;
    }
    return null;
  }

  // levels: the text of the level file the script was played on, when it is not the page's.
  function replay(name, text, levels) {
    startGame({ name, text, levels: levels || null });
  }

  scriptFile.addEventListener('change', function () {
    const file = scriptFile.files[0];
    scriptFile.value = '';
    if (!file) {
      return;
    }
    if (file.size > MAX_SCRIPT_BYTES) {
      say(`${quoted(file.name)} is ${sizeText(file.size)}, too large to be a key script: the page replays ` +
        'scripts of up to 8 MB. Choose a recording of a game.');
      return;
    }
    file.text().then(function (text) {
      const fault = scriptFault(file.name, text);
      if (fault !== null) {
        say(fault);
      } else {
        replay(file.name, text);
      }
    }, function () {
      say(`${quoted(file.name)} could not be read: the browser refused it. Choose the file again.`);
    });
  });

  // The console's clear-screen sequence means nothing on the page.
  function withoutEscapes(text) {
    return text.replace(/\x1b\[[0-9;]*[A-Za-z]/g, '');
  }

  // ---- Views: screens of the page over the game (the scores, the levels), each a
  // section "view-NAME" of main, opened by the buttons whose data-view
  // names it and closed by its "back to the game" or Esc. The game waits
  // while one is shown, and the page under it takes no keys or touches.
  // views[NAME].open(what) fills a view as it opens (what: from the button, nothing).
  const views = {};
  let shownView = null;      // the view shown, or null
  const underViews = document.querySelectorAll('#bar, #screen-box, .pad, #hint');

  function openView(name, what) {
    if (shownView !== null) {
      closeView();
    }
    const view = document.getElementById(`view-${name}`);
    shownView = name;
    body.dataset.view = name;
    for (const part of underViews) {
      part.inert = true;
    }
    stopRepeats();
    view.hidden = false;
    view.querySelector('h2').focus();
    views[name].open(what);
    focus();
  }

  function closeView() {
    if (shownView === null) {
      return;
    }
    document.getElementById(`view-${shownView}`).hidden = true;
    shownView = null;
    delete body.dataset.view;
    for (const part of underViews) {
      part.inert = false;
    }
    // As after the bar's buttons, the keys go to the game again.
    document.activeElement.blur();
    focus();
  }

  for (const button of document.querySelectorAll('[data-view]')) {
    button.addEventListener('click', function () { openView(button.dataset.view); });
  }
  for (const button of document.querySelectorAll('.close-view')) {
    button.addEventListener('click', closeView);
  }

  // A view or the board's question is over the game.
  function covered() {
    return shownView !== null || !submitBox.hidden;
  }

  // ---- The score board. A page served by zaldor-server finds it at
  // api/boards (a JSON answer); served by any other server, or offline, it
  // finds none and shows nothing of it. The board ranks the games of the
  // level files it knows, by their SHA-256, and shows only where it knows
  // the page's. A ranked game is a fresh game at the title with the
  // board's seed; its first game over offers to put it on the board, or,
  // when it is the clear of the editor's levels, to publish them with it.
  const RUN_ID = /^[0-9a-f]{32}$/;
  const SCORES_PAGE = 20;
  const LEVELS_PAGE = 20;
  const UNREACHABLE = 'The board cannot be reached now: check the connection, then try again.';
  // The published level files played here, kept so that they play offline;
  // the service worker answers their addresses from it (service_worker.js
  // names it too).
  const KEPT_LEVELS = 'zaldor-levels';
  const board = { served: false, known: [], levels: null };
  const submitBox = document.getElementById('submit');
  const submitForm = document.getElementById('submit-form');
  const submitHeading = document.getElementById('submit-title');
  const submitGame = document.getElementById('submit-game');
  const submitTitle = document.getElementById('submit-levels-title');
  const submitName = document.getElementById('submit-name');
  const submitSaid = document.getElementById('submit-said');
  const submitSend = document.getElementById('submit-send');
  const submitScores = document.getElementById('submit-scores');
  const scoresHeading = document.getElementById('scores-heading');
  const scoresEntries = document.getElementById('scores-entries');
  const scoresStatus = document.getElementById('scores-status');
  const scoresMore = document.getElementById('scores-more');
  const levelsList = document.getElementById('levels-list');
  const levelsStatus = document.getElementById('levels-status');
  const levelsMore = document.getElementById('levels-more');
  const levelsSort = document.getElementById('levels-sort');
  let offered = null;        // the ranked game the board's question is about
  let scoresAsked = 0;       // the last request of the scores view; older answers are dropped
  let scoresShown = 0;
  let scoresOf = null;       // the level file whose board the scores view shows: { levels, title }
  let levelsAsked = 0;       // the same for the levels view
  let levelsShown = 0;

  // A call of the board's API: gives its status, its JSON (null when the
  // answer is none) and Retry-After; rejects when the board cannot be reached.
  function callBoard(method, url, json) {
    const options = { method, credentials: 'same-origin', headers: { Accept: 'application/json' } };
    if (json !== undefined) {
      // As JSON: the board refuses large bodies of other kinds.
      options.headers['Content-Type'] = 'application/json';
      options.body = JSON.stringify(json);
    }
    return fetch(url, options).then(function (response) {
      const isJson = /^application\/json/.test(response.headers.get('Content-Type') || '');
      return (isJson ? response.json() : Promise.resolve(null)).catch(function () { return null; })
        .then(function (answer) {
          return { status: response.status, body: answer };
        });
    });
  }

  // A text the board gives (a key script, a level file); rejects with the
  // status when it gives none.
  function boardText(url) {
    return fetch(url, { credentials: 'same-origin' }).then(function (response) {
      if (!response.ok) {
        throw new Error(String(response.status));
      }
      return response.text();
    });
  }

  // What the board said when it refused, in its own sentence.
  function refusal(answer) {
    if (answer.body !== null && typeof answer.body.error === 'string') {
      return answer.body.error;
    }
    return `The board answered with an error (${answer.status}); try again later.`;
  }

  function showBoard() {
    body.classList.toggle('served', board.served);
    body.classList.toggle('board', board.served && board.levels !== null && board.known.includes(board.levels));
  }

  function heardLevelFile(digest) {
    board.levels = digest;
    showBoard();
  }

  function lookForBoard() {
    callBoard('GET', 'api/boards').then(function (answer) {
      if (answer.status === 200 && answer.body !== null && Array.isArray(answer.body.boards)) {
        board.served = true;
        board.known = board.known.concat(answer.body.boards.map(function (b) { return b.levels; }));
        showBoard();
      }
    }, function () {
      // No board, or no network: the page plays as it always did.
    });
  }

  // ---- Published level files: the page's own when the address names one,
  // or when the levels view plays one. Each is kept in the browser once
  // played, so that it plays offline from then on.
  function keepLevelFile(levels, text) {
    if (typeof caches !== 'object') {
      return;
    }
    caches.open(KEPT_LEVELS).then(function (cache) {
      return cache.put(`api/levels/${levels}`,
        new Response(text, { headers: { 'Content-Type': 'text/plain; charset=utf-8' } }));
    }).catch(function () {
      // Not kept: it plays while the board can be reached.
    });
  }

  function publishedTitle(levels) {
    callBoard('GET', `api/levels/${levels}/about`).then(function (answer) {
      if (answer.status === 200 && answer.body !== null && typeof answer.body.title === 'string' &&
        source.levels === levels) {
        source.title = answer.body.title;
        showKeys();
      }
    }, function () {
      // Offline: the levels play without their title.
    });
  }

  // The published file of the address, fetched, then played.
  function startPublished() {
    const levels = source.levels;
    boardText(`api/levels/${levels}`).then(function (text) {
      levelFiles = [[LEVEL_FILE, text]];
      keepLevelFile(levels, text);
      startGame();
    }, function (e) {
      setPhase(level !== null ? 'game' : 'menu');
      fail(e.message === '404' ? 'The address asks for published levels that the board does not have: they may ' +
        'have been taken down. Open the page without ?levels= and choose others in the levels view.'
        : 'The address asks for published levels that cannot be fetched now. A published level file plays ' +
        'offline only once it has been played in this browser: check the connection, then reload the page.');
    });
    publishedTitle(levels);
  }

  // Makes a published file the page's, as if the address had named it.
  function usePublished(file, text) {
    source.kind = 'published';
    source.levels = file.levels;
    source.title = file.title;
    levelFiles = [[LEVEL_FILE, text]];
    publishing = null;
    args.length = 0;
    level = null;
    rankedButton.classList.remove('unavailable');
    if (!board.known.includes(file.levels)) {
      board.known.push(file.levels);
    }
    keepLevelFile(file.levels, text);
    history.replaceState(null, '', `?levels=${file.levels}`);
  }

  // "play" in the levels view: a ranked game of that file, on its own board.
  function playPublished(file, button) {
    button.disabled = true;
    Promise.all([boardText(`api/levels/${file.levels}`), callBoard('POST', 'api/runs', { levels: file.levels })])
      .then(function (got) {
        button.disabled = false;
        const [text, answer] = got;
        const run = answer.body;
        if (answer.status === 201 && run !== null && RUN_ID.test(run.run) && Number.isInteger(run.seed)) {
          usePublished(file, text);
          closeView();
          startGame(null, { run: run.run, seed: run.seed });
        } else {
          say(refusal(answer));
        }
      }, function () {
        button.disabled = false;
        say('The board did not give those levels: they may have been taken down, or the board cannot be reached ' +
          'now. Try again, or choose others.');
      });
  }

  // "watch the maker's clear": the clear that published the file, replayed
  // here on that file.
  function watchClear(file, button) {
    button.disabled = true;
    Promise.all([boardText(`api/runs/${file.clear}/keys`), boardText(`api/levels/${file.levels}`)])
      .then(function (got) {
        button.disabled = false;
        keepLevelFile(file.levels, got[1]);
        closeView();
        replay(`the clear of ${file.title} by ${file.maker}`, got[0], got[1]);
      }, function () {
        button.disabled = false;
        say('The board did not give the maker\'s clear: the levels may have been taken down, or the board ' +
          'cannot be reached now. Try again, or choose others.');
      });
  }

  // A ranked game starts where the menu lets it: never at an address's level.
  rankedButton.classList.toggle('unavailable', level !== null);
  rankedButton.addEventListener('click', function () {
    rankedButton.blur();
    if (!body.classList.contains('board') || rankedButton.disabled) {
      return;
    }
    rankedButton.disabled = true;
    callBoard('POST', 'api/runs', { levels: board.levels }).then(function (answer) {
      rankedButton.disabled = false;
      const run = answer.body;
      if (answer.status === 201 && run !== null && RUN_ID.test(run.run) && Number.isInteger(run.seed)) {
        startGame(null, { run: run.run, seed: run.seed });
      } else {
        say(refusal(answer));
      }
    }, function () {
      rankedButton.disabled = false;
      say(UNREACHABLE);
    });
  });

  // The board's question after a ranked game's first game over: the name
  // (the last one given, remembered), then what the board made of it. For
  // the clear of the editor's levels, the question is whether to publish
  // them, with the title and name the editor was given.
  function offerSubmission(g) {
    offered = g;
    const over = g.ranked.over;
    const clear = g.ranked.publish;
    submitBox.dataset.kind = clear !== null ? 'levels' : 'score';
    if (clear !== null) {
      const finished = g.ranked.finished === 0 ? 'no level' : `levels 1 to ${g.ranked.finished}`;
      submitHeading.textContent = 'Publish the levels with this clear';
      submitGame.textContent = `Score ${over.score}; the game finished ${finished}` +
        `${clear.last !== null ? ` of ${clear.last}` : ''}. ` +
        'The board plays the clear again, and publishes the levels only when it finishes every one.';
      submitTitle.value = submitTitle.value || clear.title;
      submitName.value = submitName.value || clear.name;
      submitSend.textContent = 'publish';
      submitScores.textContent = 'see the levels';
    } else {
      submitHeading.textContent = 'Put this game on the board';
      submitGame.textContent = `Score ${over.score}, ${over.lines} lines, level ${over.level}. The board plays the ` +
        'game again to check it before it ranks it.';
      submitName.value = submitName.value || kept(NAME) || '';
      submitSend.textContent = 'submit';
      submitScores.textContent = 'see the scores';
    }
    submitSaid.textContent = '';
    setSubmission('ask');
    submitBox.hidden = false;
    for (const part of underViews) {
      part.inert = true;
    }
    stopRepeats();
    (clear !== null ? submitTitle : submitName).focus();
  }

  function setSubmission(how) {
    submitBox.dataset.state = how;
    submitName.disabled = how !== 'ask';
    submitTitle.disabled = how !== 'ask' || submitBox.dataset.kind !== 'levels';
    submitSend.disabled = how !== 'ask';
  }

  function closeSubmission() {
    if (!submitBox.hidden) {
      submitBox.hidden = true;
      offered = null;
      for (const part of underViews) {
        part.inert = shownView !== null;
      }
    }
  }

  // What the board answered a submission or publication it did not take:
  // a title or name to mend, or a busy board, may be tried again; the rest
  // is final.
  function refused(g, answer) {
    const final = [404, 409, 410, 413, 422, 429].includes(answer.status);
    setSubmission(final ? 'answered' : 'ask');
    submitSaid.textContent = refusal(answer);
    (final ? document.getElementById('submit-close') : submitName).focus();
  }

  submitForm.addEventListener('submit', function (ev) {
    ev.preventDefault();
    const g = offered;
    if (g === null || submitBox.dataset.state !== 'ask') {
      return;
    }
    const name = submitName.value;
    keep(NAME, name);
    keepRecording(g);
    setSubmission('sending');
    const unreachable = function () {
      if (offered === g) {
        setSubmission('ask');
        submitSaid.textContent = UNREACHABLE;
      }
    };
    if (g.ranked.publish !== null) {
      publish(g, submitTitle.value, name).catch(unreachable);
      return;
    }
    submitSaid.textContent = 'The board is playing the game again…';
    callBoard('POST', `api/runs/${g.ranked.run}`, { name, keys: lastRecording }).then(function (answer) {
      if (offered !== g) {
        return;
      }
      const got = answer.body;
      if (answer.status === 200 && got !== null) {
        setSubmission('ranked');
        submitSaid.textContent = `Rank ${got.rank} on the board: score ${got.score}, ${got.lines} lines, ` +
          `level ${got.level}.`;
        submitScores.focus();
      } else {
        refused(g, answer);
      }
    }, unreachable);
  });

  // The editor's levels, as this page played them, go up with the clear.
  function publish(g, title, name) {
    submitSaid.textContent = 'The board is checking the levels and playing the clear again…';
    const levels = { title, name, levels: levelFiles[0][1], run: g.ranked.run, keys: lastRecording };
    return callBoard('POST', 'api/levels', levels).then(function (answer) {
      if (offered !== g) {
        return;
      }
      const got = answer.body;
      if ((answer.status === 201 || answer.status === 200) && got !== null && SHA256.test(got.levels)) {
        if (!board.known.includes(got.levels)) {
          board.known.push(got.levels);
        }
        setSubmission('ranked');
        submitSaid.textContent = answer.status === 201
          ? `Published: ${quoted(title)} is on the board, in the levels view, for anyone to play.`
          : 'The board has these levels already: they stay as they were published.';
        submitScores.focus();
      } else {
        refused(g, answer);
      }
    });
  }

  document.getElementById('submit-cancel').addEventListener('click', closeSubmission);
  document.getElementById('submit-close').addEventListener('click', closeSubmission);
  submitScores.addEventListener('click', function () {
    const kind = submitBox.dataset.kind;
    closeSubmission();
    openView(kind === 'levels' ? 'levels' : 'scores');
  });
  // A clear the board refused may be played again on the same run, which
  // stays open for a better one.
  document.getElementById('submit-again').addEventListener('click', function () {
    const g = offered;
    closeSubmission();
    if (g !== null) {
      startGame(null, { run: g.ranked.run, seed: g.ranked.seed, publish: g.ranked.publish });
    }
  });

  // The scores view: the board of the level file played here, or of a
  // published one chosen in the levels view, best first, a page at a
  // time; each game may be watched here or downloaded.
  views.scores = {
    open: function (what) {
      scoresOf = what || { levels: board.levels, title: source.kind === 'published' ? source.title : null };
      scoresHeading.textContent = scoresOf.title !== null ? `Scores of ${quoted(scoresOf.title)}` : 'Scores';
      showScores(0);
    },
  };

  function showScores(offset) {
    const asked = ++scoresAsked;
    if (offset === 0) {
      scoresEntries.replaceChildren();
      scoresShown = 0;
    }
    scoresMore.classList.add('unavailable');
    scoresStatus.textContent = 'Asking the board…';
    callBoard('GET', `api/boards/${scoresOf.levels}?limit=${SCORES_PAGE}&offset=${offset}`).then(function (answer) {
      if (asked !== scoresAsked) {
        return;
      }
      if (answer.status !== 200 || answer.body === null || !Array.isArray(answer.body.entries)) {
        scoresStatus.textContent = refusal(answer);
        return;
      }
      const entries = answer.body.entries;
      for (const entry of entries) {
        scoresEntries.append(scoreRow(entry));
      }
      scoresShown += entries.length;
      scoresStatus.textContent = scoresShown === 0 ? 'No game is on the board yet: play a ranked game to be the first.'
        : '';
      scoresMore.classList.toggle('unavailable', entries.length < SCORES_PAGE);
    }, function () {
      if (asked === scoresAsked) {
        scoresStatus.textContent = UNREACHABLE;
      }
    });
  }
  scoresMore.addEventListener('click', function () {
    showScores(scoresShown);
  });

  // One entry of the board as a row of the table; its name, as everything
  // the board gives, is text only.
  function scoreRow(entry) {
    const row = document.createElement('tr');
    const cell = function (text, className) {
      const td = document.createElement('td');
      td.textContent = String(text);
      if (className) {
        td.className = className;
      }
      row.append(td);
    };
    const name = String(entry.name);
    cell(entry.rank);
    cell(name, 'name');
    cell(entry.score);
    cell(entry.lines, 'wide');
    cell(entry.level, 'wide');
    cell(String(entry.date).slice(0, 10), 'wide');
    const game = document.createElement('td');
    game.className = 'game';
    if (RUN_ID.test(entry.run)) {
      const watchButton = document.createElement('button');
      watchButton.type = 'button';
      watchButton.textContent = 'watch';
      watchButton.setAttribute('aria-label', `watch the game of ${name}, rank ${entry.rank}`);
      watchButton.addEventListener('click', function () { watch(entry, name, watchButton); });
      const download = document.createElement('a');
      download.className = 'button';
      download.href = `api/runs/${entry.run}/keys`;
      download.download = `zaldor-${entry.run}.keys`;
      download.textContent = 'download';
      download.setAttribute('aria-label', `download the key script of ${name}'s game, rank ${entry.rank}`);
      game.append(watchButton, download);
    }
    row.append(game);
    return row;
  }

  // Watching is the page's replay of the game's key script, with its seed,
  // on the level file of its board.
  function watch(entry, name, button) {
    button.disabled = true;
    const levels = scoresOf.levels;
    const ownFile = levels === board.levels ? Promise.resolve(null) : boardText(`api/levels/${levels}`);
    Promise.all([boardText(`api/runs/${entry.run}/keys`), ownFile]).then(function (got) {
      button.disabled = false;
      closeView();
      replay(`${name}, rank ${entry.rank}`, got[0], got[1]);
    }, function () {
      button.disabled = false;
      scoresStatus.textContent = 'The board did not give that game\'s key script: it may have been taken off ' +
        'the board. Try again, or choose another.';
    });
  }

  // The levels view: the published level files, in the order chosen, a
  // page at a time; each may be played, its board seen, its clear watched.
  views.levels = {
    open: function () {
      showLevels(0);
    },
  };
  levelsSort.addEventListener('change', function () {
    showLevels(0);
  });
  levelsMore.addEventListener('click', function () {
    showLevels(levelsShown);
  });

  function showLevels(offset) {
    const asked = ++levelsAsked;
    if (offset === 0) {
      levelsList.replaceChildren();
      levelsShown = 0;
    }
    levelsMore.classList.add('unavailable');
    levelsStatus.textContent = 'Asking the board…';
    callBoard('GET', `api/levels?sort=${levelsSort.value}&limit=${LEVELS_PAGE}&offset=${offset}`)
      .then(function (answer) {
        if (asked !== levelsAsked) {
          return;
        }
        if (answer.status !== 200 || answer.body === null || !Array.isArray(answer.body.files)) {
          levelsStatus.textContent = refusal(answer);
          return;
        }
        const files = answer.body.files;
        for (const file of files) {
          if (SHA256.test(file.levels) && RUN_ID.test(file.clear)) {
            levelsList.append(levelsItem(file));
          }
        }
        levelsShown += files.length;
        levelsStatus.textContent = levelsShown === 0 ? 'No level file is published yet: make one in the level ' +
          'editor and publish it from there.' : '';
        levelsMore.classList.toggle('unavailable', files.length < LEVELS_PAGE);
      }, function () {
        if (asked === levelsAsked) {
          levelsStatus.textContent = UNREACHABLE;
        }
      });
  }

  function counted(n, one, many) {
    return `${n} ${n === 1 ? one : many}`;
  }

  // One published file in the list; its title, maker and stage names, as
  // everything the board gives, are text only.
  function levelsItem(entry) {
    const file = { levels: entry.levels, clear: entry.clear, title: String(entry.title), maker: String(entry.maker) };
    const item = document.createElement('li');
    const heading = document.createElement('h3');
    heading.textContent = file.title;
    const stages = (Array.isArray(entry.stages) ? entry.stages : []).map(function (s) { return String(s).trim(); })
      .filter(function (s) { return s !== ''; });
    const about = document.createElement('p');
    about.className = 'about';
    about.textContent = `by ${file.maker} · ${counted(Number(entry.level_count), 'level', 'levels')}` +
      (stages.length > 0 ? ` · ${stages.join(', ')}` : '') +
      ` · ${counted(Number(entry.plays), 'game', 'games')} played · ` +
      (Number.isInteger(entry.best) ? `best ${entry.best}` : 'no score yet');
    const actions = document.createElement('div');
    actions.className = 'actions';
    const button = function (label, longLabel, act) {
      const b = document.createElement('button');
      b.type = 'button';
      b.textContent = label;
      b.setAttribute('aria-label', longLabel);
      b.addEventListener('click', function () { act(b); });
      actions.append(b);
    };
    button('play', `play ${file.title}, ranked on its board`, function (b) { playPublished(file, b); });
    button('board', `the board of ${file.title}`, function () {
      openView('scores', { levels: file.levels, title: file.title });
    });
    button('watch the maker\'s clear', `watch the clear of ${file.title} by ${file.maker}`,
      function (b) { watchClear(file, b); });
    item.append(heading, about, actions);
    return item;
  }

  // ---- The pause sign and the game held.
  let paused = false;
  let heldNow = 0;

  function showPaused() {
    sign.replaceChildren();
    if (paused) {
      const word = document.createElement('strong');
      word.textContent = 'PAUSED';
      sign.append(word, body.classList.contains('touch') ? 'Tap “go on” to go on.'
        : 'Press Pause, or the “go on” button, to go on.');
    } else if (heldNow) {
      sign.textContent = 'The game waits while the page is in the background.\nClick or touch it to go on.';
    }
    sign.hidden = heldNow === 0;
  }

  function hold(isPaused, held) {
    paused = isPaused !== 0;
    heldNow = held;
    document.title = paused ? 'ZALDOR (paused)' : 'ZALDOR';
    for (const button of pauseButtons) {
      button.textContent = paused ? 'go on' : 'pause';
    }
    holdAudio(held !== 0);
    showPaused();
  }

  // bytes: the whole picture as RGBA; the rows from first on (count of
  // them) are what changed since the last paint. Without them, all changed.
  // Until a game's first picture the canvas is black, as is the game's
  // first page: black rows need no drawing then.
  function paint(bytes, first, count) {
    const from = first === undefined ? 0 : first;
    const rows = count === undefined ? 350 : count;
    if (rows <= 0 || from < 0) {
      return;
    }
    if (state.firstPicture === null) {
      const pixels = new Uint32Array(bytes.buffer, bytes.byteOffset + from * 2560, rows * 640);
      if (pixels.every(function (p) { return (p & 0xffffff) === 0; })) {
        return;
      }
      state.firstPicture = performance.now();
    }
    // Straight from the game's memory: no copy of its own.
    const picture = new ImageData(new Uint8ClampedArray(bytes.buffer, bytes.byteOffset, 640 * 350 * 4), 640, 350);
    context.putImageData(picture, 0, 0, 0, from, 640, rows);
    copySmooth(from, rows);
  }

  function blacken() {
    context.fillStyle = '#000';
    context.fillRect(0, 0, canvas.width, canvas.height);
    copySmooth(0, 350);
  }

  // The game is over: the player quit, or the replay came to its end.
  function close(g) {
    keepRecording(g);
    stopGame(g);
    state.ended = true;
    sign.hidden = true;
    blacken();
    if (g.replay !== null) {
      say(`The replay of ${quoted(g.replay.name)} has ended.`, {
        actions: [['watch it again', function () { startGame(g.replay); }], ['play', function () { startGame(); }]],
      });
    } else {
      say('ZALDOR has ended.', { actions: [['play again', function () { startGame(); }]] });
    }
  }

  // ---- A new build: the service worker of the new build installs beside
  // the old one, which keeps serving the pages that are open. A page that
  // finds it waiting before the player has done anything hands over to it
  // and loads again, so a reload brings the new build; otherwise one line
  // offers it.
  function watchForNewBuild(registration) {
    let handing = false;
    const offer = function () {
      const waiting = registration.waiting;
      if (waiting === null || navigator.serviceWorker.controller === null || handing) {
        return;
      }
      const handOver = function () {
        handing = true;
        waiting.postMessage('take over');
      };
      if (!touched) {
        handOver();
      } else {
        sayInLine('A new version of ZALDOR is ready.', 'load it', handOver);
      }
    };
    navigator.serviceWorker.addEventListener('controllerchange', function () {
      if (handing) {
        location.reload();
      }
    });
    registration.addEventListener('updatefound', function () {
      const installing = registration.installing;
      if (installing !== null) {
        installing.addEventListener('statechange', function () {
          if (installing.state === 'installed') {
            offer();
          }
        });
      }
    });
    offer();
  }

  if ('serviceWorker' in navigator && /^https?:$/.test(location.protocol)) {
    window.addEventListener('load', function () {
      navigator.serviceWorker.register('service_worker.js').then(watchForNewBuild, function () {
        // Without it the page still plays; it only does not work offline.
      });
    });
  }

  if (storage === null) {
    sayInLine('This browser keeps no site data for the page: the recording stays in memory only, until the page ' +
      'is closed.', 'OK', function () {});
  }

  if (problem !== null) {
    setPhase(level !== null ? 'game' : 'menu');
    fail(problem);
  } else if (source.kind === 'published') {
    startPublished();
    lookForBoard();
  } else {
    startGame(null, publishing !== null ? { run: publishing.run, seed: publishing.seed, publish: publishing } : null);
    lookForBoard();
  }
})();
