// What a screen reader hears of the window beyond its controls' names: the new results, told
// once in a polite live region when typing pauses (not once a key); which of the direction
// buttons is pressed (the one whose box takes the input); and the boxes that show results as
// read-only text. The results are told in the words of the buttons that name their boxes.

// How long the input rests before its results are told, in milliseconds.
export const kAnnouncePause = 500;

const kBoxes = ["Text1", "Text2", "Text3"];
const kButtons = ["Command1", "Command2", "Command3"];

export function wireScreenReader(frame) {
  const announcer = document.getElementById("announcer");
  const boxes = kBoxes.map((name) => document.getElementById(name));
  const buttons = kButtons.map((name) => document.getElementById(name));

  // The boxes that show results (the disabled ones), each with its name: "全年个税 1,080.00".
  const results = () =>
    boxes
      .filter((box) => box.disabled && box.value !== "")
      .map((box) => `${box.getAttribute("aria-label")} ${box.value}`)
      .join("，");

  // The direction: the button of the box that takes the input is pressed; the other boxes
  // read as read-only.
  const showDirection = () => {
    boxes.forEach((box, index) => {
      buttons[index].setAttribute("aria-pressed", String(!box.disabled));
      box.setAttribute("aria-readonly", String(box.disabled));
    });
  };
  showDirection();
  const watch = new MutationObserver(showDirection);
  boxes.forEach((box) => watch.observe(box, { attributes: true, attributeFilter: ["disabled"] }));

  // Each change of the input starts the pause again; once it has lasted, results that differ
  // from the ones last told are told.
  let told = results();
  let timer = 0;
  const changed = () => {
    clearTimeout(timer);
    timer = setTimeout(() => {
      const now = results();
      if (now !== told && now !== "") {
        announcer.textContent = now;
      }
      told = now;
    }, kAnnouncePause);
  };
  for (const type of ["keyup", "input", "click", "wheel"]) {
    frame.addEventListener(type, changed, { passive: true });
  }
}
