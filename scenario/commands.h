#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "scenario/user.h"
#include "window/form_layout.h"
#include "window/window_platform.h"

namespace scenario {

// The commands of the language that stand for more than one primitive action, each written
// once over `User`. A command into a control that is disabled, or after the window has
// closed, does nothing.
class Commands {
public:
    explicit Commands(User& user) : m_user(user) {}

    // Clicks into BOX at the end of its text, then types TEXT a character at a time, each
    // a key press and release; a control character inserts nothing, its release still comes.
    void type(window::Control box, std::string_view text);
    // Clicks into BOX, selects its whole text with a triple click and pastes TEXT over it
    // with Ctrl+V: the key releases of V and Ctrl.
    void set(window::Control box, std::string_view text);
    // Clicks into BOX at the end of its text and pastes TEXT there with Ctrl+V.
    void paste(window::Control box, std::string_view text);
    // Clicks into BOX and presses Backspace `times` times, a release each.
    void backspace(window::Control box, std::uint64_t times);
    // Clicks into BOX and presses and releases a key that changes no text (the right arrow,
    // at the end of the text already).
    void key(window::Control box);
    // Opens Combo1's list with the mouse and clicks the entry `preset`.
    void choose(std::size_t preset);
    void click(window::Control button);
    // Opens the item's menu in the menu bar with the mouse and clicks the item; a message
    // box that it opens is dismissed with Return when `dismiss` holds, left open otherwise.
    void click(window::layout::MenuItem item, bool dismiss);
    // A key pressed and released where the focus is: the release comes where the focus is
    // then.
    void stroke(const KeyStroke& key);
    // A mouse click into a text box or Combo1's field: the focus moves, no key.
    void focus(window::Control box);
    // The mouse wheel over Combo1's field, one step.
    void wheel(Way way);
    // Clicks into Combo1's field and presses and releases the arrow key.
    void arrow(Way way);
    // Clicks into BOX and presses and releases Return.
    void enter(window::Control box);
    // Right-clicks BOX, which leaves its cursor and selection as they were, and chooses
    // ACTION from its context menu, with TEXT put on the clipboard first where given.
    void edit(window::Control box, EditAction action, std::optional<std::string_view> text);
    // Clicks into BOX at the end of its text and an input method commits TEXT there.
    void commit(window::Control box, std::string_view text);
    // TEXT dragged from elsewhere and dropped at the end of BOX's text.
    void drop(window::Control box, std::string_view text);

    User& user() { return m_user; }

private:
    // A click at the end of BOX's text; false when the window is gone or the box disabled.
    bool clickInto(window::Control box);
    void withCtrl(const KeyStroke& key);

    User& m_user;
};

// Backspace pressed past the start of the text changes nothing more, and a key release on
// an unchanged text shows what the one before it showed: so of `times` presses on a text of
// `characters` characters, only this many need playing.
std::uint64_t backspacesThatCount(std::uint64_t times, std::size_t characters);

}  // namespace scenario
