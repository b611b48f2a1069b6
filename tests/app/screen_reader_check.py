"""What a screen reader finds in the running calculator, read through AT-SPI.

    screen_reader_check.py PROGRAM_PID CAPTION

Run by screen_reader_test.sh inside a private session bus with the AT-SPI bus started, while
the calculator runs on an X display of its own under LANG=zh_CN.UTF-8. It checks the
accessibility tree and its events as a screen reader meets them, typing with xdotool:
Combo1 is named by Label3 without its colon; the two result boxes are read-only; typing a
wage into the green box sends text-changed events for both result boxes with their new
texts; a message box's button is 确定; and F10, Down, Return choose 退出. Prints what fails
and exits 1, or exits 0.
"""

import subprocess
import sys
import threading
import time

import pyatspi

kComboName = "年减除费用标准"
kResultBoxes = ("全年个税", "全年税后收入")

failures = []


def fail(message):
    print(f"screen_reader_check: {message}", file=sys.stderr)
    failures.append(message)


def find_application(pid, timeout=20):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for application in pyatspi.Registry.getDesktop(0):
            try:
                if application is not None and application.get_process_id() == pid:
                    return application
            except Exception:
                pass
        time.sleep(0.2)
    return None


def descendants(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def named(root, role, name):
    return [node for node in descendants(root) if node.getRole() == role and node.name == name]


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "150", *names], check=True)


def wait_for(condition, timeout=10):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    return None


def main():
    pid, caption = int(sys.argv[1]), sys.argv[2]
    application = find_application(pid)
    if application is None:
        fail("the calculator does not appear in the accessibility tree")
        return 1
    frames = wait_for(lambda: named(application, pyatspi.ROLE_FRAME, caption))
    if not frames:
        fail(f"no frame named {caption}")
        return 1
    frame = frames[0]
    # The window manager's part: the window gets the keyboard focus, as a click on it gives it.
    # (With no window manager to confirm it, xdotool cannot tell when the focus has come.)
    windows = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(pid)],
                             capture_output=True, text=True, timeout=20).stdout.split()
    if not windows:
        fail("the calculator's window is not mapped")
        return 1
    subprocess.run(["xdotool", "windowfocus", windows[0]], timeout=20)
    time.sleep(0.5)

    combos = [node for node in descendants(frame) if node.getRole() == pyatspi.ROLE_COMBO_BOX]
    if len(combos) != 1:
        fail(f"{len(combos)} combo boxes in the window, not one")
    elif combos[0].name != kComboName:
        fail(f"Combo1 is named {combos[0].name!r}, not {kComboName!r}")

    boxes = {}
    for name in kResultBoxes:
        found = named(frame, pyatspi.ROLE_TEXT, name)
        if len(found) != 1:
            fail(f"{len(found)} text boxes named {name}")
            continue
        boxes[name] = found[0]
        states = found[0].getState()
        if not states.contains(pyatspi.STATE_READ_ONLY):
            fail(f"the result box {name} is not read-only")
        if states.contains(pyatspi.STATE_SENSITIVE):
            fail(f"the result box {name} takes input")

    # What the result boxes are told while a wage is typed into the green box.
    inserted = {name: [] for name in kResultBoxes}

    def on_text_changed(event):
        try:
            if event.type.startswith("object:text-changed:insert") and event.source.name in inserted:
                inserted[event.source.name].append(event.any_data)
        except Exception:
            pass

    def type_wage_then_stop():
        time.sleep(0.5)
        subprocess.run(["xdotool", "type", "--delay", "120", "36000"], check=True)
        wait_for(lambda: "36,000.00" in inserted["全年税后收入"], timeout=10)
        pyatspi.Registry.stop()

    pyatspi.Registry.registerEventListener(on_text_changed, "object:text-changed")
    threading.Thread(target=type_wage_then_stop, daemon=True).start()
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(on_text_changed, "object:text-changed")
    # Deduction 60000: no tax, and the whole wage after tax.
    for name, last in (("全年个税", "000.00"), ("全年税后收入", "36,000.00")):
        if not inserted[name]:
            fail(f"no text-changed event for {name} while a wage was typed")
        elif inserted[name][-1] != last:
            fail(f"the last text told for {name} is {inserted[name][-1]!r}, not {last!r}")
        elif name in boxes and boxes[name].queryText().getText(0, -1) != last:
            fail(f"{name} reads {boxes[name].queryText().getText(0, -1)!r}, not {last!r}")

    # A message box, from the keyboard: F10, over to 帮助, its first item; its button.
    keys("F10", "Right", "Down", "Return")
    buttons = wait_for(lambda: [node for node in descendants(application)
                                if node.getRole() == pyatspi.ROLE_PUSH_BUTTON
                                and node.name not in ("全年计税工资", "全年个税", "全年税后收入")])
    if not buttons:
        fail("no message box button appeared after F10, Right, Down, Return")

    elif [button.name for button in buttons] != ["确定"]:
        fail(f"the message box's buttons are {[button.name for button in buttons]}, not 确定")
    keys("Return")
    time.sleep(0.5)
    # The focus back to the window once the box has gone, as a window manager gives it back.
    subprocess.run(["xdotool", "windowfocus", windows[0]], timeout=20)
    time.sleep(0.3)
    keys("F10", "Down", "Return")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
