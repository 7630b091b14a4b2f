// The game's service worker. It keeps this version's page, code and the one art set the device uses in a
// cache named after the version and answers those requests from it, so a repeat visit downloads almost
// nothing and a reload with the network gone plays. Anything it does not hold, or cannot read from its
// cache, comes from the network as usual. A new version installs in the background and waits: it takes
// over once every page of the running version has closed (the next launch), never under a puzzle.
'use strict';
const BUILD = {/* written by site.mjs */};
const PREFIX = 'glyphtrail-';
const CACHE = PREFIX + (BUILD.version || 'unbuilt');
const ART_SETS = ['w800', 'w1600'];
const asked = new URL(self.location.href).searchParams.get('art');
const artSet = ART_SETS.includes(asked) ? asked : 'w800';
const named = (name) => (BUILD.files && BUILD.files[name]) || name;
// Paths relative to the worker's scope; '' is the page itself.
const KEPT = ['', 'storage.js', 'page.js', 'a11y.js', 'pictures.js', 'manifest.webmanifest', 'icon.svg', 'icon-192.png',
  ...['glyphtrail.js', 'glyphtrail.wasm', 'common.data.js', 'common.data', `splash-${artSet}.data.js`,
    `splash-${artSet}.data`, `${artSet}.data.js`, `${artSet}.data`,
    'pictures.data.js', 'pictures.data', 'later.data.js', 'later.data'].map(named)];
const scope = () => new URL(self.registration.scope);

self.addEventListener('install', (event) => {
  // All or nothing: a version whose files did not all arrive is not installed (the running one stays).
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(KEPT.map((path) => new URL(path, scope()).href))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) =>
    Promise.all(names.filter((name) => name.startsWith(PREFIX) && name !== CACHE).map((name) => caches.delete(name)))));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const base = scope();
  if (url.origin !== base.origin || !url.pathname.startsWith(base.pathname)) return;
  let path = url.pathname.slice(base.pathname.length);
  if (path === 'index.html') path = '';
  if (path === '' && request.mode !== 'navigate') return;
  if (!KEPT.includes(path)) return; // not ours: the network answers as usual
  event.respondWith(answer(path, request));
});

async function answer(path, request) {
  try {
    const cache = await caches.open(CACHE);
    const kept = await cache.match(new URL(path, scope()).href);
    if (kept && kept.ok) return kept;
  } catch (e) {
    // The cache cannot be read (cleared, damaged): the network answers.
  }
  return fetch(request);
}
