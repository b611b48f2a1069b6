// The message box: modal to the page, so that the rest of the page takes no input until it is
// dismissed, by OK, Return, Esc or Space; the focus then goes back where it was.
import { keyOf, swallowed } from "./keys.js";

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
  message.showModal();
  messageOk.focus();
}

export function wireMessage() {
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
