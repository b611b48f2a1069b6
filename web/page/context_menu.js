// A text field's context menu, the page's own (the browser's cannot be driven by a player), in
// the browser's language: the field's editing commands, as its state allows them.
import { keyOf, swallowed } from "./keys.js";
import { closeMenus } from "./menu_bar.js";

const contextMenu = document.getElementById("context-menu");
let contextField = null; // the field whose menu is open
let editing = Promise.resolve(); // the menu's last action, done once it settles
let pressClosedMenu = false; // the mouse button now down closed the menu, and does nothing else
const kContextLabels = {
  zh: { Undo: "撤销", Redo: "重做", Cut: "剪切", Copy: "复制", Paste: "粘贴", Delete: "删除", SelectAll: "全选" },
  en: { Undo: "Undo", Redo: "Redo", Cut: "Cut", Copy: "Copy", Paste: "Paste", Delete: "Delete", SelectAll: "Select All" },
};

export const contextMenuOpen = () => !contextMenu.hidden;
// Settles once the menu's last action is done (a paste waits for the clipboard).
export const editingDone = () => editing;

export function closeContextMenu() {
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

// The right button on a field gives it the focus, leaves its cursor and selection, and opens
// its menu.
function wireField(field) {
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

// A press outside the open menu closes it and does nothing else, as a popup takes it; so does
// Esc, and any other key closes it too.
function wireClosing() {
  document.addEventListener(
    "mousedown",
    (event) => {
      pressClosedMenu = !contextMenu.hidden && !event.target.closest("#context-menu");
      if (pressClosedMenu) {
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

export function wireContextMenu(fields) {
  fields.forEach(wireField);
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
  wireClosing();
}
