// The menu bar (文件, 帮助): with the mouse, or from the keyboard with F10, the arrows going
// round the items and the menus, Return or Space choosing, Esc closing. An item chosen goes to
// the module. For assistive technology it is a menu bar with one title in the page's tab
// sequence (the last one opened, the first at start): the arrows go along the titles, and
// Down, Return or Space opens the one that has the focus.
import { keyOf, swallowed } from "./keys.js";
import { messageOpen } from "./message_box.js";
import { holdsTheMouse } from "./popup.js";

let calculator = null;
let titles = []; // the menus' titles, in the bar's order
let openMenu = null; // the title of the open menu
let focusBeforeMenu = null; // where the keyboard was when a menu was opened by a key
let altAlone = false; // Alt is down, and no other key nor a press has come since it went down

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

// The bar holds the keyboard: a title has it, no menu open.
const barHolds = () => !openMenu && titles.includes(document.activeElement);

// The bar takes the keyboard with no menu open, its title highlighted, as Escape from a menu
// opened by a key leaves it and Alt alone gives it; the control that had the keyboard gets it
// back when the bar lets it go.
function holdBar(title) {
  if (openMenu) {
    openMenu.setAttribute("aria-expanded", "false");
    popupOf(openMenu).hidden = true;
    openMenu = null;
  }
  if (!focusBeforeMenu) {
    focusBeforeMenu = document.activeElement;
  }
  rove(title);
  title.focus();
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
    case "Escape": // a menu opened by a key closes to its title, which keeps the keyboard
      if (focusBeforeMenu) {
        holdBar(openMenu);
      } else {
        closeMenus();
      }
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
    case "ArrowUp":
    case "Enter":
    case " ":
      showMenu(titles[at], true);
      return true;
    case "Escape": // the bar lets the keyboard go, back where it was
      closeMenus();
      return true;
    default:
      return false;
  }
}

// Alt pressed and let go with no other key and no press between offers the menu bar the
// keyboard, its first title highlighted, as the desktop's style does; Alt alone again, or
// while a menu is open, gives the keyboard back.
function altDown(event) {
  if (event.key === "Alt") {
    if (!event.repeat) {
      altAlone = !event.ctrlKey && !event.shiftKey && !event.metaKey;
    }
  } else {
    altAlone = false;
  }
}

function altUp(event) {
  if (event.key !== "Alt" || !altAlone) {
    return;
  }
  altAlone = false;
  if (messageOpen() || !document.getElementById("context-menu").hidden) {
    return;
  }
  event.preventDefault();
  if (openMenu || barHolds()) {
    closeMenus();
  } else {
    holdBar(titles[0]);
  }
}

// F10 opens the first menu, or closes the one open (Shift+F10 is a field's menu); while one is open, the menu takes the
// keys it knows, and their releases are not the window's.
function keyDown(event) {
  altDown(event);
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
  document.addEventListener(
    "mousedown",
    () => {
      altAlone = false;
    },
    true,
  );
  holdsTheMouse({
    isOpen: () => openMenu !== null,
    holds: (target) => target.closest(".menu") !== null,
    close: closeMenus,
  });
  document.addEventListener("mousedown", (event) => {
    if (barHolds() && !event.target.closest(".menu")) {
      // A press anywhere else leaves the bar: on a control that takes the focus, the focus
      // goes there; elsewhere back where it was.
      const takesFocus = event.target instanceof Element && event.target.closest("input:enabled, button:enabled");
      if (takesFocus) {
        focusBeforeMenu = null;
      } else {
        closeMenus();
      }
    }
  });
}

export function wireMenus(module, frame) {
  calculator = module;
  titles = [...frame.querySelectorAll(".menu-title")];
  rove(titles[0]);
  wireMouse(frame);
  document.addEventListener("keydown", keyDown, true);
  document.addEventListener("keyup", altUp, true);
}
