// The browser player's driver: serves the calculator's site on 127.0.0.1, opens it in headless
// Chromium and plays input on it through the DevTools protocol's Input domain, the browser's
// own input path, one operation a line from standard input; it never calls the page's
// handlers or sets a control's value from script. Each operation is answered with one line.
//
//   node driver.mjs SITE_FOLDER CHROMIUM WIDTH HEIGHT [desktop|phone]
//
// The viewport is WIDTH × HEIGHT CSS pixels: on a desktop at one device pixel to a CSS pixel,
// with a mouse; on a phone at three, with a touch screen and the browser's mobile mode (the
// page's viewport tag is honoured, the page can be zoomed by pinching).
//
// Requests are JSON objects, texts in them as hexadecimal UTF-8 ("hex"):
//   {"op":"keyDown","keyHex":K,"code":C,"keyCode":N,"hex":TEXT,"modifiers":M}  a key goes down
//   {"op":"keyUp","keyHex":K,"code":C,"keyCode":N,"modifiers":M}               a key comes up
//   {"op":"insertText","hex":TEXT}          text committed, as an input method commits it:
//                                           shown composing first (up to kComposedAtMost
//                                           characters), then committed with no key (a
//                                           candidate picked with the mouse)
//   {"op":"mouse","type":"press"|"release"|"move","x":X,"y":Y,"clickCount":N,"button":B,"held":H}
//                                           a mouse button ("left" or "right") at a point, CSS px;
//                                           a move with H true drags with the button held
//   {"op":"tap","x":X,"y":Y}                a finger's tap at a point, CSS px
//   {"op":"longPress","x":X,"y":Y}          a finger held there (kLongPressMs), then lifted
//   {"op":"wheel","x":X,"y":Y,"deltaY":D}
//   {"op":"drop","x":X,"y":Y,"hex":TEXT}    TEXT dragged from another program, dropped there
//   {"op":"dropAtEnd","selector":S,"hex":TEXT}  TEXT dropped at the end of a field's text,
//                                           where the browser finds no place of the pointer
//                                           that end: the drop told to the field at no place
//                                           in it, which the field's drop takes for the end;
//                                           none while a message box holds the window
//   {"op":"clipboard","hex":TEXT}           another program puts TEXT on the clipboard
//   {"op":"rect","selector":S}              where an element stands: "rect LEFT TOP RIGHT BOTTOM
//                                           SHOWN WIDTH HEIGHT", SHOWN 1 where it is drawn, 0
//                                           where hidden, in a viewport of WIDTH × HEIGHT
//   {"op":"caret","selector":S}             a field's cursor: "caret START END LENGTH FOCUSED"
//   {"op":"endOfText","selector":S}         where a field's text ends as drawn, along the middle
//                                           of the field: "end X Y", or "end -" where not in view
//   {"op":"cursorToEnd","selector":S}       the field's cursor put at the end of its text, where
//                                           the user clicked but the browser finds no place
//                                           of the pointer that end (only the cursor moves)
//   {"op":"state"}                          what the page shows (see readState below)
// Every answer starts with "ok", "rect", "caret" or "state", or with "error" and what went
// wrong. An input operation's "ok" is followed by the message box open once the input has
// settled: its number (each box shown is counted) and its text in hexadecimal, or "-". The
// first line, once the page is up, is "ready" (or "error ...").
//
// story_host.mjs plays runs the same way, each in a browser context of its own in one browser
// (playRun below).
import { realpathSync } from "node:fs";
import { resolve } from "node:path";
import { createInterface } from "node:readline";
import { pathToFileURL } from "node:url";

import { listen, serveFolder } from "./check_support.mjs";
import { startChromium } from "./chromium.mjs";

const kOperationSeconds = 60;
// An input method composes a word or a phrase: a longer text (a page of it, pasted into the
// input method) is committed at once, since the browser lays a composition out again at a
// cost that grows faster than its length (10,000 characters take it some twenty seconds).
const kComposedAtMost = 1000;
// A finger held this long is a long press on a phone (Android's own time is 400 to 500 ms).
const kLongPressMs = 800;

// What the page shows, read from its elements: each text as it is and each flag as 1 or 0,
// in the order of the state answer (see stateAnswer below).
function readState() {
  const values = window.calculatorPage.workingValues().split(" ");
  const frame = document.getElementById("frame");
  if (!frame) {
    return { closed: true, values };
  }
  // Each text only where it differs from the one this function sent last at its place (null
  // for the same), since a box may hold millions of characters and the state is read around
  // every key.
  const sent = (window.playerStateTexts ??= []);
  let place = 0;
  const changed = (text) => {
    const same = sent[place] === text;
    sent[place++] = text;
    return same ? null : { text };
  };
  const words = [];
  for (const name of ["Text1", "Text2", "Text3"]) {
    const box = document.getElementById(name);
    const background = getComputedStyle(box).backgroundColor;
    words.push(changed(window.calculatorPage.fieldText(box)), background === "rgb(192, 255, 192)" ? "1" : "0");
    words.push(box.disabled ? "0" : "1", box.classList.contains("flat") ? "1" : "0");
  }
  words.push(changed(window.calculatorPage.fieldText(document.getElementById("Combo1-field"))));
  words.push(changed(document.getElementById("Label2").textContent));
  words.push(window.calculatorPage.focusedControl());
  // The window's place in twips, as the window system knows it: where Load put it, or where
  // the user last dragged it (the page shows it scaled down and moved into the viewport
  // where the viewport is too small for it: that changes no place of the window's own).
  words.push(frame.dataset.placedLeft ?? "-", frame.dataset.placedTop ?? "-");
  const message = document.getElementById("message");
  words.push(message.open ? "1" : "0", changed(document.getElementById("message-text").textContent));
  return { closed: false, words, values };
}

// Where the end of a field's text is drawn, as the user sees it: the middle of the first run of
// points along the middle of the field that the browser places after the last character drawn
// (only invisible marks after it). In a text that runs right to left inside one that runs left
// to right, that may be a narrow run in the middle of the text. Nothing where the end is not
// in view; undefined where there is no such field.
function endOfText(selector) {
  const field = document.querySelector(selector);
  if (!field) {
    return undefined;
  }
  const box = field.getBoundingClientRect();
  const y = (box.top + box.bottom) / 2;
  const step = 0.25;
  let first = null;
  for (let x = box.left + 1; x < box.right - 1; x += step) {
    const caret = document.caretPositionFromPoint(x, y);
    const atEnd = caret?.offsetNode === field && /^\p{Cf}*$/u.test(field.value.slice(caret.offset));
    if (atEnd && first === null) {
      first = x;
    } else if (!atEnd && first !== null) {
      return [(first + x - step) / 2, y];
    }
  }
  return first === null ? null : [(first + box.right - 1) / 2, y];
}

// The state as one line of words: each text as hexadecimal UTF-8 (or "-" for none, "=" for
// the same text as in the last state answer). The texts are encoded here rather than in the
// page, by Node's own encoder.
function stateAnswer(state) {
  if (state.closed) {
    return ["state", "closed", ...state.values].join(" ");
  }
  const hex = (text) => Buffer.from(text, "utf8").toString("hex") || "-";
  const words = state.words.map((word) => {
    if (word === null) {
      return "=";
    }
    return typeof word === "string" ? word : hex(word.text);
  });
  return ["state", "open", ...words, ...state.values].join(" ");
}

function fromHex(hex) {
  return hex ? Buffer.from(hex, "hex").toString("utf8") : "";
}

// One run: the site served on a port of its own and opened in a browser started for the run
// alone, or, given `context` (a browser context of a browser already running, which the
// caller closes), in a new page of that context; then the requests of `lines`, each answered
// through `write`.
export async function playRun({ site, chromiumExecutable, width, height, phone, context = null, lines, write }) {
  // The site's files and nothing outside its folder, never from the browser's cache.
  const server = serveFolder(site, { headers: { "Cache-Control": "no-store" } });
  const address = await listen(server);
  let chromium = null;
  const finish = async () => {
    await chromium?.close();
    server.close();
  };
  try {
    let page;
    if (context) {
      page = await context.newPage();
    } else {
      // A tab of its own, as on the host, rather than the one the browser opens on nothing:
      // there, the release of Ctrl+C never reaches the page.
      chromium = await startChromium(chromiumExecutable, { name: "browser-player" });
      context = chromium.browser.defaultBrowserContext();
      page = await context.newPage();
    }
    const session = await page.createCDPSession();
    await session.send("Emulation.setDeviceMetricsOverride", {
      width,
      height,
      deviceScaleFactor: phone ? 3 : 1,
      mobile: phone,
      screenWidth: width,
      screenHeight: height,
    });
    if (phone) {
      await session.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
    }
    // Another program's text on the clipboard, for the field's menu to paste.
    await context.overridePermissions(new URL(address).origin, ["clipboard-read", "clipboard-write", "clipboard-sanitized-write"]);
    await session.send("Emulation.setFocusEmulationEnabled", { enabled: true });
    await page.goto(address, { waitUntil: "load" });
    // The page's tab brought to the front, as a window the user works in: until then the
    // browser keeps its editing shortcuts (Ctrl+C, Ctrl+X, Ctrl+V) from the page, and their
    // keys' releases too.
    await page.bringToFront();
    await page.waitForFunction(
      () => document.body.dataset.calculator !== undefined,
      { timeout: 20000 },
    );
    const failure = await page.evaluate(() =>
      document.body.dataset.calculator === "ready" ? "" : document.getElementById("notice").textContent,
    );
    if (failure) {
      throw new Error(`the page shows: ${failure}`);
    }
    write("ready\n");

    // The message box open once the page's own work on an input is done.
    const settled = async () => {
      const open = await page.evaluate(async () => {
        await window.calculatorPage.settled();
        const message = document.getElementById("message");
        return message.open ? [message.dataset.shown, document.getElementById("message-text").textContent] : null;
      });
      return open ? `ok ${open[0]} ${Buffer.from(open[1], "utf8").toString("hex") || "-"}` : "ok -";
    };
    const frameDrawn = () =>
      page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0))));
    // One finger down at a point, held for `ms`, and lifted.
    const touch = async (at, ms) => {
      await session.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: at.x, y: at.y }] });
      if (ms > 0) {
        await new Promise((done) => setTimeout(done, ms));
      }
      await session.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
      await frameDrawn(); // a tap's mouse events come after the finger is lifted
    };
    const run = async (request) => {
      switch (request.op) {
        case "keyDown": {
          const text = fromHex(request.hex);
          await session.send("Input.dispatchKeyEvent", {
            type: text ? "keyDown" : "rawKeyDown",
            key: fromHex(request.keyHex),
            code: request.code ?? "",
            windowsVirtualKeyCode: request.keyCode ?? 0,
            nativeVirtualKeyCode: request.keyCode ?? 0,
            modifiers: request.modifiers ?? 0,
            text,
            unmodifiedText: text,
          });
          return await settled();
        }
        case "keyUp":
          await session.send("Input.dispatchKeyEvent", {
            type: "keyUp",
            key: fromHex(request.keyHex),
            code: request.code ?? "",
            windowsVirtualKeyCode: request.keyCode ?? 0,
            nativeVirtualKeyCode: request.keyCode ?? 0,
            modifiers: request.modifiers ?? 0,
          });
          return await settled();
        case "insertText": {
          const text = fromHex(request.hex);
          if (text.length <= kComposedAtMost) {
            await session.send("Input.imeSetComposition", {
              text,
              selectionStart: text.length,
              selectionEnd: text.length,
            });
          }
          await session.send("Input.insertText", { text });
          return await settled();
        }
        case "mouse": {
          const types = { press: "mousePressed", release: "mouseReleased", move: "mouseMoved" };
          const button = request.button === "right" ? "right" : "left";
          const held = button === "right" ? 2 : 1;
          await session.send("Input.dispatchMouseEvent", {
            type: types[request.type] ?? "mouseMoved",
            x: request.x,
            y: request.y,
            button: request.type === "move" && !request.held ? "none" : button,
            buttons: request.type === "press" || request.held ? held : 0,
            clickCount: request.type === "move" ? 0 : (request.clickCount ?? 1),
          });
          return await settled();
        }
        case "tap":
          await touch(request, 0);
          return await settled();
        case "longPress":
          await touch(request, kLongPressMs);
          return await settled();
        case "drop": {
          const data = { items: [{ mimeType: "text/plain", data: fromHex(request.hex) }], dragOperationsMask: 1 };
          for (const type of ["dragEnter", "dragOver", "drop"]) {
            await session.send("Input.dispatchDragEvent", { type, x: request.x, y: request.y, data });
          }
          return await settled();
        }
        case "dropAtEnd": {
          const dropped = await page.evaluate(
            (selector, text) => {
              const field = document.querySelector(selector);
              if (!field) {
                return false;
              }
              if (document.getElementById("message").open) {
                return true; // the box's window takes no drop, as it takes no click
              }
              const dataTransfer = new DataTransfer();
              dataTransfer.setData("text/plain", text);
              const at = { bubbles: true, cancelable: true, dataTransfer, clientX: -1, clientY: -1 };
              field.dispatchEvent(new DragEvent("drop", at));
              return true;
            },
            request.selector,
            fromHex(request.hex),
          );
          return dropped ? await settled() : "error no element";
        }
        case "clipboard":
          await page.evaluate((text) => navigator.clipboard.writeText(text), fromHex(request.hex));
          return "ok -";
        case "wheel":
          await session.send("Input.dispatchMouseEvent", { type: "mouseMoved", x: request.x, y: request.y });
          await session.send("Input.dispatchMouseEvent", {
            type: "mouseWheel",
            x: request.x,
            y: request.y,
            deltaX: 0,
            deltaY: request.deltaY,
          });
          await frameDrawn();
          return await settled();
        case "rect": {
          const rect = await page.evaluate((selector) => {
            const element = document.querySelector(selector);
            if (!element) {
              return null;
            }
            const box = element.getBoundingClientRect();
            const shown = element.checkVisibility() && box.width > 0 && box.height > 0;
            return [box.left, box.top, box.right, box.bottom, shown ? 1 : 0, innerWidth, innerHeight];
          }, request.selector);
          return rect ? `rect ${rect.join(" ")}` : "error no element";
        }
        case "caret": {
          const caret = await page.evaluate((selector) => {
            const field = document.querySelector(selector);
            if (!field) {
              return null;
            }
            const focused = document.activeElement === field ? 1 : 0;
            return [field.selectionStart, field.selectionEnd, field.value.length, focused];
          }, request.selector);
          return caret ? `caret ${caret.join(" ")}` : "error no element";
        }
        case "cursorToEnd": {
          const put = await page.evaluate((selector) => {
            const field = document.querySelector(selector);
            field?.setSelectionRange(field.value.length, field.value.length);
            return Boolean(field);
          }, request.selector);
          return put ? "ok -" : "error no element";
        }
        case "endOfText": {
          const end = await page.evaluate(endOfText, request.selector);
          return end === undefined ? "error no element" : `end ${end?.join(" ") ?? "-"}`;
        }
        case "state":
          return stateAnswer(await page.evaluate(readState));
        default:
          return `error unknown operation ${request.op}`;
      }
    };

    for await (const line of lines) {
      let answer;
      try {
        // A page that takes this long over one operation has hung: the run ends, it does not.
        let timer;
        const hung = new Promise((_, reject) => {
          timer = setTimeout(() => reject(new Error(`no answer within ${kOperationSeconds} s`)), kOperationSeconds * 1000);
        });
        answer = await Promise.race([run(JSON.parse(line)), hung]).finally(() => clearTimeout(timer));
      } catch (error) {
        answer = `error ${String(error.message).replace(/\s+/g, " ")}`;
      }
      write(answer + "\n");
    }
  } catch (error) {
    write(`error ${String(error.message).replace(/\s+/g, " ")}\n`);
    return false;
  } finally {
    await finish();
  }
  return true;
}

// Run as a program, not imported by the host.
if (import.meta.url === pathToFileURL(realpathSync(process.argv[1])).href) {
  const [site, chromiumExecutable, width, height, device] = process.argv.slice(2);
  const played = await playRun({
    site: resolve(site ?? "."),
    chromiumExecutable,
    width: Math.max(1, Number(width)),
    height: Math.max(1, Number(height)),
    phone: device === "phone",
    lines: createInterface({ input: process.stdin, crlfDelay: Infinity }),
    write: (text) => process.stdout.write(text),
  });
  process.exitCode = played ? 0 : 1;
}
