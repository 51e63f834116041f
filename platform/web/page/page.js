// The page around the game: the canvas fitted to the window, keys, Web Audio, the end of a run.
'use strict';

var Module = (function () {
  const canvas = document.getElementById('screen');
  const hint = document.getElementById('hint');
  const context = canvas.getContext('2d', { alpha: false });
  const picture = new ImageData(640, 350);

  // What a test (or a curious player) may look at from the console.
  const state = { firstPicture: null, ended: false };
  window.zaldor = state;

  // ?seed=N plays a chosen game; ?record keeps the keys in /recording.txt.
  const query = new URLSearchParams(location.search);
  const args = [];
  const seed = query.get('seed');
  if (seed !== null && /^[0-9]+$/.test(seed)) {
    args.push('--seed', seed);
  }
  if (query.has('record')) {
    args.push('--record', '/recording.txt');
  }

  // The 640x350 picture fills the window at the 4:3 of the monitors it was made for.
  function fit() {
    let width = window.innerWidth;
    const height = window.innerHeight - hint.offsetHeight;
    if (width * 3 > height * 4) {
      width = Math.floor(height * 4 / 3);
    }
    width = Math.max(width, 160);
    canvas.style.width = width + 'px';
    canvas.style.height = Math.floor(width * 3 / 4) + 'px';
  }
  window.addEventListener('resize', fit);
  fit();

  let ready = false;
  const messages = [];

  // The speaker: one square wave whose frequency and loudness change at
  // times laid out on game time, so tones of a millisecond keep their length.
  const AMPLITUDE = 0.25;    // the +-8192 of a 16-bit sample
  const LEAD = 0.03;         // s ahead of the audio clock a change is laid out
  let audio = null;
  let oscillator = null;
  let volume = null;
  let offset = null;         // audio time minus game time, in s
  let current = 0;
  let silenced = false;

  function sounding() {
    return audio !== null && audio.state === 'running';
  }

  // The state of the speaker now, dropping what was laid out ahead.
  function apply() {
    if (!sounding()) {
      return;
    }
    const now = audio.currentTime;
    oscillator.frequency.cancelScheduledValues(now);
    volume.gain.cancelScheduledValues(now);
    if (current > 0) {
      oscillator.frequency.setValueAtTime(current, now);
    }
    volume.gain.setValueAtTime(current > 0 && !silenced ? AMPLITUDE : 0, now);
    offset = null;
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
    }
    if (audio.state === 'suspended') {
      audio.resume().then(apply, function () {});
    }
  }

  function tone(t, hz) {
    current = hz;
    if (!sounding() || silenced) {
      return;
    }
    const now = audio.currentTime;
    let when = offset === null ? -1 : t / 1000 + offset;
    // Late (the game was held, or a wait ended late) or far ahead: lay out afresh.
    if (when < now + 0.005 || when > now + LEAD + 0.2) {
      offset = now + LEAD - t / 1000;
      when = now + LEAD;
    }
    if (hz > 0) {
      oscillator.frequency.setValueAtTime(hz, when);
    }
    volume.gain.setValueAtTime(hz > 0 ? AMPLITUDE : 0, when);
  }

  let hidden = document.hidden;
  let away = false;
  function focus() {
    if (ready && !state.ended) {
      Module._web_focus(!hidden && !away ? 1 : 0);
    }
  }
  document.addEventListener('visibilitychange', function () { hidden = document.hidden; focus(); });
  window.addEventListener('blur', function () { away = true; focus(); });
  window.addEventListener('focus', function () { away = false; focus(); });

  window.addEventListener('keydown', function (ev) {
    if (!ready || state.ended) {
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
  });

  // The console's clear-screen sequence means nothing on the page.
  function withoutEscapes(text) {
    return text.replace(/\x1b\[[0-9;]*[A-Za-z]/g, '');
  }

  function end(text) {
    state.ended = true;
    if (audio !== null) {
      audio.close();
      audio = null;
    }
    hint.style.whiteSpace = 'pre-wrap';
    hint.textContent = text;
    fit();
  }

  function black(d, i) {
    return (d[i] | d[i + 1] | d[i + 2]) === 0;
  }

  return {
    arguments: args,
    canvas: canvas,
    print: function (text) { console.log(text); messages.push(withoutEscapes(text)); },
    printErr: function (text) { console.warn(text); messages.push(withoutEscapes(text)); },
    onRuntimeInitialized: function () { ready = true; },
    // Main's own return is lost once the game has waited; a run that fails
    // to load has not waited yet, so its status still arrives here.
    onExit: function (status) {
      if (status !== 0) {
        canvas.style.display = 'none';
        end('ZALDOR could not start (status ' + status + ').\n' + messages.join('\n'));
      }
    },
    open: function () { focus(); },
    close: function () {
      context.fillStyle = '#000';
      context.fillRect(0, 0, canvas.width, canvas.height);
      end('ZALDOR has ended. Reload the page to play again.');
    },
    paint: function (bytes) {
      picture.data.set(bytes);
      context.putImageData(picture, 0, 0);
      if (state.firstPicture === null) {
        for (let i = 0; i < bytes.length; i += 4) {
          if (!black(bytes, i)) {
            state.firstPicture = performance.now();
            break;
          }
        }
      }
    },
    tone: tone,
    silence: function (on) { silenced = on !== 0; apply(); },
    title: function (paused) { document.title = paused ? 'ZALDOR (pausa)' : 'ZALDOR'; },
  };
})();
