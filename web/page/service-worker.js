// The calculator's service worker: keeps the site's files in the browser, so that the page
// comes back with no server and no network, and serves them from there. The build writes in
// the list of the site's files with each one's SHA-256 and the version, a hash of them all: a
// new build is a new worker, which keeps the new files in a cache of their own and, once it
// has them all, takes the page's place and drops the old cache.
//
// Every file goes into the cache checked against its hash, and is kept with it; a file missing
// from the cache, or kept there by anything but this worker, is fetched again when the page
// asks for it, so that a damaged cache is mended by the next load with a server, never shown
// as a broken page.
"use strict";

const kVersion = "@SITE_VERSION@";
// Each file the worker keeps, by its site-relative name: its SHA-256 in hexadecimal.
const kFiles = { "@SITE_FILES@": "" };
const kCachePrefix = "wage-tax-site-";
const kCacheName = kCachePrefix + kVersion;

const kTypes = {
  html: "text/html; charset=utf-8",
  js: "text/javascript; charset=utf-8",
  mjs: "text/javascript; charset=utf-8",
  css: "text/css; charset=utf-8",
  wasm: "application/wasm",
  svg: "image/svg+xml",
  png: "image/png",
  woff2: "font/woff2",
  webmanifest: "application/manifest+json",
};

const addressOf = (name) => new URL(name, self.registration.scope).href;
const typeOf = (name) => kTypes[name.slice(name.lastIndexOf(".") + 1)] ?? "application/octet-stream";

async function sha256(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
  return Array.from(digest, (byte) => byte.toString(16).padStart(2, "0")).join("");
}

// A file as the cache keeps it: its bytes, its type and the hash it was checked against,
// nothing of how it was sent.
const kHashHeader = "X-Site-File-SHA256";
const stored = (name, bytes) =>
  new Response(bytes, { headers: { "Content-Type": typeOf(name), [kHashHeader]: kFiles[name] } });

// The page is asked for by its folder's address as well as by its own.
const addressesOf = (name) =>
  name === "index.html" ? [self.registration.scope, addressOf(name)] : [addressOf(name)];

// The file's bytes from the browser's HTTP cache (where the page has just loaded it), without
// going to the network, when they are the build's; null otherwise.
async function fromHttpCache(name) {
  for (const address of addressesOf(name)) {
    try {
      const response = await fetch(address, { cache: "only-if-cached", mode: "same-origin" });
      const bytes = response.ok ? await response.arrayBuffer() : null;
      if (bytes && (await sha256(bytes)) === kFiles[name]) {
        return bytes;
      }
    } catch {
      // not in the HTTP cache
    }
  }
  return null;
}

// The file's bytes from the server, when they are the build's; null otherwise. "sent" is
// set to the server's answer where it is not the build's file.
async function fromServer(name, sent = {}) {
  const response = await fetch(addressOf(name), { cache: "no-cache", credentials: "same-origin" });
  if (!response.ok) {
    sent.response = response;
    return null;
  }
  const bytes = await response.arrayBuffer();
  if ((await sha256(bytes)) === kFiles[name]) {
    return bytes;
  }
  const type = response.headers.get("Content-Type") ?? typeOf(name);
  sent.response = new Response(bytes, { status: response.status, headers: { "Content-Type": type } });
  return null;
}

// The file's bytes from a cache, when they are the build's; null otherwise. "kept" is set
// where the cache holds them as this worker keeps them.
async function cachedChecked(cache, name, kept = {}) {
  const response = await cache.match(addressOf(name));
  if (!response) {
    return null;
  }
  const bytes = await response.arrayBuffer();
  if ((await sha256(bytes)) !== kFiles[name]) {
    return null;
  }
  kept.asIs = response.headers.get(kHashHeader) === kFiles[name];
  return bytes;
}

// Every file of this build into its cache: what the cache already holds as the build wrote it
// stays, a file unchanged since the last build comes from the last build's cache, the rest
// from the browser's HTTP cache where the page has just loaded it, or else from the server.
// A file that cannot be had as the build wrote it (the server has a newer build, or lost the
// file) fails the install: this worker is dropped and the one before goes on serving.
async function fill() {
  const cache = await caches.open(kCacheName);
  const others = (await caches.keys()).filter((key) => key.startsWith(kCachePrefix) && key !== kCacheName);
  await Promise.all(
    Object.keys(kFiles).map(async (name) => {
      const kept = {};
      let bytes = await cachedChecked(cache, name, kept);
      if (kept.asIs) {
        return;
      }
      for (const key of others) {
        bytes ??= await cachedChecked(await caches.open(key), name);
      }
      bytes ??= (await fromHttpCache(name)) ?? (await fromServer(name));
      if (!bytes) {
        throw new Error(`${name} is not the file of this build`);
      }
      await cache.put(addressOf(name), stored(name, bytes));
    }),
  );
}

self.addEventListener("install", (event) => {
  // The page runs on what it has loaded; the next load takes the new files.
  event.waitUntil(fill().then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    (async () => {
      const old = (await caches.keys()).filter((key) => key.startsWith(kCachePrefix) && key !== kCacheName);
      await Promise.all(old.map((key) => caches.delete(key)));
      await self.clients.claim();
    })(),
  );
});

// The mending of the cache under way, once one of its files was found missing.
let mending = null;

// A file of this build: from the cache as it is, where the cache holds the one checked
// against this build's hash; otherwise (missing, or left there by something else) fetched
// again, checked and kept, and then the rest of the cache mended as the install fills it.
// Without a server the load then fails as it would without this worker, and the page says
// what it could not load.
async function serve(name, event) {
  const cache = await caches.open(kCacheName);
  const cached = await cache.match(addressOf(name));
  if (cached && cached.headers.get(kHashHeader) === kFiles[name]) {
    return cached;
  }
  const sent = {};
  const bytes = await fromServer(name, sent);
  if (!bytes) {
    // Not this build's file (the server has a newer build, or lost the file): the server's
    // answer as it is, and a look for a newer worker.
    self.registration.update().catch(() => {});
    return sent.response;
  }
  await cache.put(addressOf(name), stored(name, bytes));
  mending ??= fill()
    .catch(() => {})
    .finally(() => {
      mending = null;
    });
  event.waitUntil(mending);
  return stored(name, bytes);
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || request.headers.has("range")) {
    return;
  }
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) {
    return;
  }
  let name;
  try {
    name = decodeURIComponent(url.pathname.slice(scope.pathname.length)) || "index.html";
  } catch {
    return; // a malformed address: the server answers it
  }
  if (Object.hasOwn(kFiles, name)) {
    event.respondWith(serve(name, event));
  }
});
