// The window's popups: Combo1's list, the menus of the bar and a field's menu. An open popup
// holds the mouse, as the desktop's popups do: a press outside it closes it and does nothing
// else, neither the click it begins (on a button, the frame's close box) nor the field's menu
// that a right press would open.
const popups = [];
let pressClosed = false; // the mouse button now down closed a popup, and does nothing else

// A popup of the window: `isOpen()` tells whether it is open, `holds(target)` whether a press
// on the element `target` is its own (its entries, its title), and `close()` closes it.
export function holdsTheMouse(popup) {
  popups.push(popup);
}

export const pressClosedPopup = () => pressClosed;

// Whether a popup of the window is open.
export const popupOpen = () => popups.some((popup) => popup.isOpen());

document.addEventListener(
  "mousedown",
  (event) => {
    const open = popups.find((popup) => popup.isOpen());
    pressClosed = open !== undefined && !open.holds(event.target);
    if (pressClosed) {
      open.close();
      event.preventDefault();
      event.stopImmediatePropagation();
    }
  },
  true,
);
document.addEventListener(
  "click",
  (event) => {
    if (pressClosed) {
      pressClosed = false;
      event.preventDefault();
      event.stopImmediatePropagation();
    }
  },
  true,
);
