// The browser page played in headless Chromium, checked against the headless program.
// It starts a game with the keys, compares the canvas with the headless
// shots of the same keys at the same game times, and times the fall of a
// row as the player sees it.
// Usage: node prueba.mjs PAGE_FOLDER ZALDOR_BINARY DATA_FOLDER
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

const [carpeta, binario, datos] = process.argv.slice(2).map((p) => p && path.resolve(p));
if (!carpeta || !binario || !datos) {
  console.error('usage: node prueba.mjs PAGE_FOLDER ZALDOR_BINARY DATA_FOLDER');
  process.exit(64);
}

const ANCHO = 640;
const ALTO = 350;
let fallos = 0;

function comprueba(bien, texto) {
  console.log((bien ? 'ok   ' : 'FAIL ') + texto);
  if (!bien) {
    fallos++;
  }
}

// The page over http, as a player would get it: file:// cannot load the wasm.
const TIPOS = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
function sirve() {
  const servidor = http.createServer((peticion, respuesta) => {
    let nombre = decodeURIComponent(new URL(peticion.url, 'http://x').pathname);
    if (nombre.endsWith('/')) {
      nombre += 'index.html';
    }
    const fichero = path.join(carpeta, path.normalize(nombre));
    if (!fichero.startsWith(carpeta + path.sep)) {
      respuesta.writeHead(403).end();
      return;
    }
    fs.readFile(fichero, (error, contenido) => {
      if (error) {
        respuesta.writeHead(404).end();
        return;
      }
      respuesta.writeHead(200, { 'Content-Type': TIPOS[path.extname(fichero)] || 'application/octet-stream' });
      respuesta.end(contenido);
    });
  });
  return new Promise((listo) => servidor.listen(0, '127.0.0.1', () => listo(servidor)));
}

// RGB of a PNG as the program writes it: 8-bit RGB or a palette of 1 to 8
// bits a pixel, not interlaced, any filter.
function leepng(fichero) {
  const b = fs.readFileSync(fichero);
  let p = 8;
  let ancho = 0;
  let alto = 0;
  let bits = 0;
  let tipo = 0;
  let paleta = null;
  const partes = [];
  while (p < b.length) {
    const largo = b.readUInt32BE(p);
    const nombre = b.toString('latin1', p + 4, p + 8);
    const dato = b.subarray(p + 8, p + 8 + largo);
    if (nombre === 'IHDR') {
      ancho = dato.readUInt32BE(0);
      alto = dato.readUInt32BE(4);
      bits = dato[8];
      tipo = dato[9];
      if (!((tipo === 2 && bits === 8) || tipo === 3) || dato[12] !== 0) {
        throw new Error(fichero + ': neither 8-bit RGB nor a palette, or interlaced');
      }
    } else if (nombre === 'PLTE') {
      paleta = dato;
    } else if (nombre === 'IDAT') {
      partes.push(dato);
    }
    p += 12 + largo;
  }
  if (tipo === 3 && paleta === null) {
    throw new Error(fichero + ': a palette image without its palette');
  }
  const crudo = zlib.inflateSync(Buffer.concat(partes));
  // Filters work on bytes, against the byte of the pixel to the left (the
  // previous byte when pixels are smaller than one).
  const paso = tipo === 2 ? 3 : 1;
  const fila = tipo === 2 ? ancho * 3 : Math.ceil((ancho * bits) / 8);
  const filas = Buffer.alloc(fila * alto);
  for (let y = 0; y < alto; y++) {
    const filtro = crudo[y * (fila + 1)];
    const origen = crudo.subarray(y * (fila + 1) + 1, (y + 1) * (fila + 1));
    for (let x = 0; x < fila; x++) {
      const a = x >= paso ? filas[y * fila + x - paso] : 0;
      const c = y > 0 ? filas[(y - 1) * fila + x] : 0;
      const d = y > 0 && x >= paso ? filas[(y - 1) * fila + x - paso] : 0;
      let v = origen[x];
      if (filtro === 1) {
        v += a;
      } else if (filtro === 2) {
        v += c;
      } else if (filtro === 3) {
        v += (a + c) >> 1;
      } else if (filtro === 4) {
        const e = a + c - d;
        const pa = Math.abs(e - a);
        const pc = Math.abs(e - c);
        const pd = Math.abs(e - d);
        v += pa <= pc && pa <= pd ? a : pc <= pd ? c : d;
      }
      filas[y * fila + x] = v & 255;
    }
  }
  if (tipo === 2) {
    return { ancho, alto, rgb: filas };
  }
  // Palette indices, the leftmost pixel in the high bits of its byte.
  const rgb = Buffer.alloc(ancho * alto * 3);
  const porbyte = 8 / bits;
  const mascara = (1 << bits) - 1;
  for (let y = 0; y < alto; y++) {
    for (let x = 0; x < ancho; x++) {
      const byte = filas[y * fila + Math.floor(x / porbyte)];
      const indice = (byte >> ((porbyte - 1 - (x % porbyte)) * bits)) & mascara;
      paleta.copy(rgb, (y * ancho + x) * 3, indice * 3, indice * 3 + 3);
    }
  }
  return { ancho, alto, rgb };
}

// How many pixels of the canvas (RGBA) differ from the shot (RGB), and the first.
function diferencias(lienzo, foto) {
  let n = 0;
  let primera = null;
  for (let i = 0; i < ANCHO * ALTO; i++) {
    if (lienzo[4 * i] !== foto[3 * i] || lienzo[4 * i + 1] !== foto[3 * i + 1] || lienzo[4 * i + 2] !== foto[3 * i + 2]) {
      if (primera === null) {
        primera = `(${i % ANCHO}, ${Math.floor(i / ANCHO)})`;
      }
      n++;
    }
  }
  return { n, primera };
}

// The canvas and the game time it shows, taken in one go while the game
// waits; a pass of the wipe is half drawn, so it is taken again a bit later.
async function muestra(pagina) {
  for (let intento = 0; intento < 20; intento++) {
    const m = await pagina.evaluate(() => {
      const t = Module._web_show();
      const lienzo = document.getElementById('screen');
      const d = lienzo.getContext('2d').getImageData(0, 0, lienzo.width, lienzo.height).data;
      let binario = '';
      for (let i = 0; i < d.length; i += 0x8000) {
        binario += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
      }
      return { t, ancho: lienzo.width, alto: lienzo.height, pixeles: btoa(binario) };
    });
    if (m.t >= 0) {
      m.pixeles = Buffer.from(m.pixeles, 'base64');
      return m;
    }
    await pagina.waitForTimeout(50);
  }
  throw new Error('the canvas never settled');
}

// Wall times at which the page painted a changed well on the canvas.
function observapozo(pagina, duracion) {
  return pagina.evaluate(async (ms) => {
    // The well: columns 16 to 25 and rows 3 to 22 of the 12-pixel grid.
    const firma = (b) => {
      let h = 0;
      for (let y = 36; y < 276; y++) {
        for (let i = (y * 640 + 192) * 4; i < (y * 640 + 312) * 4; i += 4) {
          h = (Math.imul(h, 31) + b[i] + 7 * b[i + 1] + 13 * b[i + 2]) | 0;
        }
      }
      return h;
    };
    const pinta = Module.paint;
    const cambios = [];
    let antes = null;
    Module.paint = (b) => {
      const f = firma(b);
      if (antes !== null && f !== antes) {
        cambios.push(performance.now());
      }
      antes = f;
      pinta(b);
    };
    await new Promise((r) => setTimeout(r, ms));
    Module.paint = pinta;
    return cambios;
  }, duracion);
}

const servidor = await sirve();
const direccion = `http://127.0.0.1:${servidor.address().port}/`;
const perfil = fs.mkdtempSync(path.join(os.tmpdir(), 'zaldor-chromium-'));
const trabajo = fs.mkdtempSync(path.join(os.tmpdir(), 'zaldor-web-'));
const navegador = await chromium.launchPersistentContext(perfil, {
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});

try {
  const pagina = navegador.pages()[0] || (await navegador.newPage());
  const errores = [];
  pagina.on('pageerror', (e) => errores.push(e.message));
  const fuera = [];
  pagina.on('request', (p) => {
    if (!p.url().startsWith(direccion)) {
      fuera.push(p.url());
    }
  });

  await pagina.goto(direccion + '?seed=4242&record');
  await pagina.waitForFunction(() => window.zaldor && window.zaldor.firstPicture !== null, null, { timeout: 20000 });
  const primero = await pagina.evaluate(() => window.zaldor.firstPicture);
  console.log(`first picture ${Math.round(primero)} ms after the page was opened`);
  comprueba((await pagina.title()) === 'ZALDOR', 'the page is titled ZALDOR');

  // The title screen, with its first prompt up.
  await pagina.waitForTimeout(1500);
  const titulo = await muestra(pagina);
  comprueba(titulo.ancho === ANCHO && titulo.alto === ALTO, `the canvas is ${ANCHO}x${ALTO}`);

  // Space starts a game at stage 1, any key dismisses the stage card.
  await pagina.keyboard.press('Space');
  await pagina.waitForTimeout(1000);
  await pagina.keyboard.press('x');
  await pagina.waitForTimeout(1500);
  const juego = await muestra(pagina);

  // Nobody touches the keys while the first piece falls.
  const cambios = await observapozo(pagina, 6500);

  // The keypad's digits by position, and an extended key.
  await pagina.keyboard.press('Numpad4');
  await pagina.keyboard.press('ArrowRight');
  await pagina.waitForTimeout(300);
  const movido = await muestra(pagina);

  await pagina.evaluate(() => Module._web_flush());
  const grabacion = await pagina.evaluate(() => Module.FS.readFile('/recording.txt', { encoding: 'utf8' }));
  const guion = path.join(trabajo, 'teclas.txt');
  fs.writeFileSync(guion, grabacion);
  const lineas = grabacion.trim().split('\n').map((l) => l.trim().split(/\s+/).slice(1).join(' '));
  comprueba(JSON.stringify(lineas) === JSON.stringify(['4242', 'space', 'x', '4', 'right']),
    `the page read space, x, the keypad's 4 and the right arrow (${JSON.stringify(lineas)})`);

  // The same keys, at the same game times, headless.
  const muestras = [['title', titulo], ['play', juego], ['after the moves', movido]];
  const argumentos = ['--headless', '--keys', guion, '--trace', path.join(trabajo, 'traza.jsonl'),
    '--until', String(movido.t + 1)];
  muestras.forEach(([, m], i) => argumentos.push('--shot', `${m.t}:${path.join(trabajo, `foto${i}.png`)}`));
  execFileSync(binario, argumentos, { cwd: datos, stdio: ['ignore', 'ignore', 'inherit'] });
  muestras.forEach(([nombre, m], i) => {
    const foto = leepng(path.join(trabajo, `foto${i}.png`));
    const d = diferencias(m.pixeles, foto.rgb);
    comprueba(d.n === 0, `the ${nombre} screen at ${m.t} ms is the headless shot` +
      (d.n ? ` (${d.n} pixels differ, the first at ${d.primera})` : ''));
  });
  const negros = (m) => m.pixeles.every((v, i) => i % 4 === 3 || v === 0);
  comprueba(!negros(titulo) && !negros(juego), 'the title and the play screen are drawn');

  // The fall of a row, in the browser's wall time, against the game's 601 - speed.
  const traza = fs.readFileSync(path.join(trabajo, 'traza.jsonl'), 'utf8').trim().split('\n').map((l) => JSON.parse(l));
  const nivel = traza.find((e) => e.ev === 'level');
  comprueba(nivel !== undefined && nivel.t < juego.t, 'a level had started when the play screen was taken');
  if (nivel !== undefined) {
    const esperado = 601 - nivel.speed;
    const intervalos = cambios.length - 1;
    const periodo = intervalos > 0 ? (cambios[intervalos] - cambios[0]) / intervalos : NaN;
    console.log(`a row fell every ${periodo.toFixed(1)} ms over ${intervalos} rows (speed ${nivel.speed}: ${esperado} ms)`);
    comprueba(intervalos >= 8 && Math.abs(periodo - esperado) < esperado * 0.02,
      'the piece falls at the game\'s pace in the browser');
  }

  comprueba(fuera.length === 0, 'the page asks nothing beyond its own folder' + (fuera.length ? `: ${fuera[0]}` : ''));
  comprueba(errores.length === 0, 'the page raised no error' + (errores.length ? `: ${errores[0]}` : ''));
} finally {
  await navegador.close();
  servidor.close();
  fs.rmSync(perfil, { recursive: true, force: true });
  fs.rmSync(trabajo, { recursive: true, force: true });
}

if (fallos > 0) {
  console.log(`${fallos} check(s) failed`);
  process.exit(1);
}
console.log('the browser page plays');
