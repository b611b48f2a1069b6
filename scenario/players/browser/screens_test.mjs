// Checks of the calculator's page on every kind of screen: a phone held upright (390 × 844 and
// 360 × 640 CSS pixels, three device pixels each, touch), a browser window narrower than the
// window, one zoomed to 250 %, the smallest screen a story may ask for (200 × 200) and an 8K
// one, and a browser window resized many times in a row. On each, the whole window is in the
// viewport (scaled down where it does not fit, never cut off), its title bar in view, the page
// never scrolled, and every control reached by a click or a tap at its middle. Input goes
// through the DevTools protocol, as the browser player sends it.
//
//   node screens_test.mjs SITE_FOLDER CHROMIUM CASE
//
// Prints "ok CASE" and ends with status 0, or names what failed and ends with status 1.
import { centreOf, check, emulate, listen, runCase, serveFolder, sleep } from "./check_support.mjs";
import { startChromium } from "./chromium.mjs";

const [site, chromiumExecutable, caseName] = process.argv.slice(2);

const kGreen = "rgb(192, 255, 192)";
const settle = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0))));

// The controls a person must reach, and what shows that a click or tap reached each.
const kControls = [
  { name: "全年计税工资", selector: "#Command1" },
  { name: "全年个税", selector: "#Command2" },
  { name: "全年税后收入", selector: "#Command3" },
  { name: "the green box", selector: "#client .box:enabled" },
  { name: "Combo1's field", selector: "#Combo1-field" },
  { name: "Combo1's arrow", selector: "#Combo1 .combo-arrow" },
  { name: "文件", selector: "#menu-file" },
  { name: "帮助", selector: "#menu-help" },
  { name: "the minimize box", selector: "#minimize" },
  { name: "the close box", selector: "#close" },
  { name: "the title bar", selector: "#caption" },
];

async function load(page, session, address, screen) {
  await emulate(session, screen);
  await session.send("Emulation.setFocusEmulationEnabled", { enabled: true });
  await page.goto(address, { waitUntil: "load" });
  await page.waitForFunction(() => document.body.dataset.calculator === "ready", { timeout: 20000 });
  await settle(page);
}

// Where the window and each control stand, and what lies at each control's middle.
function layout(selectors) {
  const viewport = { width: document.documentElement.clientWidth, height: document.documentElement.clientHeight };
  const rectOf = (element) => {
    const box = element.getBoundingClientRect();
    return { left: box.left, top: box.top, right: box.right, bottom: box.bottom };
  };
  const controls = selectors.map((selector) => {
    const element = document.querySelector(selector);
    const box = rectOf(element);
    const x = (box.left + box.right) / 2;
    const y = (box.top + box.bottom) / 2;
    const hit = document.elementFromPoint(x, y);
    return { selector, box, x, y, hit: hit !== null && (hit === element || element.contains(hit)) };
  });
  return {
    viewport,
    scroll: [scrollX, scrollY, document.scrollingElement.scrollLeft, document.scrollingElement.scrollTop],
    frame: rectOf(document.getElementById("frame")),
    titleBar: rectOf(document.getElementById("title-bar")),
    controls,
  };
}

const inside = (box, viewport) =>
  box.left >= -0.5 && box.top >= -0.5 && box.right <= viewport.width + 0.5 && box.bottom <= viewport.height + 0.5;
const shownBox = (box) => `(${box.left.toFixed(1)}, ${box.top.toFixed(1)})–(${box.right.toFixed(1)}, ${box.bottom.toFixed(1)})`;

// The whole window in the viewport, the page not scrolled, and every control's middle inside
// it with that control under it.
async function checkReachable(page, where) {
  const seen = await page.evaluate(layout, kControls.map((control) => control.selector));
  check(seen.scroll.every((offset) => offset === 0), `${where}: the page has scrolled itself by ${seen.scroll}`);
  check(inside(seen.titleBar, seen.viewport), `${where}: the title bar stands at ${shownBox(seen.titleBar)}, not all in the ${seen.viewport.width} × ${seen.viewport.height} viewport`);
  check(inside(seen.frame, seen.viewport), `${where}: the window stands at ${shownBox(seen.frame)}, cut off by the ${seen.viewport.width} × ${seen.viewport.height} viewport`);
  for (const [index, control] of seen.controls.entries()) {
    const name = kControls[index].name;
    check(control.x >= 0 && control.y >= 0 && control.x < seen.viewport.width && control.y < seen.viewport.height,
          `${where}: the middle of ${name} is at (${control.x.toFixed(1)}, ${control.y.toFixed(1)}), outside the viewport`);
    check(control.hit, `${where}: at the middle of ${name} lies something else`);
  }
  return seen;
}

async function click(session, at) {
  await session.send("Input.dispatchMouseEvent", { type: "mouseMoved", x: at.x, y: at.y });
  for (const type of ["mousePressed", "mouseReleased"]) {
    await session.send("Input.dispatchMouseEvent", { type, x: at.x, y: at.y, button: "left", buttons: type === "mousePressed" ? 1 : 0, clickCount: 1 });
  }
}

async function tap(session, at, holdMs = 0) {
  await session.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: at.x, y: at.y }] });
  if (holdMs) {
    await sleep(holdMs);
  }
  await session.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
}

// The title bar taken with the mouse at the left of what shows of it and moved by `by`
// pixels across and down.
async function dragTitleBar(page, session, by) {
  const from = await page.evaluate(() => {
    const box = document.getElementById("title-bar").getBoundingClientRect();
    return { x: Math.max(box.left, 0) + 10, y: (box.top + box.bottom) / 2 };
  });
  const to = { x: from.x + by, y: from.y + by };
  await session.send("Input.dispatchMouseEvent", { type: "mouseMoved", x: from.x, y: from.y });
  await session.send("Input.dispatchMouseEvent", { type: "mousePressed", x: from.x, y: from.y, button: "left", buttons: 1, clickCount: 1 });
  for (let step = 1; step <= 4; ++step) {
    const x = from.x + ((to.x - from.x) * step) / 4;
    const y = from.y + ((to.y - from.y) * step) / 4;
    await session.send("Input.dispatchMouseEvent", { type: "mouseMoved", x, y, button: "left", buttons: 1 });
  }
  await session.send("Input.dispatchMouseEvent", { type: "mouseReleased", x: to.x, y: to.y, button: "left", buttons: 0, clickCount: 1 });
  await settle(page);
}

// What the window shows that the clicks change.
const shows = (page) =>
  page.evaluate(() => ({
    green: ["Text1", "Text2", "Text3"].filter((name) => getComputedStyle(document.getElementById(name)).backgroundColor === "rgb(192, 255, 192)"),
    focus: document.activeElement.id,
    menu: document.querySelector(".menu-title[aria-expanded='true']")?.id ?? "",
    list: !document.getElementById("Combo1-list").hidden,
    message: document.getElementById("message").open ? document.getElementById("message-text").textContent : "",
    fieldMenu: !document.getElementById("context-menu").hidden,
    minimized: document.getElementById("frame").classList.contains("minimized"),
    values: [Text1.value, Text2.value, Text3.value],
  }));

// Each control pressed in turn, by a click or a tap at its middle, and seen to react.
async function pressEveryControl(page, session, press, where) {
  const pressOn = async (selector) => {
    await press(session, await centreOf(page, selector));
    await settle(page);
    return shows(page);
  };
  const steps = [
    ["#Command3", (s) => s.green.join() === "Text3" && s.focus === "Text3", "全年税后收入 did not make Text3 the green box"],
    ["#Command2", (s) => s.green.join() === "Text2" && s.focus === "Text2", "全年个税 did not make Text2 the green box"],
    ["#Command1", (s) => s.green.join() === "Text1" && s.focus === "Text1", "全年计税工资 did not make Text1 the green box"],
    ["#Combo1 .combo-arrow", (s) => s.list, "Combo1's arrow did not open its list"],
    ["#Combo1-list > li:nth-child(1)", (s) => !s.list && page.evaluate(() => document.getElementById("Combo1-field").value === "0"), "the list's entry 0 was not chosen"],
    ["#Text1", (s) => s.focus === "Text1", "the green box took no focus"],
    ["#menu-file", (s) => s.menu === "menu-file", "文件 did not open"],
    ["#menu-file", (s) => s.menu === "", "文件 pressed again did not close"],
    ["#menu-help", (s) => s.menu === "menu-help", "帮助 did not open"],
    ["#How", (s) => s.message.includes("点选左边按钮"), "如何使用本程序？ showed no message"],
    ["#message-ok", (s) => s.message === "" && s.focus === "Text1", "OK did not close the message box"],
    ["#minimize", (s) => s.minimized, "the minimize box did not minimize the window"],
    ["#minimize", (s) => !s.minimized && s.focus === "Text1", "the minimize box did not bring the window back with its focus"],
  ];
  for (const [selector, holds, what] of steps) {
    const state = await pressOn(selector);
    check(await holds(state), `${where}: ${what} (${JSON.stringify(state)})`);
  }
}

// A wage typed the way a phone's keyboard types it: the field tapped, then each character
// committed by the keyboard as text, and its tax read.
async function typeOnTouchKeyboard(page, session, where) {
  const kind = await page.evaluate(() =>
    ["Text1", "Text2", "Text3", "Combo1-field"].map((id) => {
      const field = document.getElementById(id);
      return `${id} ${field.type} ${field.inputMode}`;
    }),
  );
  for (const entry of kind) {
    check(/ text decimal$/.test(entry), `${where}: ${entry}: a field wants type text with the decimal keyboard`);
  }
  await tap(session, await centreOf(page, "#Text1"));
  await settle(page);
  for (const character of "100000") {
    await session.send("Input.insertText", { text: character });
  }
  await settle(page);
  const state = await shows(page);
  check(state.values.join() === "100000,7,480.00,92,520.00", `${where}: 100000 typed on the touch keyboard (deduction 0) shows ${state.values}`);
  // Still every text the desktop takes: a sign, letters, full-width digits.
  await session.send("Input.insertText", { text: "-x１" });
  check((await shows(page)).values[0] === "100000-x１", `${where}: the green box refused text the desktop takes`);
}

// A finger held on a field opens the field's own menu; the finger lifted leaves it open.
async function longPressMenu(page, session, where) {
  await tap(session, await centreOf(page, "#Text1"), 800);
  await settle(page);
  const state = await shows(page);
  check(state.fieldMenu, `${where}: a long press on the green box opened no field menu`);
  const entries = await page.$$eval("#context-menu .menu-item", (items) => items.map((item) => item.textContent).join());
  check(/粘贴|Paste/.test(entries), `${where}: the field's menu offers ${entries}`);
  await tap(session, await centreOf(page, "#Command2"));
  await settle(page);
  check(!(await shows(page)).fieldMenu, `${where}: a tap outside the field's menu left it open`);
}

const phone = (width, height) => ({
  screen: { width, height, scale: 3, phone: true },
  async run(page, session, where) {
    const seen = await checkReachable(page, where);
    check(Math.abs(seen.frame.right - seen.frame.left - seen.viewport.width) <= 1, `${where}: the window is ${(seen.frame.right - seen.frame.left).toFixed(1)} px wide on a ${seen.viewport.width} px phone, not the phone's width`);
    await pressEveryControl(page, session, tap, where);
    await longPressMenu(page, session, where);
    await typeOnTouchKeyboard(page, session, where);
  },
});

// The window's place as Load put it, kept exact by the page.
const placedOf = (page) => page.evaluate(() => [Number(frame.dataset.placedLeft), Number(frame.dataset.placedTop)]);

const cases = {
  "phone-390x844": phone(390, 844),
  "phone-360x640": phone(360, 640),

  // Narrower than the window: scaled to fit, never scrolled, and clicks land, also after the
  // focus has gone to a box at the window's right.
  "narrow-533x700": {
    screen: { width: 533, height: 700 },
    async run(page, session, where) {
      await checkReachable(page, where);
      await pressEveryControl(page, session, click, where);
      await click(session, await centreOf(page, "#Command3"));
      await checkReachable(page, `${where}, with Text3 focused`);
      const placed = await placedOf(page);
      check(placed.join() === "-780,2475", `${where}: Load's place is kept as ${placed}, not -780,2475`);
    },
  },

  // The browser zoomed to 250 %, as Chromium zooms: the page gets fewer, larger CSS pixels
  // and a resize. The window is placed again, its title bar in view.
  "zoom-250": {
    screen: { width: 1920, height: 1080 },
    async run(page, session, where) {
      await checkReachable(page, where);
      await emulate(session, { width: 768, height: 432, scale: 2.5 });
      await settle(page);
      await checkReachable(page, `${where} after zooming to 250 %`);
      await pressEveryControl(page, session, click, `${where} after zooming to 250 %`);
      // Dragged by its title bar far beyond each corner, the title bar stays in view, and the
      // window can be dragged back by it.
      for (const way of [-1, 1]) {
        await dragTitleBar(page, session, 4000 * way);
        const bar = await page.evaluate(() => {
          const box = document.getElementById("title-bar").getBoundingClientRect();
          const view = document.documentElement;
          return { top: box.top, bottom: box.bottom, shown: Math.min(box.right, view.clientWidth) - Math.max(box.left, 0), height: view.clientHeight };
        });
        check(bar.top >= 0 && bar.bottom <= bar.height && bar.shown >= 100,
              `${where}: dragged ${way < 0 ? "up and left" : "down and right"}, the title bar shows ${bar.shown.toFixed(1)} px at ${bar.top.toFixed(1)}–${bar.bottom.toFixed(1)}`);
      }
      const placed = await placedOf(page);
      const left = await page.evaluate(() => frame.offsetLeft);
      check(placed[0] === left * 15, `${where}: dragged to ${left} px, the window's place is ${placed}`);
      await emulate(session, { width: 1920, height: 1080 });
      await settle(page);
      const seen = await checkReachable(page, `${where} back at 100 %`);
      check(seen.frame.right - seen.frame.left === 637, `${where}: back at 100 % the window is ${seen.frame.right - seen.frame.left} px wide, not 637`);
    },
  },

  // The smallest screen a story may ask for: the window scaled to a third.
  "tiny-200x200": {
    screen: { width: 200, height: 200 },
    async run(page, session, where) {
      await checkReachable(page, where);
      await pressEveryControl(page, session, click, where);
    },
  },

  // An 8K screen: the window at its own size where Load centred it, not scaled up.
  "8k-7680x4320": {
    screen: { width: 7680, height: 4320 },
    async run(page, session, where) {
      const seen = await checkReachable(page, where);
      check(seen.frame.left === 3522 && seen.frame.top === 1975 && seen.frame.right === 4159,
            `${where}: the window stands at ${shownBox(seen.frame)}, not centred at its own size`);
      check((await placedOf(page)).join() === "52822.5,29625", `${where}: Load's place is ${await placedOf(page)}`);
      await pressEveryControl(page, session, click, where);
    },
  },

  // A browser window resized many times in a row, turned and zoomed between: after each the
  // window is whole in the viewport, and at last the clicks still land and the state holds.
  "many-resizes": {
    screen: { width: 1280, height: 720 },
    async run(page, session, where) {
      const sizes = [
        [640, 360], [390, 844], [844, 390], [200, 200], [7680, 4320], [533, 700], [1024, 300],
        [300, 1024], [637, 370], [636, 369], [1920, 1080], [360, 640], [640, 360], [801, 451],
      ];
      for (let round = 0; round < 3; ++round) {
        for (const [width, height] of sizes) {
          await emulate(session, { width, height, scale: 1 + (round % 3) });
          await settle(page);
          await checkReachable(page, `${where}, round ${round + 1} at ${width} × ${height}`);
        }
      }
      // Many resizes without waiting for a frame between them.
      for (let step = 0; step < 40; ++step) {
        await emulate(session, { width: 300 + ((step * 97) % 900), height: 250 + ((step * 61) % 600) });
      }
      await emulate(session, { width: 1000, height: 600 });
      await settle(page);
      await checkReachable(page, `${where}, after many resizes in a row`);
      await pressEveryControl(page, session, click, `${where}, after many resizes in a row`);
      const state = await shows(page);
      check(state.values[0] === "" && state.green.join() === "Text1" && state.focus === "Text1",
            `${where}: the window shows ${JSON.stringify(state)}`);
    },
  },
};

async function main() {
  const chosen = cases[caseName];
  if (!chosen) {
    console.error(`screens_test.mjs: no case "${caseName}"; the cases: ${Object.keys(cases).join(", ")}`);
    process.exit(2);
  }
  await runCase("screens_test.mjs", caseName, async (atEnd) => {
    const http = serveFolder(site ?? ".");
    atEnd(() => http.close());
    const address = await listen(http);
    const chromium = await startChromium(chromiumExecutable, { name: "screens-test" });
    atEnd(() => chromium.close());
    const [page] = await chromium.browser.pages();
    const session = await page.createCDPSession();
    await load(page, session, address, chosen.screen);
    await chosen.run(page, session, `${caseName}`);
  });
}

main();
