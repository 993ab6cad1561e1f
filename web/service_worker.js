// The page's service worker: it keeps every file of one version of the site in a cache named
// after that version, so that after the first visit the game starts and plays with the
// network off. The build writes the version (a hash of all the site's other files) and each
// file's SHA-256 into this file (src/backends/web/site_worker.cmake), so a changed site is a
// changed worker. The browser installs a changed worker beside the running one and lets it
// take over only when no page of the old one is open, so a page is always all of one version:
// the new version comes whole at the next start.
"use strict";
const kVersion = "korvane-@KORVANE_SITE_VERSION@";
const kFiles = {@KORVANE_SITE_FILES@};  // each file of the site: its SHA-256

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, "0")).join("");
}

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const names = Object.keys(kFiles);
    const cache = await caches.open(kVersion);
    // Asked of the server afresh (an unchanged file costs a revalidation), never an older copy
    // from the browser's HTTP cache; all or nothing.
    await cache.addAll(names.map((name) => new Request(name, { cache: "no-cache" })));
    // Only the very files this worker was built with: a site changed on the server while this
    // ran fails the install, and the next visit tries again.
    for (const name of names) {
      const response = await cache.match(name);
      const digest = response ? hex(await crypto.subtle.digest("SHA-256", await response.arrayBuffer())) : "";
      if (digest !== kFiles[name]) {
        await caches.delete(kVersion);
        throw new Error("korvane: " + name + " on the server is not of " + kVersion);
      }
    }
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys().then((keys) => Promise.all(keys.filter((k) => k !== kVersion).map((k) => caches.delete(k)))));
});

// The site's files come from this version's cache only; anything else goes to the network.
self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  const name = url.pathname.slice(scope.pathname.length) || "index.html";
  if (!Object.hasOwn(kFiles, name)) return;
  // (A worker whose version has gone, taken over by a newer one, must not make its cache anew.)
  event.respondWith(caches.match(name, { cacheName: kVersion }).then((cached) => cached || fetch(request)));
});
