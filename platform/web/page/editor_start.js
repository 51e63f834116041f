// The level editor's first script, run before anything else: says why the editor cannot start when it is opened as a file or one of its scripts fails to load.
'use strict';

// A page opened from a file cannot load its modules or its WebAssembly,
// and a script that fails to load says nothing by itself. The first
// failure is the one shown.
function editorCannotStart(text) {
  if (window.editorFailed) {
    return;
  }
  window.editorFailed = text;
  function show() {
    var box = document.getElementById('failure');
    box.textContent = text;
    box.hidden = false;
    document.getElementById('status').textContent = 'The editor cannot start.';
    var controls = document.querySelectorAll('button, input, select, textarea');
    for (var i = 0; i < controls.length; i++) {
      controls[i].disabled = true;
    }
  }
  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', show);
  } else {
    show();
  }
}

// A script of the page that fails to load fires an error on its element,
// which reaches the window only on the way down.
var EDITOR_SCRIPTS = {
  'level_editor.js': 'The game\'s loader, level_editor.js, could not be loaded: it is missing from the server. ' +
    'Build the page again with tools/web.sh, or copy all its files to the server again.',
  'editor.js': 'The editor\'s own scripts (editor.js and the files it needs) could not be loaded: one is missing ' +
    'from the server. Build the page again with tools/web.sh, or copy all its files to the server again.',
};
window.addEventListener('error', function (ev) {
  var element = ev.target;
  if (element instanceof HTMLScriptElement) {
    var name = element.getAttribute('src');
    if (Object.prototype.hasOwnProperty.call(EDITOR_SCRIPTS, name)) {
      editorCannotStart(EDITOR_SCRIPTS[name]);
    }
  }
}, true);

if (location.protocol === 'file:') {
  editorCannotStart('The editor was opened as a file (file://), and browsers do not let such a page load its ' +
    'WebAssembly, which holds the game\'s own loader. Serve its folder instead: in the source tree, ' +
    '"tools/web.sh serve" serves it on http://127.0.0.1:8000/, and the editor is then ' +
    'http://127.0.0.1:8000/editor.html (any web server will do).');
}
