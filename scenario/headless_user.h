#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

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
// The arrows and Delete move over a grapheme cluster at once (a character and the marks that
// combine with it, a Hangul syllable's jamo, joined emoji, a flag's regional indicators;
// Backspace takes one character), in the text's own order, which in a text that runs right
// to left (its first strong character is one) is the way the arrow points on the screen.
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
    void middleClick(const Spot& spot) override;
    void wheel(const Spot& spot, Way way) override;
    void drop(const Spot& spot, std::string_view text) override;
    void setClipboard(std::string_view text) override;
    void closeFrame(Frame frame) override;
    WindowState state() override;

private:
    // A text field's cursor and selection, in bytes of its UTF-8 text, and the text they were
    // set on: where the program has set another text since, the cursor stands at its end.
    // One step of a field's undo history: the text one edit inserted or removed at `at` (by
    // Backspace, by Delete, or with a selection), the selection as it was before a selection
    // was removed, or the mark between two separate edits. The text field keeps a step for
    // each character; a step here holds all the characters of one edit, which stand next to
    // each other and are of one kind, and which undo and redo therefore always take together:
    // its memory is that of its text.
    struct Step {
        enum class Kind {
            Separator,
            Insert,
            Remove,
            Delete,
            RemoveSelection,
            DeleteSelection,
            SetSelection,
        };
        Kind kind;
        std::size_t at;    // the place of the text's first character, or the cursor's
        std::string text;  // the text inserted or removed
        std::size_t selectionStart = 0;
        std::size_t selectionEnd = 0;
    };
    struct Field {
        std::string text;
        std::size_t cursor = 0;
        std::size_t anchor = 0;  // the other end of the selection; equal to cursor for none
        // The undo history: the steps done are those before `undone`; the next edit starts a
        // new group of steps where `separate` holds (the cursor moved, a paste, an undo).
        std::vector<Step> history;
        std::size_t undone = 0;
        bool separate = false;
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
    // The edits of a field's text as the text field makes them, each recorded in its undo
    // history: the selection removed, text inserted at the cursor, one character removed
    // before or after it, the cursor moved (which ends a group of typing), the whole text
    // selected; undo takes back, and redo does again, one group of steps.
    static void addStep(Field& edit, Step step);
    static void removeSelectedText(Field& edit);
    static void insertAtCursor(Field& edit, std::string_view text);
    static void removeCharacter(Field& edit, bool before);
    static void moveCursor(Field& edit, std::size_t to);
    static void selectAll(Field& edit);
    static void undo(Field& edit);
    static void redo(Field& edit);
    // Runs an undo or a redo on the control's field and shows the text it leaves.
    void undoOrRedo(Control control, bool redoing);
    void keyPress(Control control, const KeyStroke& key);
    // A change of a field's text that no key release follows runs what a release would.
    void changedWithoutKey(Control control, const std::string& before);
    // Whether the context menu's entry is enabled: cut, copy and delete with a selection,
    // paste with text on the clipboard, select all where not all of a text is selected,
    // undo and redo where the history has a step to take back or to do again.
    bool offers(Control control, EditAction action);
    // The keys of an open context menu: Down and Tab move the highlight to the next entry
    // offered, Up and shift+Tab to the previous one, round the ends (from none, the first or
    // the last); Return chooses the highlighted entry, or with none highlights the first; an
    // entry's access key chooses it where it is offered and otherwise leaves none
    // highlighted; Escape closes the menu; every other key does nothing there.
    void contextMenuKey(const KeyStroke& key);
    // The menu bar from the keyboard, as the desktop's menu bar takes the keys: F10 opens the
    // first menu with no item highlighted; in an open menu Down and Up move the highlight
    // round its items, Right and Left open the next or the previous menu with its first item
    // highlighted, Return chooses the highlighted item, and Escape closes the menu, leaving
    // the bar holding the keyboard (no control has the focus); there the arrows move along
    // the titles, Down, Up or Return open the menu, and Escape gives the focus back. True
    // when the bar or its menu took the key, which then reaches no control. Alt pressed and
    // let go alone, with no menu open, highlights the first title as Escape leaves it, the
    // bar holding the keyboard, and gives the keyboard back when the bar holds it (the style
    // these windows are drawn with, Fusion, offers Alt to the menu bar).
    bool menuBarKey(const KeyStroke& key);
    void openMenuByKey(std::size_t menu, bool highlightFirst);
    // An entry of the field's menu: the edit, then the box's key release at once, as a change
    // with no key of its own.
    void runEditAction(Control control, EditAction action);
    // The edit alone, as the entry or its shortcut makes it.
    void editAction(Control control, EditAction action);

    HeadlessPlatform& m_platform;
    window::CalculatorForm& m_form;
    std::array<Field, 4> m_fields;  // Text1, Text2, Text3, Combo1
    std::string m_clipboard;
    // The text last selected with the mouse in a field, which a middle click pastes.
    std::string m_selected;
    // The keys pressed in the main window and not yet released there: a release in the
    // window counts only for one of them.
    std::set<std::pair<Key, std::string>> m_pressed;
    std::optional<Control> m_buttonDown;  // a push button held down by Space
    bool m_okDown = false;                // the message box's OK held down by Space
    Popup m_popup = Popup::None;
    std::size_t m_openMenu = 0;                // for Popup::Menu: the item whose menu is open
    std::optional<std::size_t> m_menuItem;     // the item highlighted in it from the keyboard
    std::optional<EditAction> m_contextEntry;  // for Popup::Context: the entry highlighted
    bool m_menuBarHasKeys = false;             // the bar was entered from the keyboard
    bool m_altAlone = false;                   // Alt is down, and no other key since
    // The list entry Combo1 holds as current: the one its field shows at start.
    std::size_t m_listEntry = 1;
};

}  // namespace scenario
