// A one-line text field (Text1, Text2, Text3 and Combo1's field): what in it goes to the
// module is a key released in it, and a change of its text that no key release follows.
import { focusOnDrop, windowKeyDown } from "./keys.js";

// A key released in the field. While an input method is composing, the text it shows in the
// field is not yet typed, as on the desktop, and its keys are its own; the release after it
// commits the text is the field's.
function keyReleased(calculator, event, name) {
  if (!event.isComposing) {
    calculator.keyUp(name);
  }
}

// Each field's text before its last change, to tell a change from an edit that leaves the text
// as it was (a paste of the text already there).
const textBefore = new WeakMap();

// Notes the field's text before a change: the browser's own edits say so with `beforeinput`;
// an edit that the page makes with an editing command (the field's menu) does not.
export function noteTextBefore(field) {
  textBefore.set(field, field.value);
}

// A change of a field's text that no key release follows runs what a release would, once;
// a change made while a key is down is left to that key's release, unless a menu has the key
// (an entry of the field's menu chosen with Return): its release is not the field's.
function wireTextChanges(calculator, field, name) {
  // A click at the end of a text that ends in invisible marks (a right-to-left mark, say)
  // puts the cursor after them: they take no room, so the end drawn is the text's end.
  field.addEventListener("click", (event) => {
    const at = field.selectionStart;
    if (event.detail === 1 && at === field.selectionEnd && /^\p{Cf}+$/u.test(field.value.slice(at))) {
      field.setSelectionRange(field.value.length, field.value.length);
    }
  });
  noteTextBefore(field);
  field.addEventListener("beforeinput", () => noteTextBefore(field));
  // An input method's commit that no key follows (a candidate picked with the mouse): its
  // input events all come while it composes, so the end of its composition is the change.
  let beforeComposition = field.value;
  field.addEventListener("compositionstart", () => {
    beforeComposition = field.value;
  });
  field.addEventListener("compositionend", () => {
    noteTextBefore(field); // an input event after the end changes nothing more
    if (!windowKeyDown() && field.value !== beforeComposition) {
      calculator.keyUp(name);
    }
  });
  field.addEventListener("input", (event) => {
    const dropFocus = focusOnDrop();
    if (event.inputType === "insertFromDrop" && dropFocus && dropFocus !== field) {
      // Text dropped into a field goes in without taking the focus from where it was.
      dropFocus.focus();
    }
    if (!event.isComposing && !windowKeyDown() && field.value !== textBefore.get(field)) {
      calculator.keyUp(name);
    }
  });
}

// A field that gives the focus to another control of the window keeps no selection: what was
// selected is no longer what an edit there acts on (a paste from its menu, later, goes in at
// the cursor and replaces nothing), and the focus given back by a click finds none. The cursor
// stays where it was, at the end of the selection it moved. The focus gone to a popup (a
// menu, the field's own menu, a message box) or to another program leaves the selection, as
// those give the keyboard back to the field as it was.
function dropSelectionOnLeaving(field) {
  field.addEventListener("focusout", (event) => {
    const to = event.relatedTarget;
    if (!(to instanceof Element) || to.closest(".menu-popup, .menubar, dialog")) {
      return;
    }
    if (field.selectionStart !== field.selectionEnd) {
      const cursor = field.selectionDirection === "backward" ? field.selectionStart : field.selectionEnd;
      field.setSelectionRange(cursor, cursor);
    }
  });
}

// The field named `name` to the module: its key releases and its other text changes.
export function wireTextField(calculator, field, name) {
  field.addEventListener("keyup", (event) => keyReleased(calculator, event, name));
  wireTextChanges(calculator, field, name);
  dropSelectionOnLeaving(field);
}
