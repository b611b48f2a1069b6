// Checks of the calculator's page beyond what the scenarios show: a page that cannot load its
// module or a face says so in Chinese, the controls are named for assistive technology as on
// the desktop, a message box holds the page's input until it is dismissed, a text field's
// menu speaks the browser's language and takes no click of its own, and the page loads
// nothing from anywhere but its own folder. Input goes through the DevTools protocol, as the
// browser player sends it.
//
//   node page_test.mjs SITE_FOLDER CHROMIUM CASE
//
// Prints "ok CASE" and ends with status 0, or names what failed and ends with status 1.
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { extname, resolve, sep } from "node:path";

import { startChromium } from "./chromium.mjs";

const [siteArgument, chromiumExecutable, caseName] = process.argv.slice(2);
const site = resolve(siteArgument ?? ".");

const kTypes = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".wasm": "application/wasm",
  ".svg": "image/svg+xml",
  ".woff2": "font/woff2",
};

// The site's files, less the one a case takes away.
function server(missing) {
  return createServer((request, response) => {
    let path;
    try {
      path = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
    } catch {
      response.writeHead(400).end(); // a malformed address
      return;
    }
    const file = resolve(site, "." + (path.endsWith("/") ? path + "index.html" : path));
    if (!file.startsWith(site + sep) || path === missing) {
      response.writeHead(404).end();
      return;
    }
    readFile(file).then(
      (body) => {
        response.writeHead(200, { "Content-Type": kTypes[extname(file)] ?? "application/octet-stream" });
        response.end(body);
      },
      () => response.writeHead(404).end(),
    );
  });
}

class Failure extends Error {}
function check(holds, what) {
  if (!holds) {
    throw new Failure(what);
  }
}

async function centreOf(page, selector) {
  const box = await page.$eval(selector, (element) => {
    const rect = element.getBoundingClientRect();
    return { x: (rect.left + rect.right) / 2, y: (rect.top + rect.bottom) / 2 };
  });
  return box;
}

async function click(session, at) {
  for (const type of ["mousePressed", "mouseReleased"]) {
    await session.send("Input.dispatchMouseEvent", { type, x: at.x, y: at.y, button: "left", clickCount: 1 });
  }
}

async function typeKey(session, key, code, keyCode, text = "") {
  await session.send("Input.dispatchKeyEvent", {
    type: text ? "keyDown" : "rawKeyDown",
    key,
    code,
    windowsVirtualKeyCode: keyCode,
    text,
  });
  await session.send("Input.dispatchKeyEvent", { type: "keyUp", key, code, windowsVirtualKeyCode: keyCode });
}

const ready = (page, timeout = 20000) =>
  page.waitForFunction(() => document.body.dataset.calculator !== undefined, { timeout });

const shown = (page) =>
  page.evaluate(() => ({
    ready: document.body.dataset.calculator === "ready",
    notice: document.getElementById("notice").hidden ? "" : document.getElementById("notice").textContent,
    frameShown: !document.getElementById("frame").hidden,
  }));

// A file the page cannot load: the page shows a plain message in Chinese, and no window.
function missingFile(path, words) {
  return {
    missing: path,
    async run(page) {
      // Without the page's own script nothing settles: what it shows then is what stays.
      await ready(page, 3000).catch(() => {});
      const state = await shown(page);
      check(!state.ready && !state.frameShown, `without ${path} the window still shows`);
      check(state.notice.includes(words), `without ${path} the page says "${state.notice}"`);
    },
  };
}

const cases = {
  "module-missing": missingFile("/calculator-module.wasm", "程序文件"),
  "script-missing": missingFile("/calculator-module.js", "程序文件"),
  "song-face-missing": missingFile("/fonts/uming.woff2", "字体"),
  "kai-face-missing": missingFile("/fonts/ukai.woff2", "字体"),
  "style-missing": missingFile("/calculator.css", "样式"),
  // Without its script the page cannot say what failed; what it says while it loads stays.
  "script-of-the-page-missing": missingFile("/calculator.js", "一直不消失"),
  // One of the widgets' modules missing: the page's script does not run at all.
  "widget-module-missing": missingFile("/menu_bar.js", "一直不消失"),

  // Each box is named by its button's caption and Combo1 by Label3, as on the desktop; the
  // page is titled with the window's caption.
  names: {
    async run(page) {
      await ready(page);
      const tree = await page.accessibility.snapshot({ interestingOnly: true });
      const named = [];
      const walk = (node) => {
        if (["textbox", "combobox", "button", "menuitem"].includes(node.role)) {
          named.push(`${node.role} ${node.name}`);
        }
        (node.children ?? []).forEach(walk);
      };
      walk(tree);
      for (const wanted of [
        "combobox 年减除费用标准",
        "textbox 全年计税工资",
        "textbox 全年个税",
        "textbox 全年税后收入",
        "button 全年计税工资",
        "button 全年个税",
        "button 全年税后收入",
        "menuitem 文件",
        "menuitem 帮助",
      ]) {
        check(named.includes(wanted), `no ${wanted} among: ${named.join(", ")}`);
      }
      const title = await page.title();
      check(title === "个税工薪计算器（2020版）", `the page is titled "${title}"`);
    },
  },

  // While a message box is up, clicks and keys reach nothing else; it is dismissed with Esc,
  // the focus goes back to the green box, and the release of Esc is no key release there.
  modal: {
    async run(page, session) {
      await ready(page);
      await click(session, await centreOf(page, "#menu-help"));
      await click(session, await centreOf(page, "#How"));
      check(await page.$eval("#message", (dialog) => dialog.open), "no message box after 如何使用本程序？");
      await click(session, await centreOf(page, "#Command2"));
      await typeKey(session, "5", "Digit5", 53, "5");
      const during = await page.evaluate(() => [Text1.value, Text2.value, Label2.textContent]);
      check(
        JSON.stringify(during) === JSON.stringify(["", "0", "注：全年计税工资=全年应发工资-全年社保金与公积金。"]),
        `input reached the window behind the message box: ${during}`,
      );
      await typeKey(session, "Escape", "Escape", 27);
      const after = await page.evaluate(() => ({
        open: document.getElementById("message").open,
        focus: document.activeElement.id,
        results: [Text2.value, Text3.value],
      }));
      check(!after.open, "Esc left the message box up");
      check(after.focus === "Text1", `the focus went to ${after.focus}, not back to Text1`);
      check(after.results.join() === "0,0", `the release of Esc ran Text1's direction: ${after.results}`);
    },
  },

  // A click on a disabled box, a label, the window's background or the page around it
  // leaves the focus in the green box: what is typed next still goes in there.
  "clicks-keep-focus": {
    async run(page, session) {
      await ready(page);
      const spots = [];
      for (const selector of ["#Text2", "#Label2", "#Label3", "#client"]) {
        const box = await page.$eval(selector, (element) => {
          const rect = element.getBoundingClientRect();
          return { x: rect.left + 6, y: rect.top + 6 };
        });
        spots.push([selector, box]);
      }
      spots.push(["the page", { x: 3, y: 3 }]);
      for (const [name, at] of spots) {
        await click(session, at);
        const focus = await page.evaluate(() => document.activeElement.id);
        check(focus === "Text1", `a click on ${name} moved the focus to ${focus || "nothing"}`);
      }
      await typeKey(session, "5", "Digit5", 53, "5");
      const typed = await page.evaluate(() => Text1.value);
      check(typed === "5", `typing after the clicks left Text1 with "${typed}"`);
    },
  },

  // Shift+Tab goes round the controls the other way, skipping the disabled boxes.
  "shift-tab": {
    async run(page, session) {
      await ready(page);
      const visited = [];
      for (let i = 0; i < 5; ++i) {
        await session.send("Input.dispatchKeyEvent", { type: "rawKeyDown", key: "Shift", code: "ShiftLeft", windowsVirtualKeyCode: 16, modifiers: 8 });
        await session.send("Input.dispatchKeyEvent", { type: "rawKeyDown", key: "Tab", code: "Tab", windowsVirtualKeyCode: 9, modifiers: 8 });
        await session.send("Input.dispatchKeyEvent", { type: "keyUp", key: "Tab", code: "Tab", windowsVirtualKeyCode: 9, modifiers: 8 });
        await session.send("Input.dispatchKeyEvent", { type: "keyUp", key: "Shift", code: "ShiftLeft", windowsVirtualKeyCode: 16 });
        visited.push(await page.evaluate(() => document.activeElement.closest("[data-control]")?.id ?? "none"));
      }
      const wanted = "Command3,Command2,Command1,Combo1,Text1";
      check(visited.join() === wanted, `Shift+Tab visits ${visited}, not ${wanted}`);
    },
  },

  // The menus from the keyboard alone: F10 opens 文件, the arrow goes on to 帮助, Return
  // chooses its first item and dismisses the message box; neither key's release is one of
  // the green box, and the focus goes back there.
  "keyboard-menus": {
    async run(page, session) {
      await ready(page);
      await typeKey(session, "F10", "F10", 121);
      await typeKey(session, "ArrowRight", "ArrowRight", 39);
      await typeKey(session, "Enter", "Enter", 13, "\r");
      const text = await page.$eval("#message", (dialog) => (dialog.open ? dialog.textContent : ""));
      check(text.includes("点选左边按钮选择求取方向"), `F10, → and Return show "${text}"`);
      await typeKey(session, "Enter", "Enter", 13, "\r");
      const after = await page.evaluate(() => ({
        open: document.getElementById("message").open,
        focus: document.activeElement.id,
        results: [Text2.value, Text3.value],
      }));
      check(!after.open, "Return left the message box up");
      check(after.focus === "Text1", `the focus went to ${after.focus}, not back to Text1`);
      check(after.results.join() === "0,0", `a key's release ran Text1's direction: ${after.results}`);
    },
  },

  // A text field's own menu, in the browser's language: its entries as the field's state
  // allows them; a press outside it closes it and does nothing else, and so does Esc.
  "context-menu": {
    async run(page, session) {
      await ready(page);
      const field = await page.$eval("#Text1", (element) => {
        const rect = element.getBoundingClientRect();
        return { x: rect.right - 20, y: rect.bottom - 5 };
      });
      const entries = () =>
        page.$$eval("#context-menu:not([hidden]) .menu-item", (items) =>
          items.map((item) => `${item.textContent}${item.getAttribute("aria-disabled") === "true" ? " (off)" : ""}`).join(", "),
        );
      const rightClick = async () => {
        for (const type of ["mousePressed", "mouseReleased"]) {
          await session.send("Input.dispatchMouseEvent", { ...field, type, button: "right", buttons: type === "mousePressed" ? 2 : 0, clickCount: 1 });
        }
      };
      for (const digit of "36000") {
        await typeKey(session, digit, `Digit${digit}`, digit.charCodeAt(0), digit);
      }
      const languages = [
        ["zh-CN", "撤销, 重做, 剪切 (off), 复制 (off), 粘贴, 删除 (off), 全选"],
        ["en-US", "Undo, Redo, Cut (off), Copy (off), Paste, Delete (off), Select All"],
      ];
      for (const [language, wanted] of languages) {
        const userAgent = await page.browser().userAgent();
        await session.send("Emulation.setUserAgentOverride", { userAgent, acceptLanguage: language });
        await rightClick();
        const offered = await entries();
        check(offered === wanted, `in ${language} the field's menu offers ${offered || "nothing"}, not ${wanted}`);
        await click(session, await centreOf(page, "#Command2"));
        check((await entries()) === "", `a click outside the field's menu left it open in ${language}`);
      }
      await rightClick();
      await typeKey(session, "Escape", "Escape", 27);
      const after = await page.evaluate(() => ({
        menu: !document.getElementById("context-menu").hidden,
        green: getComputedStyle(Text1).backgroundColor,
        focus: document.activeElement.id,
        results: [Text1.value, Text2.value, Text3.value],
      }));
      check(!after.menu, "Esc left the field's menu open");
      check(after.green === "rgb(192, 255, 192)", "a click that closed the field's menu pressed Command2");
      check(after.focus === "Text1", `the focus went to ${after.focus}, not back to Text1`);
      check(after.results.join() === "36000,000.00,36,000.00", `the field's menu changed the boxes: ${after.results}`);
    },
  },

  // Everything the page loads comes from its own folder, so that it works offline.
  "own-folder-only": {
    async run(page, session, address, requests) {
      await ready(page);
      check((await shown(page)).ready, "the page did not come up");
      const foreign = requests.filter((url) => !url.startsWith(address) && !url.startsWith("data:"));
      check(foreign.length === 0, `the page loaded from elsewhere: ${foreign.join(", ")}`);
      check(requests.length > 0, "no request seen");
    },
  },
};

async function main() {
  const chosen = cases[caseName];
  if (!chosen) {
    console.error(`page_test.mjs: no case "${caseName}"; the cases: ${Object.keys(cases).join(", ")}`);
    process.exit(2);
  }
  const http = server(chosen.missing);
  await new Promise((done) => http.listen(0, "127.0.0.1", done));
  const address = `http://127.0.0.1:${http.address().port}/`;
  let chromium = null;
  try {
    chromium = await startChromium(chromiumExecutable, { name: "page-test" });
    const { browser } = chromium;
    const [page] = await browser.pages();
    await page.setViewport({ width: 800, height: 600 });
    const requests = [];
    page.on("request", (request) => requests.push(request.url()));
    const session = await page.createCDPSession();
    await session.send("Emulation.setFocusEmulationEnabled", { enabled: true });
    await page.goto(address, { waitUntil: "load" });
    await chosen.run(page, session, address, requests);
    console.log(`ok ${caseName}`);
  } catch (error) {
    console.error(`page_test.mjs ${caseName}: ${error instanceof Failure ? "" : "error: "}${error.message}`);
    process.exitCode = 1;
  } finally {
    await chromium?.close();
    http.close();
  }
}

main();
