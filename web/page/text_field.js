// A one-line text field (Text1, Text2, Text3 and Combo1's field): what in it goes to the
// module is a key released in it, and a change of its text that no key release follows.
import { focusOnDrop, keysDown } from "./keys.js";

// A key released in the field. While an input method is composing, the text it shows in the
// field is not yet typed, as on the desktop, and its keys are its own; the release after it
// commits the text is the field's.
function keyReleased(calculator, event, name) {
  if (!event.isComposing) {
    calculator.keyUp(name);
  }
}

// A change of a field's text that no key release follows runs what a release would, once;
// a change made while a key is down is left to that key's release.
function wireTextChanges(calculator, field, name) {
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
    const dropFocus = focusOnDrop();
    if (event.inputType === "insertFromDrop" && dropFocus && dropFocus !== field) {
      // Text dropped into a field goes in without taking the focus from where it was.
      dropFocus.focus();
    }
    if (!event.isComposing && keysDown.size === 0 && field.value !== before) {
      calculator.keyUp(name);
    }
  });
}

// The field named `name` to the module: its key releases and its other text changes.
export function wireTextField(calculator, field, name) {
  field.addEventListener("keyup", (event) => keyReleased(calculator, event, name));
  wireTextChanges(calculator, field, name);
}
