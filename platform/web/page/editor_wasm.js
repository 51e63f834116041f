// The level editor's WebAssembly, started once as the page's modules load, and the level file's rules read from the game's loader in it.
//
// When it cannot start, the page says why and the modules that need it stop.

function cannotStart(text, cause) {
  if (globalThis.editorCannotStart) {
    globalThis.editorCannotStart(text);
  }
  throw new Error(text, { cause });
}

// What the module said when it failed, without the build's own advice.
function browserDetail(error) {
  const text = String((error && error.message) || error || '').replace(/\s*\(?Build with -s\w+.*$/s, '').trim();
  return text ? ` (The browser said: ${text}.)` : '';
}

// The module's maker and its options. In the browser level_editor.js is a
// plain script the page loaded first. In node (the editor's test reads files
// with level_file.js) it is imported and handed the WebAssembly's bytes, as
// its own fetch would be node's, which takes no file path.
async function maker() {
  if (typeof window !== 'undefined') {
    return [globalThis.createLevelEditor, {}];
  }
  const { readFile } = await import('node:fs/promises');
  const wasmBinary = await readFile(new URL('level_editor.wasm', import.meta.url));
  return [(await import('./level_editor.js')).default, { wasmBinary }];
}

async function startEditor() {
  if (typeof WebAssembly !== 'object') {
    cannotStart('This browser cannot run WebAssembly, which the editor needs to run the game\'s own loader. ' +
      'Open the editor in a current browser (a recent Firefox, Chromium or Safari).');
  }
  try {
    const [create, options] = await maker();
    return await new Promise((resolve, reject) => {
      create({ ...options, onAbort: reject }).then(resolve, reject);
    });
  } catch (e) {
    return cannotStart('The game\'s loader, level_editor.wasm, could not be started: the file is damaged, incomplete ' +
      'or from another build than level_editor.js. Reload the page; if that does not help, build the page again ' +
      'with tools/web.sh (or copy all its files to the server again). Nothing can be edited until then.' +
      browserDetail(e), e);
  }
}

export const editorModule = await startEditor();

function text(address) {
  if (address === 0) {
    return null;
  }
  const bytes = editorModule.HEAPU8;
  return new TextDecoder().decode(bytes.subarray(address, bytes.indexOf(0, address)));
}

// The loader's rules, as editor_level_file_rules lays them out: the well's
// size and empty cell, how lines are read, then each statement in the order
// the loader tries them.
function readRules() {
  const at = editorModule._editor_level_file_rules() / 4;
  const heap = editorModule.HEAP32;
  const [wellRows, wellColumns, emptyCell, pieceLength, commentMark, endKeyword, maxErrors, count] =
    heap.subarray(at, at + 8);
  const statements = [];
  for (let i = 0; i < count; i++) {
    const [keyword, field, valueAt, minimum, maximum, refusal, refusalNumbers] =
      heap.subarray(at + 8 + 7 * i, at + 15 + 7 * i);
    statements.push({ keyword: text(keyword), field: text(field), valueAt, minimum, maximum, refusal: text(refusal),
      refusalNumbers: text(refusalNumbers) });
  }
  return { wellRows, wellColumns, emptyCell, pieceLength, commentMark, endKeyword: text(endKeyword), maxErrors,
    statements };
}

export const LEVEL_FILE_RULES = readRules();
