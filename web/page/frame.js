// The window system's part: the frame around the window (its title bar, its buttons, its
// closing), the focus and Tab.
export const frame = document.getElementById("frame");
const notice = document.getElementById("notice");

const kClosed = "计算器已关闭。要重新开始，请刷新本页（按 F5 键），或按下面的按钮。";

// The frame goes, and the page says how to start again.
export function removeFrame() {
  frame.remove();
  notice.textContent = kClosed;
  const again = document.createElement("button");
  again.type = "button";
  again.className = "button again";
  again.textContent = "重新开始";
  again.addEventListener("click", () => location.reload());
  notice.append(" ", again);
  notice.hidden = false;
}

// The controls that Tab visits, in the order of their tab indexes, enabled ones only.
function tabOrder() {
  return [...frame.querySelectorAll("#client [tabindex]")]
    .filter((element) => element.tabIndex > 0)
    .sort((a, b) => a.tabIndex - b.tabIndex);
}

export function moveTab(backwards) {
  const order = tabOrder();
  const count = order.length;
  const at = order.indexOf(document.activeElement);
  let index = at < 0 ? (backwards ? 0 : count - 1) : at;
  for (let step = 0; step < count; ++step) {
    index = (index + (backwards ? count - 1 : 1)) % count;
    if (!order[index].disabled) {
      break;
    }
  }
  order[index].focus();
  if (order[index] instanceof HTMLInputElement) {
    order[index].select(); // a field reached by Tab has its whole text selected
  }
}

// Tab and Shift+Tab go round the window's controls. A click on what takes no focus (a label,
// a disabled box, the window's background, the page around it) leaves the focus where it is,
// as on the desktop, so that what the user types next still goes into the box that had it.
// The frame's own border is left alone: it resizes the frame.
export function wireFocus() {
  frame.addEventListener("keydown", (event) => {
    if (event.key === "Tab" && !event.ctrlKey && !event.altKey) {
      event.preventDefault();
      moveTab(event.shiftKey);
    }
  });
  document.addEventListener("mousedown", (event) => {
    const target = event.target;
    if (target === frame || !(target instanceof Element)) {
      return;
    }
    if (!target.closest("input:enabled, button:enabled, .notice")) {
      event.preventDefault();
    }
  });
  // Label3 names Combo1 but, as on the desktop, a click on it does not move the focus there.
  document.getElementById("Label3").addEventListener("click", (event) => event.preventDefault());
}

// The title bar's buttons and the title bar itself, which moves the frame as a window manager
// does. The close box closes the window, as quit does: the module is told first, so that
// nothing of the window's runs after it.
export function wireFrame(calculator) {
  for (const button of frame.querySelectorAll(".frame-button")) {
    button.addEventListener("mousedown", (event) => event.preventDefault());
  }
  document.getElementById("close").addEventListener("click", () => calculator.closeWindow());
  document.getElementById("minimize").addEventListener("click", () => {
    frame.classList.toggle("minimized");
  });
  const titleBar = document.getElementById("title-bar");
  titleBar.addEventListener("pointerdown", (event) => {
    if (event.button !== 0 || event.target.closest(".frame-button")) {
      return;
    }
    event.preventDefault();
    const start = { x: event.clientX, y: event.clientY, left: frame.offsetLeft, top: frame.offsetTop };
    titleBar.setPointerCapture(event.pointerId);
    const move = (moved) => {
      frame.style.left = `${start.left + moved.clientX - start.x}px`;
      frame.style.top = `${start.top + moved.clientY - start.y}px`;
    };
    const end = () => {
      titleBar.removeEventListener("pointermove", move);
      titleBar.removeEventListener("pointerup", end);
    };
    titleBar.addEventListener("pointermove", move);
    titleBar.addEventListener("pointerup", end);
  });
}
