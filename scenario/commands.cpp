/*
 * Plays each command as a run of primitive actions on the User: clicks, key presses and releases,
 * clipboard changes. Most commands aimed at a box start with clickInto, whose false result ends
 * them before anything is played. Nothing is remembered here between calls, so the focus, the
 * clipboard and an open popup carry over from one command to the next.
 */
#include "scenario/commands.h"

#include <algorithm>

#include "scenario/text.h"

namespace scenario {

namespace layout = window::layout;

std::uint64_t backspacesThatCount(std::uint64_t times, std::size_t characters) {
    // The one press beyond the text is kept for its key release: 100 presses on 4 characters
    // become 5, and on an empty text 1, while 3 stay 3. Widening before the addition keeps the sum
    // from wrapping where size_t is 32 bits.
    return std::min<std::uint64_t>(times, std::uint64_t{characters} + 1);
}

bool Commands::clickInto(Control box) {
    const WindowState state = m_user.state();
    if (state.closed) {
        return false;
    }
    // Combo1 is tested first because its text is held apart from `boxes`. Any other control's
    // number serves directly as the index, so callers may pass only text boxes.
    if (box != Control::Combo1 && !state.boxes[static_cast<std::size_t>(box)].enabled) {
        return false;
    }
    m_user.click(Spot{Spot::Kind::EndOfText, box});
    return true;
}

// The key must carry kCtrl itself: HeadlessUser::keyPress looks at the stroke's modifiers, not at
// whether Ctrl is down.
void Commands::withCtrl(const KeyStroke& key) {
    const KeyStroke ctrl{Key::Ctrl, kCtrl, {}};
    m_user.press(ctrl);
    m_user.press(key);
    m_user.release(key);
    m_user.release(KeyStroke{Key::Ctrl, kNoModifier, {}});
}

void Commands::type(Control box, std::string_view text) {
    if (!clickInto(box)) {
        return;
    }
    while (!text.empty()) {
        // A space is typed with the space bar, which a button takes for a press too.
        const std::string_view character = text.substr(0, characterLength(text));
        const KeyStroke key{character == " " ? Key::Space : Key::Character, kNoModifier,
                            std::string(character)};
        m_user.press(key);
        m_user.release(key);
        text.remove_prefix(key.text.size());
    }
}

void Commands::set(Control box, std::string_view text) {
    if (!clickInto(box)) {
        return;
    }
    // With the whole text selected, an empty TEXT clears the box: HeadlessUser lets Ctrl+V through
    // on an empty clipboard when there is a selection to replace.
    m_user.tripleClick(Spot{Spot::Kind::TopOfField, box});
    m_user.setClipboard(text);
    withCtrl(KeyStroke{Key::Character, kCtrl, "v"});
}

void Commands::paste(Control box, std::string_view text) {
    if (!clickInto(box)) {
        return;
    }
    m_user.setClipboard(text);
    withCtrl(KeyStroke{Key::Character, kCtrl, "v"});
}

void Commands::backspace(Control box, std::uint64_t times) {
    if (!clickInto(box)) {
        return;
    }
    const WindowState state = m_user.state();
    const std::string& text =
        box == Control::Combo1 ? state.combo1 : state.boxes[static_cast<std::size_t>(box)].text;
    const KeyStroke key{Key::Backspace, kNoModifier, {}};
    for (std::uint64_t i = backspacesThatCount(times, characterCount(text)); i > 0; --i) {
        m_user.press(key);
        m_user.release(key);
    }
}

void Commands::key(Control box) {
    if (clickInto(box)) {
        stroke(KeyStroke{Key::Right, kNoModifier, {}});
    }
}

void Commands::choose(std::size_t preset) {
    if (m_user.state().closed) {
        return;
    }
    // The list must be open before an entry can be clicked. With another popup open already,
    // HeadlessUser only closes that one on the first click and throws Unreachable on the second.
    m_user.click(Spot{Spot::Kind::ListArrow, Control::Combo1});
    m_user.click(Spot{Spot::Kind::ListEntry, Control::Combo1, preset});
}

void Commands::click(Control button) {
    if (!m_user.state().closed) {
        m_user.click(Spot{Spot::Kind::Button, button});
    }
}

void Commands::click(layout::MenuItem item, bool dismiss) {
    if (m_user.state().closed) {
        return;
    }
    const auto index = static_cast<std::size_t>(item);
    // Any item's index names its menu, so the same number serves for the title and the item.
    m_user.click(Spot{Spot::Kind::MenuTitle, Control::Text1, index});
    m_user.click(Spot{Spot::Kind::MenuItem, Control::Text1, index});
    if (dismiss && m_user.state().open) {
        // Return closes the box as it goes down; it comes up in the main window.
        stroke(KeyStroke{Key::Return, kNoModifier, {}});
    }
}

void Commands::stroke(const KeyStroke& key) {
    if (m_user.state().closed) {
        return;
    }
    // A lone Ctrl stroke may carry kCtrl too; through withCtrl it would go down and come up twice.
    if ((key.modifiers & kCtrl) != 0 && key.key != Key::Ctrl) {
        withCtrl(key);
        return;
    }
    m_user.press(key);
    m_user.release(key);
}

void Commands::focus(Control box) {
    clickInto(box);
}

void Commands::wheel(Way way) {
    if (!m_user.state().closed) {
        m_user.wheel(Spot{Spot::Kind::EndOfText, Control::Combo1}, way);
    }
}

void Commands::arrow(Way way) {
    if (clickInto(Control::Combo1)) {
        stroke(KeyStroke{way == Way::Up ? Key::Up : Key::Down, kNoModifier, {}});
    }
}

void Commands::enter(Control box) {
    if (clickInto(box)) {
        stroke(KeyStroke{Key::Return, kNoModifier, {}});
    }
}

void Commands::edit(Control box, EditAction action, std::optional<std::string_view> text) {
    // Checked here without clickInto, whose click would drop the selection that the action works
    // on.
    const WindowState state = m_user.state();
    if (state.closed ||
        (box != Control::Combo1 && !state.boxes[static_cast<std::size_t>(box)].enabled)) {
        return;
    }
    if (text) {
        m_user.setClipboard(*text);
    }
    // The right button moves the focus but leaves the cursor and the selection as they were.
    m_user.rightClick(Spot{Spot::Kind::EndOfText, box});
    m_user.click(Spot{Spot::Kind::ContextItem, box, static_cast<std::size_t>(action)});
}

void Commands::commit(Control box, std::string_view text) {
    if (clickInto(box)) {
        m_user.commit(text);
    }
}

// No click comes first, so the focus stays where it was.
void Commands::drop(Control box, std::string_view text) {
    const WindowState state = m_user.state();
    if (!state.closed &&
        (box == Control::Combo1 || state.boxes[static_cast<std::size_t>(box)].enabled)) {
        m_user.drop(Spot{Spot::Kind::EndOfText, box}, text);
    }
}

}  // namespace scenario
