// The window system's keyboard: which keys are down, and which releases are not the window's.
// Its listeners go on as the page's script loads, before the window is up, so that a key held
// down while the page loads is known.

// A key as the window tells keys apart: by its place on the keyboard where it has one,
// otherwise by what it types.
export const keyOf = (event) => event.code || event.key;

// The keys held down now.
export const keysDown = new Set();

// Keys whose last press a message box or a menu took. A key's release is the window's where
// any press of it since it went down reached the window: its first, or a repeat.
export const swallowed = new Set();
const reachedTheWindow = new Set();

// The key that went down last, while no other input has come since: a change of a field's
// text now is that key's (typed, Backspace, a paste with Ctrl+V), and its release runs what a
// release runs. A change after any other input (a drop, an input method's commit, an entry of
// a field's menu, a middle click) comes with no key of its own, whatever keys are held down.
let keyNowDown = null;

// Whether a change of a field's text now is the doing of a key whose release the window takes.
export const changeByKey = () => keyNowDown !== null && !swallowed.has(keyNowDown);

// The key that went down last, as the window tells keys apart, while no other input has come
// since; null otherwise.
export const keyGoingDown = () => keyNowDown;

// A key's release reaches the window only where the window had its press: a key that went
// down in another program, or before the page had the keyboard, comes up here as a release
// alone, which the box with the focus would take for one of its own.
window.addEventListener(
  "keydown",
  (event) => {
    const key = keyOf(event);
    // Each press, a held key's repeat too, is the window's unless what takes it says so again:
    // Escape held down closes a menu as it goes down, its repeats then reach the field, and
    // so does its release; held down in a field, its repeat closes a message box opened
    // meanwhile, and its release still reaches the field.
    if (keysDown.has(key) && !swallowed.has(key)) {
      reachedTheWindow.add(key); // the press before this one
    }
    swallowed.delete(key);
    keysDown.add(key);
    keyNowDown = key;
  },
  true,
);
for (const type of ["mousedown", "mouseup", "touchstart", "wheel", "dragenter", "drop", "compositionstart"]) {
  window.addEventListener(type, () => (keyNowDown = null), true);
}
window.addEventListener(
  "keyup",
  (event) => {
    keyNowDown = null;
    const key = keyOf(event);
    const pressed = keysDown.delete(key);
    const reached = reachedTheWindow.delete(key);
    if ((swallowed.delete(key) && !reached) || !pressed) {
      event.stopImmediatePropagation();
    }
  },
  true,
);
window.addEventListener("blur", () => {
  keysDown.clear();
  reachedTheWindow.clear();
  keyNowDown = null;
});

// Where the focus was when something was dropped on the page.
let focusBeforeDrop = null;
document.addEventListener("drop", () => (focusBeforeDrop = document.activeElement), true);
export const focusOnDrop = () => focusBeforeDrop;
