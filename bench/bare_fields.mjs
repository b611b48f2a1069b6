// The floor that Chromium itself sets for a huge text in a text field: a bare page of one
// plain <input> (no script, no module; as wide, aligned and styled as Text1 is not needed for
// the cost, which is the text's), played the way the browser player plays a story, through
// the DevTools protocol's Input domain, each input followed by a frame drawn:
//
//   node bare_fields.mjs CHROMIUM STORY LENGTH
//
// STORY is one of bench/huge_texts.sh's: set (a click at the end of the field, a triple click,
// the text put on the clipboard, Ctrl+V), paste (a click at the end, Ctrl+V), set+keys and
// paste+keys (then a click at the end, 1, 2 and 3 typed and two Backspaces), set+print (then
// the field's text read back), type (the text typed a key at a time), print (nothing: the
// page loaded, and the browser closed). The text is "420000."
// and zeros up to LENGTH characters. The run's time and memory are measured from outside.
import { createServer } from "node:http";

import { startChromium } from "./chromium.mjs";

const [chromiumExecutable, story, lengthArgument] = process.argv.slice(2);
const length = Math.max(7, Number(lengthArgument));
const text = "420000." + "0".repeat(length - 7);

const kPage = `<!doctype html><meta charset="utf-8">
<input id="field" type="text" value="0" spellcheck="false" autocomplete="off"
       style="position:absolute;left:20px;top:20px;width:120px;height:22px;text-align:right">`;

// Served from 127.0.0.1, where the page may write the clipboard, as the player's page is.
const server = createServer((request, response) => {
  response.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
  response.end(kPage);
});
await new Promise((done) => server.listen(0, "127.0.0.1", done));
const address = `http://127.0.0.1:${server.address().port}/`;
const chromium = await startChromium(chromiumExecutable, { name: "bare-fields" });
try {
  const [page] = await chromium.browser.pages();
  const session = await page.createCDPSession();
  await session.send("Emulation.setFocusEmulationEnabled", { enabled: true });
  await chromium.browser
    .defaultBrowserContext()
    .overridePermissions(new URL(address).origin, ["clipboard-read", "clipboard-write", "clipboard-sanitized-write"]);
  await page.goto(address, { waitUntil: "load" });
  const frameDrawn = () => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0))));
  const box = await page.evaluate(() => {
    const rect = document.getElementById("field").getBoundingClientRect();
    return { x: rect.right - 3, y: rect.bottom - 3 };
  });
  const click = async (count) => {
    await session.send("Input.dispatchMouseEvent", { type: "mouseMoved", x: box.x, y: box.y });
    for (let i = 1; i <= count; ++i) {
      for (const type of ["mousePressed", "mouseReleased"]) {
        await session.send("Input.dispatchMouseEvent", { type, x: box.x, y: box.y, button: "left", buttons: type === "mousePressed" ? 1 : 0, clickCount: i });
        await frameDrawn();
      }
    }
  };
  const key = async (name, code, keyCode, typed, modifiers = 0) => {
    await session.send("Input.dispatchKeyEvent", { type: typed ? "keyDown" : "rawKeyDown", key: name, code, windowsVirtualKeyCode: keyCode, modifiers, text: typed, unmodifiedText: typed });
    await frameDrawn();
    await session.send("Input.dispatchKeyEvent", { type: "keyUp", key: name, code, windowsVirtualKeyCode: keyCode, modifiers });
    await frameDrawn();
  };
  const digit = (d) => (d === "." ? key(".", "Period", 190, ".") : key(d, `Digit${d}`, 48 + Number(d), d));
  // Ctrl+V: the page's clipboard is the browser's own, filled by script as another program would.
  const paste = async () => {
    await page.evaluate((t) => navigator.clipboard.writeText(t), text);
    await session.send("Input.dispatchKeyEvent", { type: "rawKeyDown", key: "Control", code: "ControlLeft", windowsVirtualKeyCode: 17, modifiers: 2 });
    await key("v", "KeyV", 86, "", 2);
    await session.send("Input.dispatchKeyEvent", { type: "keyUp", key: "Control", code: "ControlLeft", windowsVirtualKeyCode: 17 });
    await frameDrawn();
  };
  if (story === "print") {
    // nothing more
  } else if (story === "type") {
    await click(1);
    for (const character of text) {
      await digit(character);
    }
  } else {
    await click(1);
    if (story.startsWith("set")) {
      await click(3);
    }
    await paste();
    if (story.endsWith("+keys")) {
      await click(1);
      for (const d of "123") {
        await digit(d);
      }
      for (let i = 0; i < 2; ++i) {
        await key("Backspace", "Backspace", 8, "");
      }
    }
  }
  const shown = await page.evaluate(() => document.getElementById("field").value);
  if (story !== "print" && shown.length < length) {
    throw new Error(`the field holds ${shown.length} characters, not ${length}`);
  }
} finally {
  await chromium.close();
  server.close();
}
