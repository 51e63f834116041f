// Draws the installed page's icon from the game's own tiles: a T of four red bricks on a clear ground, as a PNG.
// Usage: node tools/page_icon.mjs SIZE TILES_TEXT PALETTE_H PNG
//   SIZE        the icon's side in pixels (48 to 1024)
//   TILES_TEXT  the tiles as "tiles decompile" writes them from evgraph.dat
//   PALETTE_H   platform/palette.h, whose 16 colours the tiles' digits name
//   PNG         where the icon goes
// The picture is handed to netpbm's pamtopng as a PAM with an alpha channel.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';

const TILE_SIDE = 12;
// The brick of colour code 4: the first stage's red, which reads well on
// light and dark home screens alike.
const BRICK = 'brick 4';

function fail(text) {
  console.error('page_icon: ' + text);
  process.exit(1);
}

const [sizeText, tilesFile, paletteFile, pngFile] = process.argv.slice(2);
const size = Number(sizeText);
if (!pngFile || !Number.isInteger(size) || size < 48 || size > 1024) {
  fail('usage: node tools/page_icon.mjs SIZE TILES_TEXT PALETTE_H PNG (SIZE from 48 to 1024)');
}

// The tile's rows of colour digits: after its name line and one comment line.
const lines = fs.readFileSync(tilesFile, 'utf8').split('\n');
const at = lines.findIndex((l) => l.startsWith(`[${BRICK}]`));
const rows = at < 0 ? [] : lines.slice(at + 2, at + 2 + TILE_SIDE);
if (rows.length !== TILE_SIDE || !rows.every((r) => /^[0-9A-Fa-f]{12}$/.test(r.trim()))) {
  fail(`${tilesFile} has no 12 by 12 [${BRICK}]`);
}
const brick = rows.map((r) => [...r.trim()].map((d) => parseInt(d, 16)));

const palette = [...fs.readFileSync(paletteFile, 'utf8').matchAll(/\{\s*(\d+),\s*(\d+),\s*(\d+)\s*\}/g)]
  .map((m) => m.slice(1, 4).map(Number));
if (palette.length !== 16) {
  fail(`${paletteFile} does not hold 16 colours`);
}

// The tile's pixel that pixel i of a brick drawn side pixels wide shows:
// enlarged, each tile pixel becomes a block; shrunk, the first and last are
// kept, so a brick's light and dark edges still part it from the next.
function tilePixelFor(i, side) {
  if (side >= TILE_SIDE) {
    return Math.floor((i * TILE_SIDE) / side);
  }
  return Math.floor((i * (TILE_SIDE - 1) * 2 + side - 1) / (2 * (side - 1)));
}

// Three bricks across, the T's two rows centred in the square.
const side = Math.floor(size / 3);
const left = Math.floor((size - 3 * side) / 2);
const top = Math.floor((size - 2 * side) / 2);
const T_CELLS = [[0, 0], [1, 0], [2, 0], [1, 1]];
const pixels = Buffer.alloc(size * size * 4);
for (const [cx, cy] of T_CELLS) {
  for (let y = 0; y < side; y++) {
    for (let x = 0; x < side; x++) {
      const colour = palette[brick[tilePixelFor(y, side)][tilePixelFor(x, side)]];
      const i = ((top + cy * side + y) * size + left + cx * side + x) * 4;
      pixels[i] = colour[0];
      pixels[i + 1] = colour[1];
      pixels[i + 2] = colour[2];
      pixels[i + 3] = 255;
    }
  }
}

const header = `P7\nWIDTH ${size}\nHEIGHT ${size}\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n`;
let png;
try {
  png = execFileSync('pamtopng', [], { input: Buffer.concat([Buffer.from(header, 'latin1'), pixels]) });
} catch (e) {
  fail(`pamtopng failed (${e.message.split('\n')[0]}); it comes with netpbm: apt-get install netpbm`);
}
fs.writeFileSync(pngFile, png);
