// The page's service worker: it keeps the page's files, so the game installs as an app and starts without a network, and answers for the published level files played here.
'use strict';

// The build writes in a digest of the files kept: a new build is a new cache.
const CACHE = 'zaldor-@PAGE_VERSION@';
// The published level files the page played, which it keeps here itself
// (page.js names it too). Their addresses name their content, so they
// outlive builds.
const KEPT_LEVELS = 'zaldor-levels';
const LEVEL_FILE = /\/api\/levels\/[0-9a-f]{64}$/;
const FILES = ['./', 'index.html', 'page_start.js', 'page.js', 'manifest.webmanifest', 'zaldor.js', 'zaldor.wasm',
  'icon_192.png', 'icon_512.png', 'icon_maskable_512.png', 'level_editor.js', 'level_editor.wasm',
  'editor.html', 'editor_start.js', 'editor.css', 'editor.js', 'editor_state.js', 'editor_wasm.js', 'editor_loader.js', 'editor_well.js', 'editor_tools.js',
  'editor_selection.js', 'editor_levels.js', 'editor_settings.js', 'editor_numbers.js', 'editor_text.js', 'level_file.js',
  'level_order.js', 'well_shapes.js', 'editor_publish.js'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)));
});

// A new build waits while pages of the old one are open, so a game in play
// never mixes two builds' files, until a page asks it to take over (the
// player reloaded, or chose to load it); the old cache then goes.
self.addEventListener('message', (event) => {
  if (event.data === 'take over') {
    self.skipWaiting();
  }
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('zaldor-') && n !== CACHE && n !== KEPT_LEVELS).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The page's own files come from the cache whatever the address's query
// says (?seed=...), a published level file played here from its keeping;
// anything else goes to the network.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') {
    return;
  }
  if (LEVEL_FILE.test(new URL(event.request.url).pathname)) {
    event.respondWith(caches.open(KEPT_LEVELS)
      .then((kept) => kept.match(event.request))
      .then((file) => file || fetch(event.request)));
    return;
  }
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((kept) => kept || fetch(event.request)));
});
