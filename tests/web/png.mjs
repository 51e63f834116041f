// Reading the PNG files the program writes, for the browser tests.
import fs from 'node:fs';
import zlib from 'node:zlib';

// RGB of a PNG as the program writes it: 8-bit RGB or a palette of 1 to 8
// bits a pixel, not interlaced, any filter.
export function readPng(file) {
  const b = fs.readFileSync(file);
  let p = 8;
  let width = 0;
  let height = 0;
  let bitDepth = 0;
  let colourType = 0;
  let palette = null;
  const dataChunks = [];
  while (p < b.length) {
    const length = b.readUInt32BE(p);
    const chunkType = b.toString('latin1', p + 4, p + 8);
    const chunk = b.subarray(p + 8, p + 8 + length);
    if (chunkType === 'IHDR') {
      width = chunk.readUInt32BE(0);
      height = chunk.readUInt32BE(4);
      bitDepth = chunk[8];
      colourType = chunk[9];
      if (!((colourType === 2 && bitDepth === 8) || colourType === 3) || chunk[12] !== 0) {
        throw new Error(file + ': neither 8-bit RGB nor a palette, or interlaced');
      }
    } else if (chunkType === 'PLTE') {
      palette = chunk;
    } else if (chunkType === 'IDAT') {
      dataChunks.push(chunk);
    }
    p += 12 + length;
  }
  if (colourType === 3 && palette === null) {
    throw new Error(file + ': a palette image without its palette');
  }
  const filtered = zlib.inflateSync(Buffer.concat(dataChunks));
  // Filters work on bytes, against the byte of the pixel to the left (the
  // previous byte when pixels are smaller than one).
  const step = colourType === 2 ? 3 : 1;
  const rowBytes = colourType === 2 ? width * 3 : Math.ceil((width * bitDepth) / 8);
  const rows = Buffer.alloc(rowBytes * height);
  for (let y = 0; y < height; y++) {
    const filter = filtered[y * (rowBytes + 1)];
    const source = filtered.subarray(y * (rowBytes + 1) + 1, (y + 1) * (rowBytes + 1));
    for (let x = 0; x < rowBytes; x++) {
      const left = x >= step ? rows[y * rowBytes + x - step] : 0;
      const up = y > 0 ? rows[(y - 1) * rowBytes + x] : 0;
      const upLeft = y > 0 && x >= step ? rows[(y - 1) * rowBytes + x - step] : 0;
      let v = source[x];
      if (filter === 1) {
        v += left;
      } else if (filter === 2) {
        v += up;
      } else if (filter === 3) {
        v += (left + up) >> 1;
      } else if (filter === 4) {
        const estimate = left + up - upLeft;
        const toLeft = Math.abs(estimate - left);
        const toUp = Math.abs(estimate - up);
        const toUpLeft = Math.abs(estimate - upLeft);
        v += toLeft <= toUp && toLeft <= toUpLeft ? left : toUp <= toUpLeft ? up : upLeft;
      }
      rows[y * rowBytes + x] = v & 255;
    }
  }
  if (colourType === 2) {
    return { width, height, rgb: rows };
  }
  // Palette indices, the leftmost pixel in the high bits of its byte.
  const rgb = Buffer.alloc(width * height * 3);
  const pixelsPerByte = 8 / bitDepth;
  const mask = (1 << bitDepth) - 1;
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const byte = rows[y * rowBytes + Math.floor(x / pixelsPerByte)];
      const index = (byte >> ((pixelsPerByte - 1 - (x % pixelsPerByte)) * bitDepth)) & mask;
      palette.copy(rgb, (y * width + x) * 3, index * 3, index * 3 + 3);
    }
  }
  return { width, height, rgb };
}
