#pragma once

#include <string_view>

#include "window/calculator_form.h"
#include "window/form_layout.h"
#include "window/headless_platform.h"

namespace window {

// What a user does at the window, played on a headless platform: the toolkit's part of
// each action (focus, the text's change, which event follows) and then the form's handler.
// Once the window has closed, every action does nothing.
class HeadlessUser {
public:
    HeadlessUser(HeadlessPlatform& platform, CalculatorForm& form)
        : m_platform(platform), m_form(form) {}

    // Types `text` into `box` one character (code point) at a time, each followed by a key
    // release.
    void type(Control box, std::string_view text);
    // Replaces the box's whole text, as a paste over a selection, then one key release.
    void paste(Control box, std::string_view text);
    // Backspace `times` times: each removes the last character, if any, then a key release.
    void backspace(Control box, int times);
    // Releases a key that changes no text, such as an arrow key.
    void pressKeyWithoutText(Control box);
    // Chooses an entry of Combo1's list with the mouse.
    void choose(std::string_view preset);
    void click(Control button);
    void click(layout::MenuItem item);

private:
    // A click into a box; false when the window is gone or the box is disabled.
    bool clickInto(Control box);
    void keyUp(Control box);

    HeadlessPlatform& m_platform;
    CalculatorForm& m_form;
};

}  // namespace window
