#include "scenario/headless_user.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "scenario/headless_user_characters.h"
#include "scenario/text.h"

namespace scenario {

namespace layout = window::layout;
using window::Event;

namespace {

// A control character typed inserts nothing: a text box takes only what can be shown.
bool insertsNothing(std::string_view character) {
    const auto lead = static_cast<unsigned char>(character.front());
    const bool c1 =
        character.size() == 2 && lead == 0xC2 && static_cast<unsigned char>(character[1]) < 0xA0;
    return lead < 0x20 || lead == 0x7F || c1;
}

// The place of `text` in Combo1's list, if it is one of the entries.
std::optional<std::size_t> presetIndex(std::string_view text) {
    const auto& presets = layout::kDeductionPresets;
    const auto* entry = std::find(presets.begin(), presets.end(), text);
    if (entry == presets.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(entry - presets.begin());
}

// The key as the window tells keys apart: a letter by the letter whatever its case, and
// every character beyond ASCII as one key with no code of its own.
std::pair<Key, std::string> keyCode(const KeyStroke& key) {
    if (key.key != Key::Character) {
        return {key.key, {}};
    }
    if (key.text.size() == 1 && static_cast<unsigned char>(key.text[0]) < 0x80) {
        const char ch = key.text[0];
        return {key.key, std::string(1, ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch)};
    }
    return {key.key, {}};
}

// The menus of the menu bar, each by its first item, in the order of the bar.
std::vector<std::size_t> menuTitles() {
    std::vector<std::size_t> titles;
    for (std::size_t i = 0; i < layout::kMenuItems.size(); ++i) {
        if (i == 0 || layout::kMenuItems[i].menu.name != layout::kMenuItems[i - 1].menu.name) {
            titles.push_back(i);
        }
    }
    return titles;
}

// The items of the menu that holds the item `any`.
std::vector<std::size_t> itemsBeside(std::size_t any) {
    std::vector<std::size_t> items;
    for (std::size_t i = 0; i < layout::kMenuItems.size(); ++i) {
        if (layout::kMenuItems[i].menu.name == layout::kMenuItems[any].menu.name) {
            items.push_back(i);
        }
    }
    return items;
}

// The place of `value` in `list`, stepped one place forwards or backwards, round the ends.
std::size_t stepRound(const std::vector<std::size_t>& list, std::size_t value, bool forwards) {
    const auto at =
        static_cast<std::size_t>(std::find(list.begin(), list.end(), value) - list.begin());
    return list[(at + (forwards ? 1 : list.size() - 1)) % list.size()];
}

char32_t characterAt(const std::string& text, std::size_t at) {
    const std::string_view rest = std::string_view(text).substr(at);
    return decodeCharacter(rest.substr(0, characterLength(rest)));
}

// The run of a table of runs that holds `ch`.
template <typename Runs>
auto classOf(const Runs& runs, char32_t ch) {
    const auto* after = std::upper_bound(runs.begin(), runs.end(), ch,
                                         [](char32_t c, const auto& run) { return c < run.first; });
    return *(after - 1);  // the first run starts at U+0000
}

// Whether a text runs right to left: its first strongly directed character outside an
// isolate is a right-to-left one, as the field lays out a text whose direction nothing sets.
bool runsRightToLeft(const std::string& text) {
    using characters::Direction;
    int isolates = 0;
    for (std::size_t at = 0; at < text.size(); at = nextCharacter(text, at)) {
        switch (classOf(characters::kDirections, characterAt(text, at)).direction) {
            case Direction::Isolate: ++isolates; break;
            case Direction::PopIsolate: isolates = std::max(0, isolates - 1); break;
            case Direction::Left:
                if (isolates == 0) {
                    return false;
                }
                break;
            case Direction::Right:
                if (isolates == 0) {
                    return true;
                }
                break;
            case Direction::Neutral: break;
        }
    }
    return false;
}

// The breaks between grapheme clusters as the toolkit finds them, by Unicode's rules: bit
// `second` of the entry for `first` is set where no break comes between a character of the
// class `first` and one of the class `second` after it (a carriage return and a line feed,
// the marks that extend a character, a prepended mark, the jamo of a Hangul syllable). The
// rules that look further back, the joined emoji and the pairs of regional indicators, are
// kept by BreakWalk.
using characters::Cluster;
constexpr unsigned bit(Cluster cluster) {
    return 1U << static_cast<unsigned>(cluster);
}
constexpr unsigned kJoined = bit(Cluster::Extend) | bit(Cluster::SpacingMark) | bit(Cluster::ZWJ);
constexpr std::array<unsigned, 15> kNoBreak{{
    kJoined,           // Other
    bit(Cluster::LF),  // CR
    0,                 // LF
    0,                 // Control
    kJoined,           // Extend
    kJoined,           // ZWJ
    kJoined,           // RegionalIndicator
    kJoined | bit(Cluster::Other) | bit(Cluster::Prepend) | bit(Cluster::L) | bit(Cluster::V) |
        bit(Cluster::T) | bit(Cluster::LV) | bit(Cluster::LVT) | bit(Cluster::RegionalIndicator) |
        bit(Cluster::ExtendedPictographic),  // Prepend
    kJoined,                                 // SpacingMark
    kJoined | bit(Cluster::L) | bit(Cluster::V) | bit(Cluster::LV) | bit(Cluster::LVT),  // L
    kJoined | bit(Cluster::V) | bit(Cluster::T),                                         // V
    kJoined | bit(Cluster::T),                                                           // T
    kJoined | bit(Cluster::V) | bit(Cluster::T),                                         // LV
    kJoined | bit(Cluster::T),                                                           // LVT
    kJoined,  // ExtendedPictographic
}};

Cluster clusterOf(const std::string& text, std::size_t at) {
    return classOf(characters::kClusters, characterAt(text, at)).cluster;
}

// The walk along a text that finds where its clusters begin, a character at a time: the class
// of the last character and what the characters before it started, an emoji with the marks
// after it (and then a joiner, after which a second emoji joins it), or an odd regional
// indicator (which pairs with the next).
struct BreakWalk {
    enum class Run { None, Emoji, EmojiJoiner, RegionalIndicator };
    Cluster last = Cluster::LF;  // the text's start breaks before anything
    Run run = Run::None;

    // Steps over a character of the class `next`: whether a cluster begins with it.
    bool step(Cluster next) {
        bool breaks = (kNoBreak[static_cast<std::size_t>(last)] & bit(next)) == 0;
        const Run before = std::exchange(run, Run::None);
        if (before == Run::Emoji && (next == Cluster::Extend || next == Cluster::ZWJ)) {
            run = next == Cluster::ZWJ ? Run::EmojiJoiner : Run::Emoji;
        } else if ((before == Run::EmojiJoiner && next == Cluster::ExtendedPictographic) ||
                   (before == Run::RegionalIndicator && next == Cluster::RegionalIndicator)) {
            breaks = false;
        } else if (last == Cluster::ExtendedPictographic &&
                   (next == Cluster::Extend || next == Cluster::ZWJ)) {
            run = next == Cluster::ZWJ ? Run::EmojiJoiner : Run::Emoji;
        } else if (next == Cluster::RegionalIndicator && last != Cluster::ExtendedPictographic) {
            run = Run::RegionalIndicator;
        }
        last = next;
        return breaks;
    }
};

// Whether a cluster begins at `at`, so that the cursor can stand there. The walk starts at the
// nearest character before it after which the rules look back no further: one that is not a
// mark, a joiner, an emoji or a regional indicator.
bool cursorStop(const std::string& text, std::size_t at) {
    if (at == 0 || at >= text.size()) {
        return true;
    }
    std::size_t from = previousCharacter(text, at);
    const auto looksBack = [](Cluster cluster) {
        return cluster == Cluster::Extend || cluster == Cluster::ZWJ ||
               cluster == Cluster::RegionalIndicator || cluster == Cluster::ExtendedPictographic;
    };
    while (from > 0 && looksBack(clusterOf(text, from))) {
        from = previousCharacter(text, from);
    }
    BreakWalk walk;
    bool breaks = true;
    for (std::size_t place = from; place <= at; place = nextCharacter(text, place)) {
        breaks = walk.step(clusterOf(text, place));
    }
    return breaks;
}

// The next and the previous place the cursor can stand: past a whole cluster.
std::size_t nextStop(const std::string& text, std::size_t at) {
    std::size_t next = nextCharacter(text, at);
    while (next < text.size() && !cursorStop(text, next)) {
        next = nextCharacter(text, next);
    }
    return next;
}

std::size_t previousStop(const std::string& text, std::size_t at) {
    std::size_t previous = previousCharacter(text, at);
    while (previous > 0 && !cursorStop(text, previous)) {
        previous = previousCharacter(text, previous);
    }
    return previous;
}

}  // namespace

bool HeadlessUser::isField(Control control) const {
    return control == Control::Text1 || control == Control::Text2 || control == Control::Text3 ||
           control == Control::Combo1;
}

bool HeadlessUser::enabled(Control control) const {
    return m_platform.state(control).enabled;
}

HeadlessUser::Field& HeadlessUser::field(Control control) {
    Field& shown = m_fields[static_cast<std::size_t>(control)];
    const std::string& text = m_platform.state(control).text;
    if (shown.text != text) {
        // Set by the program: the cursor at the end of the new text, nothing selected, and
        // nothing to undo.
        shown.text = text;
        shown.cursor = shown.anchor = text.size();
        shown.history.clear();
        shown.undone = 0;
    }
    return shown;
}

void HeadlessUser::moveFocus(Control control) {
    const Control from = m_platform.focus();
    if (from == Control::Combo1 && control != Control::Combo1) {
        finishDeductionEdit();
    }
    if (isField(from) && from != control) {
        Field& left = field(from);
        left.anchor = left.cursor;  // a field that loses the focus loses its selection
    }
    m_platform.moveFocus(control);
}

void HeadlessUser::tabFrom(bool backwards) {
    const auto& order = layout::kTabOrder;
    const auto* at = std::find(order.begin(), order.end(), m_platform.focus());
    const std::size_t count = order.size();
    std::size_t index =
        at == order.end() ? count - 1 : static_cast<std::size_t>(at - order.begin());
    for (std::size_t step = 0; step < count; ++step) {
        index = (index + (backwards ? count - 1 : 1)) % count;
        if (enabled(order[index])) {
            break;
        }
    }
    moveFocus(order[index]);
    if (isField(order[index])) {
        selectAll(field(order[index]));
    }
}

void HeadlessUser::finishDeductionEdit() {
    if (const auto entry = presetIndex(m_platform.GetText(Control::Combo1))) {
        m_listEntry = *entry;
    }
}

void HeadlessUser::stepListEntry(Way way) {
    const std::size_t count = layout::kDeductionPresets.size();
    if (way == Way::Up ? m_listEntry == 0 : m_listEntry + 1 >= count) {
        return;  // at the end of the list: nothing to move to
    }
    m_listEntry = way == Way::Up ? m_listEntry - 1 : m_listEntry + 1;
    Field& edit = field(Control::Combo1);
    edit.cursor = edit.anchor = edit.text.size();
    m_platform.SetText(Control::Combo1, layout::kDeductionPresets[m_listEntry]);
    deliverEvent(m_form, Control::Combo1, Event::Click);
}

void HeadlessUser::insert(Control control, std::string_view text) {
    Field& edit = field(control);
    removeSelectedText(edit);
    insertAtCursor(edit, text);
    m_platform.SetText(control, edit.text);
}

void HeadlessUser::addStep(Field& edit, Step step) {
    edit.history.resize(edit.undone);
    if (edit.separate && !edit.history.empty() &&
        edit.history.back().kind != Step::Kind::Separator) {
        const auto [start, end] = std::minmax(edit.cursor, edit.anchor);
        edit.history.push_back(Step{Step::Kind::Separator, edit.cursor, {}, start, end});
    }
    edit.separate = false;
    edit.history.push_back(std::move(step));
    edit.undone = edit.history.size();
}

void HeadlessUser::removeSelectedText(Field& edit) {
    const auto [start, end] = std::minmax(edit.cursor, edit.anchor);
    if (start == end) {
        return;
    }
    edit.separate = true;
    addStep(edit, Step{Step::Kind::SetSelection, edit.cursor, {}, start, end});
    // With the cursor at the selection's start, undone the step puts it back there; at its
    // end, after the text it puts back.
    const Step::Kind kind =
        edit.cursor == start ? Step::Kind::DeleteSelection : Step::Kind::RemoveSelection;
    addStep(edit, Step{kind, start, edit.text.substr(start, end - start)});
    edit.text.erase(start, end - start);
    edit.cursor = edit.anchor = start;
}

void HeadlessUser::insertAtCursor(Field& edit, std::string_view text) {
    if (text.empty()) {
        return;
    }
    addStep(edit, Step{Step::Kind::Insert, edit.cursor, std::string(text)});
    edit.text.insert(edit.cursor, text);
    edit.cursor += text.size();
    edit.anchor = edit.cursor;
}

void HeadlessUser::removeCharacter(Field& edit, bool before) {
    if (before) {
        // Backspace takes one character back, and its step puts the cursor after it.
        const std::size_t from = previousCharacter(edit.text, edit.cursor);
        if (from == edit.cursor) {
            return;
        }
        addStep(edit, Step{Step::Kind::Remove, from, edit.text.substr(from, edit.cursor - from)});
        edit.text.erase(from, edit.cursor - from);
        edit.cursor = edit.anchor = from;
        return;
    }
    // Delete takes the whole cluster after the cursor, a base character and its marks.
    const std::size_t to = nextStop(edit.text, edit.cursor);
    if (to == edit.cursor) {
        return;
    }
    addStep(edit,
            Step{Step::Kind::Delete, edit.cursor, edit.text.substr(edit.cursor, to - edit.cursor)});
    edit.text.erase(edit.cursor, to - edit.cursor);
    edit.anchor = edit.cursor;
}

void HeadlessUser::moveCursor(Field& edit, std::size_t to) {
    if (to != edit.cursor) {
        edit.separate = true;
    }
    edit.cursor = edit.anchor = to;
}

void HeadlessUser::selectAll(Field& edit) {
    // From the start to the end, as the cursor moves: a move that ends a group of typing.
    edit.cursor = edit.anchor = 0;
    if (!edit.text.empty()) {
        edit.separate = true;
    }
    edit.cursor = edit.text.size();
}

namespace {

// The cursor and the selection a step puts back: the selection from `start` to `end`, its
// other end away from the cursor.
void restore(std::size_t& cursor, std::size_t& anchor, std::size_t at, std::size_t start,
             std::size_t end) {
    cursor = at;
    anchor = start == end ? at : (at == start ? end : start);
}

}  // namespace

void HeadlessUser::undo(Field& edit) {
    using Kind = Step::Kind;
    if (edit.undone == 0) {
        return;
    }
    edit.anchor = edit.cursor;
    while (edit.undone > 0) {
        const Step& step = edit.history[--edit.undone];
        switch (step.kind) {
            case Kind::Insert:
                edit.text.erase(step.at, step.text.size());
                edit.cursor = edit.anchor = step.at;
                break;
            case Kind::SetSelection:
                restore(edit.cursor, edit.anchor, step.at, step.selectionStart, step.selectionEnd);
                break;
            case Kind::Remove:
            case Kind::RemoveSelection:
                edit.text.insert(step.at, step.text);
                edit.cursor = edit.anchor = step.at + step.text.size();
                break;
            case Kind::Delete:
            case Kind::DeleteSelection:
                edit.text.insert(step.at, step.text);
                edit.cursor = edit.anchor = step.at;
                break;
            case Kind::Separator: continue;
        }
        // A group ends where the steps before it are of another kind of typing, or where a
        // removed selection follows a separate edit.
        if (edit.undone > 0) {
            const Kind next = edit.history[edit.undone - 1].kind;
            if (next != step.kind && next < Kind::RemoveSelection &&
                (step.kind < Kind::RemoveSelection || next == Kind::Separator)) {
                break;
            }
        }
    }
}

void HeadlessUser::redo(Field& edit) {
    using Kind = Step::Kind;
    if (edit.undone == edit.history.size()) {
        return;
    }
    edit.anchor = edit.cursor;
    while (edit.undone < edit.history.size()) {
        const Step& step = edit.history[edit.undone++];
        switch (step.kind) {
            case Kind::Insert:
                edit.text.insert(step.at, step.text);
                edit.cursor = edit.anchor = step.at + step.text.size();
                break;
            case Kind::SetSelection:
            case Kind::Separator:
                restore(edit.cursor, edit.anchor, step.at, step.selectionStart, step.selectionEnd);
                break;
            case Kind::Remove:
            case Kind::Delete:
            case Kind::RemoveSelection:
            case Kind::DeleteSelection:
                edit.text.erase(step.at, step.text.size());
                edit.cursor = edit.anchor = step.at;
                break;
        }
        if (edit.undone < edit.history.size()) {
            const Kind next = edit.history[edit.undone].kind;
            if (next != step.kind && step.kind < Kind::RemoveSelection && next != Kind::Separator &&
                (next < Kind::RemoveSelection || step.kind == Kind::Separator)) {
                break;
            }
        }
    }
}

void HeadlessUser::undoOrRedo(Control control, bool redoing) {
    Field& edit = field(control);
    if (redoing) {
        redo(edit);
    } else {
        undo(edit);
    }
    m_platform.SetText(control, edit.text);
}

void HeadlessUser::removeSelection(Control control) {
    insert(control, {});
}

void HeadlessUser::changedWithoutKey(Control control, const std::string& before) {
    if (m_platform.GetText(control) != before) {
        deliverEvent(m_form, control, Event::KeyUp);
    }
}

void HeadlessUser::keyPress(Control control, const KeyStroke& key) {
    Field& edit = field(control);
    const bool selected = edit.cursor != edit.anchor;
    const bool ctrl = (key.modifiers & kCtrl) != 0;
    switch (key.key) {
        case Key::Character:
            if (ctrl) {
                if (key.text == "a") {
                    selectAll(edit);
                    if (!edit.text.empty()) {
                        m_selected = edit.text;  // a selection from the keyboard too
                    }
                } else if (key.text == "z") {
                    undoOrRedo(control, (key.modifiers & kShift) != 0);  // Ctrl+Shift+Z: redo
                } else if (key.text == "c" && selected) {
                    editAction(control, EditAction::Copy);
                } else if (key.text == "x" && selected) {
                    editAction(control, EditAction::Cut);  // its key release comes with X's
                } else if (key.text == "v" && (selected || !m_clipboard.empty())) {
                    // A paste is an edit of its own, apart from the typing before and after.
                    edit.separate = true;
                    insert(control, m_clipboard);
                    edit.separate = true;
                }
            } else if (!insertsNothing(key.text)) {
                insert(control, key.text);
            }
            break;
        case Key::Space: insert(control, " "); break;
        case Key::Backspace:
        case Key::Delete:
            if (selected) {
                removeSelection(control);
            } else {
                removeCharacter(edit, key.key == Key::Backspace);
                m_platform.SetText(control, edit.text);
            }
            break;
        case Key::Home: moveCursor(edit, 0); break;
        case Key::End: moveCursor(edit, edit.text.size()); break;
        case Key::Left:
        case Key::Right: {
            // With a selection, the cursor goes to its left or right end; without, one step
            // the way the arrow points, which in a text that runs right to left is back to
            // front.
            const bool forward = (key.key == Key::Right) != runsRightToLeft(edit.text);
            moveCursor(edit, selected  ? (key.key == Key::Right ? std::max(edit.cursor, edit.anchor)
                                                                : std::min(edit.cursor, edit.anchor))
                             : forward ? nextStop(edit.text, edit.cursor)
                                       : previousStop(edit.text, edit.cursor));
            break;
        }
        case Key::Up:
        case Key::PageUp:
            if (control == Control::Combo1) {
                stepListEntry(Way::Up);
            }
            break;
        case Key::Down:
        case Key::PageDown:
            if (control == Control::Combo1) {
                stepListEntry(Way::Down);
            }
            break;
        case Key::Return:
            if (control == Control::Combo1) {
                finishDeductionEdit();
            }
            break;
        case Key::Tab: tabFrom((key.modifiers & kShift) != 0); break;
        case Key::Escape:
        case Key::Ctrl:
        case Key::F10:
        case Key::Alt: break;
    }
}

void HeadlessUser::openMenuByKey(std::size_t menu, bool highlightFirst) {
    m_popup = Popup::Menu;
    m_openMenu = menu;
    m_menuItem = highlightFirst ? std::optional(itemsBeside(menu).front()) : std::nullopt;
}

bool HeadlessUser::menuBarKey(const KeyStroke& key) {
    const std::vector<std::size_t> titles = menuTitles();
    m_altAlone = key.key == Key::Alt && m_popup == Popup::None;
    if (key.key == Key::F10 && key.modifiers == kNoModifier &&
        (m_popup == Popup::None || m_popup == Popup::Menu)) {
        if (m_popup == Popup::None) {
            m_menuBarHasKeys = true;
            openMenuByKey(titles.front(), false);
        }
        return true;
    }
    if (m_popup == Popup::Menu) {
        const std::vector<std::size_t> items = itemsBeside(m_openMenu);
        switch (key.key) {
            case Key::Down:
            case Key::Up:
                m_menuItem = m_menuItem ? stepRound(items, *m_menuItem, key.key == Key::Down)
                                        : (key.key == Key::Down ? items.front() : items.back());
                break;
            case Key::Right:
            case Key::Left:
                openMenuByKey(
                    stepRound(titles, itemsBeside(m_openMenu).front(), key.key == Key::Right),
                    true);
                break;
            case Key::Return:
                if (m_menuItem) {
                    const auto item = layout::kMenuItems[*m_menuItem].item;
                    m_popup = Popup::None;
                    m_menuBarHasKeys = false;
                    m_menuItem.reset();
                    clickMenuItem(m_form, item);
                }
                break;
            case Key::Escape:
                m_popup = Popup::None;
                m_menuItem.reset();
                m_openMenu = itemsBeside(m_openMenu).front();
                break;
            default: break;  // the open menu holds the keyboard: no control sees the key
        }
        return true;
    }
    if (!m_menuBarHasKeys) {
        return false;
    }
    switch (key.key) {
        case Key::Right:
        case Key::Left: m_openMenu = stepRound(titles, m_openMenu, key.key == Key::Right); break;
        case Key::Down:
        case Key::Up:
        case Key::Return: openMenuByKey(m_openMenu, true); break;
        case Key::Escape:
            // The bar lets the keyboard go: the focus is back where it was, and the key's
            // release reaches the control there.
            m_menuBarHasKeys = false;
            return false;
        default: break;
    }
    return true;
}

bool HeadlessUser::offers(Control control, EditAction action) {
    Field& edit = field(control);
    const bool selected = edit.cursor != edit.anchor;
    switch (action) {
        case EditAction::Cut:
        case EditAction::Copy:
        case EditAction::Delete: return selected;
        case EditAction::Paste: return !m_clipboard.empty();
        case EditAction::SelectAll:
            return !edit.text.empty() && !(std::min(edit.cursor, edit.anchor) == 0 &&
                                           std::max(edit.cursor, edit.anchor) == edit.text.size());
        case EditAction::Undo: return edit.undone > 0;
        case EditAction::Redo: return edit.undone < edit.history.size();
    }
    return false;
}

void HeadlessUser::contextMenuKey(const KeyStroke& key) {
    const Control control = m_platform.focus();
    // The entries in the menu's order, less the separators, each with its access key.
    struct Entry {
        EditAction action;
        char accessKey;
    };
    static constexpr std::array<Entry, 7> kEntries{{{EditAction::Undo, 'U'},
                                                    {EditAction::Redo, 'R'},
                                                    {EditAction::Cut, 'T'},
                                                    {EditAction::Copy, 'C'},
                                                    {EditAction::Paste, 'P'},
                                                    {EditAction::Delete, 0},
                                                    {EditAction::SelectAll, 0}}};
    const auto choose = [this, control](EditAction action) {
        m_popup = Popup::None;
        m_contextEntry.reset();
        runEditAction(control, action);
    };
    // The next entry offered from the highlighted one (or from none) the given way round.
    const auto step = [this, control](bool forwards) -> std::optional<EditAction> {
        const std::size_t count = kEntries.size();
        const std::size_t from = m_contextEntry ? static_cast<std::size_t>(*m_contextEntry)
                                 : forwards     ? count - 1
                                                : 0;
        for (std::size_t i = 1; i <= count; ++i) {
            const std::size_t at = (from + (forwards ? i : count * count - i)) % count;
            if (offers(control, kEntries[at].action)) {
                return kEntries[at].action;
            }
        }
        return m_contextEntry;
    };
    const bool plain = (key.modifiers & kCtrl) == 0;
    switch (key.key) {
        case Key::Escape:
            m_popup = Popup::None;
            m_contextEntry.reset();
            return;
        case Key::Tab: m_contextEntry = step((key.modifiers & kShift) == 0); return;
        case Key::Down:
        case Key::Up: m_contextEntry = step(key.key == Key::Down); return;
        case Key::Return:
            if (m_contextEntry) {
                choose(*m_contextEntry);
            } else {
                m_contextEntry = step(true);
            }
            return;
        case Key::Character:
            if (plain && key.text.size() == 1) {
                const char upper = static_cast<char>(
                    key.text[0] >= 'a' && key.text[0] <= 'z' ? key.text[0] - 32 : key.text[0]);
                for (const Entry& entry : kEntries) {
                    if (entry.accessKey != 0 && entry.accessKey == upper) {
                        if (offers(control, entry.action)) {
                            choose(entry.action);
                        } else {
                            m_contextEntry.reset();
                        }
                    }
                }
            }
            return;
        default: return;
    }
}

void HeadlessUser::runEditAction(Control control, EditAction action) {
    const std::string before = field(control).text;
    editAction(control, action);
    changedWithoutKey(control, before);
}

void HeadlessUser::editAction(Control control, EditAction action) {
    Field& edit = field(control);
    const std::size_t from = std::min(edit.cursor, edit.anchor);
    const std::size_t to = std::max(edit.cursor, edit.anchor);
    switch (action) {
        case EditAction::Copy: m_clipboard = edit.text.substr(from, to - from); return;
        case EditAction::Cut:
            m_clipboard = edit.text.substr(from, to - from);
            removeSelection(control);
            break;
        case EditAction::Paste:
            edit.separate = true;
            insert(control, m_clipboard);
            edit.separate = true;
            break;
        case EditAction::Delete:
            removeSelection(control);
            edit.separate = true;
            break;
        case EditAction::SelectAll: selectAll(edit); return;
        case EditAction::Undo:
        case EditAction::Redo: undoOrRedo(control, action == EditAction::Redo); break;
    }
}

void HeadlessUser::press(const KeyStroke& key) {
    if (m_platform.closed()) {
        return;
    }
    if (m_platform.openMessage()) {
        // The box has the focus, on its OK button: Return and Escape close it as they go
        // down; Space presses the button, which closes it as it comes up. The button's label
        // has no access key: a letter does nothing.
        if (key.key == Key::Return || key.key == Key::Escape) {
            m_platform.dismissMessage();
        } else if (key.key == Key::Space) {
            m_okDown = true;
        }
        return;
    }
    if (menuBarKey(key)) {
        return;
    }
    if (m_popup == Popup::Context) {
        contextMenuKey(key);
        return;
    }
    if (m_popup != Popup::None) {
        // An open popup holds the keyboard: Escape closes it, and no key reaches the window.
        if (key.key == Key::Escape) {
            m_popup = Popup::None;
        }
        return;
    }
    m_pressed.insert(keyCode(key));
    const Control focus = m_platform.focus();
    if (isField(focus)) {
        keyPress(focus, key);
    } else if (key.key == Key::Tab) {
        tabFrom((key.modifiers & kShift) != 0);
    } else if (key.key == Key::Left || key.key == Key::Up) {
        tabFrom(true);  // the arrows move the focus on from a push button, as Tab does
    } else if (key.key == Key::Right || key.key == Key::Down) {
        tabFrom(false);
    } else if (key.key == Key::Space) {
        m_buttonDown = focus;
    }
}

void HeadlessUser::release(const KeyStroke& key) {
    if (m_platform.closed()) {
        return;
    }
    if (m_platform.openMessage()) {
        if (key.key == Key::Space && m_okDown) {
            m_okDown = false;
            m_platform.dismissMessage();
        }
        return;
    }
    const bool pressedHere = m_pressed.erase(keyCode(key)) != 0;
    if (key.key == Key::Alt && std::exchange(m_altAlone, false) && m_popup == Popup::None) {
        // Alt let go alone: the bar takes the keyboard, or gives it back; the release is
        // the bar's.
        m_menuBarHasKeys = !m_menuBarHasKeys;
        m_openMenu = menuTitles().front();
        return;
    }
    // A key that went down elsewhere (in a message box that it closed) is no key of this
    // window: its release runs nothing; nor does one that comes up in the menu bar, or while a
    // popup is open, which takes the release.
    if (!pressedHere || m_menuBarHasKeys || m_popup != Popup::None) {
        return;
    }
    const Control focus = m_platform.focus();
    if (isField(focus)) {
        deliverEvent(m_form, focus, Event::KeyUp);
    } else if (key.key == Key::Space && m_buttonDown == focus) {
        m_buttonDown.reset();
        deliverEvent(m_form, focus, Event::Click);
    }
}

void HeadlessUser::commit(std::string_view text) {
    const Control focus = m_platform.focus();
    // An input method that commits nothing puts nothing in: a selection stays.
    if (m_platform.closed() || m_platform.openMessage() || !isField(focus) || text.empty()) {
        return;
    }
    const std::string before = m_platform.GetText(focus);
    insert(focus, text);
    changedWithoutKey(focus, before);
}

void HeadlessUser::click(const Spot& spot) {
    if (m_platform.closed()) {
        return;
    }
    const bool box = m_platform.openMessage().has_value();
    const bool reaches = spot.kind == Spot::Kind::MessageOk     ? box
                         : spot.kind == Spot::Kind::ListEntry   ? !box && m_popup == Popup::List
                         : spot.kind == Spot::Kind::MenuItem    ? !box && m_popup == Popup::Menu
                         : spot.kind == Spot::Kind::ContextItem ? !box && m_popup == Popup::Context
                                                                : true;
    if (!reaches) {
        throw Unreachable{spot};
    }
    if (m_platform.openMessage()) {
        if (spot.kind == Spot::Kind::MessageOk) {
            m_platform.dismissMessage();
        }
        return;  // the rest of the program takes no input while the box is open
    }
    const Popup popup = std::exchange(m_popup, Popup::None);
    m_menuBarHasKeys = false;  // a click takes the keyboard out of the menu bar
    m_menuItem.reset();
    switch (spot.kind) {
        case Spot::Kind::EndOfText:
        case Spot::Kind::TopOfField:
            if (popup == Popup::None && enabled(spot.control)) {
                moveFocus(spot.control);
                Field& edit = field(spot.control);
                moveCursor(edit, edit.text.size());
            }
            break;
        case Spot::Kind::Button:
            if (popup == Popup::None) {
                moveFocus(spot.control);  // a push button takes the focus as it is pressed
                deliverEvent(m_form, spot.control, Event::Click);
            }
            break;
        case Spot::Kind::ListArrow:
            if (popup == Popup::None) {
                moveFocus(Control::Combo1);
                m_popup = Popup::List;
            }
            break;
        case Spot::Kind::ListEntry:
            if (popup == Popup::List && spot.index < layout::kDeductionPresets.size()) {
                m_listEntry = spot.index;
                // The field shows the entry anew, the same text too: the cursor at its end,
                // nothing selected.
                Field& edit = field(Control::Combo1);
                edit.cursor = edit.anchor = edit.text.size();
                m_platform.SetText(Control::Combo1, layout::kDeductionPresets[spot.index]);
                deliverEvent(m_form, Control::Combo1, Event::Click);
            }
            break;
        case Spot::Kind::MenuTitle:
            if (popup == Popup::None) {
                m_popup = Popup::Menu;
                m_openMenu = spot.index;
            }
            break;
        case Spot::Kind::MenuItem:
            if (popup == Popup::Menu && spot.index < layout::kMenuItems.size() &&
                layout::kMenuItems[spot.index].menu.name ==
                    layout::kMenuItems[m_openMenu].menu.name) {
                clickMenuItem(m_form, layout::kMenuItems[spot.index].item);
            }
            break;
        case Spot::Kind::ContextItem:
            if (popup == Popup::Context && isField(m_platform.focus())) {
                const auto action = static_cast<EditAction>(spot.index);
                if (!offers(m_platform.focus(), action)) {
                    m_popup = Popup::Context;  // a disabled entry takes no click: the menu stays
                    m_contextEntry.reset();    // and the pointer over it highlights none
                    break;
                }
                runEditAction(m_platform.focus(), action);
            }
            break;
        case Spot::Kind::MessageOk: break;
    }
}

void HeadlessUser::tripleClick(const Spot& spot) {
    click(spot);
    if (!m_platform.closed() && !m_platform.openMessage() && isField(spot.control) &&
        m_platform.focus() == spot.control) {
        Field& edit = field(spot.control);
        selectAll(edit);
        if (!edit.text.empty()) {
            m_selected = edit.text;
        }
    }
}

void HeadlessUser::middleClick(const Spot& spot) {
    if (m_platform.closed() || m_platform.openMessage()) {
        return;
    }
    m_menuBarHasKeys = false;
    if (std::exchange(m_popup, Popup::None) != Popup::None || !isField(spot.control) ||
        !enabled(spot.control)) {
        return;  // a press outside an open popup closes it, and only that
    }
    moveFocus(spot.control);
    Field& edit = field(spot.control);
    moveCursor(edit, edit.text.size());
    const std::string before = edit.text;
    insert(spot.control, m_selected);
    changedWithoutKey(spot.control, before);
}

void HeadlessUser::rightClick(const Spot& spot) {
    if (m_platform.closed() || m_platform.openMessage()) {
        return;
    }
    m_menuBarHasKeys = false;
    if (m_popup != Popup::None) {
        m_popup = Popup::None;  // a click outside an open popup closes it, and only that
        return;
    }
    if (!isField(spot.control) || !enabled(spot.control)) {
        return;
    }
    if (m_platform.focus() != spot.control) {
        moveFocus(spot.control);
    }
    m_popup = Popup::Context;
    m_contextEntry.reset();
}

void HeadlessUser::wheel(const Spot&, Way way) {
    // The wheel moves the list only while Combo1 has the focus, and takes no focus.
    if (!m_platform.closed() && !m_platform.openMessage() && m_popup == Popup::None &&
        m_platform.focus() == Control::Combo1) {
        stepListEntry(way);
    }
}

void HeadlessUser::drop(const Spot& spot, std::string_view text) {
    if (m_platform.closed() || m_platform.openMessage() || m_popup != Popup::None ||
        !isField(spot.control) || !enabled(spot.control) || text.empty()) {
        return;
    }
    const std::string before = m_platform.GetText(spot.control);
    Field& edit = field(spot.control);
    moveCursor(edit, edit.text.size());
    insert(spot.control, text);
    changedWithoutKey(spot.control, before);
}

void HeadlessUser::setClipboard(std::string_view text) {
    m_clipboard = std::string(text);
}

void HeadlessUser::closeFrame(Frame frame) {
    if (m_platform.closed()) {
        return;
    }
    if (std::exchange(m_popup, Popup::None) != Popup::None) {
        // An open popup holds the mouse: the press on the frame's button, outside it, only
        // closes the popup.
        m_menuBarHasKeys = false;
        m_menuItem.reset();
        return;
    }
    if (frame == Frame::Message) {
        m_platform.dismissMessage();
    } else if (!m_platform.openMessage()) {
        // The frame closes the window as the menu's quit does, with no handler of its own;
        // while a message box is open, the window takes no close command.
        m_platform.CloseWindow();
    }
}

WindowState HeadlessUser::state() {
    WindowState state;
    for (const TextBox box : layout::kTextBoxes) {
        const auto& shown = m_platform.state(box);
        state.boxes[static_cast<std::size_t>(box)] = {shown.text, shown.background, shown.enabled,
                                                      shown.look};
    }
    state.combo1 = m_platform.state(Control::Combo1).text;
    state.label2 = m_platform.state(Control::Label2).text;
    state.focus = m_platform.focus();
    if (m_menuBarHasKeys && m_popup != Popup::Menu) {
        state.focus.reset();  // the menu bar holds the keyboard
    }
    state.messages = m_platform.messages();
    state.open = m_platform.openMessage();
    state.closed = m_platform.closed();
    state.values = m_form.values();
    if (const auto placed = m_platform.placed()) {
        state.placed = WindowState::Place{placed->left, placed->top};
    }
    return state;
}

}  // namespace scenario
