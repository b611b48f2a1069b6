// The calculator's page: loads its faces and its module, then plays the part of the window
// system and the toolkit for the window that the module builds in the page, one module here
// for each of the toolkit's widgets. Each control's event that runs code goes to the module
// as one call (a key released in a box, a button pressed, an entry chosen from Combo1's list,
// a menu item chosen); everything else (focus, Tab, the list, the menus, the message box, the
// frame) is handled by the page, as a toolkit would. This one glues them to the module.
import { wireDeduction } from "./combo_box.js";
import { closeContextMenu, editingDone, focusUnderContextMenu, wireContextMenu } from "./context_menu.js";
import { frame, moveTab, removeFrame, wireFocus, wireFrame, wireScreen, wireTouch } from "./frame.js";
import { closeMenus, focusUnderMenu, wireMenus } from "./menu_bar.js";
import { focusUnderMessage, messageOpen, showMessage, wireMessage } from "./message_box.js";
import { keepOffline } from "./offline.js";
import { popupOpen } from "./popup.js";
import { wireScreenReader } from "./screen_reader.js";
import { setTrueText, trueText, wireTextField } from "./text_field.js";

const notice = document.getElementById("notice");
let calculator = null;

// A plain message in the page in place of the window, when it cannot be shown.
function fail(text) {
  frame.hidden = true;
  notice.textContent = text;
  notice.hidden = false;
  document.body.dataset.calculator = "failed";
}
const kModuleFailed =
  "计算器未能载入：浏览器没能读取或运行它的程序文件。请确认本页所在的文件夹完整，" +
  "浏览器支持 WebAssembly，然后刷新本页。";
const kFaceFailed =
  "计算器未能载入：浏览器没能读取它的字体文件。请确认本页所在的文件夹完整，然后刷新本页。";
const kStyleFailed =
  "计算器未能载入：浏览器没能读取本页的样式文件。请确认本页所在的文件夹完整，然后刷新本页。";

// ---- Loading ----------------------------------------------------------------------------

function loadFaces() {
  // The faces are declared by the style sheet: none means that it did not load.
  if (document.fonts.size === 0) {
    return Promise.reject(new Error(kStyleFailed));
  }
  const faces = [...document.fonts].map((face) => face.load());
  return Promise.all(faces).catch(() => {
    throw new Error(kFaceFailed);
  });
}

function loadModule() {
  return new Promise((resolve, reject) => {
    const failed = () => reject(new Error(kModuleFailed));
    if (typeof WebAssembly !== "object") {
      failed();
      return;
    }
    const script = document.createElement("script");
    script.src = "calculator-module.js";
    script.onerror = failed;
    script.onload = () => {
      if (typeof createCalculatorModule !== "function") {
        failed();
        return;
      }
      createCalculatorModule({ onAbort: failed }).then(resolve, failed);
    };
    document.head.appendChild(script);
  });
}

Promise.all([loadModule(), loadFaces()]).then(
  ([module]) => {
    calculator = module;
    try {
      calculator.start();
      wire();
      notice.hidden = true;
      document.body.dataset.calculator = "ready";
      // The window is drawn with the next frame: marked once that frame is painted.
      requestAnimationFrame(() => setTimeout(() => performance.mark("calculator-drawn")));
    } catch (error) {
      fail(kModuleFailed);
    }
  },
  (error) => fail(error.message),
).finally(keepOffline);

// ---- The window's controls to the module --------------------------------------------------

function wireTextBoxes() {
  for (const name of ["Text1", "Text2", "Text3"]) {
    const box = document.getElementById(name);
    wireTextField(calculator, box, name);
    // The arrows up and down and the page keys move nothing in a one-line box.
    box.addEventListener("keydown", (event) => {
      if (["ArrowUp", "ArrowDown", "PageUp", "PageDown"].includes(event.key)) {
        event.preventDefault();
      }
    });
  }
}

function wireButtons() {
  for (const name of ["Command1", "Command2", "Command3"]) {
    const button = document.getElementById(name);
    button.addEventListener("click", () => calculator.click(name));
    // None of the buttons is a default button: Return presses none of them.
    // The arrow keys move the focus on from a push button, as Tab and shift+Tab do.
    button.addEventListener("keydown", (event) => {
      if (event.key === "Enter") {
        event.preventDefault();
      } else if (event.key.startsWith("Arrow") && !event.ctrlKey && !event.altKey) {
        event.preventDefault();
        moveTab(event.key === "ArrowLeft" || event.key === "ArrowUp");
      }
    });
  }
}

// A drop while a popup is open (a menu, a field's menu, Combo1's list) changes nothing and
// leaves it open, as on the desktop, where the popup has the mouse.
function wireDropsUnderPopups() {
  document.addEventListener(
    "drop",
    (event) => {
      if (popupOpen()) {
        event.preventDefault();
        event.stopImmediatePropagation();
      }
    },
    true,
  );
}

function wire() {
  wireTextBoxes();
  wireButtons();
  wireFocus();
  wireDeduction(calculator, frame);
  // A field's menu open takes the keys before the menu bar: F10 closes it, then opens 文件.
  const fields = ["Text1", "Text2", "Text3", "Combo1-field"].map((id) => document.getElementById(id));
  wireContextMenu(fields);
  wireMenus(calculator, frame);
  wireMessage();
  wireFrame(calculator);
  wireTouch(fields);
  wireScreen();
  wireScreenReader(frame);
  wireDropsUnderPopups();
}

// What the module calls on the page; and the form's working values, which a player of
// scenarios reads (each double's bits in hexadecimal, exact).
window.calculatorPage = {
  // A message box closes the menus first.
  showMessage: (title, text) => {
    closeMenus();
    closeContextMenu();
    showMessage(title, text);
  },
  // The window closes: its menus, then its frame.
  closeFrame: () => {
    closeMenus();
    closeContextMenu();
    removeFrame();
  },
  workingValues: () => (calculator ? calculator.workingValues() : ""),
  // A field's text as the window has it, line breaks and all (the element shows them as
  // spaces); and the program's text put in a field.
  fieldText: (field) => trueText(field),
  setFieldText: (field, text) => setTrueText(field, text),
  // The control that has the window's focus: while a message box or a menu has the
  // keyboard, the one it goes back to.
  focusedControl: () => {
    const focused = messageOpen()
      ? focusUnderMessage()
      : focusUnderMenu() || focusUnderContextMenu() || document.activeElement;
    const control = focused instanceof Element ? focused.closest("[data-control]") : null;
    return control ? control.dataset.control : "-";
  },
  settled: () => editingDone().then(() => undefined),
};
