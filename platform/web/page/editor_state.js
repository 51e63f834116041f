// What the level editor's parts share: the work's state, two helpers for the page's elements, and the actions any part may call.
export const state = {
  // The game's loader and painters (the WebAssembly module) and where its pictures keep the well.
  editor: null,
  layout: null,
  // The file: {name, encoding, text} or, too big to edit, {name, big, bytes}.
  doc: null,
  // The page's reading of it (level_file.js), null for a big file.
  file: null,
  // The loader's last check: {errors, text, closingLevel, lines, byLine, levels}.
  check: null,
  // How many checks the loader has run since the page opened.
  checks: 0,
  disagreeing: new Set(),
  namesDisagree: false,
  level: 1,
  brush: 1,
  tool: 'brush',
  rectFilled: false,
  // 'fit' or a whole scale of the well's pixels; the grid over the cells.
  zoom: 'fit',
  grid: false,
  // Which well a narrow page shows: the painted cells or the level's start.
  view: 'painted',
  // {top, left, bottom, right} in cells, or null.
  selection: null,
  // {rows: [[code...]...]} copied from a well, kept across levels.
  clipboard: null,
  history: [],
  at: -1,
  lastTextEdit: 0,
  savedText: null,
  stored: true,
};

export const $ = (id) => document.getElementById(id);

export const el = (tag, props, ...children) => {
  const node = document.createElement(tag);
  Object.assign(node, props || {});
  for (const child of children) {
    node.append(child);
  }
  return node;
};

// Filled in by editor.js: edit(text, what), render(), renderButtons(),
// setStatus(text), flushText(), selectLevel(n).
export const actions = {};
