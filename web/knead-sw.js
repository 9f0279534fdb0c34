// The offline copy of the game (a service worker): the build's files are cached on the first
// visit and answered from the cache after it, so the page starts with no network. Each build
// has its own cache, named by the build's id (scripts/web.sh writes it and the file list
// below); a new build's worker fills its own cache while the old build plays on, takes over once
// no page of the old build is open, and then deletes the older caches. Only the Cache Storage is
// used here: the game's saves in IndexedDB are never touched.
'use strict';
var BUILD = '@BUILD@';
var FILES = @FILES@;
var CACHE = 'knead-' + BUILD;

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    // Checked with the server (a file the browser already holds is not downloaded again), never
    // taken from the browser's HTTP cache unasked, so a new build's files are the new ones.
    return cache.addAll(FILES.map(function (f) { return new Request(f, { cache: 'no-cache' }); }));
  }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) { return k.indexOf('knead-') === 0 && k !== CACHE; })
                           .map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    // The page's address may carry settings (?seed=, ?quality=): the same file answers them.
    return cache.match(request, { ignoreSearch: true }).then(function (hit) {
      return hit || fetch(request);
    });
  }));
});
