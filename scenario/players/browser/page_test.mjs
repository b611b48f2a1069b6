// Checks of the calculator's page beyond what the scenarios show: a page that cannot load its
// module or a face says so in Chinese, the controls are named for assistive technology as on
// the desktop, a message box holds the page's input until it is dismissed, a text field's
// menu speaks the browser's language, takes no click of its own and works from the keyboard,
// an input method's composition and commit, and the page loads nothing from anywhere but its
// own folder. Each check runs in headless Chromium or in headless Firefox.
//
//   node page_test.mjs SITE_FOLDER BROWSER_EXECUTABLE CASE [chromium|firefox]
//
// Prints "ok CASE" and ends with status 0, or names what failed and ends with status 1.
import { centreOf, check, listen, runCase, serveFolder } from "./check_support.mjs";
import { startChromium } from "./chromium.mjs";

import * as firefox from "./firefox.mjs";

const [site, executable, caseName, browserName = "chromium"] = process.argv.slice(2);

// Input goes through puppeteer's mouse and keyboard: the DevTools protocol's input events in
// Chromium, WebDriver BiDi's input actions in Firefox.
const click = (page, at, button = "left") => page.mouse.click(at.x, at.y, { button });

// A key pressed and released (a key name of puppeteer's keyboard: "5", "Enter", "F10"), with
// the keys named in held pressed around it.
async function typeKey(page, key, held = []) {
  for (const modifier of held) {
    await page.keyboard.down(modifier);
  }
  await page.keyboard.press(key);
  for (const modifier of [...held].reverse()) {
    await page.keyboard.up(modifier);
  }
}

// A point inside Text1, near its bottom right corner: a right click there opens the field's
// own menu.
const inGreenBox = (page) =>
  page.$eval("#Text1", (element) => {
    const rect = element.getBoundingClientRect();
    return { x: rect.right - 20, y: rect.bottom - 5 };
  });

// The page's controls as assistive technology sees them, as "ROLE NAME": from Chromium's
// accessibility tree; Firefox's is not handed out over WebDriver BiDi, which finds a control by
// its role and name instead, so there each of the roles and names asked for is looked for.
async function namedControls(page, wanted) {
  if (page.browser().cdpSupported) {
    const tree = await page.accessibility.snapshot({ interestingOnly: true });
    const named = [];
    const walk = (node) => {
      if (["textbox", "combobox", "button", "menuitem"].includes(node.role)) {
        named.push(`${node.role} ${node.name}`);
      }
      (node.children ?? []).forEach(walk);
    };
    walk(tree);
    return named;
  }
  const found = [];
  for (const control of wanted) {
    const [role, name] = control.split(" ");
    if (await page.$(`::-p-aria([name="${name}"][role="${role}"])`)) {
      found.push(control);
    }
  }
  return found;
}

const ready = (page, timeout = 20000) =>
  page.waitForFunction(() => document.body.dataset.calculator !== undefined, { timeout });

const shown = (page) =>
  page.evaluate(() => ({
    ready: document.body.dataset.calculator === "ready",
    notice: document.getElementById("notice").hidden ? "" : document.getElementById("notice").textContent,
    frameShown: !document.getElementById("frame").hidden,
  }));

// A message box just dismissed with a key (`how`), nothing typed since the page came up: the
// box is down, the focus is back in the green box, and `release` (the key's release) ran no
// direction there.
async function checkDismissed(page, how, release) {
  const after = await page.evaluate(() => ({
    open: document.getElementById("message").open,
    focus: document.activeElement.id,
    results: [Text2.value, Text3.value],
  }));
  check(!after.open, `${how} left the message box up`);
  check(after.focus === "Text1", `the focus went to ${after.focus}, not back to Text1`);
  check(after.results.join() === "0,0", `${release} ran Text1's direction: ${after.results}`);
}

// A file the page cannot load: the page shows a plain message in Chinese, and no window. Where
// its own script runs, the page says so once it has settled, which may be long after the load
// event on a busy machine (the load event does not wait for the module's file, and the page
// waits for its answer): that is waited for.
// Where its script cannot load, the script never runs (a module script runs before the load
// event, or not at all), and what the page shows at the load event is what stays.
function missingFile(path, words, { scriptRuns = true } = {}) {
  return {
    missing: path,
    async run(page) {
      if (scriptRuns) {
        await ready(page);
      } else {
        const ran = await page.evaluate(() => window.calculatorPage !== undefined);
        check(!ran, `without ${path} the page's script still ran`);
      }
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
  "script-of-the-page-missing": missingFile("/calculator.js", "一直不消失", { scriptRuns: false }),
  // One of the widgets' modules missing: the page's script does not run at all.
  "widget-module-missing": missingFile("/menu_bar.js", "一直不消失", { scriptRuns: false }),

  // Each box is named by its button's caption and Combo1 by Label3, as on the desktop; the
  // page is titled with the window's caption.
  names: {
    async run(page) {
      await ready(page);
      const controls = [
        "combobox 年减除费用标准",
        "textbox 全年计税工资",
        "textbox 全年个税",
        "textbox 全年税后收入",
        "button 全年计税工资",
        "button 全年个税",
        "button 全年税后收入",
        "menuitem 文件",
        "menuitem 帮助",
      ];
      const named = await namedControls(page, controls);
      for (const wanted of controls) {
        check(named.includes(wanted), `no ${wanted} among: ${named.join(", ")}`);
      }
      const title = await page.title();
      check(title === "个税工薪计算器（2020版）", `the page is titled "${title}"`);
    },
  },

  // While a message box is up, clicks and keys reach nothing else; it is dismissed with Esc,
  // the focus goes back to the green box, and the release of Esc is no key release there.
  modal: {
    async run(page) {
      await ready(page);
      await click(page, await centreOf(page, "#menu-help"));
      await click(page, await centreOf(page, "#How"));
      check(await page.$eval("#message", (dialog) => dialog.open), "no message box after 如何使用本程序？");
      await click(page, await centreOf(page, "#Command2"));
      await typeKey(page, "5");
      const during = await page.evaluate(() => [Text1.value, Text2.value, Label2.textContent]);
      check(
        JSON.stringify(during) === JSON.stringify(["", "0", "注：全年计税工资=全年应发工资-全年社保金与公积金。"]),
        `input reached the window behind the message box: ${during}`,
      );
      await typeKey(page, "Escape");
      await checkDismissed(page, "Esc", "the release of Esc");
    },
  },

  // A click on a disabled box, a label, the window's background or the page around it
  // leaves the focus in the green box: what is typed next still goes in there.
  "clicks-keep-focus": {
    async run(page) {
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
        await click(page, at);
        const focus = await page.evaluate(() => document.activeElement.id);
        check(focus === "Text1", `a click on ${name} moved the focus to ${focus || "nothing"}`);
      }
      await typeKey(page, "5");
      const typed = await page.evaluate(() => Text1.value);
      check(typed === "5", `typing after the clicks left Text1 with "${typed}"`);
    },
  },

  // Shift+Tab goes round the controls the other way, skipping the disabled boxes.
  "shift-tab": {
    async run(page) {
      await ready(page);
      const visited = [];
      for (let i = 0; i < 5; ++i) {
        await typeKey(page, "Tab", ["Shift"]);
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
    async run(page) {
      await ready(page);
      await typeKey(page, "F10");
      await typeKey(page, "ArrowRight");
      await typeKey(page, "Enter");
      const text = await page.$eval("#message", (dialog) => (dialog.open ? dialog.textContent : ""));
      check(text.includes("点选左边按钮选择求取方向"), `F10, → and Return show "${text}"`);
      await typeKey(page, "Enter");
      await checkDismissed(page, "Return", "a key's release");
    },
  },

  // A text field's own menu, in the browser's language: its entries as the field's state
  // allows them; a press outside it closes it and does nothing else, and so does Esc.
  "context-menu": {
    async run(page, { setLanguages }) {
      await ready(page);
      const field = await inGreenBox(page);
      const entries = () =>
        page.$$eval("#context-menu:not([hidden]) .menu-item", (items) =>
          items.map((item) => `${item.textContent}${item.getAttribute("aria-disabled") === "true" ? " (off)" : ""}`).join(", "),
        );
      const rightClick = () => click(page, field, "right");
      for (const digit of "36000") {
        await typeKey(page, digit);
      }
      const languages = [
        ["zh-CN", "撤消, 重做 (off), 剪切 (off), 复制 (off), 粘贴, 删除 (off), 全选"],
        ["en-US", "Undo, Redo (off), Cut (off), Copy (off), Paste, Delete (off), Select All"],
      ];
      for (const [language, wanted] of languages) {
        await setLanguages(language);
        await rightClick();
        const offered = await entries();
        check(offered === wanted, `in ${language} the field's menu offers ${offered || "nothing"}, not ${wanted}`);
        await click(page, await centreOf(page, "#Command2"));
        check((await entries()) === "", `a click outside the field's menu left it open in ${language}`);
      }
      await rightClick();
      await typeKey(page, "Escape");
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

  // A field's menu from the keyboard: Shift+F10 or the menu key opens it (F10 alone the menu
  // bar), the arrows go round the entries offered, Return chooses, Esc closes it; the keyboard
  // is back in the field each time, and a change made from the menu runs the box's direction.
  "keyboard-field-menu": {
    async run(page, { pressMenuKey }) {
      await ready(page);
      const state = () =>
        page.evaluate(() => ({
          menu: !document.getElementById("context-menu").hidden,
          bar: document.querySelector('.menu-title[aria-expanded="true"]')?.id ?? "",
          at: document.activeElement.id,
          control: window.calculatorPage.focusedControl(),
          text: [Text1.value, Text1.selectionStart, Text1.selectionEnd, Text2.value].join(),
        }));
      const shiftF10 = () => typeKey(page, "F10", ["Shift"]);
      const down = () => typeKey(page, "ArrowDown");
      for (const digit of "100000") {
        await typeKey(page, digit);
      }
      await shiftF10();
      let now = await state();
      check(now.menu && now.bar === "", `Shift+F10 opened ${now.menu ? "the field's menu" : "no field's menu"} and menu "${now.bar}"`);
      check(now.at === "Text1" && now.control === "Text1", `with the menu just open the keyboard is on ${now.at}`);
      // Offered with nothing selected and nothing undone: Undo (the typing), Paste, Select All.
      for (const wanted of ["context-Undo", "context-Paste", "context-SelectAll", "context-Undo"]) {
        await down();
        now = await state();
        check(now.menu && now.at === wanted, `↓ went to ${now.at}, not ${wanted}`);
        check(now.control === "Text1", `while the menu has the keyboard the window's focus is ${now.control}`);
      }
      await typeKey(page, "ArrowUp");
      await typeKey(page, "Enter");
      now = await state();
      check(!now.menu && now.at === "Text1", `Return on Select All left the menu ${now.menu ? "open" : "closed"}, the keyboard on ${now.at}`);
      check(now.text === "100000,0,6,1,480.00", `Select All from the keyboard left Text1 and Text2 as ${now.text}`);
      // The menu key, with all selected: ↑ from the bottom is Delete.
      await pressMenuKey();
      now = await state();
      check(now.menu, "the menu key opened no field's menu");
      await typeKey(page, "ArrowUp");
      now = await state();
      check(now.at === "context-Delete", `↑ went to ${now.at}, not Delete`);
      await typeKey(page, "Enter");
      now = await state();
      check(!now.menu && now.at === "Text1", `Return on Delete left the keyboard on ${now.at}`);
      check(now.text === ",0,0,000.00", `Delete from the keyboard left Text1 and Text2 as ${now.text}`);
      // Esc closes the menu and changes nothing; F10 alone opens the menu bar.
      await typeKey(page, "5");
      await shiftF10();
      await down();
      await typeKey(page, "Escape");
      now = await state();
      check(!now.menu && now.at === "Text1", `Esc left the menu ${now.menu ? "open" : "closed"}, the keyboard on ${now.at}`);
      check(now.text === "5,1,1,000.00", `Esc changed Text1 and Text2 to ${now.text}`);
      await typeKey(page, "F10");
      now = await state();
      check(!now.menu && now.bar === "menu-file", `F10 opened menu "${now.bar}"${now.menu ? " and the field's menu" : ""}`);
    },
  },

  // An input method: the text it shows while composing is not yet typed and runs nothing; its
  // commit runs the box's direction once no key follows it, whether it composed first (a
  // candidate picked with the mouse) or committed at once.
  "input-method": {
    async run(page, { compose, commit }) {
      await ready(page);
      const boxes = () => page.evaluate(() => [Text1.value, Text2.value].join(" "));
      await compose("１０");
      let now = await boxes();
      check(now.endsWith(" 0"), `a composition not yet committed ran Text1's direction: ${now}`);
      await commit("１０００００");
      now = await boxes();
      check(now === "１０００００ 1,480.00", `a commit after a composition left ${now}`);
      for (let i = 0; i < 6; ++i) {
        await typeKey(page, "Backspace");
      }
      check((await boxes()) === " 000.00", `Backspace left ${await boxes()}`);
      await commit("１０００００");
      now = await boxes();
      check(now === "１０００００ 1,480.00", `a commit with no composition left ${now}`);
    },
  },

  // The toolkit's own words (the message box's button, a field's menu) in the first of the
  // browser's languages that the page speaks, as the desktop shows Qt's: simplified or
  // traditional Chinese, and English otherwise.
  "toolkit-words": {
    async run(page, { setLanguages }) {
      await ready(page);
      const field = await inGreenBox(page);
      const languages = [
        ["zh-CN", "确定", "撤消, 重做, 剪切, 复制, 粘贴, 删除, 全选"],
        ["zh-TW,en", "確定", "復原, 重做, 剪下, 複製, 貼上, 刪除, 全部選擇"],
        ["zh-HK", "確定", "復原, 重做, 剪下, 複製, 貼上, 刪除, 全部選擇"],
        ["en-US,zh-CN", "OK", "Undo, Redo, Cut, Copy, Paste, Delete, Select All"],
        ["ko-KR,zh-CN", "确定", "撤消, 重做, 剪切, 复制, 粘贴, 删除, 全选"],
        ["fr-FR", "OK", "Undo, Redo, Cut, Copy, Paste, Delete, Select All"],
      ];
      for (const [language, ok, entries] of languages) {
        await setLanguages(language);
        await click(page, await centreOf(page, "#menu-help"));
        await click(page, await centreOf(page, "#How"));
        const button = await page.$eval("#message-ok", (element) => element.textContent);
        check(button === ok, `in ${language} the message box's button reads ${button}, not ${ok}`);
        await typeKey(page, "Escape");
        await click(page, field, "right");
        const offered = await page.$$eval("#context-menu:not([hidden]) .menu-item", (items) =>
          items.map((item) => item.textContent).join(", "),
        );
        check(offered === entries, `in ${language} the field's menu offers ${offered || "nothing"}, not ${entries}`);
        await typeKey(page, "Escape");
      }
      // The button has no access key in either language: O leaves the box open.
      await click(page, await centreOf(page, "#menu-help"));
      await click(page, await centreOf(page, "#How"));
      await typeKey(page, "o");
      check(await page.$eval("#message", (dialog) => dialog.open), "O closed the box with OK");
      await typeKey(page, "Escape");
      await setLanguages("zh-CN");
      await click(page, await centreOf(page, "#menu-help"));
      await click(page, await centreOf(page, "#How"));
      await typeKey(page, "o");
      check(await page.$eval("#message", (dialog) => dialog.open), "O closed the box with 确定");
    },
  },

  // Everything the page loads comes from its own folder, so that it works offline.
  "own-folder-only": {
    async run(page, { address, requests }) {
      await ready(page);
      check((await shown(page)).ready, "the page did not come up");
      const foreign = requests.filter((url) => !url.startsWith(address) && !url.startsWith("data:"));
      check(foreign.length === 0, `the page loaded from elsewhere: ${foreign.join(", ")}`);
      check(requests.length > 0, "no request seen");
    },
  },
};

// How each browser starts, and what a check is given to drive it beyond puppeteer's mouse and
// keyboard: the browser's languages, the menu key and an input method (none of which WebDriver
// BiDi has). Chromium is told to keep the page focused though no window of its is; Firefox is
// by its profile (puppeteer's preferences).
const browsers = {
  chromium: {
    start: (executable) => startChromium(executable, { name: "page-test" }),
    async prepare(page) {
      const devTools = await page.createCDPSession();
      await devTools.send("Emulation.setFocusEmulationEnabled", { enabled: true });
      const userAgent = await page.browser().userAgent();
      const languages = (language) => devTools.send("Emulation.setUserAgentOverride", { userAgent, acceptLanguage: language });
      return {
        setLanguages: languages,
        pressMenuKey: () => typeKey(page, "ContextMenu"),
        compose: (text) => devTools.send("Input.imeSetComposition", { text, selectionStart: text.length, selectionEnd: text.length }),
        commit: (text) => devTools.send("Input.insertText", { text }),
      };
    },
  },
  firefox: {
    start: (executable) => firefox.startFirefox(executable, { name: "page-test", args: [firefox.kBrowserSideFlag] }),
    async prepare(page) {
      return {
        setLanguages: (languages) => firefox.setLanguages(page, languages),
        pressMenuKey: () => firefox.pressKey(page, "ContextMenu", "ContextMenu", 93),
        compose: (text) => firefox.compose(page, text),
        commit: (text) => firefox.commit(page, text),
      };
    },
  },
};

async function main() {
  const chosen = cases[caseName];
  const kind = browsers[browserName];
  if (!chosen || !kind) {
    console.error(`page_test.mjs: no case "${caseName}" or no browser "${browserName}"; the cases: ` +
                  `${Object.keys(cases).join(", ")}; the browsers: ${Object.keys(browsers).join(", ")}`);
    process.exit(2);
  }
  await runCase("page_test.mjs", caseName, async (atEnd) => {
    // The site's files, less the one a case takes away.
    const http = serveFolder(site ?? ".", { missing: chosen.missing });
    atEnd(() => http.close());
    const address = await listen(http);
    const started = await kind.start(executable);
    atEnd(() => started.close());
    const [page] = await started.browser.pages();
    await page.setViewport({ width: 800, height: 600 });
    const requests = [];
    page.on("request", (request) => requests.push(request.url()));
    const tools = await kind.prepare(page);
    await page.goto(address, { waitUntil: "load" });
    await chosen.run(page, { ...tools, address, requests });
  });
}

main();
