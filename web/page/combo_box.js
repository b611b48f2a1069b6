// Combo1: an editable field with a list of presets, the deduction standards. A choice from the
// list or a step with the arrow keys or the wheel goes to the module as Combo1's click.
import { contextMenuOpen } from "./context_menu.js";
import { holdsTheMouse } from "./popup.js";
import { layOutInItsDirection, wireTextField } from "./text_field.js";

class ComboBox {
  constructor(calculator) {
    this.calculator = calculator;
    this.field = document.getElementById("Combo1-field");
    this.list = document.getElementById("Combo1-list");
    this.options = [...this.list.children];
    this.presets = this.options.map((option) => option.textContent);
    // The list's current entry: the one the field shows at start. Typing leaves it; the end
    // of an edit (Return, leaving the field) makes a matching entry the current one, silently.
    this.current = Math.max(0, this.presets.indexOf(this.field.value));
    this.highlighted = this.current;
  }

  listChoice() {
    this.calculator.click("Combo1");
  }

  highlight(index) {
    this.highlighted = index;
    this.options.forEach((option, i) => option.setAttribute("aria-selected", String(i === index)));
  }

  openList() {
    this.highlight(this.current);
    this.list.hidden = false;
    this.field.setAttribute("aria-expanded", "true");
  }

  closeList() {
    this.list.hidden = true;
    this.field.setAttribute("aria-expanded", "false");
  }

  // The field shows the entry anew, the same text too: the cursor at its end, nothing
  // selected; the entry's text is in the field before Combo1 hears of it.
  show(index) {
    this.current = index;
    this.field.value = this.presets[index];
    layOutInItsDirection(this.field);
    const end = this.field.value.length;
    this.field.setSelectionRange(end, end);
    this.listChoice();
  }

  // A choice from the list, also of the entry already shown.
  choose(index) {
    this.closeList();
    this.show(index);
  }

  // The arrow keys and the wheel: one entry a step, a choice each, nothing past the ends.
  step(down) {
    const next = this.current + (down ? 1 : -1);
    if (next < 0 || next >= this.presets.length) {
      return;
    }
    this.show(next);
  }

  finishEdit() {
    const match = this.presets.indexOf(this.field.value);
    if (match >= 0) {
      this.current = match;
    }
  }

  // A key in the open list: the arrows move the highlight, Return chooses, Esc or F4 closes.
  listKey(event) {
    const down = event.key === "ArrowDown";
    if (down || event.key === "ArrowUp") {
      const next = this.highlighted + (down ? 1 : -1);
      this.highlight(Math.min(this.presets.length - 1, Math.max(0, next)));
    } else if (event.key === "Enter") {
      this.choose(this.highlighted);
    } else if (event.key === "Escape" || event.key === "F4") {
      this.closeList();
    } else {
      return false;
    }
    return true;
  }

  // A key in the field with the list closed: Alt+↓ or F4 opens it, the arrows and the page
  // keys step, Return ends the edit.
  fieldKey(event) {
    const down = event.key === "ArrowDown";
    const pageDown = event.key === "PageDown";
    if ((down && event.altKey) || event.key === "F4") {
      this.openList();
    } else if (down || pageDown || event.key === "ArrowUp" || event.key === "PageUp") {
      this.step(down || pageDown);
    } else {
      if (event.key === "Enter") {
        this.finishEdit();
      }
      return false;
    }
    return true;
  }

  keyDown(event) {
    if (this.list.hidden ? this.fieldKey(event) : this.listKey(event)) {
      event.preventDefault();
    }
  }
}

// The mouse on the combo box: the wheel moves the list only while Combo1 has the focus, and
// takes no focus; a press on the arrow opens the list and gives the field the focus.
function wirePointer(combo, frame) {
  const { field, list } = combo;
  frame.querySelector(".combo").addEventListener(
    "wheel",
    (event) => {
      // An open popup (the list, a field's menu) holds the wheel.
      if (document.activeElement !== field || event.deltaY === 0 || !list.hidden || contextMenuOpen()) {
        return;
      }
      event.preventDefault();
      combo.step(event.deltaY > 0);
    },
    { passive: false },
  );
  frame.querySelector(".combo-arrow").addEventListener("mousedown", (event) => {
    event.preventDefault();
    field.focus();
    if (list.hidden) {
      combo.openList();
    } else {
      combo.closeList();
    }
  });
  combo.options.forEach((option, index) => {
    option.addEventListener("mousedown", (event) => event.preventDefault());
    option.addEventListener("mouseenter", () => combo.highlight(index));
    option.addEventListener("click", () => combo.choose(index));
  });
  holdsTheMouse({
    isOpen: () => !list.hidden,
    holds: (target) => target.closest(".combo") !== null,
    close: () => combo.closeList(),
  });
}

export function wireDeduction(calculator, frame) {
  const combo = new ComboBox(calculator);
  combo.field.addEventListener("keydown", (event) => combo.keyDown(event));
  wireTextField(calculator, combo.field, "Combo1");
  combo.field.addEventListener("blur", () => {
    combo.closeList();
    combo.finishEdit();
  });
  wirePointer(combo, frame);
}
