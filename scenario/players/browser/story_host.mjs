// One headless Chromium for a whole replay of stories: runs COMMAND with WAGE_TAX_BROWSER_HOST
// naming a socket of this host, on which browser-script, in place of starting a driver and a
// browser of its own for each story, asks for a run of the driver (driver.mjs) in this
// browser, and ends with COMMAND's status once the browser is closed.
//
//   node story_host.mjs CHROMIUM COMMAND [ARGUMENT...]
//
// Each connection is one story's run: its first line is the driver's arguments as JSON
// ({"siteHex":S,"width":W,"height":H,"phone":P}, the site's folder in hexadecimal UTF-8), then the driver's requests and answers as on
// its standard input and output. Each run has a browser context of its own, as a browser of
// its own would: its own storage, cache, permissions and service workers, on a port of its
// own, with an empty clipboard (the one thing a browser's contexts share), and the context
// is closed when the connection ends. Runs on one host are played one after another.
//
// The socket is in the browser's own temporary folder, which only this user may open, and is
// removed with it.
import { spawn } from "node:child_process";
import { createServer as createHttpServer } from "node:http";
import { createServer } from "node:net";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";

import { startChromium } from "./chromium.mjs";
import { playRun } from "./driver.mjs";

const [chromiumExecutable, command, ...commandArguments] = process.argv.slice(2);
if (!chromiumExecutable || !command) {
  process.stderr.write("usage: node story_host.mjs CHROMIUM COMMAND [ARGUMENT...]\n");
  process.exit(2);
}

const chromium = await startChromium(chromiumExecutable, { name: "story-host" });
const socket = join(chromium.folder, "host.socket");

// The clipboard is the browser's, not a context's: before each run it is emptied, as a new
// browser's is, from a blank page of a context of its own (the clipboard may be written only
// from a page served as a secure origin, here 127.0.0.1, that has the focus).
const blankServer = createHttpServer((request, response) => {
  response.writeHead(200, { "Content-Type": "text/html; charset=utf-8" }).end("<!doctype html><title>-</title>");
});
await new Promise((done) => blankServer.listen(0, "127.0.0.1", done));
const blankAddress = `http://127.0.0.1:${blankServer.address().port}/`;
const clearing = await chromium.browser.createBrowserContext();
await clearing.overridePermissions(new URL(blankAddress).origin, ["clipboard-write", "clipboard-sanitized-write"]);
const blank = await clearing.newPage();
await (await blank.createCDPSession()).send("Emulation.setFocusEmulationEnabled", { enabled: true });
await blank.goto(blankAddress, { waitUntil: "load" });
const emptyClipboard = () => blank.evaluate(() => navigator.clipboard.writeText(""));

// The runs one after another: a story's context is closed before the next one's is made.
let runs = Promise.resolve();
const playConnection = async (connection) => {
  const lines = createInterface({ input: connection, crlfDelay: Infinity })[Symbol.asyncIterator]();
  const write = (text) => {
    if (!connection.destroyed) {
      connection.write(text);
    }
  };
  let context = null;
  try {
    const first = await lines.next();
    if (first.done) {
      return;
    }
    const launch = JSON.parse(first.value);
    await emptyClipboard();
    context = await chromium.browser.createBrowserContext();
    await playRun({
      site: resolve(Buffer.from(String(launch.siteHex), "hex").toString("utf8")),
      width: Math.max(1, Number(launch.width)),
      height: Math.max(1, Number(launch.height)),
      phone: launch.phone === true,
      context,
      lines: { [Symbol.asyncIterator]: () => lines },
      write,
    });
  } catch (error) {
    write(`error ${String(error.message).replace(/\s+/g, " ")}\n`);
  } finally {
    await context?.close().catch(() => {});
    connection.end();
  }
};
const server = createServer((connection) => {
  connection.on("error", () => {}); // a player that went away: its run ends with its lines
  runs = runs.then(() => playConnection(connection));
});
await new Promise((done, fail) => server.listen(socket, done).once("error", fail));

const child = spawn(command, commandArguments, {
  stdio: "inherit",
  env: { ...process.env, WAGE_TAX_BROWSER_HOST: socket },
});
const status = await new Promise((done) => {
  child.once("error", (error) => {
    process.stderr.write(`story_host.mjs: cannot start ${command}: ${error.message}\n`);
    done(2);
  });
  child.once("exit", (code, signal) => done(code ?? 128 + (signal === "SIGKILL" ? 9 : 15)));
});
server.close();
await runs;
blankServer.close();
await chromium.close();
process.exit(status);
