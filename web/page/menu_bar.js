// The menu bar (文件, 帮助): with the mouse, or from the keyboard with F10, the arrows going
// round the items and the menus, Return or Space choosing, Esc closing. An item chosen goes to
// the module. For assistive technology it is a menu bar with one title in the page's tab
// sequence (the last one opened, the first at start): the arrows go along the titles, and
// Down, Return or Space opens the one that has the focus.
import { keyOf, swallowed } from "./keys.js";
import { messageOpen } from "./message_box.js";

let calculator = null;
let titles = []; // the menus' titles, in the bar's order
let openMenu = null; // the title of the open menu
let focusBeforeMenu = null; // where the keyboard was when a menu was opened by a key

// Where the keyboard goes back to once the open menu closes (null if it stays where it is).
export const focusUnderMenu = () => (openMenu && focusBeforeMenu) || null;

function popupOf(title) {
  return title.nextElementSibling;
}

export function closeMenus() {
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

// The one title in the tab sequence.
function rove(title) {
  for (const other of titles) {
    other.tabIndex = other === title ? 0 : -1;
  }
}

function showMenu(title, byKey) {
  rove(title);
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

// A key while the open menu has the keyboard; true where the menu took it.
function menuKey(event) {
  // A menu opened with the mouse and gone on with the keys: the keyboard goes back where it
  // was once the menu closes.
  if (!focusBeforeMenu && event.key.startsWith("Arrow")) {
    focusBeforeMenu = document.activeElement;
  }
  const items = [...popupOf(openMenu).querySelectorAll(".menu-item")];
  const at = items.indexOf(document.activeElement);
  const menuAt = titles.indexOf(openMenu);
  switch (event.key) {
    case "Escape":
      closeMenus();
      return true;
    case "Tab": // the menu closes, and Tab goes on from where the keyboard was
      closeMenus();
      return false;
    case "ArrowDown":
      items[(at + 1) % items.length].focus();
      return true;
    case "ArrowUp":
      items[(at + items.length - 1) % items.length].focus();
      return true;
    case "ArrowRight":
      showMenu(titles[(menuAt + 1) % titles.length], true);
      return true;
    case "ArrowLeft":
      showMenu(titles[(menuAt + titles.length - 1) % titles.length], true);
      return true;
    case "Enter":
    case " ":
      if (at >= 0) {
        chooseMenuItem(items[at]);
      }
      return true;
    default:
      return false;
  }
}

// A key on a title that has the focus, no menu open; true where the bar took it.
function titleKey(event, at) {
  const count = titles.length;
  const moveTo = (index) => {
    rove(titles[index]);
    titles[index].focus();
  };
  switch (event.key) {
    case "ArrowRight":
      moveTo((at + 1) % count);
      return true;
    case "ArrowLeft":
      moveTo((at + count - 1) % count);
      return true;
    case "Home":
      moveTo(0);
      return true;
    case "End":
      moveTo(count - 1);
      return true;
    case "ArrowDown":
    case "Enter":
    case " ":
      showMenu(titles[at], true);
      return true;
    default:
      return false;
  }
}

// F10 opens the first menu, or closes the one open (Shift+F10 is a field's menu); while one is open, the menu takes the
// keys it knows, and their releases are not the window's.
function keyDown(event) {
  if (messageOpen()) {
    return;
  }
  const onTitle = openMenu ? -1 : titles.indexOf(document.activeElement);
  if (onTitle >= 0 && !event.altKey && !event.ctrlKey && titleKey(event, onTitle)) {
    event.preventDefault();
    event.stopImmediatePropagation();
    swallowed.add(keyOf(event));
  } else if (event.key === "F10" && !event.altKey && !event.ctrlKey && !event.shiftKey) {
    event.preventDefault();
    swallowed.add(keyOf(event));
    if (openMenu) {
      closeMenus();
    } else {
      showMenu(titles[0], true);
    }
  } else if (openMenu && menuKey(event)) {
    event.preventDefault();
    event.stopImmediatePropagation();
    swallowed.add(keyOf(event));
  }
}

// The menus take no focus from the window's controls when used with the mouse.
function wireMouse(frame) {
  for (const title of titles) {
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
}

export function wireMenus(module, frame) {
  calculator = module;
  titles = [...frame.querySelectorAll(".menu-title")];
  rove(titles[0]);
  wireMouse(frame);
  document.addEventListener("keydown", keyDown, true);
}
