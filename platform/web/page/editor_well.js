// The level editor's wells on the page: the painted cells and the level's start as the game's painters draw them, the zoom, the grid, the cell under the pointer and the cells a stroke paints before it is written.
import { EMPTY, WELL_COLUMNS, WELL_ROWS, homeBlock, levelRecord, paintCells, presetProblem } from './level_file.js';
import { paintedWell, startWell, tileStrip } from './editor_loader.js';
import { $, actions, state } from './editor_state.js';

const ZOOMS = ['fit', 1, 2, 3, 4];
// Never smaller than this when fitted, whatever the room.
const SMALLEST_FIT = 1;
// CSS pixels between the two wells side by side.
const WELL_GAP = 12;

let tiles = null;
// The tile of each brick code and background, as ImageData, cut once.
const tileImages = new Map();
// The cell under the pointer, and the outline a tool shows meanwhile.
let pointerCell = null;
let outline = null;

export function setUpWells() {
  const [width, height] = state.layout;
  for (const id of ['well', 'well-start']) {
    $(id).width = width;
    $(id).height = height;
  }
  new ResizeObserver(() => applyZoom()).observe($('wells'));
  window.addEventListener('resize', applyZoom);
  $('zoom').addEventListener('change', () => setZoom($('zoom').value === 'fit' ? 'fit' : Number($('zoom').value)));
  $('grid').addEventListener('click', () => setGrid(!state.grid));
  $('view').addEventListener('click', () => setView(state.view === 'painted' ? 'start' : 'painted'));
  applyZoom();
}

// Cuts the game's tiles once the loader has read the tile file.
export function cutTiles() {
  const [, , , , cell, backgrounds, count] = state.layout;
  tiles = tileStrip();
  const scratch = document.createElement('canvas').getContext('2d');
  scratch.canvas.width = count * cell;
  scratch.canvas.height = cell;
  scratch.putImageData(tiles, 0, 0);
  for (let i = 0; i < count; i++) {
    tileImages.set(i, scratch.getImageData(i * cell, 0, cell, cell));
  }
  tileImages.backgrounds = backgrounds;
}

// The tile a cell shows: a brick, or the level's background.
function tileImage(code) {
  if (code === EMPTY) {
    const background = state.file ? levelRecord(state.file, state.level).values.background : 0;
    return tileImages.get(background);
  }
  return tileImages.get(tileImages.backgrounds + code);
}

// A tile cut from the strip into a small canvas, for the palette and the backgrounds.
export function tileCanvas(index) {
  const [, , , , cell] = state.layout;
  const canvas = document.createElement('canvas');
  canvas.width = cell;
  canvas.height = cell;
  canvas.getContext('2d').putImageData(tiles, -index * cell, 0, index * cell, 0, cell, cell);
  return canvas;
}

// ---- zoom, grid and view

// The wells' scales: side by side at one scale when each has room at twice
// its pixels (or as large as the window's height allows); else the painted
// well as large as it fits with the start at its own size beside it, when
// the painted one still gets one and a half times its pixels; else one at a
// time, the other a key away.
function layOut() {
  const [width, height] = state.layout;
  const box = $('wells');
  const top = box.getBoundingClientRect().top + window.scrollY;
  const below = $('under-wells').offsetHeight + 24;
  const roomY = Math.max(window.innerHeight - top - below, window.innerHeight * 0.55);
  const room = box.getBoundingClientRect().width;
  const byHeight = roomY / height;
  const fit = (roomX) => Math.max(SMALLEST_FIT, Math.min(roomX / width, byHeight));
  let painted;
  let start;
  if (state.zoom !== 'fit') {
    const both = (room - WELL_GAP) / 2 >= width * state.zoom;
    painted = state.zoom;
    start = both ? painted : null;
  } else if ((room - WELL_GAP) / 2 >= width * Math.min(2, byHeight)) {
    painted = fit((room - WELL_GAP) / 2);
    start = painted;
  } else if ((room - WELL_GAP - width) / width >= 1.5) {
    painted = fit(room - WELL_GAP - width);
    start = 1;
  } else {
    painted = fit(room);
    start = null;
  }
  box.classList.toggle('single', start === null);
  $('view').hidden = start !== null;
  return { painted, start: start === null ? painted : start };
}

function applyZoom() {
  if (!state.layout) {
    return;
  }
  const [width, height] = state.layout;
  const scales = layOut();
  for (const [id, scale] of [['well', scales.painted], ['well-start', scales.start]]) {
    $(id).style.width = `${Math.floor(width * scale)}px`;
    $(id).style.height = `${Math.floor(height * scale)}px`;
  }
  const overlay = $('well-overlay');
  const ratio = window.devicePixelRatio || 1;
  overlay.style.width = $('well').style.width;
  overlay.style.height = $('well').style.height;
  overlay.width = Math.round(width * scales.painted * ratio);
  overlay.height = Math.round(height * scales.painted * ratio);
  $('zoom').value = String(state.zoom);
  drawOverlay();
  placePointerFrame();
}

export function setZoom(zoom) {
  state.zoom = ZOOMS.includes(zoom) ? zoom : 'fit';
  applyZoom();
}

// One step of the zoom: fit, then 1x to 4x.
export function stepZoom(step) {
  const at = ZOOMS.indexOf(state.zoom);
  setZoom(ZOOMS[Math.min(Math.max(at + step, 0), ZOOMS.length - 1)]);
}

export function setGrid(on) {
  state.grid = on;
  $('grid').setAttribute('aria-pressed', String(on));
  drawOverlay();
}

// A narrow page shows one well at a time: the painted one or the level's start.
export function setView(view) {
  state.view = view;
  $('wells').dataset.view = view;
  $('view').setAttribute('aria-pressed', String(view === 'start'));
  applyZoom();
}

// ---- drawing

export function renderWells() {
  $('well').getContext('2d').putImageData(paintedWell(state.level), 0, 0);
  $('well-start').getContext('2d').putImageData(startWell(state.level), 0, 0);
  drawOverlay();
}

// Paints one cell straight into the painted well, as the game's painter
// would: the stroke shows at once and is written when it ends.
export function drawCell(row, column, code) {
  const [, , cellsX, cellsY, cell] = state.layout;
  $('well').getContext('2d').putImageData(tileImage(code), cellsX + cell * column, cellsY + cell * row);
}

export function snapshotWell() {
  const [width, height] = state.layout;
  return $('well').getContext('2d').getImageData(0, 0, width, height);
}

export function restoreWell(image) {
  $('well').getContext('2d').putImageData(image, 0, 0);
}

// The cell under a pointer event; null outside the cells, unless clamp asks
// for the nearest cell.
export function cellAt(ev, clamp = false) {
  const rect = $('well-overlay').getBoundingClientRect();
  const [width, height, cellsX, cellsY, cell] = state.layout;
  const x = ((ev.clientX - rect.left) * width) / rect.width;
  const y = ((ev.clientY - rect.top) * height) / rect.height;
  let column = Math.floor((x - cellsX) / cell);
  let row = Math.floor((y - cellsY) / cell);
  if (clamp) {
    column = Math.min(Math.max(column, 0), WELL_COLUMNS - 1);
    row = Math.min(Math.max(row, 0), WELL_ROWS - 1);
  }
  return column >= 0 && column < WELL_COLUMNS && row >= 0 && row < WELL_ROWS ? { row, column } : null;
}

// The cell under the pointer, as the game counts rows and columns, and a
// frame around it that only moves: nothing is drawn again for it.
export function showPointerCell(cell) {
  const same = cell && pointerCell && cell.row === pointerCell.row && cell.column === pointerCell.column;
  if (same || (!cell && !pointerCell)) {
    return;
  }
  pointerCell = cell;
  $('pointer-cell').textContent = cell ? `row ${cell.row}, column ${cell.column}` : 'row –, column –';
  placePointerFrame();
}

function placePointerFrame() {
  const frame = $('pointer-frame');
  frame.hidden = pointerCell === null;
  if (pointerCell === null) {
    return;
  }
  const [width, , cellsX, cellsY, cell] = state.layout;
  // The scale the zoom set, read from the style so no layout is forced.
  const k = parseFloat($('well').style.width) / width;
  frame.style.width = `${cell * k}px`;
  frame.style.height = `${cell * k}px`;
  frame.style.transform = `translate(${(cellsX + cell * pointerCell.column) * k}px, ${(cellsY + cell * pointerCell.row) * k}px)`;
}

// The rectangle a tool is drawing or moving, shown over the selection.
export function setOutline(region) {
  outline = region;
  drawOverlay();
}

// A dashed edge around the region, over a dark one so it shows on any tile.
function strokeRegion(context, region, toPixels, colour) {
  const a = toPixels(region.top, region.left);
  const b = toPixels(region.bottom + 1, region.right + 1);
  for (const [style, dash] of [['#000', []], [colour, [4, 3]]]) {
    context.strokeStyle = style;
    context.setLineDash(dash);
    context.strokeRect(a.x + 0.5, a.y + 0.5, b.x - a.x - 1, b.y - a.y - 1);
  }
}

// The grid, the pointer's cell and the selection, drawn over the painted
// well at the screen's own resolution.
export function drawOverlay() {
  const overlay = $('well-overlay');
  const context = overlay.getContext('2d');
  context.clearRect(0, 0, overlay.width, overlay.height);
  if (!state.layout) {
    return;
  }
  const [width, , cellsX, cellsY, cell] = state.layout;
  const k = overlay.width / width;
  const toPixels = (row, column) => ({ x: Math.round((cellsX + cell * column) * k), y: Math.round((cellsY + cell * row) * k) });
  if (state.grid) {
    context.strokeStyle = 'rgba(255, 255, 255, 0.35)';
    context.lineWidth = 1;
    context.setLineDash([]);
    context.beginPath();
    for (let column = 0; column <= WELL_COLUMNS; column++) {
      const { x } = toPixels(0, column);
      context.moveTo(x + 0.5, toPixels(0, 0).y);
      context.lineTo(x + 0.5, toPixels(WELL_ROWS, 0).y);
    }
    for (let row = 0; row <= WELL_ROWS; row++) {
      const { y } = toPixels(row, 0);
      context.moveTo(toPixels(0, 0).x, y + 0.5);
      context.lineTo(toPixels(0, WELL_COLUMNS).x, y + 0.5);
    }
    context.stroke();
  }
  context.lineWidth = Math.max(2, Math.round(k / 1.5));
  if (state.selection) {
    strokeRegion(context, state.selection, toPixels, '#fff');
  }
  if (outline) {
    strokeRegion(context, outline, toPixels, '#ff0');
  }
}

// Whether level n's preset can be painted: a level of the file, read as the
// loader reads it, whose pantalla block the editor can rewrite.
export function canPaint() {
  const n = state.level;
  const file = state.file;
  return file !== null && n <= file.lastLevel && !state.disagreeing.has(n) && homeBlock(file, n) !== null &&
    presetProblem(file, n) === null;
}

// The level's cells as the file holds them: its preset's rows, empty above.
export function presetGrid() {
  const record = levelRecord(state.file, state.level);
  const top = WELL_ROWS - record.values.height;
  return record.grid.map((row, r) => (r >= top ? row.slice() : new Array(WELL_COLUMNS).fill(EMPTY)));
}

// Writes cells into the level as one step; of a cell given twice the last
// counts, and only cells that change are written.
export function writeCells(cells, what) {
  const grid = presetGrid();
  const last = new Map(cells.map((cell) => [cell.row * 10 + cell.column, cell]));
  const changing = [...last.values()].filter(({ row, column, code }) => grid[row][column] !== code);
  if (changing.length === 0) {
    actions.render();
    return false;
  }
  actions.edit(paintCells(state.file, state.level, changing), what);
  return true;
}
