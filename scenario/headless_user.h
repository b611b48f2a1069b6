#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "scenario/headless_platform.h"
#include "scenario/user.h"
#include "window/calculator_form.h"
#include "window/form_layout.h"

namespace scenario {

// The user's primitive actions played on a headless platform, with a model of what the
// toolkit does with each: the focus, the text fields' cursor and selection, the clipboard,
// Combo1's list, the menus, the modal message box and which key presses the main window has
// seen; then the form's handlers, through the same mapping from a control's event to its
// handler that the real window uses. Once the window has closed, every action does nothing.
//
// The arrows and Delete move over a character and the marks that combine with it at once
// (Backspace takes one character), in the text's own order, which in a text that runs right
// to left (its first strong character is one) is the way the arrow points on the screen. The
// clusters of Hangul syllables, emoji sequences and regional indicators are not modelled.
// An open popup holds the keyboard, and a click anywhere while it is open only closes it.
class HeadlessUser final : public User {
public:
    HeadlessUser(HeadlessPlatform& platform, window::CalculatorForm& form)
        : m_platform(platform), m_form(form) {}

    void press(const KeyStroke& key) override;
    void release(const KeyStroke& key) override;
    void commit(std::string_view text) override;
    void click(const Spot& spot) override;
    void tripleClick(const Spot& spot) override;
    void rightClick(const Spot& spot) override;
    void wheel(const Spot& spot, Way way) override;
    void drop(const Spot& spot, std::string_view text) override;
    void setClipboard(std::string_view text) override;
    void closeFrame(Frame frame) override;
    WindowState state() override;

private:
    // A text field's cursor and selection, in bytes of its UTF-8 text, and the text they were
    // set on: where the program has set another text since, the cursor stands at its end.
    struct Field {
        std::string text;
        std::size_t cursor = 0;
        std::size_t anchor = 0;  // the other end of the selection; equal to cursor for none
    };
    enum class Popup { None, List, Menu, Context };

    bool isField(Control control) const;
    bool enabled(Control control) const;
    Field& field(Control control);
    // The focus moves; leaving Combo1 finishes its editing. Tab selects the whole text of
    // the field it lands in.
    void moveFocus(Control control);
    void tabFrom(bool backwards);
    // Editing of Combo1's field ends (focus out, Return): a text equal to a list entry
    // makes that entry the current one, and raises nothing.
    void finishDeductionEdit();
    // Moves the list's current entry one step, as the arrow keys and the wheel do: a list
    // choice when there is an entry to move to.
    void stepListEntry(Way way);
    // The field's text with its selection (or at its cursor) replaced by `text`.
    void insert(Control control, std::string_view text);
    void removeSelection(Control control);
    void keyPress(Control control, const KeyStroke& key);
    // A change of a field's text that no key release follows runs what a release would.
    void changedWithoutKey(Control control, const std::string& before);
    // Whether the context menu's entry is enabled: cut, copy and delete with a selection,
    // paste with text on the clipboard, select all where not all of a text is selected.
    // (Undo and redo, whose history is not modelled, are never chosen.)
    bool offers(Control control, EditAction action);
    void runEditAction(Control control, EditAction action);

    HeadlessPlatform& m_platform;
    window::CalculatorForm& m_form;
    std::array<Field, 4> m_fields;  // Text1, Text2, Text3, Combo1
    std::string m_clipboard;
    // The keys pressed in the main window and not yet released there: a release in the
    // window counts only for one of them.
    std::set<std::pair<Key, std::string>> m_pressed;
    std::optional<Control> m_buttonDown;  // a push button held down by Space
    bool m_okDown = false;                // the message box's OK held down by Space
    Popup m_popup = Popup::None;
    std::size_t m_openMenu = 0;  // for Popup::Menu: the item whose menu is open
    // The list entry Combo1 holds as current: the one its field shows at start.
    std::size_t m_listEntry = 1;
};

}  // namespace scenario
