// What the page's checks (page_test.mjs, screens_test.mjs, offline_test.mjs) and the page's
// benchmark share: the site served from its folder as a plain static server sends it, or by
// scripts/serve_site.py; a check that fails, told apart from an error of the check itself;
// one case run, its outcome printed and its status set; and the few ways of reaching the page
// over the DevTools protocol that more than one of them uses.
//
//   const site = serveFolder(SITE_FOLDER, { missing: "/fonts/uming.woff2" });
//   const address = await listen(site);          // "http://127.0.0.1:PORT/"
//   await runCase("page_test.mjs", CASE, async (atEnd) => { ...; check(holds, "what went wrong"); });
import { spawn } from "node:child_process";
import { once } from "node:events";
import { readFile } from "node:fs/promises";
import { createServer } from "node:http";
import { extname, resolve, sep } from "node:path";
import { brotliCompressSync, constants } from "node:zlib";

// ---- The site's servers ---------------------------------------------------------------------

const kTypes = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".wasm": "application/wasm",
  ".svg": "image/svg+xml",
  ".woff2": "font/woff2",
  ".txt": "text/plain; charset=utf-8",
  ".png": "image/png",
};

// The files of a folder over HTTP, and nothing outside it: a path ending in "/" is its
// index.html. Options: the one path that is answered as missing; headers sent with every
// file ({ "Cache-Control": "no-store" }); pages that are no file, by path (HTML); and brotli,
// where each file goes compressed (quality 11, as a server compresses files once ahead of
// time) to a browser that accepts it, where that is smaller.
export function serveFolder(folder, { missing = null, headers = {}, pages = {}, brotli = false } = {}) {
  const root = resolve(folder);
  const compressed = new Map();
  return createServer(async (request, response) => {
    let path;
    try {
      path = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
    } catch {
      response.writeHead(400).end(); // a malformed address
      return;
    }
    if (Object.hasOwn(pages, path)) {
      response.writeHead(200, { "Content-Type": kTypes[".html"], ...headers }).end(pages[path]);
      return;
    }
    const file = resolve(root, "." + (path.endsWith("/") ? path + "index.html" : path));
    if ((request.method !== "GET" && request.method !== "HEAD") || !file.startsWith(root + sep) || path === missing) {
      response.writeHead(404).end();
      return;
    }
    let body;
    try {
      body = await readFile(file);
    } catch {
      response.writeHead(404).end();
      return;
    }
    const sent = { "Content-Type": kTypes[extname(file).toLowerCase()] ?? "application/octet-stream", ...headers };
    if (brotli && /\bbr\b/.test(request.headers["accept-encoding"] ?? "")) {
      if (!compressed.has(file)) {
        compressed.set(file, brotliCompressSync(body, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }));
      }
      const packed = compressed.get(file);
      if (packed.length < body.length) {
        body = packed;
        sent["Content-Encoding"] = "br";
      }
    }
    sent["Content-Length"] = body.length;
    response.writeHead(200, sent).end(request.method === "HEAD" ? undefined : body);
  });
}

// A server listening on a free port of 127.0.0.1: its address.
export async function listen(server) {
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  return `http://127.0.0.1:${server.address().port}/`;
}

// scripts/serve_site.py, run by `python` on a folder, on any free port: its address, what it
// has logged (a line a request answered), and a stop.
export async function startServeSite(python, script, folder) {
  const child = spawn(python, [script, folder, "0"], { stdio: ["ignore", "pipe", "pipe"] });
  let log = "";
  child.stderr.on("data", (data) => {
    log += data;
  });
  let output = "";
  const address = await new Promise((done, fail) => {
    child.stdout.on("data", (data) => {
      output += data;
      const found = /http:\/\/127\.0\.0\.1:\d+\//.exec(output);
      if (found) {
        done(found[0]);
      }
    });
    child.on("exit", () => fail(new Error(`${script} ended: ${log}`)));
  });
  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) {
      child.kill("SIGTERM");
      await once(child, "exit");
    }
  };
  return { address, log: () => log, stop };
}

// ---- Checks ---------------------------------------------------------------------------------

// A check that does not hold: what the page got wrong, where any other error is the check's.
export class Failure extends Error {}

export function check(holds, what) {
  if (!holds) {
    throw new Failure(what);
  }
}

// One case of a check script: prints "ok CASE" and leaves the status 0, or prints what failed
// and sets the status 1. The case is handed `atEnd`, which takes what must be done after it
// whatever its outcome (a browser closed, a server stopped), done last given first.
export async function runCase(script, caseName, run) {
  const ends = [];
  try {
    await run((end) => ends.push(end));
    console.log(`ok ${caseName}`);
  } catch (error) {
    console.error(`${script} ${caseName}: ${error instanceof Failure ? "" : "error: "}${error.message}`);
    process.exitCode = 1;
  } finally {
    for (const end of ends.reverse()) {
      await end();
    }
  }
}

export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// ---- The page over the DevTools protocol ------------------------------------------------

// The middle of an element, in CSS pixels of the viewport.
export const centreOf = (page, selector) =>
  page.$eval(selector, (element) => {
    const box = element.getBoundingClientRect();
    return { x: (box.left + box.right) / 2, y: (box.top + box.bottom) / 2 };
  });

// A screen, as Chromium's device emulation makes one: WIDTH × HEIGHT CSS pixels, `scale`
// device pixels to a CSS pixel, and on a phone the browser's mobile mode and a touch screen.
export async function emulate(session, { width, height, scale = 1, phone = false }) {
  await session.send("Emulation.setDeviceMetricsOverride", {
    width,
    height,
    deviceScaleFactor: scale,
    mobile: phone,
    screenWidth: width,
    screenHeight: height,
  });
  await session.send("Emulation.setTouchEmulationEnabled", { enabled: phone, maxTouchPoints: phone ? 5 : 1 });
}

// A key pressed and released, as the keyboard sends it: one that types `text`, or (none) one
// that types nothing.
export async function typeKey(session, key, code, keyCode, text = "") {
  await session.send("Input.dispatchKeyEvent", { type: text ? "keyDown" : "rawKeyDown", key, code, windowsVirtualKeyCode: keyCode, text });
  await session.send("Input.dispatchKeyEvent", { type: "keyUp", key, code, windowsVirtualKeyCode: keyCode });
}
