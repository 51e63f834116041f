// The level editor's selection on the well: copied, cut, pasted (into any level), mirrored, cleared, moved by a cell; each change one step of the history.
import { clearedCells, copyRegion, mirrored, movedRegion, placedCells } from './well_shapes.js';
import { canPaint, drawOverlay, presetGrid, writeCells } from './editor_well.js';
import { $, actions, el, state } from './editor_state.js';

const SELECTION_ACTIONS = [
  { id: 'copy', label: 'Copy', title: 'Copy the selection (Ctrl+C)', run: () => copySelection() },
  { id: 'cut', label: 'Cut', title: 'Cut the selection (Ctrl+X)', run: () => cutSelection() },
  { id: 'paste', label: 'Paste', title: 'Paste what was copied, here or in another level (Ctrl+V)', run: () => paste() },
  { id: 'mirror', label: 'Mirror', title: 'Mirror the selection left to right, as the game\'s mirror key turns a piece (M)',
    run: () => mirrorSelection() },
  { id: 'clear', label: 'Clear', title: 'Empty the selection (Delete)', run: () => clearSelection() },
];

export function setUpSelection() {
  for (const a of SELECTION_ACTIONS) {
    const button = el('button', { type: 'button', id: `selection-${a.id}`, textContent: a.label, title: a.title });
    button.addEventListener('click', a.run);
    $('selection-tools').append(button);
  }
}

// The buttons enabled as the level and the selection allow.
export function renderSelection() {
  const paintable = canPaint();
  const selected = paintable && state.selection !== null;
  for (const a of SELECTION_ACTIONS) {
    $(`selection-${a.id}`).disabled = a.id === 'paste' ? !paintable || state.clipboard === null : !selected;
  }
}

export function copySelection() {
  if (!state.selection || !canPaint()) {
    return;
  }
  state.clipboard = { ...copyRegion(presetGrid(), state.selection), top: state.selection.top,
    left: state.selection.left };
  const rows = state.clipboard.rows.length;
  const columns = state.clipboard.rows[0].length;
  actions.setStatus(`Copied ${rows} row${rows === 1 ? '' : 's'} of ${columns} cell${columns === 1 ? '' : 's'}.`);
  renderSelection();
}

export function cutSelection() {
  if (!state.selection || !canPaint()) {
    return;
  }
  copySelection();
  writeCells(clearedCells(state.selection), 'cut');
}

// The copied cells at the selection's top left corner, or where they were
// copied from; what is pasted is selected.
export function paste() {
  const clip = state.clipboard;
  if (!clip || !canPaint()) {
    return;
  }
  const top = state.selection ? state.selection.top : clip.top;
  const left = state.selection ? state.selection.left : clip.left;
  const region = movedRegion({ top, left, bottom: top + clip.rows.length - 1, right: left + clip.rows[0].length - 1 },
    0, 0);
  state.selection = region;
  writeCells(placedCells(clip, region.top, region.left), 'paste');
  renderSelection();
}

// Mirrors the selection left to right, as the game's mirror key turns a piece.
export function mirrorSelection() {
  if (!state.selection || !canPaint()) {
    return;
  }
  const clip = mirrored(copyRegion(presetGrid(), state.selection));
  writeCells(placedCells(clip, state.selection.top, state.selection.left), 'mirror the selection');
}

export function clearSelection() {
  if (state.selection && canPaint()) {
    writeCells(clearedCells(state.selection), 'clear the selection');
  }
}

// Moves the selection's cells one step, the cells it leaves emptied.
export function nudgeSelection(dr, dc) {
  const region = state.selection;
  if (!region || !canPaint()) {
    return;
  }
  const to = movedRegion(region, dr, dc);
  if (to.top === region.top && to.left === region.left) {
    return;
  }
  const clip = copyRegion(presetGrid(), region);
  state.selection = to;
  writeCells([...clearedCells(region), ...placedCells(clip, to.top, to.left)], 'move the selection');
}

export function dropSelection() {
  state.selection = null;
  renderSelection();
  drawOverlay();
}
