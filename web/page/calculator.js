// The calculator's page: loads its faces and its module, then plays the part of the window
// system and the toolkit for the window that the module builds in the page. Each control's
// event that runs code goes to the module as one call (a key released in a box, a button
// pressed, an entry chosen from Combo1's list, a menu item chosen); everything else (focus,
// Tab, the list, the menus, the message box, the frame) is handled here, as a toolkit would.
"use strict";

(() => {
  const notice = document.getElementById("notice");
  const frame = document.getElementById("frame");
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
  const kClosed = "计算器已关闭。要重新开始，请刷新本页（按 F5 键），或按下面的按钮。";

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
  );

  // ---- The window system's part: the frame, the focus and Tab -----------------------------

  // A key as the window tells keys apart: by its place on the keyboard where it has one,
  // otherwise by what it types.
  const keyOf = (event) => event.code || event.key;
  // The keys held down now: a change of a field's text while none is down is one that no key
  // release follows (a paste or a cut from the field's menu, a drop, an input method's commit).
  const keysDown = new Set();
  // Keys pressed while a message box or a menu had them: their releases are not the window's.
  const swallowed = new Set();
  window.addEventListener("keydown", (event) => keysDown.add(keyOf(event)), true);
  window.addEventListener(
    "keyup",
    (event) => {
      keysDown.delete(keyOf(event));
      if (swallowed.delete(keyOf(event))) {
        event.stopImmediatePropagation();
      }
    },
    true,
  );
  window.addEventListener("blur", () => keysDown.clear());
  // Where the focus was when something was dropped on the page.
  let focusBeforeDrop = null;
  document.addEventListener("drop", () => (focusBeforeDrop = document.activeElement), true);

  // The frame's close box closes the window, as quit does; the module is told first, so that
  // nothing of the window's runs after it.
  function closeFrame() {
    closeMenus();
    closeContextMenu();
    frame.remove();
    notice.textContent = kClosed;
    const again = document.createElement("button");
    again.type = "button";
    again.className = "button again";
    again.textContent = "重新开始";
    again.addEventListener("click", () => location.reload());
    notice.append(" ", again);
    notice.hidden = false;
  }

  // The controls that Tab visits, in the order of their tab indexes, enabled ones only.
  function tabOrder() {
    return [...frame.querySelectorAll("#client [tabindex]")]
      .filter((element) => element.tabIndex > 0)
      .sort((a, b) => a.tabIndex - b.tabIndex);
  }

  function moveTab(backwards) {
    const order = tabOrder();
    const count = order.length;
    const at = order.indexOf(document.activeElement);
    let index = at < 0 ? (backwards ? 0 : count - 1) : at;
    for (let step = 0; step < count; ++step) {
      index = (index + (backwards ? count - 1 : 1)) % count;
      if (!order[index].disabled) {
        break;
      }
    }
    order[index].focus();
    if (order[index] instanceof HTMLInputElement) {
      order[index].select(); // a field reached by Tab has its whole text selected
    }
  }

  // ---- Menus ------------------------------------------------------------------------------

  let openMenu = null; // the title of the open menu
  let focusBeforeMenu = null; // where the keyboard was when a menu was opened by a key

  function popupOf(title) {
    return title.nextElementSibling;
  }

  function closeMenus() {
    if (openMenu) {
      openMenu.setAttribute("aria-expanded", "false");
      popupOf(openMenu).hidden = true;
      openMenu = null;
    }
    if (focusBeforeMenu) {
      const back = focusBeforeMenu;
      focusBeforeMenu = null;
      if (back.isConnected) {
        back.focus();
      }
    }
  }

  function showMenu(title, byKey) {
    if (openMenu && openMenu !== title) {
      openMenu.setAttribute("aria-expanded", "false");
      popupOf(openMenu).hidden = true;
    }
    openMenu = title;
    title.setAttribute("aria-expanded", "true");
    popupOf(title).hidden = false;
    if (byKey) {
      if (!focusBeforeMenu) {
        focusBeforeMenu = document.activeElement;
      }
      popupOf(title).querySelector(".menu-item").focus();
    }
  }

  function chooseMenuItem(item) {
    const name = item.dataset.menuItem;
    closeMenus();
    calculator.chooseMenuItem(name);
  }

  function wireMenus() {
    const titles = [...frame.querySelectorAll(".menu-title")];
    for (const title of titles) {
      // The menus take no focus from the window's controls when used with the mouse.
      title.addEventListener("mousedown", (event) => {
        event.preventDefault();
        if (openMenu === title) {
          closeMenus();
        } else {
          showMenu(title, false);
        }
      });
      title.addEventListener("mouseenter", () => {
        if (openMenu && openMenu !== title) {
          showMenu(title, focusBeforeMenu !== null);
        }
      });
    }
    for (const item of frame.querySelectorAll(".menu-item")) {
      item.addEventListener("mousedown", (event) => event.preventDefault());
      item.addEventListener("click", () => chooseMenuItem(item));
    }
    document.addEventListener("mousedown", (event) => {
      if (openMenu && !event.target.closest(".menu")) {
        closeMenus();
      }
    });
    // F10 opens the first menu from the keyboard; the arrows go round the items and the
    // menus, Return or Space chooses, Esc closes.
    document.addEventListener(
      "keydown",
      (event) => {
        if (message.open) {
          return;
        }
        if (event.key === "F10" && !event.altKey && !event.ctrlKey) {
          event.preventDefault();
          swallowed.add(keyOf(event));
          if (openMenu) {
            closeMenus();
          } else {
            showMenu(titles[0], true);
          }
          return;
        }
        if (!openMenu) {
          return;
        }
        // A menu opened with the mouse and gone on with the keys: the keyboard goes back
        // where it was once the menu closes.
        if (!focusBeforeMenu && event.key.startsWith("Arrow")) {
          focusBeforeMenu = document.activeElement;
        }
        const items = [...popupOf(openMenu).querySelectorAll(".menu-item")];
        const at = items.indexOf(document.activeElement);
        const menuAt = titles.indexOf(openMenu);
        let handled = true;
        switch (event.key) {
          case "Escape":
            closeMenus();
            break;
          case "Tab": // the menu closes, and Tab goes on from where the keyboard was
            closeMenus();
            handled = false;
            break;
          case "ArrowDown":
            items[(at + 1) % items.length].focus();
            break;
          case "ArrowUp":
            items[(at + items.length - 1) % items.length].focus();
            break;
          case "ArrowRight":
            showMenu(titles[(menuAt + 1) % titles.length], true);
            break;
          case "ArrowLeft":
            showMenu(titles[(menuAt + titles.length - 1) % titles.length], true);
            break;
          case "Enter":
          case " ":
            if (at >= 0) {
              chooseMenuItem(items[at]);
            }
            break;
          default:
            handled = false;
        }
        if (handled) {
          event.preventDefault();
          event.stopImmediatePropagation();
          swallowed.add(keyOf(event));
        }
      },
      true,
    );
  }

  // ---- The message box --------------------------------------------------------------------

  const message = document.getElementById("message");
  const messageOk = document.getElementById("message-ok");
  let focusBeforeMessage = null;

  // A message box modal to the page: the rest of the page takes no input until it is
  // dismissed, by OK, Return, Esc or Space; the focus then goes back where it was.
  function showMessage(title, text) {
    closeMenus();
    closeContextMenu();
    // Each box shown is counted, so that a player of scenarios tells a new box from the last.
    message.dataset.shown = String(Number(message.dataset.shown ?? 0) + 1);
    focusBeforeMessage = document.activeElement;
    document.getElementById("message-title").textContent = title;
    document.getElementById("message-text").textContent = text;
    message.showModal();
    messageOk.focus();
  }

  function wireMessage() {
    messageOk.addEventListener("click", () => message.close());
    const closeBox = document.getElementById("message-close");
    closeBox.addEventListener("click", () => message.close());
    // A press on the box's own text or title leaves the focus on its button, as on the desktop.
    message.addEventListener("mousedown", (event) => {
      if (event.target !== messageOk) {
        event.preventDefault();
      }
    });
    message.addEventListener("keydown", (event) => {
      swallowed.add(keyOf(event));
      if (event.key === "Tab") {
        event.preventDefault(); // one button: the focus stays on it
      } else if ((event.key === "o" || event.key === "O") && !event.ctrlKey && !event.altKey) {
        event.preventDefault(); // the access key of the button "&OK": it types nothing
        message.close();
      }
    });
    message.addEventListener("close", () => {
      const back = focusBeforeMessage;
      focusBeforeMessage = null;
      if (back && back.isConnected && back !== document.body) {
        back.focus();
      }
    });
  }

  // A key released in a box or in Combo1's field. While an input method is composing, the
  // text it shows in the box is not yet typed, as on the desktop, and its keys are its own;
  // the release after it commits the text is the box's.
  function keyReleased(event, name) {
    if (!event.isComposing) {
      calculator.keyUp(name);
    }
  }

  // A change of a field's text that no key release follows runs what a release would, once;
  // a change made while a key is down is left to that key's release.
  function wireTextChanges(field, name) {
    // A click at the end of a text that ends in invisible marks (a right-to-left mark, say)
    // puts the cursor after them: they take no room, so the end drawn is the text's end.
    field.addEventListener("click", (event) => {
      const at = field.selectionStart;
      if (event.detail === 1 && at === field.selectionEnd && /^\p{Cf}+$/u.test(field.value.slice(at))) {
        field.setSelectionRange(field.value.length, field.value.length);
      }
    });
    let before = field.value;
    field.addEventListener("beforeinput", () => {
      before = field.value;
    });
    field.addEventListener("input", (event) => {
      if (event.inputType === "insertFromDrop" && focusBeforeDrop && focusBeforeDrop !== field) {
        // Text dropped into a field goes in without taking the focus from where it was.
        focusBeforeDrop.focus();
      }
      if (!event.isComposing && keysDown.size === 0 && field.value !== before) {
        calculator.keyUp(name);
      }
    });
  }

  // ---- A text field's context menu -----------------------------------------------------

  const contextMenu = document.getElementById("context-menu");
  let contextField = null; // the field whose menu is open
  let editing = Promise.resolve(); // the menu's last action, done once it settles
  let pressClosedMenu = false; // the mouse button now down closed the menu, and does nothing else
  const kContextLabels = {
    zh: { Undo: "撤销", Redo: "重做", Cut: "剪切", Copy: "复制", Paste: "粘贴", Delete: "删除", SelectAll: "全选" },
    en: { Undo: "Undo", Redo: "Redo", Cut: "Cut", Copy: "Copy", Paste: "Paste", Delete: "Delete", SelectAll: "Select All" },
  };

  function closeContextMenu() {
    contextMenu.hidden = true;
    contextField = null;
  }

  function openContextMenu(field, x, y) {
    closeMenus();
    const labels = navigator.language.toLowerCase().startsWith("zh") ? kContextLabels.zh : kContextLabels.en;
    const selected = field.selectionStart !== field.selectionEnd;
    const all = field.selectionStart === 0 && field.selectionEnd === field.value.length;
    const offered = {
      Undo: true,
      Redo: true,
      Cut: selected,
      Copy: selected,
      Paste: true,
      Delete: selected,
      SelectAll: field.value.length > 0 && !all,
    };
    for (const entry of contextMenu.querySelectorAll(".menu-item")) {
      entry.textContent = labels[entry.dataset.action];
      // Marked, not disabled: a disabled button would let the press through to the page, and
      // a press on an entry that is not offered leaves the menu open and the focus where it is.
      entry.setAttribute("aria-disabled", String(!offered[entry.dataset.action]));
    }
    contextField = field;
    contextMenu.style.left = `${x}px`;
    contextMenu.style.top = `${y}px`;
    contextMenu.hidden = false;
    // Kept inside the page's window.
    const box = contextMenu.getBoundingClientRect();
    contextMenu.style.left = `${Math.max(0, Math.min(x, innerWidth - box.width))}px`;
    contextMenu.style.top = `${Math.max(0, Math.min(y, innerHeight - box.height))}px`;
  }

  // The field's own editing commands, as the browser's edit menu runs them: each change goes
  // through the field's input path, and the undo history keeps it.
  async function runEditAction(field, action) {
    switch (action) {
      case "Undo":
      case "Redo":
        document.execCommand(action.toLowerCase());
        break;
      case "Cut":
      case "Copy":
        document.execCommand(action.toLowerCase());
        break;
      case "Delete":
        if (field.selectionStart !== field.selectionEnd) {
          document.execCommand("delete");
        }
        break;
      case "SelectAll":
        field.select();
        break;
      case "Paste": {
        let text = "";
        try {
          text = await navigator.clipboard.readText();
        } catch {
          return; // the clipboard cannot be read: nothing is pasted
        }
        if (text && document.activeElement === field) {
          document.execCommand("insertText", false, text);
        }
        break;
      }
      default:
    }
  }

  function wireContextMenu() {
    for (const name of ["Text1", "Text2", "Text3", "Combo1"]) {
      const field = document.getElementById(name === "Combo1" ? "Combo1-field" : name);
      // The right button gives the field the focus and leaves its cursor and selection.
      field.addEventListener("mousedown", (event) => {
        if (event.button === 2) {
          event.preventDefault();
          if (document.activeElement !== field) {
            field.focus();
          }
        }
      });
      field.addEventListener("contextmenu", (event) => {
        event.preventDefault();
        if (!pressClosedMenu && !field.disabled && document.activeElement === field) {
          openContextMenu(field, event.clientX, event.clientY);
        }
      });
    }
    document.addEventListener("contextmenu", (event) => event.preventDefault());
    for (const entry of contextMenu.querySelectorAll(".menu-item")) {
      entry.addEventListener("mousedown", (event) => event.preventDefault());
      entry.addEventListener("click", () => {
        if (entry.getAttribute("aria-disabled") === "true") {
          return;
        }
        const field = contextField;
        closeContextMenu();
        if (field && field.isConnected) {
          editing = runEditAction(field, entry.dataset.action);
        }
      });
    }
    document.addEventListener(
      "mousedown",
      (event) => {
        pressClosedMenu = !contextMenu.hidden && !event.target.closest("#context-menu");
        if (pressClosedMenu) {
          // The press that closes the menu does nothing else, as a popup takes it.
          closeContextMenu();
          event.preventDefault();
          event.stopImmediatePropagation();
        }
      },
      true,
    );
    document.addEventListener(
      "click",
      (event) => {
        if (pressClosedMenu) {
          pressClosedMenu = false;
          event.preventDefault();
          event.stopImmediatePropagation();
        }
      },
      true,
    );
    document.addEventListener(
      "keydown",
      (event) => {
        if (!contextMenu.hidden) {
          closeContextMenu();
          if (event.key === "Escape") {
            event.preventDefault();
            event.stopImmediatePropagation();
            swallowed.add(keyOf(event));
          }
        }
      },
      true,
    );
  }

  // ---- Combo1: an editable field with a list of presets -----------------------------------

  function wireDeduction() {
    const field = document.getElementById("Combo1-field");
    const arrow = frame.querySelector(".combo-arrow");
    const list = document.getElementById("Combo1-list");
    const options = [...list.children];
    const presets = options.map((option) => option.textContent);
    // The list's current entry: the one the field shows at start. Typing leaves it; the end of
    // an edit (Return, leaving the field) makes a matching entry the current one, silently.
    let current = Math.max(0, presets.indexOf(field.value));
    let highlighted = current;

    const listChoice = () => calculator.click("Combo1");

    function highlight(index) {
      highlighted = index;
      options.forEach((option, i) => option.setAttribute("aria-selected", String(i === index)));
    }
    function openList() {
      highlight(current);
      list.hidden = false;
      field.setAttribute("aria-expanded", "true");
    }
    function closeList() {
      list.hidden = true;
      field.setAttribute("aria-expanded", "false");
    }
    // A choice from the list, also of the entry already shown: the entry's text is in the
    // field before Combo1 hears of it.
    function choose(index) {
      closeList();
      current = index;
      field.value = presets[index];
      listChoice();
    }
    // The arrow keys and the wheel: one entry a step, a choice each, nothing past the ends.
    function step(down) {
      const next = current + (down ? 1 : -1);
      if (next < 0 || next >= presets.length) {
        return;
      }
      current = next;
      field.value = presets[next];
      listChoice();
    }
    function finishEdit() {
      const match = presets.indexOf(field.value);
      if (match >= 0) {
        current = match;
      }
    }

    field.addEventListener("keydown", (event) => {
      const down = event.key === "ArrowDown";
      if (!list.hidden) {
        if (down || event.key === "ArrowUp") {
          highlight(Math.min(presets.length - 1, Math.max(0, highlighted + (down ? 1 : -1))));
        } else if (event.key === "Enter") {
          choose(highlighted);
        } else if (event.key === "Escape" || event.key === "F4") {
          closeList();
        } else {
          return;
        }
        event.preventDefault();
        return;
      }
      const pageDown = event.key === "PageDown";
      if ((down && event.altKey) || event.key === "F4") {
        openList();
      } else if (down || pageDown || event.key === "ArrowUp" || event.key === "PageUp") {
        step(down || pageDown);
      } else if (event.key === "Enter") {
        finishEdit();
        return;
      } else {
        return;
      }
      event.preventDefault();
    });
    field.addEventListener("keyup", (event) => keyReleased(event, "Combo1"));
    wireTextChanges(field, "Combo1");
    field.addEventListener("blur", () => {
      closeList();
      finishEdit();
    });
    // The wheel moves the list only while Combo1 has the focus, and takes no focus.
    frame.querySelector(".combo").addEventListener(
      "wheel",
      (event) => {
        // An open popup (the list, a field's menu) holds the wheel.
        if (document.activeElement !== field || event.deltaY === 0 || !list.hidden || !contextMenu.hidden) {
          return;
        }
        event.preventDefault();
        step(event.deltaY > 0);
      },
      { passive: false },
    );
    // A press on the arrow opens the list and gives the field the focus.
    arrow.addEventListener("mousedown", (event) => {
      event.preventDefault();
      field.focus();
      if (list.hidden) {
        openList();
      } else {
        closeList();
      }
    });
    options.forEach((option, index) => {
      option.addEventListener("mousedown", (event) => event.preventDefault());
      option.addEventListener("mouseenter", () => highlight(index));
      option.addEventListener("click", () => choose(index));
    });
    document.addEventListener("mousedown", (event) => {
      if (!list.hidden && !event.target.closest(".combo")) {
        closeList();
      }
    });
  }

  // ---- The frame ---------------------------------------------------------------------------

  function wireFrame() {
    for (const button of frame.querySelectorAll(".frame-button")) {
      button.addEventListener("mousedown", (event) => event.preventDefault());
    }
    document.getElementById("close").addEventListener("click", () => calculator.closeWindow());
    document.getElementById("minimize").addEventListener("click", () => {
      frame.classList.toggle("minimized");
    });
    // The title bar moves the frame, as a window manager does.
    const titleBar = document.getElementById("title-bar");
    titleBar.addEventListener("pointerdown", (event) => {
      if (event.button !== 0 || event.target.closest(".frame-button")) {
        return;
      }
      event.preventDefault();
      const start = { x: event.clientX, y: event.clientY, left: frame.offsetLeft, top: frame.offsetTop };
      titleBar.setPointerCapture(event.pointerId);
      const move = (moved) => {
        frame.style.left = `${start.left + moved.clientX - start.x}px`;
        frame.style.top = `${start.top + moved.clientY - start.y}px`;
      };
      const end = () => {
        titleBar.removeEventListener("pointermove", move);
        titleBar.removeEventListener("pointerup", end);
      };
      titleBar.addEventListener("pointermove", move);
      titleBar.addEventListener("pointerup", end);
    });
  }

  // A click on what takes no focus (a label, a disabled box, the window's background, the
  // page around it) leaves the focus where it is, as on the desktop, so that what the user
  // types next still goes into the box that had it. The frame's own border is left alone: it
  // resizes the frame.
  function keepFocusOnClicks() {
    document.addEventListener("mousedown", (event) => {
      const target = event.target;
      if (target === frame || !(target instanceof Element)) {
        return;
      }
      if (!target.closest("input:enabled, button:enabled, .notice")) {
        event.preventDefault();
      }
    });
    // Label3 names Combo1 but, as on the desktop, a click on it does not move the focus there.
    document.getElementById("Label3").addEventListener("click", (event) => event.preventDefault());
  }

  function wire() {
    for (const name of ["Text1", "Text2", "Text3"]) {
      const box = document.getElementById(name);
      box.addEventListener("keyup", (event) => keyReleased(event, name));
      wireTextChanges(box, name);
      // The arrows up and down and the page keys move nothing in a one-line box.
      box.addEventListener("keydown", (event) => {
        if (["ArrowUp", "ArrowDown", "PageUp", "PageDown"].includes(event.key)) {
          event.preventDefault();
        }
      });
    }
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
    frame.addEventListener("keydown", (event) => {
      if (event.key === "Tab" && !event.ctrlKey && !event.altKey) {
        event.preventDefault();
        moveTab(event.shiftKey);
      }
    });
    keepFocusOnClicks();
    wireDeduction();
    wireMenus();
    wireMessage();
    wireContextMenu();
    wireFrame();
  }

  // What the module calls on the page; and the form's working values, which a player of
  // scenarios reads (each double's bits in hexadecimal, exact).
  window.calculatorPage = {
    showMessage,
    closeFrame,
    workingValues: () => (calculator ? calculator.workingValues() : ""),
    // The control that has the window's focus: while a message box or a menu has the
    // keyboard, the one it goes back to.
    focusedControl: () => {
      const focused = message.open ? focusBeforeMessage : (openMenu && focusBeforeMenu) || document.activeElement;
      const control = focused instanceof Element ? focused.closest("[data-control]") : null;
      return control ? control.dataset.control : "-";
    },
    // Settles once the field menu's last action is done (a paste waits for the clipboard).
    settled: () => editing.then(() => undefined),
  };
})();
