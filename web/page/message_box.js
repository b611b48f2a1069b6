// The message box: modal to the page, so that the rest of the page takes no input until it is
// dismissed, by OK, Return, Esc or Space; the focus then goes back where it was.
import { keyOf, swallowed } from "./keys.js";
import { toolkitWords } from "./words.js";

const message = document.getElementById("message");
const messageOk = document.getElementById("message-ok");
let focusBeforeMessage = null;

export const messageOpen = () => message.open;
// Where the focus goes back to once the box is dismissed.
export const focusUnderMessage = () => focusBeforeMessage;

export function showMessage(title, text) {
  // Each box shown is counted, so that a player of scenarios tells a new box from the last.
  message.dataset.shown = String(Number(message.dataset.shown ?? 0) + 1);
  focusBeforeMessage = document.activeElement;
  document.getElementById("message-title").textContent = title;
  document.getElementById("message-text").textContent = text;
  messageOk.textContent = toolkitWords().ok;
  message.showModal();
  messageOk.focus();
}

// The box closes, and the focus goes back at once: the browser tells of a dialog's close only
// after the keys already on their way (a Tab pressed right after Space closed the box), which
// would reach the page with the focus still nowhere.
function closeMessage() {
  message.close();
  giveFocusBack();
}

function giveFocusBack() {
  const back = focusBeforeMessage;
  focusBeforeMessage = null;
  if (back && back.isConnected && back !== document.body) {
    back.focus();
  }
}

export function wireMessage() {
  messageOk.addEventListener("click", closeMessage);
  const closeBox = document.getElementById("message-close");
  closeBox.addEventListener("click", closeMessage);
  // Esc closes the box as its button does.
  message.addEventListener("cancel", (event) => {
    event.preventDefault();
    closeMessage();
  });
  // A press anywhere in the box (its text, its title, its button) leaves the focus on its
  // button, as on the desktop; nor does it start a selection. The browser would otherwise
  // finish the press's selection after the click on the button has closed the box and put
  // the focus back, and leave the box that had it with no cursor: typing there would do
  // nothing.
  message.addEventListener("mousedown", (event) => event.preventDefault());
  // The button "OK" has no access key, as on the desktop: a letter typed in the box, its O
  // too, leaves it open, and its release reaches nothing behind it.
  message.addEventListener("keydown", (event) => {
    swallowed.add(keyOf(event));
    if (event.key === "Tab") {
      event.preventDefault(); // one button: the focus stays on it
    }
  });
  // The browser may also close the box of itself (Esc pressed again at once, which it may
  // not ask the page about): the focus goes back then.
  message.addEventListener("close", giveFocusBack);
}
