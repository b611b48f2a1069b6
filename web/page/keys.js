// The window system's keyboard: which keys are down, and which releases are not the window's.
// Its listeners go on as the page's script loads, before the window is up, so that a key held
// down while the page loads is known.

// A key as the window tells keys apart: by its place on the keyboard where it has one,
// otherwise by what it types.
export const keyOf = (event) => event.code || event.key;

// The keys held down now: a change of a field's text while none is down is one that no key
// release follows (a paste or a cut from the field's menu, a drop, an input method's commit).
export const keysDown = new Set();

// Keys pressed while a message box or a menu had them: their releases are not the window's.
export const swallowed = new Set();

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
export const focusOnDrop = () => focusBeforeDrop;
