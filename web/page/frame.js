// The window system's part: the frame around the window (its title bar, its buttons, its
// closing, its place on the page's screen), the focus and Tab, and a touch screen's ways.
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
  // Minimized, the window keeps which control had its focus, and gives it back when it is
  // brought back, as a desktop window does.
  let focusBeforeMinimize = null;
  document.getElementById("minimize").addEventListener("click", () => {
    const minimized = !frame.classList.contains("minimized");
    if (minimized) {
      focusBeforeMinimize = frame.contains(document.activeElement) ? document.activeElement : null;
    }
    frame.classList.toggle("minimized", minimized);
    if (!minimized && focusBeforeMinimize?.isConnected && !focusBeforeMinimize.disabled) {
      focusBeforeMinimize.focus({ preventScroll: true });
    }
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
      showAt(start.left + moved.clientX - start.x, start.top + moved.clientY - start.y, true);
      // The window is where the user put it: that is its place now.
      frame.dataset.placedLeft = String(frame.offsetLeft * kTwipsPerPixel);
      frame.dataset.placedTop = String(frame.offsetTop * kTwipsPerPixel);
    };
    const end = () => {
      titleBar.removeEventListener("pointermove", move);
      titleBar.removeEventListener("pointerup", end);
      titleBar.removeEventListener("pointercancel", end);
    };
    titleBar.addEventListener("pointermove", move);
    titleBar.addEventListener("pointerup", end);
    titleBar.addEventListener("pointercancel", end);
  });
}

// ---- The window on the page's screen -------------------------------------------------------
//
// The page is the window's screen, and Load has put the window on it. Where the viewport is
// narrower or lower than the window, the page shows the whole window scaled down to fit, with
// the same layout and faces, so that it is never cut off and every control stays in reach; it
// is never scaled up. The page never scrolls. When the viewport changes (a resize, a zoom, a
// phone turned) the window is placed again, centred; wherever it is put, also by a drag of
// its title bar, enough of the title bar stays in view to drag it by. Load's place stays the
// window's place in `data-placed-left` and `data-placed-top`, in twips, until the user drags
// the window: showing it scaled and moved into view is the screen's doing, not a move.

const kTwipsPerPixel = 15;
// Of a title bar dragged towards an edge, this many CSS pixels stay in view: its two buttons
// and room enough beside them to take it by.
const kTitleKept = 120;
let scale = 1;
let fullHeight = 0; // the frame's height before it was minimized

// The viewport the window is shown in, in CSS pixels: the page's own, without the part a
// pinch zoom hides (a zoomed-in reader pans to the window; it is not moved).
function viewport() {
  return { width: document.documentElement.clientWidth, height: document.documentElement.clientHeight };
}

// The frame's size at its own scale; a minimized frame is scaled as the whole window was.
function frameSize() {
  if (!frame.classList.contains("minimized")) {
    fullHeight = frame.offsetHeight;
  }
  return { width: frame.offsetWidth, height: fullHeight || frame.offsetHeight };
}

// Shows the frame with its top-left corner at (left, top) CSS pixels, on whole pixels, at the
// current scale; where that is out of view the place nearest it that is in view. A place
// given by a drag may leave part of the window out; any other keeps all of it in.
function showAt(left, top, dragged) {
  const view = viewport();
  const size = frameSize();
  const width = size.width * scale;
  const height = size.height * scale;
  const titleBar = document.getElementById("title-bar");
  const title = (frame.clientTop + titleBar.offsetTop + titleBar.offsetHeight) * scale;
  const kept = Math.min(width, kTitleKept);
  const range = dragged
    ? { left: [kept - width, view.width - kept], top: [0, view.height - title] }
    : { left: [0, view.width - width], top: [0, view.height - height] };
  const clamp = (value, [low, high]) => Math.max(Math.ceil(low), Math.min(Math.round(value), Math.floor(high)));
  frame.style.left = `${clamp(left, range.left)}px`;
  frame.style.top = `${clamp(top, range.top)}px`;
}

// The scale at which the whole window fits the viewport, at most its own.
function fittingScale() {
  const view = viewport();
  const size = frameSize();
  return Math.min(1, view.width / size.width, view.height / size.height);
}

function setScale(value) {
  scale = value;
  frame.style.transform = scale < 1 ? `scale(${scale})` : "";
}

// The window as Load placed it, scaled down and moved into view where it does not fit there.
function fitFrame() {
  setScale(fittingScale());
  const view = viewport();
  const size = frameSize();
  const fits =
    scale === 1 &&
    frame.offsetLeft >= 0 &&
    frame.offsetTop >= 0 &&
    frame.offsetLeft + size.width <= view.width &&
    frame.offsetTop + size.height <= view.height;
  if (!fits) {
    centreFrame();
  }
}

// The window placed again, centred in the viewport, after the viewport has changed.
function centreFrame() {
  setScale(fittingScale());
  const view = viewport();
  const size = frameSize();
  showAt((view.width - size.width * scale) / 2, (view.height - size.height * scale) / 2, false);
}

export function wireScreen() {
  // A resize, a zoom of the browser (fewer, larger CSS pixels) and a phone turned all change
  // the viewport; one placement a frame, however many come before it is drawn.
  let pending = false;
  const placeAgain = () => {
    if (!pending) {
      pending = true;
      requestAnimationFrame(() => {
        pending = false;
        if (frame.isConnected) {
          centreFrame();
        }
      });
    }
  };
  window.addEventListener("resize", placeAgain);
  screen.orientation?.addEventListener("change", placeAgain);
  // Nothing scrolls the page: were anything to (the focus going to a control, say), it goes
  // back, so that what is drawn is where the window is.
  window.addEventListener("scroll", () => {
    if (scrollX !== 0 || scrollY !== 0) {
      scrollTo(0, 0);
    }
  });
  fitFrame();
}

// ---- A touch screen ------------------------------------------------------------------------
//
// A tap is a click (the browser's own mouse events after it); a finger held still on a text
// field is what the right button is: the field's own menu opens there, and the finger lifted
// does nothing more. A field brings up the keyboard with digits, and still takes every text.

const kLongPressMs = 500;
const kTouchSlop = 10; // CSS pixels a finger may wander and still be held still

export function wireTouch(fields) {
  for (const field of fields) {
    field.inputMode = "decimal";
  }
  let held = null; // the finger down on a field: where, and its timer
  let longPressed = false; // the finger now down has opened the field's menu
  const letGo = () => {
    if (held) {
      clearTimeout(held.timer);
      held = null;
    }
  };
  document.addEventListener(
    "pointerdown",
    (event) => {
      letGo();
      longPressed = false;
      const field = event.target instanceof Element ? fields.find((f) => f === event.target) : undefined;
      if (event.pointerType !== "touch" || !field || field.disabled || !event.isPrimary) {
        return;
      }
      const at = { x: event.clientX, y: event.clientY };
      held = {
        at,
        timer: setTimeout(() => {
          held = null;
          longPressed = true;
          // The field takes the focus, as a right button's press gives it, and gets the
          // request for its menu that a right click makes.
          if (document.activeElement !== field) {
            field.focus({ preventScroll: true });
          }
          field.dispatchEvent(
            new MouseEvent("contextmenu", { bubbles: true, cancelable: true, button: 2, clientX: at.x, clientY: at.y }),
          );
        }, kLongPressMs),
      };
    },
    true,
  );
  document.addEventListener(
    "pointermove",
    (event) => {
      if (held && Math.hypot(event.clientX - held.at.x, event.clientY - held.at.y) > kTouchSlop) {
        letGo();
      }
    },
    true,
  );
  document.addEventListener("pointerup", letGo, true);
  document.addEventListener("pointercancel", letGo, true);
  // The finger that opened the menu is lifted: no tap, no mouse events, no click after it.
  document.addEventListener(
    "touchend",
    (event) => {
      if (longPressed) {
        longPressed = false;
        event.preventDefault();
      }
    },
    { capture: true, passive: false },
  );
}
