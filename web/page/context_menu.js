// A text field's context menu, the page's own (the browser's cannot be driven by a player), in
// the browser's language: the field's editing commands, as its state allows them.
import { keyOf, swallowed } from "./keys.js";
import { closeMenus } from "./menu_bar.js";
import { holdsTheMouse, pressClosedPopup } from "./popup.js";
import { beginEdit, canRedo, canUndo, noteTextBefore, putIn, undoOrRedo } from "./text_field.js";
import { toolkitWords } from "./words.js";

const contextMenu = document.getElementById("context-menu");
let contextField = null; // the field whose menu is open
let editing = Promise.resolve(); // the menu's last action, done once it settles

export const contextMenuOpen = () => !contextMenu.hidden;
// Settles once the menu's last action is done (a paste waits for the clipboard).
export const editingDone = () => editing;
// The field the keyboard goes back to while one of the menu's entries has it.
export const focusUnderContextMenu = () => (contextMenu.contains(document.activeElement) ? contextField : null);

// The menu closes; where the keyboard was on one of its entries, it goes back to the field.
export function closeContextMenu() {
  const back = contextMenu.contains(document.activeElement) ? contextField : null;
  contextMenu.hidden = true;
  contextField = null;
  if (back && back.isConnected) {
    back.focus();
  }
}

// Paste is offered only while the clipboard holds text, as on the desktop. The clipboard is
// read only where the page may read it without asking: otherwise Paste stays offered, and
// asks once chosen.
function offerPasteAsTheClipboardHolds(field) {
  const paste = contextMenu.querySelector('.menu-item[data-action="Paste"]');
  const check = async () => {
    try {
      const permission = await navigator.permissions.query({ name: "clipboard-read" });
      if (permission.state !== "granted") {
        return;
      }
      const text = await navigator.clipboard.readText();
      if (contextField === field) {
        paste.setAttribute("aria-disabled", String(!text));
      }
    } catch {
      // the clipboard cannot be read: Paste stays offered
    }
  };
  editing = editing.then(check);
}

function openContextMenu(field, x, y) {
  closeMenus();
  const labels = toolkitWords().context;
  const selected = field.selectionStart !== field.selectionEnd;
  const all = field.selectionStart === 0 && field.selectionEnd === field.value.length;
  const offered = {
    Undo: canUndo(field),
    Redo: canRedo(field),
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
  offerPasteAsTheClipboardHolds(field);
  contextMenu.style.left = `${x}px`;
  contextMenu.style.top = `${y}px`;
  contextMenu.hidden = false;
  // Kept inside the page's window.
  const box = contextMenu.getBoundingClientRect();
  contextMenu.style.left = `${Math.max(0, Math.min(x, innerWidth - box.width))}px`;
  contextMenu.style.top = `${Math.max(0, Math.min(y, innerHeight - box.height))}px`;
}

// The field's own editing commands, as the browser's edit menu runs them: each change goes
// through the field's input path, and the field's undo history keeps it.
async function runEditAction(field, action) {
  // An editing command fires no `beforeinput`: the field's text before it is noted here, and
  // what kind of edit it is.
  const command = (name, kind) => {
    noteTextBefore(field);
    beginEdit(field, kind);
    document.execCommand(name);
  };
  switch (action) {
    case "Undo":
    case "Redo":
      undoOrRedo(field, action === "Redo");
      break;
    case "Cut":
      command("cut", "deleteByCut");
      break;
    case "Copy":
      document.execCommand("copy");
      break;
    case "Delete":
      if (field.selectionStart !== field.selectionEnd) {
        command("delete", "deleteContentForward");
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
        putIn(field, text, "insertFromPaste"); // its line breaks kept
      }
      break;
    }
    default:
  }
}

const offered = (entry) => entry.getAttribute("aria-disabled") !== "true";

// An entry chosen: the menu closes, the keyboard is back in the field, and the field runs
// the entry's command. An entry that is not offered does nothing.
function choose(entry) {
  if (!offered(entry)) {
    return;
  }
  const field = contextField;
  closeContextMenu();
  if (field && field.isConnected) {
    editing = runEditAction(field, entry.dataset.action);
  }
}

// The keys that open a field's menu: the menu key, and Shift+F10.
function opensMenu(event) {
  if (event.ctrlKey || event.altKey || event.metaKey) {
    return false;
  }
  return (event.key === "ContextMenu" && !event.shiftKey) || (event.key === "F10" && event.shiftKey);
}

// The entry that has the keyboard (the one highlighted), or none.
const highlighted = () => (contextMenu.contains(document.activeElement) ? document.activeElement : null);

// No entry highlighted: the keyboard goes back to the field, the menu stays open.
function clearHighlight() {
  if (highlighted() && contextField && contextField.isConnected) {
    contextField.focus();
  }
}

// The highlight goes round the entries that are offered, from the one that has it, or from
// the top or the bottom where none has it yet.
function moveInMenu(down) {
  const entries = [...contextMenu.querySelectorAll(".menu-item")].filter(offered);
  if (entries.length === 0) {
    return;
  }
  const at = entries.indexOf(highlighted());
  const next = at < 0 ? (down ? 0 : entries.length - 1) : (at + (down ? 1 : entries.length - 1)) % entries.length;
  entries[next].focus();
}

// The entries' access keys, as the desktop's menu underlines them (Delete and Select All have
// none).
const kAccessKeys = { u: "Undo", r: "Redo", t: "Cut", c: "Copy", p: "Paste" };

// A key while the menu is open: the menu holds the keyboard, and no key reaches the field or
// moves the focus. Down and Tab move the highlight on, Up and Shift+Tab back; Return chooses
// the highlighted entry, or with none highlights the first; an access key chooses its entry
// where it is offered, and otherwise leaves none highlighted; Esc closes the menu. Any other
// key (Home, End, the other arrows, Space, the other letters) leaves it as it is.
function menuKey(event) {
  const plain = !event.ctrlKey && !event.metaKey;
  switch (event.key) {
    case "ArrowDown":
    case "ArrowUp":
      moveInMenu(event.key === "ArrowDown");
      return;
    case "Tab":
      if (plain && !event.altKey) {
        moveInMenu(!event.shiftKey);
      }
      return;
    case "Enter": {
      const entry = highlighted();
      if (entry) {
        choose(entry);
      } else {
        moveInMenu(true);
      }
      return;
    }
    case "Escape":
      closeContextMenu();
      return;
    default: {
      const action = plain && event.key.length === 1 ? kAccessKeys[event.key.toLowerCase()] : undefined;
      if (action) {
        const entry = contextMenu.querySelector(`.menu-item[data-action="${action}"]`);
        if (offered(entry)) {
          choose(entry);
        } else {
          clearHighlight();
        }
      }
    }
  }
}

// Shift+F10 or the menu key in a field opens its menu there, with no entry chosen yet; while
// the menu is open it has the keys, and their releases are not the field's.
function keyDown(event, fields) {
  let taken = false;
  if (!contextMenu.hidden) {
    // Noted before the entry's command runs: the change it makes is no key's of the field's.
    swallowed.add(keyOf(event));
    menuKey(event);
    taken = true;
  } else if (opensMenu(event) && fields.includes(document.activeElement) && !document.activeElement.disabled) {
    const field = document.activeElement;
    const box = field.getBoundingClientRect();
    openContextMenu(field, (box.left + box.right) / 2, box.bottom);
    taken = true;
  }
  if (taken) {
    event.preventDefault();
    event.stopImmediatePropagation();
    swallowed.add(keyOf(event));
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
    if (!pressClosedPopup() && contextMenu.hidden && !field.disabled && document.activeElement === field) {
      openContextMenu(field, event.clientX, event.clientY);
    }
  });
}

// A press outside the open menu closes it and does nothing else, as a popup takes it.
function wireClosing() {
  holdsTheMouse({
    isOpen: contextMenuOpen,
    holds: (target) => target.closest("#context-menu") !== null,
    close: closeContextMenu,
  });
}

export function wireContextMenu(fields) {
  fields.forEach(wireField);
  document.addEventListener("contextmenu", (event) => event.preventDefault());
  for (const entry of contextMenu.querySelectorAll(".menu-item")) {
    entry.addEventListener("mousedown", (event) => event.preventDefault());
    entry.addEventListener("click", () => choose(entry));
  }
  wireClosing();
  document.addEventListener("keydown", (event) => keyDown(event, fields), true);
}
