// A one-line text field (Text1, Text2, Text3 and Combo1's field): what in it goes to the
// module is a key released in it, and a change of its text that no key release follows.
import { changeByKey, focusOnDrop, keyGoingDown } from "./keys.js";

// ---- The field's text as the user gave it ---------------------------------------------------
//
// An input element holds no line breaks: a carriage return or a line feed typed, pasted,
// dropped or committed by an input method comes out as a space, or not at all. The desktop's
// field keeps them, and so the window reads them. Each field's true text is kept here beside
// what the element shows: the same text with each line break shown as a space, one for one, so
// that a place in the one is the same place in the other.

const shownForm = (text) => text.replace(/[\r\n]/g, " ");
const kept = new WeakMap(); // field → { text, shown }
// field → an edit under way: the text it puts in as given (where known), and the part of the
// field's text it replaces (the selection it starts from)
const rawInserted = new WeakMap();

function keptOf(field) {
  let entry = kept.get(field);
  if (!entry) {
    entry = { text: field.value, shown: field.value };
    kept.set(field, entry);
  }
  return entry;
}

// The field's text, line breaks and all.
export function trueText(field) {
  reconcile(field);
  return keptOf(field).text;
}

// The program puts a text in the field.
export function setTrueText(field, text) {
  field.value = shownForm(text);
  kept.set(field, { text, shown: field.value });
  layOutInItsDirection(field);
}

// An edit is about to be made from the field's selection now; `text` is what it puts in, as
// the user gave it, where that is known.
export function noteInserted(field, text) {
  rawInserted.set(field, {
    text: typeof text === "string" ? text : undefined,
    start: field.selectionStart,
    end: field.selectionEnd,
  });
}

// Text put in the field as the user gave it, in place of its selection and with the cursor
// after it, as one edit of the browser's input type `kind`, told to the field as an input of
// its own: a drop, a paste from the field's menu, and line breaks alone, which the element
// would leave out whole.
export function putIn(field, text, kind) {
  noteTextBefore(field);
  beginEdit(field, kind);
  noteInserted(field, text);
  replaceSelection(field, text, kind);
  keepCursorInView(field);
}

// The desktop's field scrolls its text to keep the cursor in view whether it has the focus or
// not; the browser scrolls a field only for its own edits. Text that the page puts in (a drop,
// with or without the focus, a paste from the field's menu) scrolls it as the desktop's would:
// just far enough for the cursor to show, so a click at the end of a text grown longer than
// the field lands at its end. A field whose text runs right to left scrolls from its right
// edge, the browser's scroll offset counting down from 0.
function keepCursorInView(field) {
  const cursor = field.selectionEnd;
  const rightToLeft = field.dir === "rtl";
  if (cursor === field.value.length && !rightToLeft) {
    field.scrollLeft = field.scrollWidth;
    return;
  }
  const style = getComputedStyle(field);
  const x = cursorFromStart(field, cursor, style);
  const inside = field.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
  const sign = rightToLeft ? -1 : 1;
  let scrolled = sign * field.scrollLeft;
  if (x > scrolled + inside) {
    scrolled = x - inside;
  } else if (x < scrolled) {
    scrolled = x;
  }
  field.scrollLeft = sign * scrolled;
}

// How far from the edge where the field's text starts the cursor at `at` is drawn: the text
// laid out as the field lays it out, its runs of either direction in their places, on a line
// out of sight, and the place measured there.
let mirror = null;
function cursorFromStart(field, at, style) {
  if (!mirror) {
    mirror = document.createElement("div");
    mirror.setAttribute("aria-hidden", "true");
    Object.assign(mirror.style, {
      position: "fixed",
      left: "0",
      top: "0",
      visibility: "hidden",
      whiteSpace: "pre",
      width: "max-content",
    });
    document.body.append(mirror);
  }
  mirror.style.font = style.font;
  mirror.dir = field.dir;
  mirror.textContent = field.value;
  const line = mirror.getBoundingClientRect();
  let x = 0;
  if (mirror.firstChild) {
    const place = document.createRange();
    place.setStart(mirror.firstChild, at);
    const cursor = place.getBoundingClientRect();
    x = field.dir === "rtl" ? line.right - cursor.left : cursor.left - line.left;
  }
  mirror.textContent = "";
  return x;
}

// The element's selection replaced by `text`, the cursor after it, and the field told of it as
// an input of the browser's type `kind`; the edit has been noted.
function replaceSelection(field, text, kind) {
  field.setRangeText(shownForm(text), field.selectionStart, field.selectionEnd, "end");
  field.dispatchEvent(new InputEvent("input", { inputType: kind, data: text }));
}

// Line breaks alone committed by an input method or pasted: the element would take none of
// them, and tell of no change; the field puts them in itself.
function keepLoneBreaks(field) {
  field.addEventListener("beforeinput", (event) => {
    const text = event.data ?? event.dataTransfer?.getData("text/plain") ?? "";
    if (!event.isComposing && event.cancelable && /^[\r\n]+$/.test(text)) {
      event.preventDefault();
      event.stopImmediatePropagation();
      putIn(field, text, event.inputType);
    }
  });
}

// What the element shows has changed: the same change is made to the true text, the part put in
// taken as it was given where the element only changed its line breaks.
function reconcile(field) {
  const entry = keptOf(field);
  const now = field.value;
  const edit = rawInserted.get(field);
  const raw = edit?.text;
  if (now === entry.shown) {
    return;
  }
  rawInserted.delete(field);
  const before = entry.shown;
  let start = 0;
  let tail = 0;
  const replaced =
    edit &&
    now.length >= before.length - (edit.end - edit.start) &&
    now.startsWith(before.slice(0, edit.start)) &&
    now.endsWith(before.slice(edit.end));
  if (replaced) {
    // The edit replaced the selection it started from (a paste, typing, an input method's commit).
    start = edit.start;
    tail = before.length - edit.end;
  } else {
    // What went and what came in between the parts kept at both ends.
    while (start < before.length && start < now.length && before[start] === now[start]) {
      ++start;
    }
    while (tail < before.length - start && tail < now.length - start && before[before.length - 1 - tail] === now[now.length - 1 - tail]) {
      ++tail;
    }
  }
  let inserted = now.slice(start, now.length - tail);
  const withoutBreaks = (text) => text.replace(/[\r\n ]/g, "");
  if (raw !== undefined && /[\r\n]/.test(raw) && withoutBreaks(raw) === withoutBreaks(inserted)) {
    // The element's spaces for the breaks may have eaten a space beside them: the text given
    // is what went in, wherever the element's part of it starts.
    const typed = now.length - tail - start;
    inserted = raw;
    if (typed !== raw.length) {
      const cursor = start + raw.length;
      field.value = shownForm(entry.text.slice(0, start) + raw + entry.text.slice(entry.text.length - tail));
      field.setSelectionRange(cursor, cursor);
    }
  }
  const text = entry.text.slice(0, start) + inserted + entry.text.slice(entry.text.length - tail);
  if (shownForm(text) !== field.value) {
    field.value = shownForm(text);
  }
  kept.set(field, { text, shown: field.value });
}

function wireTrueText(field) {
  field.addEventListener("beforeinput", (event) => {
    if (!event.isComposing) {
      noteInserted(field, event.data ?? event.dataTransfer?.getData("text/plain"));
    }
  });
  field.addEventListener("compositionstart", () => noteInserted(field, undefined));
  field.addEventListener("compositionend", (event) => {
    const edit = rawInserted.get(field);
    if (edit) {
      edit.text = event.data;
    }
    reconcile(field);
  });
  // What is copied or cut is the selected part of the true text, its line breaks and all.
  const copied = (event) => {
    const start = field.selectionStart;
    const end = field.selectionEnd;
    const text = trueText(field).slice(start, end);
    if (start === end || text === field.value.slice(start, end) || !event.clipboardData) {
      return false; // the browser's own copy is the same
    }
    event.preventDefault();
    event.clipboardData.setData("text/plain", text);
    return true;
  };
  field.addEventListener("copy", copied);
  field.addEventListener("cut", (event) => {
    if (copied(event)) {
      // The browser cuts nothing now: the selection goes as a cut takes it.
      noteTextBefore(field);
      beginEdit(field, "deleteByCut");
      document.execCommand("delete");
    }
  });
  field.addEventListener("input", (event) => {
    if (!event.isComposing) {
      reconcile(field);
    }
  });
}

// ---- The field's own undo history ---------------------------------------------------------
//
// Each field keeps its edits as the desktop's line edit does, not as the browser would: one
// step a character inserted or removed, and undo takes back a group of them at a time. Typing
// in a row is one group; a move of the cursor (or of the selection) before an edit, a paste, a
// change between typing, Backspace and Delete, and a selection typed over each start a group
// of their own. A drop is an insertion like typing: it goes with the typing next to it, unless
// it moved the cursor. A text the program puts in the field leaves nothing to undo. Positions
// are in the field's UTF-16 units; a step's characters are whole ones (the characters one edit
// puts in, or a selection it takes away, are kept as one step: they are undone together).

// The kinds of step, in an order the grouping compares: the first three are plain typing.
const Kind = { Separator: 0, Insert: 1, Remove: 2, Delete: 3, RemoveSelection: 4, DeleteSelection: 5, SetSelection: 6 };

class History {
  constructor(field) {
    this.steps = [];
    this.undone = 0; // the steps before this one are done
    this.separate = false; // the next step starts a group
    this.text = trueText(field);
    this.cursor = cursorOf(field);
    this.anchor = anchorOf(field);
  }

  add(step) {
    this.steps.length = this.undone;
    const last = this.steps[this.steps.length - 1];
    if (this.separate && last && last.kind !== Kind.Separator) {
      const [start, end] = [Math.min(this.cursor, this.anchor), Math.max(this.cursor, this.anchor)];
      this.steps.push({ kind: Kind.Separator, at: this.cursor, character: "", start, end });
    }
    this.separate = false;
    this.steps.push(step);
    this.undone = this.steps.length;
  }
}

const histories = new WeakMap();
const cursorOf = (field) => (field.selectionDirection === "backward" ? field.selectionStart : field.selectionEnd);
const anchorOf = (field) => (field.selectionDirection === "backward" ? field.selectionEnd : field.selectionStart);
const characters = (text) => [...text];

// The field's history; a text that is not the one its last edit left (the program's, a
// choice from Combo1's list) starts it anew, with nothing to undo.
function historyOf(field) {
  let history = histories.get(field);
  if (!history || history.text !== trueText(field)) {
    history = new History(field);
    histories.set(field, history);
  }
  return history;
}

export const canUndo = (field) => historyOf(field).undone > 0;
export const canRedo = (field) => {
  const history = historyOf(field);
  return history.undone < history.steps.length;
};

// The edits under way: the field's text, cursor and selection before each, and its kind.
const pending = new WeakMap();

// An edit of the field is about to be made, of the browser's input type `kind`.
export function beginEdit(field, kind) {
  const history = historyOf(field);
  if (cursorOf(field) !== history.cursor || anchorOf(field) !== history.anchor) {
    history.separate = true; // the cursor or the selection moved since the last edit
    history.cursor = cursorOf(field);
    history.anchor = anchorOf(field);
  }
  pending.set(field, { kind, text: trueText(field), cursor: cursorOf(field), anchor: anchorOf(field) });
}

// The cursor or the selection moved with no edit (a click, Tab selecting the whole text, an
// arrow): the next edit starts a group, as on the desktop, which notes each move as it is made,
// even one that comes back to where the last edit left the cursor (Tab, then a click at the
// end).
function noteMoves(field) {
  const note = () => {
    const history = histories.get(field);
    if (history && !pending.has(field) && (cursorOf(field) !== history.cursor || anchorOf(field) !== history.anchor)) {
      history.separate = true;
      history.cursor = cursorOf(field);
      history.anchor = anchorOf(field);
    }
  };
  field.addEventListener("selectionchange", note);
  // The browser tells of a selection's change only some time later, when a click may already
  // have put the cursor back: the focus that Tab brings selects the whole text, a move of the
  // cursor whenever there is text, and is noted as it comes.
  field.addEventListener("focus", () => {
    const history = histories.get(field);
    if (history && field.value && keyGoingDown() === "Tab") {
      history.separate = true;
    }
  });
}

// The steps that took the selected text away, as the desktop notes them: with the cursor at
// the selection's start they put it back there when undone. The characters taken go as one
// step: undo and redo take back or do again all of them at once, as they would the same
// characters step by step, and a long selection costs one step, not one a character.
function removeSelection(history, text, cursor, start, end) {
  history.separate = true;
  history.add({ kind: Kind.SetSelection, at: cursor, character: "", start, end });
  const kind = cursor === start ? Kind.DeleteSelection : Kind.RemoveSelection;
  history.add({ kind, at: start, character: text.slice(start, end) });
}

// The edit made: its steps go into the field's history.
function endEdit(field) {
  const before = pending.get(field);
  pending.delete(field);
  if (!before) {
    return;
  }
  const history = histories.get(field);
  const after = trueText(field);
  if (!history || history.text !== before.text || after === before.text) {
    historyOf(field);
    return;
  }
  const pasted = /^insertFrom(Paste|Yank)/.test(before.kind);
  if (pasted) {
    history.separate = true;
  }
  let text = before.text;
  let at = Math.min(before.cursor, before.anchor);
  const end = Math.max(before.cursor, before.anchor);
  if (at !== end && after.startsWith(text.slice(0, at)) && after.endsWith(text.slice(end))) {
    removeSelection(history, text, before.cursor, at, end);
    text = text.slice(0, at) + text.slice(end);
  } else {
    // Nothing selected: what went and what came in between the parts kept at both ends.
    at = 0;
    while (at < text.length && at < after.length && text[at] === after[at]) {
      ++at;
    }
    let kept = 0;
    while (kept < text.length - at && kept < after.length - at && text[text.length - 1 - kept] === after[after.length - 1 - kept]) {
      ++kept;
    }
    const gone = characters(text.slice(at, text.length - kept));
    if (/Backward/.test(before.kind)) {
      let from = at + gone.join("").length;
      for (let i = gone.length - 1; i >= 0; --i) {
        from -= gone[i].length;
        history.add({ kind: Kind.Remove, at: from, character: gone[i] });
      }
    } else {
      for (const character of gone) {
        history.add({ kind: Kind.Delete, at, character });
      }
    }
    text = text.slice(0, at) + text.slice(text.length - kept);
  }
  // The characters put in go as one step, which undo and redo take whole, as they would
  // the same characters one by one in a row.
  const inserted = after.slice(at, after.length - (text.length - at));
  if (inserted) {
    history.add({ kind: Kind.Insert, at, character: inserted });
  }
  if (pasted) {
    history.separate = true;
  }
  history.text = after;
  history.cursor = cursorOf(field);
  history.anchor = anchorOf(field);
}

function showHistory(field, history) {
  setTrueText(field, history.text);
  const [start, end] = [Math.min(history.cursor, history.anchor), Math.max(history.cursor, history.anchor)];
  field.setSelectionRange(start, end, history.cursor === start && start !== end ? "backward" : "forward");
}

// The selection a step puts back: from `start` to `end`, its other end away from the cursor.
function restore(history, at, start, end) {
  history.cursor = at;
  history.anchor = start === end ? at : at === start ? end : start;
}

// Takes back the last group of edits.
function undo(field) {
  const history = historyOf(field);
  if (history.undone === 0) {
    return;
  }
  history.anchor = history.cursor;
  while (history.undone > 0) {
    const step = history.steps[--history.undone];
    const text = history.text;
    switch (step.kind) {
      case Kind.Insert:
        history.text = text.slice(0, step.at) + text.slice(step.at + step.character.length);
        history.cursor = history.anchor = step.at;
        break;
      case Kind.SetSelection:
        restore(history, step.at, step.start, step.end);
        break;
      case Kind.Remove:
      case Kind.RemoveSelection:
        history.text = text.slice(0, step.at) + step.character + text.slice(step.at);
        history.cursor = history.anchor = step.at + step.character.length;
        break;
      case Kind.Delete:
      case Kind.DeleteSelection:
        history.text = text.slice(0, step.at) + step.character + text.slice(step.at);
        history.cursor = history.anchor = step.at;
        break;
      default:
        continue; // a separator
    }
    // A group ends where the steps before it are of another kind of typing, or where a
    // removed selection follows a separate edit.
    if (history.undone > 0) {
      const next = history.steps[history.undone - 1].kind;
      if (next !== step.kind && next < Kind.RemoveSelection && (step.kind < Kind.RemoveSelection || next === Kind.Separator)) {
        break;
      }
    }
  }
  showHistory(field, history);
}

// Does again the group of edits last taken back.
function redo(field) {
  const history = historyOf(field);
  if (history.undone === history.steps.length) {
    return;
  }
  history.anchor = history.cursor;
  while (history.undone < history.steps.length) {
    const step = history.steps[history.undone++];
    const text = history.text;
    switch (step.kind) {
      case Kind.Insert:
        history.text = text.slice(0, step.at) + step.character + text.slice(step.at);
        history.cursor = history.anchor = step.at + step.character.length;
        break;
      case Kind.SetSelection:
      case Kind.Separator:
        restore(history, step.at, step.start, step.end);
        break;
      default: // a character removed
        history.text = text.slice(0, step.at) + text.slice(step.at + step.character.length);
        history.cursor = history.anchor = step.at;
    }
    if (history.undone < history.steps.length) {
      const next = history.steps[history.undone].kind;
      if (
        next !== step.kind &&
        step.kind < Kind.RemoveSelection &&
        next !== Kind.Separator &&
        (next < Kind.RemoveSelection || step.kind === Kind.Separator)
      ) {
        break;
      }
    }
  }
  showHistory(field, history);
}

// Undo or redo from the field's menu or the keys: the change goes through the field's input
// path, as an edit by the browser does, so that one made with no key down reaches the module.
export function undoOrRedo(field, redoing) {
  noteTextBefore(field);
  if (redoing) {
    redo(field);
  } else {
    undo(field);
  }
  field.dispatchEvent(new InputEvent("input", { inputType: redoing ? "historyRedo" : "historyUndo" }));
}

// The field's edits into its own history, and its undo keys (Ctrl+Z, Ctrl+Shift+Z) to it;
// the browser's own undo takes nothing back.
function wireHistory(field) {
  field.addEventListener("keydown", (event) => {
    const z = event.code === "KeyZ" || event.key.toLowerCase() === "z";
    if (z && event.ctrlKey && !event.altKey && !event.metaKey) {
      event.preventDefault();
      undoOrRedo(field, event.shiftKey);
    }
  });
  field.addEventListener("beforeinput", (event) => {
    if (event.inputType === "historyUndo" || event.inputType === "historyRedo") {
      event.preventDefault();
      undoOrRedo(field, event.inputType === "historyRedo");
    } else if (!event.isComposing) {
      beginEdit(field, event.inputType);
    }
  });
  field.addEventListener("compositionstart", () => beginEdit(field, "insertText"));
  field.addEventListener("compositionend", () => endEdit(field));
  noteMoves(field);
  field.addEventListener("input", (event) => {
    if (!event.isComposing && !event.inputType.startsWith("history")) {
      endEdit(field);
    }
  });
}

// ---- The arrows in a text that runs right to left ------------------------------------------
//
// A field's text runs the way its first strong character does (digits are no strong
// characters; an isolate's content does not count), as on the desktop: in a text that runs
// right to left, Left steps on towards the text's end and Right back towards its start, in the
// text's order. A step goes over a whole character as the user sees it: a base letter with its
// combining marks, a pair of surrogates.

const kRightToLeftScripts = [
  "Hebrew", "Arabic", "Syriac", "Thaana", "Nko", "Samaritan", "Mandaic", "Adlam", "Hanifi_Rohingya",
  "Mende_Kikakui", "Yezidi", "Old_Hungarian", "Phoenician", "Imperial_Aramaic", "Kharoshthi", "Avestan",
]
  .map((script) => `\\p{Script=${script}}`)
  .join("");
const kRightToLeft = new RegExp(`[${kRightToLeftScripts}]`, "u");

// The characters that may have a say in a text's direction: letters, the isolates and their
// end, the direction marks, Arabic punctuation and whatever those scripts have. The search
// goes from one to the next, past the rest (digits, signs, marks and spaces), so that an
// amount of millions of digits, or of combining marks, is read at once.
const kMayHaveASay = new RegExp(`[\\p{L}\\u2066-\\u2069\\u200e\\u200f\\u061b\\u061c\\u061f${kRightToLeftScripts}]`, "gu");

export function runsRightToLeft(text) {
  let isolates = 0;
  kMayHaveASay.lastIndex = 0;
  for (let found = kMayHaveASay.exec(text); found; found = kMayHaveASay.exec(text)) {
    const character = found[0];
    const code = character.codePointAt(0);
    if (code < 0x80) {
      // An ASCII letter runs left to right, outside an isolate.
      if (isolates === 0) {
        return false;
      }
      continue;
    }
    if (code >= 0x2066 && code <= 0x2068) {
      ++isolates; // the left-to-right, right-to-left and first-strong isolates
    } else if (code === 0x2069) {
      isolates = Math.max(0, isolates - 1);
    } else if (isolates > 0) {
      continue;
    } else if (code === 0x200f || code === 0x061c || code === 0x061b || code === 0x061f) {
      return true; // the right-to-left and the Arabic letter marks, Arabic punctuation
    } else if (code === 0x200e) {
      return false; // the left-to-right mark
    } else if (kRightToLeft.test(character)) {
      // Those scripts' letters, digits (NKo's run right to left) and signs, but not their
      // combining marks, nor the Arabic digits and number signs, which are no strong ones.
      if (!/[\p{M}\p{Cf}]/u.test(character) && !(/\p{Nd}/u.test(character) && /\p{Script=Arabic}/u.test(character))) {
        return true;
      }
    } else {
      return false; // a letter of any other script
    }
  }
  return false;
}

// The field lays its text out the way the text runs, as the desktop's does: a text that runs
// right to left starts at the field's right edge and the field's alignment turns with it (an
// amount box's goes to its left edge). Text an input method is still composing has no say.
export function layOutInItsDirection(field) {
  const direction = runsRightToLeft(field.value) ? "rtl" : "ltr";
  if (field.dir !== direction) {
    field.dir = direction;
  }
}

function wireDirection(field) {
  field.addEventListener("input", (event) => {
    if (!event.isComposing) {
      layOutInItsDirection(field);
    }
  });
  field.addEventListener("compositionend", () => layOutInItsDirection(field));
}

const graphemes = new Intl.Segmenter(undefined, { granularity: "grapheme" });

// A combining mark or a joiner, which a cluster goes on with.
const kExtends = /^[\p{Grapheme_Extend}\p{Emoji_Modifier}\u200d]$/u;
const kPictograph = /^\p{Extended_Pictographic}$/u;

// The clusters of one of the browser's clusters as the desktop's toolkit finds them: split
// before a pictograph that follows a joiner where no pictograph (with only marks after it)
// comes before the joiner, which the desktop does not join ("😀", ZWJ, a mark, ZWJ, "😀" is
// two).
function* desktopClusters({ index, segment }) {
  let start = 0;
  let offset = 0;
  let previous = "";
  let pictographBefore = false; // a pictograph, then only marks, up to here
  for (const character of segment) {
    if (offset > 0 && previous === "\u200d" && !pictographBefore && kPictograph.test(character)) {
      yield { index: index + start, segment: segment.slice(start, offset) };
      start = offset;
    }
    if (kPictograph.test(character)) {
      pictographBefore = true;
    } else if (!kExtends.test(character) || previous === "\u200d") {
      pictographBefore = false;
    }
    previous = character;
    offset += character.length;
  }
  yield { index: index + start, segment: segment.slice(start) };
}

// The desktop's cluster around the place `at` (a code unit of the text). The segmenter finds
// the browser's cluster around a place from the text near it, so that this costs the same at
// the end of a text of millions of characters as in a short one.
function clusterAt(text, at) {
  for (const cluster of desktopClusters(graphemes.segment(text).containing(at))) {
    if (at < cluster.index + cluster.segment.length) {
      return cluster;
    }
  }
  return undefined;
}

// Where a step from `at` lands: over the whole character before it, or after it.
function stepFrom(text, at, back) {
  if (back) {
    return at <= 0 ? 0 : clusterAt(text, at - 1).index;
  }
  if (at >= text.length) {
    return text.length;
  }
  const cluster = clusterAt(text, at);
  return cluster.index + cluster.segment.length;
}

function wireArrows(field) {
  field.addEventListener("keydown", (event) => {
    const left = event.key === "ArrowLeft";
    if ((!left && event.key !== "ArrowRight") || event.ctrlKey || event.altKey || event.metaKey) {
      return;
    }
    event.preventDefault();
    const text = field.value;
    const back = left !== runsRightToLeft(text);
    const cursor = cursorOf(field);
    const anchor = anchorOf(field);
    let to;
    if (event.shiftKey || cursor === anchor) {
      to = stepFrom(text, cursor, back);
    } else {
      to = left ? Math.min(cursor, anchor) : Math.max(cursor, anchor); // the selection's end
    }
    const from = event.shiftKey ? anchor : to;
    field.setSelectionRange(Math.min(from, to), Math.max(from, to), to < from ? "backward" : "forward");
  });
}

// The browser's editing puts what is typed after a combining mark or a joiner in at the end
// of what it takes for one character (a pictograph joined to a digit, an Indic conjunct), not
// where the cursor stands, which the arrows above may have put between them as the desktop's
// field does: there the page puts the typing in at the cursor, as one edit of the field's.
function typeAtTheCursor(field) {
  field.addEventListener("beforeinput", (event) => {
    const at = field.selectionStart;
    if (event.inputType !== "insertText" || event.isComposing || !event.data || at !== field.selectionEnd) {
      return;
    }
    if (at === 0 || at === field.value.length || !kExtends.test(field.value[at - 1])) {
      return;
    }
    event.preventDefault();
    replaceSelection(field, event.data, "insertText");
  });
}

// Backspace takes back one character, as on the desktop, where the browser would take back a
// whole sequence it draws as one (a digit and a joiner before it, a flag, a keycap).
function backspaceOneCharacter(field) {
  field.addEventListener("beforeinput", (event) => {
    const at = field.selectionStart;
    if (event.inputType !== "deleteContentBackward" || at === 0 || at !== field.selectionEnd) {
      return;
    }
    const pair = at >= 2 && field.value.codePointAt(at - 2) > 0xffff; // a surrogate pair before it
    event.preventDefault();
    field.setSelectionRange(at - (pair ? 2 : 1), at);
    replaceSelection(field, "", "deleteContentBackward");
  });
}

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
// a change that a key makes as it goes down is left to that key's release, unless a menu has
// the key (an entry of the field's menu chosen with Return): its release is not the field's.
// A key held down meanwhile makes no change of another kind (a drop, say) its own.
function wireTextChanges(calculator, field, name) {
  // A click at the end of a text that ends in invisible marks (a right-to-left mark, say)
  // puts the cursor after them: they take no room, so the end drawn is the text's end.
  field.addEventListener("click", (event) => {
    const at = field.selectionStart;
    if (event.detail === 1 && at === field.selectionEnd && /^\p{Cf}+$/u.test(field.value.slice(at))) {
      field.setSelectionRange(field.value.length, field.value.length);
    }
  });
  // Text dropped on the field goes in where it is dropped, the cursor after it and nothing
  // selected, as one edit; a drop after the last character drawn, where only invisible marks
  // follow, goes in at the text's end. The focus stays where it was.
  field.addEventListener("drop", (event) => {
    const text = event.dataTransfer?.getData("text/plain") ?? "";
    event.preventDefault();
    if (!text || field.disabled) {
      return;
    }
    const caret = document.caretPositionFromPoint?.(event.clientX, event.clientY);
    let at = caret && caret.offsetNode === field ? caret.offset : field.value.length;
    if (/^\p{Cf}*$/u.test(field.value.slice(at))) {
      at = field.value.length;
    }
    // The text goes in without the focus coming to the field: the control that has it hears
    // of no change of focus. The edit is told to the field as an input of its own.
    field.setSelectionRange(at, at);
    putIn(field, text, "insertFromDrop");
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
    if (!changeByKey() && field.value !== beforeComposition) {
      calculator.keyUp(name);
    }
  });
  field.addEventListener("input", (event) => {
    const dropFocus = focusOnDrop();
    if (event.inputType === "insertFromDrop" && dropFocus && dropFocus !== field && document.activeElement === field) {
      // Text dropped into a field goes in without taking the focus from where it was.
      dropFocus.focus();
    }
    if (!event.isComposing && !changeByKey() && field.value !== textBefore.get(field)) {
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

// A field keeps its text scrolled where it was when the focus leaves it, as the desktop's
// field does (the browser's scrolls back to the start): a click at the end of a long text,
// where the user last saw it, lands there.
function keepScrollOnLeaving(field) {
  let scrolled = 0;
  const note = () => {
    if (document.activeElement === field) {
      scrolled = field.scrollLeft;
    }
  };
  field.addEventListener("scroll", note);
  // The focus goes with a press or a key: the field's scroll just before it.
  for (const type of ["mousedown", "keydown", "touchstart"]) {
    window.addEventListener(type, note, true);
  }
  field.addEventListener("focusout", () => (field.scrollLeft = scrolled));
}

// An input method's commit in a text that runs right to left in part leaves the browser's
// field scrolled back to its start, the cursor out of view: once the browser has scrolled it,
// the field keeps the cursor in view, as the desktop's does.
function keepCursorInViewAfterCommits(field) {
  field.addEventListener("compositionend", () => requestAnimationFrame(() => keepCursorInView(field)));
}

// The field named `name` to the module: its key releases and its other text changes.
export function wireTextField(calculator, field, name) {
  field.addEventListener("keyup", (event) => keyReleased(calculator, event, name));
  wireDirection(field); // first: the others measure the text laid out as it now runs
  keepLoneBreaks(field); // before the listeners that note an edit under way: it makes its own
  wireTrueText(field);
  wireHistory(field);
  wireArrows(field);
  wireTextChanges(calculator, field, name);
  // After the others, which note the field as it is before the typing.
  typeAtTheCursor(field);
  backspaceOneCharacter(field);
  dropSelectionOnLeaving(field);
  keepScrollOnLeaving(field);
  keepCursorInViewAfterCommits(field);
}
