// The level editor's drawing tools on the well (brush, eraser, line, rectangle, fill, picker, selection) and its bricks; every change they make is one step of the history.
import { EMPTY } from './level_file.js';
import {
  clearedCells, copyRegion, floodCells, lineCells, movedRegion, placedCells, rectCells, regionOf,
} from './well_shapes.js';
import { renderSelection } from './editor_selection.js';
import {
  canPaint, cellAt, drawCell, drawOverlay, presetGrid, restoreWell, setOutline, showPointerCell, snapshotWell,
  tileCanvas, writeCells,
} from './editor_well.js';
import { $, actions, el, state } from './editor_state.js';

// The tools, their keys and what their buttons say.
export const TOOLS = [
  { tool: 'brush', key: 'b', label: 'Brush', help: 'paints the picked brick where you draw' },
  { tool: 'erase', key: 'e', label: 'Erase',
    help: 'empties the cells you draw over (with a mouse, the right button erases with the other tools too)' },
  { tool: 'line', key: 'l', label: 'Line', help: 'a straight line of the picked brick, from where you press to where you let go' },
  { tool: 'rect', key: 'r', label: 'Rect', help: 'a rectangle of the picked brick; Shift+R fills it' },
  { tool: 'fill', key: 'f', label: 'Fill', help: 'fills the cells joined to the one you touch that hold the same' },
  { tool: 'pick', key: 'i', label: 'Pick', help: 'picks the brick of the cell you touch' },
  { tool: 'select', key: 's', label: 'Select', help: 'selects a rectangle; drag it to move it' },
];

// The gesture under way: its tool, the brick it lays, where it started and
// the cells it has laid so far.
const gesture = { active: false, pointer: null, tool: null, code: null, start: null, last: null, cells: new Map(),
  base: null, grid: null, moving: null };

const BRICK_NAMES = ['dark grey', 'blue', 'green', 'cyan', 'red', 'magenta', 'yellow', 'light grey', 'anchored',
  'lasting'];

// The bricks to pick from, in the game's tiles; the keys 0 to 9 and "." pick them too.
export function setUpPalette() {
  const [, , , , , backgrounds] = state.layout;
  const choices = [...BRICK_NAMES.map((name, code) => ({ code, label: `${code} ${name}`, tile: backgrounds + code })),
    { code: EMPTY, label: '. empty', tile: 0 }];
  for (const choice of choices) {
    const key = choice.code === EMPTY ? '.' : String(choice.code);
    const button = el('button', { type: 'button', title: `${choice.label} (${key})` }, tileCanvas(choice.tile),
      el('span', { textContent: key }));
    button.setAttribute('aria-label', choice.label);
    button.dataset.code = choice.code;
    button.setAttribute('role', 'radio');
    button.addEventListener('click', () => chooseBrush(choice.code));
    $('palette').append(button);
  }
  chooseBrush(state.brush);
}

export function chooseBrush(code) {
  state.brush = code;
  for (const button of $('palette').children) {
    button.setAttribute('aria-checked', String(Number(button.dataset.code) === code));
  }
}

export function setUpTools() {
  const bar = $('tools');
  for (const t of TOOLS) {
    const button = el('button', { type: 'button', textContent: t.label,
      title: `${t.label} (${t.key.toUpperCase()}): ${t.help}` });
    button.dataset.tool = t.tool;
    button.setAttribute('aria-keyshortcuts', t.key.toUpperCase());
    button.addEventListener('click', () => chooseTool(t.tool));
    bar.append(button);
  }
  $('rect-filled').addEventListener('click', () => setRectFilled(!state.rectFilled));

  const overlay = $('well-overlay');
  overlay.addEventListener('contextmenu', (ev) => ev.preventDefault());
  overlay.addEventListener('pointerdown', pointerDown);
  overlay.addEventListener('pointermove', pointerMove);
  overlay.addEventListener('pointerup', (ev) => pointerEnd(ev, true));
  overlay.addEventListener('pointercancel', (ev) => pointerEnd(ev, false));
  overlay.addEventListener('pointerleave', () => {
    if (!gesture.active) {
      showPointerCell(null);
    }
  });
  chooseTool(state.tool);
}

let toolBeforePick = 'brush';

export function chooseTool(tool) {
  if (tool === 'pick' && state.tool !== 'pick') {
    toolBeforePick = state.tool;
  }
  state.tool = tool;
  for (const button of $('tools').querySelectorAll('[data-tool]')) {
    button.setAttribute('aria-pressed', String(button.dataset.tool === tool));
  }
  $('rect-filled').hidden = tool !== 'rect';
  renderTools();
}

export function setRectFilled(filled) {
  state.rectFilled = filled;
  $('rect-filled').setAttribute('aria-pressed', String(filled));
}

// The tools and selection buttons enabled as the level allows.
export function renderTools() {
  const paintable = canPaint();
  for (const button of $('tools').querySelectorAll('button')) {
    button.disabled = !paintable;
  }
  renderSelection();
  $('well-overlay').style.cursor = !paintable ? 'not-allowed' : state.tool === 'select' ? 'cell' : 'crosshair';
}

// ---- gestures on the well

function pointerDown(ev) {
  actions.flushText();
  if (!canPaint() || (ev.button !== 0 && ev.button !== 2) || gesture.active) {
    return;
  }
  const cell = cellAt(ev);
  if (cell === null) {
    return;
  }
  ev.preventDefault();
  $('well-overlay').setPointerCapture(ev.pointerId);
  Object.assign(gesture, { active: true, pointer: ev.pointerId, tool: state.tool, start: cell, last: null,
    cells: new Map(), base: snapshotWell(), grid: presetGrid(), moving: null });
  const erasing = ev.button === 2 || state.tool === 'erase';
  gesture.code = erasing ? EMPTY : state.brush;
  if (ev.button === 2 && !['brush', 'erase', 'line', 'rect'].includes(state.tool)) {
    gesture.tool = 'erase';
  }
  switch (gesture.tool) {
    case 'brush':
    case 'erase':
      layAlong([cell]);
      break;
    case 'line':
    case 'rect':
      preview(cell);
      break;
    case 'fill':
      gesture.active = false;
      writeCells(floodCells(gesture.grid, cell).map((c) => ({ ...c, code: gesture.code })), 'fill');
      break;
    case 'pick':
      gesture.active = false;
      chooseBrush(gesture.grid[cell.row][cell.column]);
      chooseTool(toolBeforePick);
      break;
    case 'select':
      if (state.selection && inside(state.selection, cell)) {
        gesture.moving = { region: state.selection, clip: copyRegion(gesture.grid, state.selection), to: state.selection };
      } else {
        state.selection = regionOf(cell, cell);
        renderTools();
        drawOverlay();
      }
      break;
    default:
      break;
  }
  showPointerCell(cell);
}

function inside(region, cell) {
  return cell.row >= region.top && cell.row <= region.bottom && cell.column >= region.left &&
    cell.column <= region.right;
}

// Lays the gesture's brick on cells and on every cell of the line from the
// cell before, so a fast stroke leaves no gaps.
function layAlong(cells) {
  for (const cell of cells) {
    const path = gesture.last ? lineCells(gesture.last, cell) : [cell];
    for (const { row, column } of path) {
      const key = row * 10 + column;
      if (gesture.cells.get(key) !== gesture.code) {
        gesture.cells.set(key, gesture.code);
        drawCell(row, column, gesture.code);
      }
    }
    gesture.last = cell;
  }
}

function previewCells(cell) {
  return gesture.tool === 'line' ? lineCells(gesture.start, cell) : rectCells(gesture.start, cell, state.rectFilled);
}

function preview(cell) {
  restoreWell(gesture.base);
  for (const { row, column } of previewCells(cell)) {
    drawCell(row, column, gesture.code);
  }
  gesture.last = cell;
}

function previewMove(cell) {
  const { region, clip } = gesture.moving;
  const to = movedRegion(region, cell.row - gesture.start.row, cell.column - gesture.start.column);
  if (to.top === gesture.moving.to.top && to.left === gesture.moving.to.left) {
    return;
  }
  gesture.moving.to = to;
  restoreWell(gesture.base);
  for (const { row, column, code } of [...clearedCells(region), ...placedCells(clip, to.top, to.left)]) {
    drawCell(row, column, code);
  }
  setOutline(to);
}

function pointerMove(ev) {
  const cell = cellAt(ev, gesture.active);
  showPointerCell(cell);
  if (!gesture.active || ev.pointerId !== gesture.pointer || cell === null) {
    return;
  }
  switch (gesture.tool) {
    case 'brush':
    case 'erase': {
      // The positions the browser merged into this event, so a quick
      // stroke follows the finger's own path.
      const events = ev.getCoalescedEvents ? ev.getCoalescedEvents() : [];
      const cells = (events.length ? events : [ev]).map((e) => cellAt(e, true));
      cells.push(cell);
      layAlong(cells);
      break;
    }
    case 'line':
    case 'rect':
      if (cell.row !== gesture.last.row || cell.column !== gesture.last.column) {
        preview(cell);
      }
      break;
    case 'select':
      if (gesture.moving) {
        previewMove(cell);
      } else {
        state.selection = regionOf(gesture.start, cell);
        drawOverlay();
      }
      break;
    default:
      break;
  }
}

function pointerEnd(ev, finished) {
  if (!gesture.active || ev.pointerId !== gesture.pointer) {
    return;
  }
  gesture.active = false;
  setOutline(null);
  if (!finished) {
    restoreWell(gesture.base);
    return;
  }
  const code = gesture.code;
  switch (gesture.tool) {
    case 'brush':
    case 'erase':
      writeCells([...gesture.cells].map(([key, c]) => ({ row: Math.floor(key / 10), column: key % 10, code: c })),
        gesture.tool === 'erase' || code === EMPTY ? 'erase' : 'paint');
      break;
    case 'line':
    case 'rect':
      writeCells(previewCells(gesture.last).map((c) => ({ ...c, code })), `draw a ${gesture.tool === 'line' ? 'line' : 'rectangle'}`);
      break;
    case 'select':
      if (gesture.moving) {
        const { region, clip, to } = gesture.moving;
        if (to !== region) {
          state.selection = to;
          writeCells([...clearedCells(region), ...placedCells(clip, to.top, to.left)], 'move the selection');
        }
      }
      renderTools();
      drawOverlay();
      break;
    default:
      break;
  }
}
