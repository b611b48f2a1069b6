#!/usr/bin/env python3
"""A hostile writer of stories for the scenario players: from a seed, COUNT stories of what
a user might do at the calculator window, meant to find where two players disagree.

    story_generator.py --seed SEED --count COUNT --out FOLDER

writes FOLDER/story-SEED-NNNN.scenario, the same files for the same seed on every machine.
The stories use every command of the language, every key by its name with and without
modifiers (the context menu's own keys too), texts with control and invisible characters,
right-to-left letters, combining marks, Hangul jamo, joined emoji and flags, full-width
digits, huge and empty repeats and long lines, odd screens (some too small), message boxes
opened and dismissed each way, the menus, drops (into fields scrolled away from their ends
too), an input method's commits and the fields' context menus; and now and then a malformed
line or one that is not UTF-8, after which the story stops.

What the headless window does not model is left out, so that every disagreement found is a
fault of a player.
"""
import argparse
import os
import random

BOXES = ["Text1", "Text2", "Text3", "Combo1"]
PRESETS = ["0", "60000", "70500"]
BUTTONS = ["Command1", "Command2", "Command3"]
MENU_ITEMS = ["How", "about", "download"]
EDIT_ACTIONS = ["Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "SelectAll"]
NAMED_KEYS = ["Return", "Escape", "Space", "Tab", "shift+Tab", "Backspace", "Delete", "Home",
              "End", "Left", "Right", "Up", "Down", "PageUp", "PageDown", "Ctrl", "ctrl+a",
              "ctrl+c", "ctrl+v", "ctrl+x"]
# Keys that an open context menu takes for its own: the arrows and Tab move among its
# entries, Return chooses one, and the letters are its entries' access keys.
MENU_KEYS = ["Tab", "shift+Tab", "Up", "Down", "Return", "Home", "End", "PageUp", "PageDown",
             "u", "U", "r", "R", "t", "T", "c", "C", "p", "P"]

DIGITS = "0123456789"
FULL_WIDTH = ["@U+FF10@", "@U+FF11@", "@U+FF15@", "@U+FF19@", "０", "５", "９"]
INVISIBLE = ["@U+200B@", "@U+200C@", "@U+200D@", "@U+200E@", "@U+200F@", "@U+2028@",
             "@U+202A@", "@U+202B@", "@U+202C@", "@U+202D@", "@U+202E@", "@U+2060@",
             "@U+2066@", "@U+2067@", "@U+2068@", "@U+2069@", "@U+FEFF@", "@U+AD@"]
CONTROL = ["@U+0@", "@U+1@", "@U+7@", "@U+8@", "@U+9@", "@U+A@", "@U+D@", "@U+1B@",
           "@U+1F@", "@U+7F@", "@U+80@", "@U+85@", "@U+9F@"]
RIGHT_TO_LEFT = ["@U+5D0@", "@U+5D1@", "@U+627@", "@U+628@", "@U+7C8@", "@U+7CA@", "א", "ب",
                 "@U+661@", "@U+6F5@"]
COMBINING = ["@U+300@", "@U+301@", "@U+308@", "@U+64B@", "@U+5B4@", "@U+20DD@"]
# Grapheme clusters of more than one character: Hangul syllables written as jamo (and a
# syllable with a trailing jamo), emoji joined by zero-width joiners, with a skin tone or a
# variation selector, a keycap, flags made of regional indicators (and an odd one left over),
# a prepended mark before a digit, a consonant with a spacing vowel sign.
CLUSTERS = ["@U+1100@@U+1161@", "@U+1100@@U+1161@@U+11A8@", "@U+AC00@@U+11A8@", "한", "@U+1100@",
            "@U+11A8@", "👨@U+200D@👩@U+200D@👧", "❤@U+FE0F@@U+200D@🔥", "👍@U+1F3FD@",
            "1@U+FE0F@@U+20E3@", "@U+1F1E8@@U+1F1F3@", "@U+1F1E8@", "@U+1F1EF@@U+1F1F5@@U+1F1E8@",
            "@U+200D@😀", "@U+600@5", "@U+915@@U+93F@", "😀@U+E0041@"]
OTHER = [".", ",", "-", "+", "e", "E", " ", "万", "三", "元", "Ａ", "a", "x", "%", "@", "#",
         "\"", "\\", "𝟘", "😀", "@U+10FFFF@", "@U+FFFD@", "@U+3000@"]


class Story:
    def __init__(self, rng):
        self.rng = rng
        self.lines = []
        # Whether a context menu may be open: after a `menu` line whose entry may not have
        # been offered, until a click, a right click or Escape closes it. Keys then are more
        # often the menu's own.
        self.maybe_menu_open = False

    def pick(self, items):
        return self.rng.choice(items)

    def chance(self, p):
        return self.rng.random() < p

    def character(self):
        kind = self.rng.random()
        if kind < 0.45:
            return self.pick(DIGITS)
        if kind < 0.55:
            return self.pick(FULL_WIDTH)
        if kind < 0.63:
            return self.pick(INVISIBLE)
        if kind < 0.70:
            return self.pick(CONTROL)
        if kind < 0.78:
            return self.pick(RIGHT_TO_LEFT)
        if kind < 0.85:
            return self.pick(DIGITS) + self.pick(COMBINING)
        if kind < 0.90:
            return self.pick(CLUSTERS)
        return self.pick(OTHER)

    def text(self, box="Text1", typed=False):
        """A text for BOX; one that is `typed` is typed a key at a time, and so kept short
        (a player of the real window takes a while over each key)."""
        shape = self.rng.random()
        if shape < 0.05:
            return ""
        if shape < 0.10:
            count = self.pick([0, 1, 2, 100, 1000] if typed else [0, 1, 2, 1000, 100000, 250000])
            return "@repeat %d %s@" % (count, self.pick(["9", "1", "0", "12", "９", " ", "@U+200F@"]))
        if shape < 0.13:
            return "@repeat %d @" % self.rng.randrange(0, 5)
        if shape < 0.16:
            return "".join(self.pick(DIGITS) for _ in range(self.rng.randrange(100, 1000)))
        if shape < 0.35:
            return "".join(self.pick(DIGITS) for _ in range(self.rng.randrange(1, 9)))
        return "".join(self.character() for _ in range(self.rng.randrange(1, 7)))

    def key(self):
        if self.chance(0.55):
            name = self.pick(NAMED_KEYS)
        else:
            name = self.pick(list(DIGITS) + ["a", "o", "O", "u", "t", "x", "5", "万", "５",
                                             "-", ".", "ب"])
        if self.maybe_menu_open and self.chance(0.5):
            name = self.pick(MENU_KEYS)
        if name == "Escape":
            self.maybe_menu_open = False
        return name

    def clicked(self):
        self.maybe_menu_open = False

    def command(self):
        box = self.pick(BOXES)
        roll = self.rng.random()
        if roll < 0.12:
            self.clicked()
            return "type %s %s" % (box, self.text(box, typed=True))
        if roll < 0.20:
            self.clicked()
            return "set %s %s" % (box, self.text(box))
        if roll < 0.25:
            self.clicked()
            return "paste %s %s" % (box, self.text(box))
        if roll < 0.29:
            self.clicked()
            return "backspace %s %s" % (box, self.pick(["", "0", "1", "3", "40", "300"]))
        if roll < 0.31:
            self.clicked()
            return "%s %s" % (self.pick(["key", "enter", "focus"]), box)
        if roll < 0.34:
            return "tab"
        if roll < 0.39:
            self.clicked()
            return "choose %s" % self.pick(PRESETS)
        if roll < 0.42:
            self.clicked()
            return "%s Combo1 %s" % (self.pick(["arrow", "wheel"]), self.pick(["up", "down"]))
        if roll < 0.48:
            self.clicked()
            return "click %s" % self.pick(BUTTONS)
        if roll < 0.53:
            return self.message_box()
        if roll < 0.66:
            which = self.pick(["press", "press", "press", "down", "up"])
            return "%s %s" % (which, self.key())
        if roll < 0.74:
            action = self.pick(EDIT_ACTIONS)
            self.clicked()
            self.maybe_menu_open = True
            if action == "Paste" and self.chance(0.7):
                return "menu %s Paste %s" % (box, self.text(box))
            return "menu %s %s" % (box, action)
        if roll < 0.80:
            self.clicked()
            return "commit %s %s" % (box, self.text(box))
        if roll < 0.86:
            return "drop %s %s" % (box, self.text(box))
        if roll < 0.87:
            return "close"
        if roll < 0.89:
            return "expect %s %s" % (self.pick(BOXES + ["focus", "values.gain", "closed"]),
                                     self.text())
        return "print"

    def message_box(self):
        """A help item's box, left open or dismissed each way there is."""
        self.clicked()
        item = self.pick(MENU_ITEMS)
        if self.chance(0.3):
            return "click %s" % item
        self.lines.append("open %s" % item)
        if self.chance(0.2):
            self.lines.append("print")
        return self.pick(["press Escape", "press Return", "click OK", "close message",
                          "press o", "press O", "down Space\nup Space", "down Return\nup Return",
                          "press Space", "press 5", "close", "print"])

    def screen(self):
        """The first line: a screen, odd or too small, or none."""
        roll = self.rng.random()
        if roll < 0.6:
            return []
        if roll < 0.65:
            width, height = self.rng.randrange(0, 3000), self.rng.randrange(0, 9000)
        elif roll < 0.85:
            width = 15 * self.rng.randrange(200, 3000)
            height = 15 * self.rng.randrange(200, 2000)
        else:
            width = self.rng.randrange(3000, 45000) + self.pick([0, 0.5, 0.25])
            height = self.rng.randrange(3000, 30000) + self.pick([0, 0.5])
        lines = ["# args: --screen %s %s" % (width, height)]
        if width % 15 or height % 15:
            lines.append("# real window differs in placed: its offscreen screen is made of "
                         "whole pixels of 15 twips")
        return lines

    def write(self):
        self.lines.extend(self.screen())
        for _ in range(self.rng.randrange(1, 14)):
            self.lines.append(self.command())
        self.lines.append("print")
        text = "\n".join(self.lines) + "\n"
        data = text.encode("utf-8")
        roll = self.rng.random()
        if roll < 0.03:
            # A line that is not UTF-8: the story stops there.
            at = data.rfind(b"\n", 0, len(data) - 1)
            data = data[:at + 1] + self.pick([b"type Text1 \xff5\n", b"set Text1 \xc3\n",
                                              b"type Text1 \xed\xa0\x80\n"]) + data[at + 1:]
        elif roll < 0.06:
            data += self.pick([b"type Text1 @U+D800@\n", b"press Hyper\n", b"choose 1\n",
                               b"menu Text1 Undo\n", b"type Text4 5\n", b"print now\n",
                               b"type Text1 @repeat 99999999999 9@\n"]) + b"print\n"
        elif roll < 0.08:
            data = data.replace(b"\n", b"\r\n")
        return data


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--seed", type=int, required=True)
    parser.add_argument("--count", type=int, required=True)
    parser.add_argument("--out", required=True)
    arguments = parser.parse_args()
    os.makedirs(arguments.out, exist_ok=True)
    for number in range(arguments.count):
        rng = random.Random("%d/%d" % (arguments.seed, number))
        path = os.path.join(arguments.out, "story-%d-%04d.scenario" % (arguments.seed, number))
        with open(path, "wb") as story:
            story.write(Story(rng).write())


main()
