// The game's page's first script, run as the body begins: the touch buttons' place taken before the first paint, and the game's code compiled while the page is still being read.
'use strict';

document.body.classList.toggle('touch', matchMedia('(pointer: coarse)').matches);
if (typeof WebAssembly === 'object' && typeof WebAssembly.compileStreaming === 'function' && location.protocol !== 'file:') {
  window.zaldorProgram = WebAssembly.compileStreaming(fetch('zaldor.wasm', { credentials: 'same-origin' }))
    .catch(function () { return null; });
}
