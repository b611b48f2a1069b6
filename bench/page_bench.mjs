// The calculator's page in headless Chromium: what a cold load transfers, with and without
// brotli; how long from navigation to the window drawn and to the first result after a key
// release; and how long from a key release to the results repainted. Input goes through the
// DevTools protocol, as a user's does; times are the page's own (performance.now and the
// events' time stamps), "painted" meaning the frame after the change has been drawn. On a
// desktop's browser window and on a phone (390 × 844 CSS pixels, three device pixels each,
// touch), the calculator beside a bare page of three <input>s that computes the same tax, in
// the same run: navigation to drawn, and key release to repainted.
//
//   node page_bench.mjs SITE_FOLDER CHROMIUM RESULTS_JSON
//
// The site as scripts/serve_site.py serves it (what a cold load transfers with its brotli
// copies, and a reload with the server gone, through the service worker) is measured beside a
// bare page of three <input>s computing the same tax, served and kept the same way. The
// server is the one beside SITE_FOLDER's build (../../scripts/serve_site.py), or the one
// named by WAGE_TAX_SERVE_SITE.
//
// Prints each figure against its target and writes them all as JSON. Nothing fails on a slow
// figure: a benchmark measures, it does not test.
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { brotliCompressSync } from "node:zlib";

import { emulate, listen, serveFolder, sleep, startServeSite, typeKey } from "./check_support.mjs";
import { startChromium } from "./chromium.mjs";

const [siteArgument, chromiumExecutable, resultsFile] = process.argv.slice(2);
const site = resolve(siteArgument ?? ".");
const kLoads = 15; // cold loads, each in a fresh browser context, cache off
const kReleases = 200; // key releases timed in Text1

// The screens the page is measured on.
const kDesktop = { name: "desktop", width: 1024, height: 640, scale: 1, phone: false };
const kPhone = { name: "phone", width: 390, height: 844, scale: 3, phone: true };

// A bare page with the same three amounts: the taxable wage typed, the tax and the after-tax
// income worked out on each key release with the same table and deduction standard, shown
// with two decimals, and nothing else (no faces to load, no module, no window).
const kBarePage = `<!DOCTYPE html>
<html lang="zh-CN"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1"><title>bare</title></head>
<body>
<input id="wage" autofocus inputmode="decimal"><input id="tax" disabled><input id="left" disabled>
<script>
const rows = [[36000, 0.03, 0], [144000, 0.1, 2520], [300000, 0.2, 16920], [420000, 0.25, 31920],
              [660000, 0.3, 52920], [960000, 0.35, 85920], [Infinity, 0.45, 181920]];
const shown = (amount) => amount.toLocaleString("en-US", { minimumFractionDigits: 2, maximumFractionDigits: 2 });
wage.addEventListener("keyup", () => {
  const gain = Number.parseFloat(wage.value) || 0;
  const taxable = gain - 60000;
  const [, rate, quick] = rows.find(([limit]) => taxable <= limit);
  const due = taxable > 0 ? Math.round((taxable * rate - quick) * 100) / 100 : 0;
  tax.value = shown(due);
  left.value = shown(gain - due);
});
wage.focus();
requestAnimationFrame(() => setTimeout(() => performance.mark("calculator-drawn")));
</script></body></html>
`;

// The site as a static server sends it, nothing kept by the browser: as it is, or with brotli
// where the browser accepts it and it gets smaller; the bare page beside it.
const serve = (brotli) =>
  serveFolder(site, { brotli, headers: { "Cache-Control": "no-store" }, pages: { "/bare.html": kBarePage } });

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
// The value that 90 % of the values do not exceed (nearest rank).
const percentile90 = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.max(0, Math.ceil(sorted.length * 0.9) - 1)];
};

// In the page: the time of each key release and of the frame painted after it.
function timeReleases() {
  window.benchReleases = [];
  window.benchPresses = [];
  window.addEventListener("keydown", (event) => window.benchPresses.push(event.timeStamp));
  window.addEventListener("keyup", (event) => {
    const released = event.timeStamp;
    requestAnimationFrame(() =>
      setTimeout(() => window.benchReleases.push({ released, painted: performance.now() })),
    );
  });
}

const typeDigit = (session, digit) => typeKey(session, digit, `Digit${digit}`, 48 + Number(digit), digit);

async function releasesPainted(page, count) {
  await page.waitForFunction((n) => window.benchReleases.length >= n, { timeout: 20000 }, count);
  return page.evaluate(() => window.benchReleases);
}

// One cold load: bytes over the wire, navigation to the window drawn, to the first result.
async function coldLoad(browser, address, screen = kDesktop) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const session = await page.createCDPSession();
  await emulate(session, screen);
  await session.send("Network.enable");
  await session.send("Network.setCacheDisabled", { cacheDisabled: true });
  await session.send("Emulation.setFocusEmulationEnabled", { enabled: true });
  const bytes = new Map();
  const urls = new Map();
  session.on("Network.responseReceived", (event) => urls.set(event.requestId, event.response.url));
  session.on("Network.loadingFinished", (event) => bytes.set(event.requestId, event.encodedDataLength));
  await page.evaluateOnNewDocument(timeReleases);
  await page.goto(address, { waitUntil: "load" });
  await page.waitForFunction(() => performance.getEntriesByName("calculator-drawn").length > 0, { timeout: 20000 });
  await typeDigit(session, "5");
  const [first] = await releasesPainted(page, 1);
  const drawn = await page.evaluate(() => performance.getEntriesByName("calculator-drawn")[0].startTime);
  // The transfers that finish after the load (none, so far) are counted too.
  await sleep(50);
  const files = {};
  for (const [id, length] of bytes) {
    files[new URL(urls.get(id) ?? "", address).pathname] = length;
  }
  await context.close();
  return { drawn, firstResult: first.painted, files, total: Object.values(files).reduce((a, b) => a + b, 0) };
}

// Key releases in the page's first box, one after another as a person types, each timed to its
// repaint: eight digits typed, then eight backspaces, and again, a wage of a sensible length.
async function timeKeyReleases(page, session) {
  for (let i = 0; i < kReleases; ++i) {
    if (i % 16 < 8) {
      await typeDigit(session, String((i * 7) % 10));
    } else {
      await typeKey(session, "Backspace", "Backspace", 8);
    }
    await releasesPainted(page, i + 1);
  }
  const releases = await releasesPainted(page, kReleases);
  return releases.map((r) => r.painted - r.released);
}

// On one screen, the calculator and the bare page alike: cold loads to the window drawn, then
// key releases to the repaint.
async function onScreen(browser, address, screen) {
  const figures = {};
  for (const [name, path] of [["calculator", ""], ["bare", "bare.html"]]) {
    await coldLoad(browser, address + path, screen); // a warm-up
    const drawn = [];
    for (let i = 0; i < kLoads; ++i) {
      drawn.push((await coldLoad(browser, address + path, screen)).drawn);
    }
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    const session = await page.createCDPSession();
    await emulate(session, screen);
    await session.send("Emulation.setFocusEmulationEnabled", { enabled: true });
    await page.evaluateOnNewDocument(timeReleases);
    await page.goto(address + path, { waitUntil: "load" });
    await page.waitForFunction(() => performance.getEntriesByName("calculator-drawn").length > 0, { timeout: 20000 });
    const spans = await timeKeyReleases(page, session);
    await context.close();
    figures[name] = {
      drawnMedianMs: median(drawn),
      drawnP90Ms: percentile90(drawn),
      releaseMedianMs: median(spans),
      releaseP90Ms: percentile90(spans),
    };
  }
  return figures;
}

// ---- The site as scripts/serve_site.py serves it, and offline through its worker ----------

const kReloads = 15; // reloads with the server gone, through the service worker
const serverScript = resolve(process.env.WAGE_TAX_SERVE_SITE ?? join(site, "..", "..", "scripts", "serve_site.py"));

// A bare page of three <input>s computing the same tax (no deduction), with a worker that
// keeps it: what a page with nothing of the window's costs.
const kKeptBarePage = `<!DOCTYPE html>
<html lang="zh-CN"><meta charset="utf-8"><title>bare</title>
<input id="wage"><input id="tax" readonly><input id="net" readonly>
<script>
const kBrackets = [[36000, 0.03, 0], [144000, 0.1, 2520], [300000, 0.2, 16920], [420000, 0.25, 31920],
                   [660000, 0.3, 52920], [960000, 0.35, 85920], [Infinity, 0.45, 181920]];
const money = new Intl.NumberFormat("en-US", { minimumFractionDigits: 2, maximumFractionDigits: 2 });
wage.addEventListener("input", () => {
  const amount = Number(wage.value) || 0;
  const [, rate, quick] = kBrackets.find(([top]) => amount <= top);
  const due = Math.max(0, amount * rate - quick);
  tax.value = money.format(due);
  net.value = money.format(amount - due);
});
navigator.serviceWorker.register("sw.js");
requestAnimationFrame(() => setTimeout(() => performance.mark("calculator-drawn")));
</script>
`;
const kBareWorker = `
self.addEventListener("install", (event) =>
  event.waitUntil(caches.open("bare").then((cache) => cache.add("./")).then(() => self.skipWaiting())));
self.addEventListener("activate", (event) => event.waitUntil(self.clients.claim()));
self.addEventListener("fetch", (event) =>
  event.respondWith(caches.match(event.request).then((kept) => kept ?? fetch(event.request))));
`;

// scripts/serve_site.py on a folder, and all it has sent (the sizes in its log's lines).
async function startSiteServer(folder) {
  const server = await startServeSite("python3", serverScript, folder);
  const sent = () => [...server.log().matchAll(/" \d{3} (\d+)/g)].reduce((sum, found) => sum + Number(found[1]), 0);
  return { ...server, sent };
}

// A cold load, until the worker holds the page: the bytes over the wire for the page's own
// requests (headers included) and all the server sent, the worker's install included; then
// reloads with the server gone, with the worker running and with it stopped first: navigation
// to drawn, each a median. The browser's own profile, as a user's (a fresh context keeps no
// compiled code): each server is on a port of its own, so each load is the origin's first.
async function offlineFigures(browser, folder) {
  const server = await startSiteServer(folder);
  const page = await browser.newPage();
  try {
    await page.setViewport({ width: 1024, height: 640 });
    const session = await page.createCDPSession();
    await session.send("Network.enable");
    let bytes = 0;
    const encodings = new Set();
    session.on("Network.responseReceived", (event) => {
      encodings.add(event.response.headers["content-encoding"] ?? event.response.headers["Content-Encoding"] ?? "none");
    });
    session.on("Network.loadingFinished", (event) => {
      bytes += event.encodedDataLength;
    });
    const drawn = () =>
      page
        .waitForFunction(() => performance.getEntriesByName("calculator-drawn").length > 0, { timeout: 20000 })
        .then(() => page.evaluate(() => performance.getEntriesByName("calculator-drawn")[0].startTime));
    await page.goto(server.address, { waitUntil: "load" });
    await drawn();
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 20000 });
    await sleep(500); // the worker's install done
    const wire = { pageBytes: bytes, serverBytes: server.sent(), encodings: [...encodings].sort() };
    await server.stop();
    const running = [];
    const stopped = [];
    await session.send("ServiceWorker.enable");
    for (let i = 0; i < kReloads; ++i) {
      await page.reload({ waitUntil: "load" });
      running.push(await drawn());
      await session.send("ServiceWorker.stopAllWorkers");
      await page.reload({ waitUntil: "load" });
      stopped.push(await drawn());
    }
    return { ...wire, reloadMs: median(running), reloadWorkerStoppedMs: median(stopped) };
  } finally {
    await page.close();
    await server.stop();
  }
}

async function siteFigures(browser) {
  const bare = await mkdtemp(join(tmpdir(), "page-bench-bare-"));
  try {
    await writeFile(join(bare, "index.html"), kKeptBarePage);
    await writeFile(join(bare, "index.html.br"), brotliCompressSync(Buffer.from(kKeptBarePage)));
    await writeFile(join(bare, "sw.js"), kBareWorker);
    await offlineFigures(browser, site); // a warm-up of the browser itself
    return { calculator: await offlineFigures(browser, site), bare: await offlineFigures(browser, bare) };
  } finally {
    await rm(bare, { recursive: true, force: true });
  }
}

function printSiteFigures({ calculator, bare }) {
  const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;
  const ms = (value) => `${value.toFixed(1)} ms`;
  const rows = [
    ["cold load from serve_site.py, the page's bytes over the wire", "≤ 160 KB", kb(calculator.pageBytes), kb(bare.pageBytes), calculator.pageBytes <= 160 * 1024],
    ["the same, all the server sent (the worker's install too)", "", kb(calculator.serverBytes), kb(bare.serverBytes), true],
    [`reload with the server gone, to drawn (median of ${kReloads})`, "≤ 100 ms", ms(calculator.reloadMs), ms(bare.reloadMs), calculator.reloadMs <= 100],
    ["the same, the worker stopped before each reload", "", ms(calculator.reloadWorkerStoppedMs), ms(bare.reloadWorkerStoppedMs), true],
  ];
  console.log("\n| figure | target | calculator | bare page | within |\n| --- | --- | --- | --- | --- |");
  for (const [name, target, measured, baseline, within] of rows) {
    console.log(`| ${name} | ${target} | ${measured} | ${baseline} | ${target ? (within ? "yes" : "NO") : ""} |`);
  }
  console.log("encodings sent to the calculator's page:", calculator.encodings.join(", "));
}

async function main() {
  const chromium = await startChromium(chromiumExecutable, { name: "page-bench" });
  const { browser } = chromium;
  const results = {};
  try {
    for (const brotli of [false, true]) {
      const server = serve(brotli);
      const address = await listen(server);
      await coldLoad(browser, address); // a warm-up of the browser itself
      const loads = [];
      for (let i = 0; i < kLoads; ++i) {
        loads.push(await coldLoad(browser, address));
      }
      results[brotli ? "brotli" : "plain"] = {
        bytes: loads[0].total,
        files: loads[0].files,
        drawnMs: median(loads.map((load) => load.drawn)),
        firstResultMs: median(loads.map((load) => load.firstResult)),
      };
      server.close();
    }

    // Key releases in Text1, one after another, each timed to its repaint.
    const server = serve(false);
    const address = await listen(server);
    const page = await browser.newPage();
    await page.setViewport({ width: 1024, height: 640 });
    const session = await page.createCDPSession();
    await session.send("Emulation.setFocusEmulationEnabled", { enabled: true });
    await page.evaluateOnNewDocument(timeReleases);
    await page.goto(address, { waitUntil: "load" });
    await page.waitForFunction(() => performance.getEntriesByName("calculator-drawn").length > 0);
    const spans = await timeKeyReleases(page, session);
    results.keyRelease = { releases: kReleases, medianMs: median(spans), p90Ms: percentile90(spans), maxMs: Math.max(...spans) };

    // A million digits pasted into Text1 with Ctrl+V: from Ctrl going down to the results of
    // the last release (Ctrl's) repainted.
    const pressesBefore = await page.evaluate(() => window.benchPresses.length);
    const control = { key: "Control", code: "ControlLeft", windowsVirtualKeyCode: 17, modifiers: 2 };
    const v = { key: "v", code: "KeyV", windowsVirtualKeyCode: 86, modifiers: 2 };
    await session.send("Input.dispatchKeyEvent", { type: "rawKeyDown", ...control });
    await session.send("Input.dispatchKeyEvent", { type: "rawKeyDown", ...v });
    await session.send("Input.insertText", { text: "9".repeat(1000000) });
    await session.send("Input.dispatchKeyEvent", { type: "keyUp", ...v });
    await session.send("Input.dispatchKeyEvent", { type: "keyUp", ...control, modifiers: 0 });
    const pasted = await releasesPainted(page, kReleases + 2);
    const pressed = await page.evaluate((n) => window.benchPresses[n], pressesBefore);
    results.paste = { characters: 1000000, ms: pasted[kReleases + 1].painted - pressed };

    // The same paste into a bare text field of the same size and face, with no calculator:
    // how much of it is the browser's own.
    await page.goto("about:blank");
    await page.setContent(
      '<input id="bare" style="position:absolute;left:168px;top:80px;width:447px;height:49px;' +
        'font:26.25pt serif;text-align:right">',
    );
    await page.evaluate(timeReleases);
    await page.focus("#bare");
    await session.send("Input.dispatchKeyEvent", { type: "rawKeyDown", ...control });
    await session.send("Input.dispatchKeyEvent", { type: "rawKeyDown", ...v });
    await session.send("Input.insertText", { text: "9".repeat(1000000) });
    await session.send("Input.dispatchKeyEvent", { type: "keyUp", ...v });
    await session.send("Input.dispatchKeyEvent", { type: "keyUp", ...control, modifiers: 0 });
    const bare = await releasesPainted(page, 2);
    const barePressed = await page.evaluate(() => window.benchPresses[0]);
    results.paste.bareFieldMs = bare[1].painted - barePressed;
    await page.close();

    // The desktop's window and the phone, the calculator beside the bare page.
    results.screens = {};
    for (const screen of [kDesktop, kPhone]) {
      results.screens[screen.name] = await onScreen(browser, address, screen);
    }
    server.close();

    results.site = await siteFigures(browser);
  } finally {
    await chromium.close();
  }

  await writeFile(resultsFile, JSON.stringify(results, null, 2) + "\n");
  const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;
  const ms = (value) => `${value.toFixed(1)} ms`;
  const rows = [
    ["cold load, bytes transferred, brotli", "< 250 KB", kb(results.brotli.bytes), results.brotli.bytes < 250 * 1024],
    ["cold load, bytes transferred, no compression", "", kb(results.plain.bytes), true],
    ["navigation to window drawn (median of 15 cold loads)", "< 150 ms", ms(results.brotli.drawnMs), results.brotli.drawnMs < 150],
    ["navigation to first result after a key release", "", ms(results.brotli.firstResultMs), true],
    [`key release to results repainted (median of ${kReleases})`, "< 16 ms", ms(results.keyRelease.medianMs), results.keyRelease.medianMs < 16],
    ["key release to results repainted, 90th percentile", "", ms(results.keyRelease.p90Ms), true],
    ["key release to results repainted, slowest", "", ms(results.keyRelease.maxMs), true],
    ["1,000,000-character paste (Ctrl+V) into Text1 to repainted", "", ms(results.paste.ms), true],
    ["the same paste into a bare text field", "", ms(results.paste.bareFieldMs), true],
  ];
  console.log("| figure | target | measured | within |\n| --- | --- | --- | --- |");
  for (const [name, target, measured, within] of rows) {
    console.log(`| ${name} | ${target} | ${measured} | ${target ? (within ? "yes" : "NO") : ""} |`);
  }
  console.log("\nbytes by file, brotli:", JSON.stringify(results.brotli.files));
  console.log(`\nBeside a bare page of three <input>s computing the same tax, same run (${kLoads} cold loads, ${kReleases} key releases):`);
  console.log("| screen | page | navigation to drawn, median | p90 | key release to repainted, median | p90 |\n| --- | --- | --- | --- | --- | --- |");
  for (const [screen, pages] of Object.entries(results.screens)) {
    for (const [name, f] of Object.entries(pages)) {
      console.log(`| ${screen} | ${name} | ${ms(f.drawnMedianMs)} | ${ms(f.drawnP90Ms)} | ${ms(f.releaseMedianMs)} | ${ms(f.releaseP90Ms)} |`);
    }
  }
  printSiteFigures(results.site);
}

main();
