// The cells a drawing tool covers in the well: lines, rectangles, flood fills and copied regions, rows from the top and columns from the left.
import { EMPTY, WELL_COLUMNS, WELL_ROWS } from './level_file.js';

// Every cell on the straight line from a to b, both ends included, each
// touching the one before by a side or a corner.
export function lineCells(a, b) {
  const cells = [];
  const dr = Math.abs(b.row - a.row);
  const dc = Math.abs(b.column - a.column);
  const sr = a.row < b.row ? 1 : -1;
  const sc = a.column < b.column ? 1 : -1;
  let error = dc - dr;
  let { row, column } = a;
  for (;;) {
    cells.push({ row, column });
    if (row === b.row && column === b.column) {
      return cells;
    }
    const twice = 2 * error;
    if (twice > -dr) {
      error -= dr;
      column += sc;
    }
    if (twice < dc) {
      error += dc;
      row += sr;
    }
  }
}

// The rectangle two corners span, in cells, top left and bottom right.
export function regionOf(a, b) {
  return { top: Math.min(a.row, b.row), left: Math.min(a.column, b.column), bottom: Math.max(a.row, b.row),
    right: Math.max(a.column, b.column) };
}

// The rectangle with corners a and b: its edge, or every cell inside too.
export function rectCells(a, b, filled) {
  const { top, left, bottom, right } = regionOf(a, b);
  const cells = [];
  for (let row = top; row <= bottom; row++) {
    for (let column = left; column <= right; column++) {
      if (filled || row === top || row === bottom || column === left || column === right) {
        cells.push({ row, column });
      }
    }
  }
  return cells;
}

// The cells joined to start by their sides that hold what start holds.
export function floodCells(grid, start) {
  const code = grid[start.row][start.column];
  const seen = new Set([start.row * WELL_COLUMNS + start.column]);
  const cells = [];
  const waiting = [start];
  while (waiting.length) {
    const cell = waiting.pop();
    cells.push(cell);
    for (const [dr, dc] of [[1, 0], [-1, 0], [0, 1], [0, -1]]) {
      const row = cell.row + dr;
      const column = cell.column + dc;
      const key = row * WELL_COLUMNS + column;
      if (row >= 0 && row < WELL_ROWS && column >= 0 && column < WELL_COLUMNS && !seen.has(key) &&
        grid[row][column] === code) {
        seen.add(key);
        waiting.push({ row, column });
      }
    }
  }
  return cells;
}

// The codes a region of the grid holds, row by row.
export function copyRegion(grid, region) {
  const rows = [];
  for (let row = region.top; row <= region.bottom; row++) {
    rows.push(grid[row].slice(region.left, region.right + 1));
  }
  return { rows };
}

// A copied region mirrored left to right.
export function mirrored(clip) {
  return { rows: clip.rows.map((row) => row.slice().reverse()) };
}

// The cells a copied region covers with its top left cell at (top, left),
// what falls outside the well left out.
export function placedCells(clip, top, left) {
  const cells = [];
  clip.rows.forEach((codes, r) => {
    codes.forEach((code, c) => {
      const row = top + r;
      const column = left + c;
      if (row >= 0 && row < WELL_ROWS && column >= 0 && column < WELL_COLUMNS) {
        cells.push({ row, column, code });
      }
    });
  });
  return cells;
}

// The region's cells emptied.
export function clearedCells(region) {
  return rectCells({ row: region.top, column: region.left }, { row: region.bottom, column: region.right }, true)
    .map((cell) => ({ ...cell, code: EMPTY }));
}

// The region moved by (dr, dc), kept inside the well.
export function movedRegion(region, dr, dc) {
  const rows = region.bottom - region.top;
  const columns = region.right - region.left;
  const top = Math.min(Math.max(region.top + dr, 0), WELL_ROWS - 1 - rows);
  const left = Math.min(Math.max(region.left + dc, 0), WELL_COLUMNS - 1 - columns);
  return { top, left, bottom: top + rows, right: left + columns };
}
