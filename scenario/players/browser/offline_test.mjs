// Checks of the calculator's page as a site: served by scripts/serve_site.py as a web server
// should (the compressed copies by Accept-Encoding, the module's type, long caching only for
// files named by their content, nothing from outside the site's folder); brought back by its
// service worker with the server gone, replaced by a new build, mended when its cache is
// damaged, each file fetched once, installable as an app; and what a screen reader hears of
// it (the results told once typing pauses, the pressed direction, the read-only mark, the menu
// bar, the message box). Each case runs on a copy of the site, which it may change, with a
// server of its own.
//
//   node offline_test.mjs SITE_FOLDER CHROMIUM PYTHON SOURCE_FOLDER CASE
//
// PYTHON runs the server and, with brotli, the build's sealing of the site (a new build).
// Prints "ok CASE" and ends with status 0, or names what failed and ends with status 1.
import { spawn } from "node:child_process";
import { createHash } from "node:crypto";
import { once } from "node:events";
import { appendFile, cp, mkdtemp, readFile, rm, symlink, writeFile } from "node:fs/promises";
import { request } from "node:http";
import { connect } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { brotliDecompressSync, gunzipSync } from "node:zlib";

import { Failure, centreOf, check, runCase, sleep, startServeSite, typeKey } from "./check_support.mjs";
import { startChromium } from "./chromium.mjs";

const [siteArgument, chromiumExecutable, python, sourceArgument, caseName] = process.argv.slice(2);
const source = resolve(sourceArgument ?? ".");

// ---- The site's server --------------------------------------------------------------------

// scripts/serve_site.py on a folder, on any free port; every request it answers is logged, and
// read back from its log as { method, path, status }.
async function startServer(folder) {
  const server = await startServeSite(python, join(source, "scripts", "serve_site.py"), folder);
  return {
    ...server,
    get requests() {
      return [...server.log().matchAll(/"(GET|HEAD) (\S+) HTTP\/[\d.]+" (\d+)/g)].map((found) => ({
        method: found[1],
        path: found[2],
        status: Number(found[3]),
      }));
    },
  };
}

// One request as it is written, so that no client tidies its path: status, headers, body.
function rawRequest(address, path, headers = {}) {
  const { hostname, port } = new URL(address);
  return new Promise((done, fail) => {
    const socket = connect(Number(port), hostname, () => {
      const lines = [`GET ${path} HTTP/1.1`, `Host: ${hostname}:${port}`, "Connection: close"];
      for (const [name, value] of Object.entries(headers)) {
        lines.push(`${name}: ${value}`);
      }
      socket.end(lines.join("\r\n") + "\r\n\r\n");
    });
    const chunks = [];
    socket.on("data", (chunk) => chunks.push(chunk));
    socket.on("error", fail);
    socket.on("end", () => {
      const all = Buffer.concat(chunks);
      const split = all.indexOf("\r\n\r\n");
      const head = all.subarray(0, split).toString("latin1").split("\r\n");
      const status = Number(head[0].split(" ")[1]);
      const fields = {};
      for (const line of head.slice(1)) {
        const colon = line.indexOf(":");
        fields[line.slice(0, colon).trim().toLowerCase()] = line.slice(colon + 1).trim();
      }
      done({ status, headers: fields, body: all.subarray(split + 4) });
    });
  });
}

const get = (address, path, headers) =>
  new Promise((done, fail) => {
    const sent = request(new URL(path, address), { headers }, (response) => {
      const chunks = [];
      response.on("data", (chunk) => chunks.push(chunk));
      response.on("end", () => done({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    });
    sent.on("error", fail);
    sent.end();
  });

// ---- The page -------------------------------------------------------------------------------

const ready = (page, timeout = 20000) =>
  page.waitForFunction(() => document.body.dataset.calculator !== undefined, { timeout });

const controlled = (page) =>
  page.waitForFunction(() => navigator.serviceWorker?.controller != null, { timeout: 20000 }).catch(() => {
    throw new Failure("no service worker took the page within 20 s");
  });

async function load(page, address) {
  await page.goto(address, { waitUntil: "load" });
  await ready(page);
}

async function typeDigits(session, digits, pause = 0) {
  for (const digit of digits) {
    await typeKey(session, digit, `Digit${digit}`, digit.charCodeAt(0), digit);
    if (pause) {
      await sleep(pause);
    }
  }
}

async function click(page, session, selector) {
  const at = await centreOf(page, selector);
  for (const type of ["mousePressed", "mouseReleased"]) {
    await session.send("Input.dispatchMouseEvent", { type, x: at.x, y: at.y, button: "left", clickCount: 1 });
  }
}

// No deduction: Combo1 one entry up from its first, 60000, to 0; then back to Text1.
async function noDeduction(page, session) {
  await click(page, session, "#Combo1-field");
  await typeKey(session, "ArrowUp", "ArrowUp", 38);
  await click(page, session, "#Text1");
}

// 36000 a year with no deduction: 1,080.00 of tax, 34,920.00 after it.
async function computes(page, session, what) {
  check((await page.evaluate(() => document.body.dataset.calculator)) === "ready", `${what}: the calculator did not come up`);
  await noDeduction(page, session);
  await typeDigits(session, "36000");
  const results = await page.evaluate(() => [Text2.value, Text3.value]);
  check(results.join(" ") === "1,080.00 34,920.00", `${what}: 36000 gives ${results.join(" ")}`);
}

const pageState = (page) =>
  page.evaluate(() => ({
    calculator: document.body.dataset.calculator ?? "",
    notice: document.getElementById("notice").hidden ? "" : document.getElementById("notice").textContent,
  }));

// The names the worker keeps, with their hashes, as the build wrote them into it.
async function keptFiles(folder) {
  const worker = await readFile(join(folder, "service-worker.js"), "utf8");
  const found = /^const kFiles = (\{.*\});$/m.exec(worker);
  check(found, "the service worker holds no list of the files it keeps");
  return JSON.parse(found[1]);
}

// What the page's cache holds: each file's SHA-256 (null where it is missing), by name.
const cachedFiles = (page, names) =>
  page.evaluate(async (names) => {
    const keys = await caches.keys();
    const held = {};
    for (const name of names) {
      held[name] = null;
    }
    if (keys.length !== 1) {
      return { keys, held };
    }
    const cache = await caches.open(keys[0]);
    for (const name of names) {
      const response = await cache.match(new URL(name, location.href).href);
      if (response) {
        const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", await response.arrayBuffer()));
        held[name] = Array.from(digest, (byte) => byte.toString(16).padStart(2, "0")).join("");
      }
    }
    return { keys, held };
  }, names);

// The page's one cache holds every file of the build in the folder, within "seconds" (the
// worker mends it in the background); its name.
async function cacheHoldsTheBuild(page, folder, what, seconds = 0) {
  const files = await keptFiles(folder);
  const until = Date.now() + seconds * 1000;
  for (;;) {
    const { keys, held } = await cachedFiles(page, Object.keys(files));
    const wrong = Object.keys(files).filter((name) => held[name] !== files[name]);
    if (keys.length === 1 && wrong.length === 0) {
      return keys[0];
    }
    if (Date.now() >= until) {
      check(keys.length === 1, `${what}: the page's caches are ${keys.join(", ") || "none"}`);
      check(false, `${what}: the cache does not hold the build's ${wrong.join(", ")}`);
    }
    await sleep(200);
  }
}

// ---- The cases ------------------------------------------------------------------------------

const cases = {
  // With the server gone, a reload brings the calculator back from the worker's cache.
  "offline-reload": async ({ page, session, server }) => {
    await load(page, server.address);
    await controlled(page);
    await server.stop();
    await page.reload({ waitUntil: "load" }).catch((error) => {
      throw new Failure(`the reload with the server gone failed: ${error.message}`);
    });
    await ready(page);
    await computes(page, session, "reloaded with the server gone");
  },

  // A new build (one file changed, the worker sealed again) replaces the old files; the page
  // says that a newer version is ready, where it covers none of the window's controls, and
  // the next load has the new file.
  "new-build": async ({ page, session, server, folder }) => {
    await load(page, server.address);
    await controlled(page);
    const before = await cacheHoldsTheBuild(page, folder, "the first build");
    await appendFile(join(folder, "calculator.css"), "\n/* the next build */\n");
    const sealing = spawn(python, [join(source, "web", "seal_site.py"), folder,
                                   join(source, "web", "page", "service-worker.js"), join(folder, "..", "sealed.stamp")],
                          { stdio: "inherit" });
    const [status] = await once(sealing, "exit");
    check(status === 0, `sealing the new build ended with ${status}`);
    await page.reload({ waitUntil: "load" });
    await ready(page);
    const notice = await page
      .waitForFunction(() => !document.getElementById("update-notice").hidden, { timeout: 20000 })
      .then(() => page.$eval("#update-notice", (element) => element.textContent))
      .catch(() => "");
    check(notice === "新版本已就绪，重新载入即可使用。", `the page says "${notice}" of the new build`);
    const covered = await page.evaluate(() => {
      const notice = document.getElementById("update-notice").getBoundingClientRect();
      const controls = document.querySelectorAll("#frame [data-control], #frame .menu-title, #frame .frame-button");
      return [...controls]
        .filter((control) => {
          const box = control.getBoundingClientRect();
          return box.left < notice.right && box.right > notice.left && box.top < notice.bottom && box.bottom > notice.top;
        })
        .map((control) => control.id);
    });
    check(covered.length === 0, `the notice covers ${covered.join(", ")}`);
    await computes(page, session, "the page that was told of the new build");
    await page.reload({ waitUntil: "load" });
    await ready(page);
    const after = await cacheHoldsTheBuild(page, folder, "the new build", 10);
    check(after !== before, "the new build is kept in the old build's cache");
    const style = await page.evaluate(async () => (await fetch("calculator.css")).text());
    check(style.includes("the next build"), "the reload after the new build has the old style sheet");
  },

  // A damaged cache (entries missing, one left there by something else, then the whole cache
  // gone) is mended by the next load with the server, so that the one after it works with the
  // server gone; damaged with the server gone, the page says what it could not load.
  "damaged-cache": async ({ page, session, server, folder }) => {
    await load(page, server.address);
    await controlled(page);
    await cacheHoldsTheBuild(page, folder, "the first load");
    // The module replaced by something else; and unless "moduleOnly", files taken away.
    const damage = (page, moduleOnly) =>
      page.evaluate(async (moduleOnly) => {
        const [key] = await caches.keys();
        const cache = await caches.open(key);
        const address = (name) => new URL(name, location.href).href;
        await cache.put(address("calculator-module.wasm"), new Response("not the module", { headers: { "Content-Type": "application/wasm" } }));
        if (!moduleOnly) {
          await cache.delete(address("calculator.js"));
          await cache.delete(address("fonts/uming.woff2"));
          await cache.delete(address("icons/icon-512.png"));
        }
      }, moduleOnly);
    await damage(page, false);
    await page.reload({ waitUntil: "load" });
    await ready(page);
    await computes(page, session, "reloaded on a damaged cache");
    await cacheHoldsTheBuild(page, folder, "after the load on a damaged cache", 10);

    await page.evaluate(async () => Promise.all((await caches.keys()).map((key) => caches.delete(key))));
    await page.reload({ waitUntil: "load" });
    await ready(page);
    await computes(page, session, "reloaded with no cache");
    await cacheHoldsTheBuild(page, folder, "after the load with no cache", 10);

    await damage(page, true);
    await server.stop();
    await page.reload({ waitUntil: "load" });
    await ready(page);
    const state = await pageState(page);
    check(state.calculator === "failed" && state.notice.includes("程序文件"),
          `damaged with the server gone, the page shows "${state.calculator}" and says "${state.notice}"`);
  },

  // A cold load, the worker's install included, fetches each file once.
  "cold-load-once": async ({ page, server, folder }) => {
    await load(page, server.address);
    const worker = await controlled(page).catch((error) => error);
    await sleep(1000); // whatever the browser fetches late (the manifest's icons)
    const counts = new Map();
    for (const { path } of server.requests) {
      counts.set(path, (counts.get(path) ?? 0) + 1);
    }
    const twice = [...counts].filter(([, count]) => count > 1).map(([path, count]) => `${path} ×${count}`);
    check(twice.length === 0, `a cold load fetches ${twice.join(", ")}`);
    if (worker instanceof Error) {
      throw worker;
    }
    await cacheHoldsTheBuild(page, folder, "after a cold load");
  },

  // Installable as an app: the browser finds the manifest and nothing that stops an install
  // (the worker included), and the icons it names are bitmaps of the sizes it says.
  installable: async ({ page, session, server }) => {
    await load(page, server.address);
    await controlled(page);
    const manifest = await session.send("Page.getAppManifest");
    check(manifest.url.endsWith("/manifest.webmanifest") && manifest.errors.length === 0,
          `the page's manifest: "${manifest.url}", ${JSON.stringify(manifest.errors)}`);
    const { installabilityErrors } = await session.send("Page.getInstallabilityErrors");
    check(installabilityErrors.length === 0, `the page cannot be installed: ${JSON.stringify(installabilityErrors)}`);
    const parsed = JSON.parse(manifest.data);
    check(parsed.name === "个税工薪计算器（2020版）", `the app is named "${parsed.name}"`);
    for (const icon of parsed.icons) {
      const answer = await get(server.address, icon.src);
      const png = answer.body.subarray(1, 4).toString("latin1") === "PNG";
      const size = png ? `${answer.body.readUInt32BE(16)}x${answer.body.readUInt32BE(20)}` : "none";
      check(answer.status === 200 && size === icon.sizes, `the icon ${icon.src} (${icon.sizes}) is ${answer.status}, ${size}`);
    }
  },

  // The compressed copies by Accept-Encoding, each file with its type; a validator; long
  // caching only for a file named by its content.
  encoding: async ({ server, folder }) => {
    const wasm = await readFile(join(folder, "calculator-module.wasm"));
    const encodings = [
      ["br", "br", brotliDecompressSync],
      ["gzip, deflate, br", "br", brotliDecompressSync],
      ["gzip", "gzip", gunzipSync],
      ["br;q=0, gzip", "gzip", gunzipSync],
      ["", undefined, (body) => body],
      ["identity", undefined, (body) => body],
    ];
    for (const [accepted, sent, unpack] of encodings) {
      const answer = await get(server.address, "calculator-module.wasm", { "Accept-Encoding": accepted });
      const what = `the module asked for with Accept-Encoding "${accepted}"`;
      check(answer.status === 200, `${what}: status ${answer.status}`);
      check(answer.headers["content-encoding"] === sent, `${what} comes as ${answer.headers["content-encoding"]}`);
      check(answer.headers["content-type"] === "application/wasm", `${what} comes as ${answer.headers["content-type"]}`);
      check(/accept-encoding/i.test(answer.headers.vary ?? ""), `${what} comes with Vary "${answer.headers.vary}"`);
      check(unpack(answer.body).equals(wasm), `${what}: not the module's bytes`);
    }
    const types = [
      ["", "text/html; charset=utf-8"],
      ["calculator.js", "text/javascript; charset=utf-8"],
      ["calculator.css", "text/css; charset=utf-8"],
      ["manifest.webmanifest", "application/manifest+json"],
      ["fonts/uming.woff2", "font/woff2"],
    ];
    for (const [path, type] of types) {
      const answer = await get(server.address, path, { "Accept-Encoding": "br" });
      check(answer.headers["content-type"] === type, `/${path} comes as ${answer.headers["content-type"]}`);
    }
    await writeFile(join(folder, "named.0123abcd.js"), "// named by its content\n");
    for (const [path, long] of [["", false], ["index.html", false], ["service-worker.js", false], ["named.0123abcd.js", true]]) {
      const answer = await get(server.address, path, { "Accept-Encoding": "br" });
      const caching = answer.headers["cache-control"] ?? "";
      const forever = caching === "public, max-age=31536000, immutable";
      check(forever === long, `/${path} comes with Cache-Control "${caching}"`);
    }
    const first = await get(server.address, "index.html", { "Accept-Encoding": "br" });
    const again = await get(server.address, "index.html", { "Accept-Encoding": "br", "If-None-Match": first.headers.etag ?? "-" });
    check(again.status === 304, `index.html asked for again with its validator: status ${again.status}`);
  },

  // Nothing from outside the site's folder, whatever the request.
  traversal: async ({ server, folder }) => {
    const outside = join(folder, "..");
    await writeFile(join(outside, "secret.txt"), "SECRET\n");
    await symlink(join(outside, "secret.txt"), join(folder, "link-out.txt"));
    await symlink(outside, join(folder, "folder-out"));
    const paths = [
      "/../secret.txt",
      "/fonts/../../secret.txt",
      "/%2e%2e/secret.txt",
      "/%2E%2E%2fsecret.txt",
      "/..%2fsecret.txt",
      "/..%5csecret.txt",
      "/fonts/%2e%2e/%2e%2e/secret.txt",
      "/./../secret.txt",
      "/link-out.txt",
      "/folder-out/secret.txt",
      `/${encodeURIComponent(join(outside, "secret.txt"))}`,
      "/%00/../secret.txt",
      "/index.html%00.txt",
      "/%ff%fe",
      "/fonts",
      "//secret.txt",
      `http://127.0.0.1/../secret.txt`,
    ];
    for (const path of paths) {
      const answer = await rawRequest(server.address, path, { "Accept-Encoding": "br, gzip" });
      check(answer.status === 404 || answer.status === 400, `${path} answered ${answer.status}`);
      check(!answer.body.includes("SECRET"), `${path} sent the file outside the site`);
    }
    const page = await rawRequest(server.address, "/index.html");
    check(page.status === 200, `/index.html answered ${page.status}`);
  },

  // The new results are told once, once typing has paused, in the captions' words.
  announce: async ({ page, session, server }) => {
    await load(page, server.address);
    const region = await page.evaluate(() => {
      const announcer = document.querySelector("[aria-live]");
      if (!announcer) {
        return null;
      }
      window.told = [];
      new MutationObserver(() => window.told.push(announcer.textContent)).observe(announcer, {
        childList: true,
        characterData: true,
        subtree: true,
      });
      return { live: announcer.getAttribute("aria-live"), text: announcer.textContent };
    });
    check(region && region.live === "polite", `the page's live region: ${JSON.stringify(region)}`);
    await noDeduction(page, session);
    await sleep(1000);
    await page.evaluate(() => (window.told.length = 0)); // what the deduction's choice told
    await typeDigits(session, "36000", 50);
    const during = await page.evaluate(() => window.told.length);
    await sleep(1500);
    const told = await page.evaluate(() => window.told.filter((text) => text !== ""));
    check(during === 0, "results were told while typing went on");
    const wanted = "全年个税 1,080.00，全年税后收入 34,920.00";
    check(told.length === 1 && told[0] === wanted, `typing 36000 and pausing tells ${JSON.stringify(told)}`);
  },

  // The pressed direction button, and the boxes that show results marked read-only (a
  // disabled box reads as disabled whatever else it says, in Chromium's accessibility tree,
  // so the mark is read from the page).
  pressed: async ({ page, session, server }) => {
    await load(page, server.address);
    const seen = async () => {
      const tree = await page.accessibility.snapshot({ interestingOnly: true });
      const found = {};
      const walk = (node) => {
        if (node.role === "button" || node.role === "textbox") {
          found[`${node.role} ${node.name}`] = node;
        }
        (node.children ?? []).forEach(walk);
      };
      walk(tree);
      return found;
    };
    const directions = [
      [null, "全年计税工资"],
      ["#Command2", "全年个税"],
      ["#Command3", "全年税后收入"],
      ["#Command1", "全年计税工资"],
    ];
    for (const [button, input] of directions) {
      if (button) {
        await click(page, session, button);
      }
      const found = await seen();
      for (const name of ["全年计税工资", "全年个税", "全年税后收入"]) {
        const pressed = found[`button ${name}`]?.pressed ?? "none";
        const readonly = await page.$eval(`[aria-label="${name}"]:is(input)`, (box) => box.getAttribute("aria-readonly") === "true");
        const what = `with the input in ${input}`;
        check(pressed === (name === input), `${what}, the button ${name} reads as pressed: ${pressed}`);
        check(readonly === (name !== input), `${what}, the box ${name} reads as read-only: ${readonly}`);
      }
    }
  },

  // A message is an alert dialog, titled with the program's title, its text its description.
  alertdialog: async ({ page, session, server }) => {
    await load(page, server.address);
    await click(page, session, "#menu-help");
    await click(page, session, "#How");
    const tree = await page.accessibility.snapshot({ interestingOnly: true });
    const dialogs = [];
    const walk = (node) => {
      if (/dialog/i.test(node.role)) {
        dialogs.push(node);
      }
      (node.children ?? []).forEach(walk);
    };
    walk(tree);
    const shown = dialogs.map((node) => `${node.role} "${node.name}" "${node.description ?? ""}"`).join(", ");
    check(dialogs.length === 1 && dialogs[0].role === "alertdialog", `the message reads as ${shown || "nothing"}`);
    check(dialogs[0].name === "个税工薪计算器", `the message is titled ${shown}`);
    check(dialogs[0].description === "点选左边按钮选择求取方向，然后在绿框中输入数字，出结果。",
          `the message is described as ${shown}`);
  },

  // The menu bar: named, one title in the tab sequence, the arrows along the titles, Down
  // opening the one that has the focus, Esc closing it back to its title.
  menubar: async ({ page, session, server }) => {
    await load(page, server.address);
    const tree = await page.accessibility.snapshot({ interestingOnly: true });
    const bars = [];
    const walk = (node) => {
      if (node.role === "menubar") {
        bars.push(node.name);
      }
      (node.children ?? []).forEach(walk);
    };
    walk(tree);
    check(bars.length === 1 && bars[0] === "菜单栏", `the menu bars: ${JSON.stringify(bars)}`);
    const state = () =>
      page.evaluate(() => ({
        tabbable: [...document.querySelectorAll(".menu-title")].filter((title) => title.tabIndex === 0).map((title) => title.id),
        focus: document.activeElement.id,
        open: [...document.querySelectorAll(".menu-popup")].filter((popup) => !popup.hidden).map((popup) => popup.id),
      }));
    const at = (found) => JSON.stringify(found);
    let now = await state();
    check(now.tabbable.join() === "menu-file", `at start the titles in the tab sequence: ${at(now)}`);
    await page.evaluate(() => document.getElementById("menu-file").focus());
    await typeKey(session, "ArrowRight", "ArrowRight", 39);
    now = await state();
    check(now.focus === "menu-help" && now.tabbable.join() === "menu-help" && now.open.length === 0,
          `→ on 文件: ${at(now)}`);
    await typeKey(session, "ArrowRight", "ArrowRight", 39);
    now = await state();
    check(now.focus === "menu-file" && now.tabbable.join() === "menu-file", `→ on 帮助 goes round: ${at(now)}`);
    await typeKey(session, "ArrowLeft", "ArrowLeft", 37);
    await typeKey(session, "ArrowDown", "ArrowDown", 40);
    now = await state();
    check(now.focus === "How" && now.open.join() === "help", `← then ↓ on 文件: ${at(now)}`);
    await typeKey(session, "Escape", "Escape", 27);
    now = await state();
    check(now.focus === "menu-help" && now.open.length === 0, `Esc in 帮助: ${at(now)}`);
    const results = await page.evaluate(() => [Text1.value, Text2.value, Text3.value].join());
    check(results === ",0,0", `the keys on the menu bar reached the window: ${results}`);
  },
};

async function main() {
  const chosen = cases[caseName];
  if (!chosen) {
    console.error(`offline_test.mjs: no case "${caseName}"; the cases: ${Object.keys(cases).join(", ")}`);
    process.exit(2);
  }
  await runCase("offline_test.mjs", caseName, async (atEnd) => {
    const work = await mkdtemp(join(tmpdir(), "offline-test-"));
    atEnd(() => rm(work, { recursive: true, force: true }));
    const folder = join(work, "site");
    await cp(resolve(siteArgument ?? "."), folder, { recursive: true });
    const server = await startServer(folder);
    atEnd(() => server.stop());
    const chromium = await startChromium(chromiumExecutable, { name: "offline-test" });
    atEnd(() => chromium.close());
    const [page] = await chromium.browser.pages();
    await page.setViewport({ width: 800, height: 600 });
    const session = await page.createCDPSession();
    await session.send("Emulation.setFocusEmulationEnabled", { enabled: true });
    await chosen({ page, session, server, folder });
  });
}

main();
