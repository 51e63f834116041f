// The page around the game: the canvas fitted to the window, keys, Web Audio, the end of a run.
'use strict';

var Module = (function () {
  const lienzo = document.getElementById('pantalla');
  const pista = document.getElementById('pista');
  const pintor = lienzo.getContext('2d', { alpha: false });
  const imagen = new ImageData(640, 350);

  // What a test (or a curious player) may look at from the console.
  const estado = { primerdibujo: null, terminado: false };
  window.zaldor = estado;

  // ?seed=N plays a chosen game; ?record keeps the keys in /grabacion.txt.
  const parametros = new URLSearchParams(location.search);
  const argumentos = [];
  const semilla = parametros.get('seed');
  if (semilla !== null && /^[0-9]+$/.test(semilla)) {
    argumentos.push('--seed', semilla);
  }
  if (parametros.has('record')) {
    argumentos.push('--record', '/grabacion.txt');
  }

  // The 640x350 picture fills the window at the 4:3 of the monitors it was made for.
  function ajusta() {
    let ancho = window.innerWidth;
    let alto = window.innerHeight - pista.offsetHeight;
    if (ancho * 3 > alto * 4) {
      ancho = Math.floor(alto * 4 / 3);
    }
    ancho = Math.max(ancho, 160);
    lienzo.style.width = ancho + 'px';
    lienzo.style.height = Math.floor(ancho * 3 / 4) + 'px';
  }
  window.addEventListener('resize', ajusta);
  ajusta();

  let listo = false;
  const mensajes = [];

  // The speaker: one square wave whose frequency and loudness change at
  // times laid out on game time, so tones of a millisecond keep their length.
  const AMPLITUD = 0.25;     // the +-8192 of a 16-bit sample
  const MARGEN = 0.03;       // s ahead of the audio clock a change is laid out
  let audio = null;
  let oscilador = null;
  let volumen = null;
  let desfase = null;        // audio time minus game time, in s
  let actual = 0;
  let callado = false;

  function sonando() {
    return audio !== null && audio.state === 'running';
  }

  // The state of the speaker now, dropping what was laid out ahead.
  function aplica() {
    if (!sonando()) {
      return;
    }
    const ya = audio.currentTime;
    oscilador.frequency.cancelScheduledValues(ya);
    volumen.gain.cancelScheduledValues(ya);
    if (actual > 0) {
      oscilador.frequency.setValueAtTime(actual, ya);
    }
    volumen.gain.setValueAtTime(actual > 0 && !callado ? AMPLITUD : 0, ya);
    desfase = null;
  }

  // Browsers keep audio suspended until the player does something.
  function despiertaaudio() {
    if (audio === null) {
      const Contexto = window.AudioContext || window.webkitAudioContext;
      if (!Contexto) {
        return;
      }
      try {
        audio = new Contexto();
      } catch (e) {
        return;
      }
      oscilador = audio.createOscillator();
      oscilador.type = 'square';
      volumen = audio.createGain();
      volumen.gain.value = 0;
      oscilador.connect(volumen).connect(audio.destination);
      oscilador.start();
    }
    if (audio.state === 'suspended') {
      audio.resume().then(aplica, function () {});
    }
  }

  function tono(t, hz) {
    actual = hz;
    if (!sonando() || callado) {
      return;
    }
    const ya = audio.currentTime;
    let cuando = desfase === null ? -1 : t / 1000 + desfase;
    // Late (the game was held, or a wait ended late) or far ahead: lay out afresh.
    if (cuando < ya + 0.005 || cuando > ya + MARGEN + 0.2) {
      desfase = ya + MARGEN - t / 1000;
      cuando = ya + MARGEN;
    }
    if (hz > 0) {
      oscilador.frequency.setValueAtTime(hz, cuando);
    }
    volumen.gain.setValueAtTime(hz > 0 ? AMPLITUD : 0, cuando);
  }

  let oculta = document.hidden;
  let fuera = false;
  function foco() {
    if (listo && !estado.terminado) {
      Module._webfoco(!oculta && !fuera ? 1 : 0);
    }
  }
  document.addEventListener('visibilitychange', function () { oculta = document.hidden; foco(); });
  window.addEventListener('blur', function () { fuera = true; foco(); });
  window.addEventListener('focus', function () { fuera = false; foco(); });

  window.addEventListener('keydown', function (ev) {
    if (!listo || estado.terminado) {
      return;
    }
    despiertaaudio();
    // The browser keeps its shortcuts.
    if (ev.ctrlKey || ev.metaKey || (ev.altKey && !ev.getModifierState('AltGraph'))) {
      return;
    }
    if (Module.ccall('webpulsa', 'number', ['string', 'string'], [ev.key, ev.code])) {
      ev.preventDefault();
    }
  });

  // The console's clear-screen sequence means nothing on the page.
  function sinescapes(texto) {
    return texto.replace(/\x1b\[[0-9;]*[A-Za-z]/g, '');
  }

  function termina(texto) {
    estado.terminado = true;
    if (audio !== null) {
      audio.close();
      audio = null;
    }
    pista.style.whiteSpace = 'pre-wrap';
    pista.textContent = texto;
    ajusta();
  }

  function negro(d, i) {
    return (d[i] | d[i + 1] | d[i + 2]) === 0;
  }

  return {
    arguments: argumentos,
    canvas: lienzo,
    print: function (texto) { console.log(texto); mensajes.push(sinescapes(texto)); },
    printErr: function (texto) { console.warn(texto); mensajes.push(sinescapes(texto)); },
    onRuntimeInitialized: function () { listo = true; },
    // Main's own return is lost once the game has waited; a run that fails
    // to load has not waited yet, so its status still arrives here.
    onExit: function (codigo) {
      if (codigo !== 0) {
        lienzo.style.display = 'none';
        termina('ZALDOR could not start (status ' + codigo + ').\n' + mensajes.join('\n'));
      }
    },
    abre: function () { foco(); },
    cierra: function () {
      pintor.fillStyle = '#000';
      pintor.fillRect(0, 0, lienzo.width, lienzo.height);
      termina('ZALDOR has ended. Reload the page to play again.');
    },
    pinta: function (bytes) {
      imagen.data.set(bytes);
      pintor.putImageData(imagen, 0, 0);
      if (estado.primerdibujo === null) {
        for (let i = 0; i < bytes.length; i += 4) {
          if (!negro(bytes, i)) {
            estado.primerdibujo = performance.now();
            break;
          }
        }
      }
    },
    tono: tono,
    calla: function (si) { callado = si !== 0; aplica(); },
    titulo: function (pausa) { document.title = pausa ? 'ZALDOR (pausa)' : 'ZALDOR'; },
  };
})();
