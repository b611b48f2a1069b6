/*
 * Plays each user action as the steps a form sees from real input: the focus moves, the text
 * changes on the platform, then an event goes to the form. Actions on a box begin with clickInto,
 * which refuses a closed window or a disabled box before anything has changed. The text is stored
 * before its KeyUp or Click is delivered, so that a handler reads the new content. The platform
 * holds the window's state; m_listEntry alone is kept here, and it follows Combo1's list apart
 * from the text in its field.
 */
#include "window/headless_user.h"

#include <algorithm>
#include <optional>
#include <string>

namespace window {
namespace {

// UTF-8 marks the second and later bytes of a character with the top bits 10, so 0xA9 counts and
// the lead byte 0xC3 does not.
bool isContinuationByte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// A control character typed inserts nothing: a text box takes only what can be shown.
bool insertsNothing(std::string_view character) {
    // The character must not be empty; type() cuts it from text that still has bytes left.
    const auto lead = static_cast<unsigned char>(character.front());
    // U+0080 to U+009F are the bytes C2 80 to C2 9F; C2 A0, the no-break space, is past the range
    // and is typed.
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

}  // namespace

bool HeadlessUser::enabled(Control control) const {
    return m_platform.state(control).enabled;
}

bool HeadlessUser::clickInto(Control box) {
    if (m_platform.closed() || !enabled(box)) {
        return false;
    }
    moveFocus(box);
    return true;
}

void HeadlessUser::moveFocus(Control control) {
    // Done while Combo1 still has the focus. A move from Combo1 to itself, as in repeated typing
    // there, does not end the editing.
    if (m_platform.focus() == Control::Combo1 && control != Control::Combo1) {
        finishDeductionEdit();
    }
    m_platform.moveFocus(control);
}

void HeadlessUser::finishDeductionEdit() {
    // A text that is no entry leaves m_listEntry alone, so the next arrow or wheel step starts
    // from the last entry that was current.
    if (const auto entry = presetIndex(m_platform.GetText(Control::Combo1))) {
        m_listEntry = *entry;
    }
}

void HeadlessUser::stepListEntry(scenario::Way way) {
    const std::size_t count = layout::kDeductionPresets.size();
    // The list does not wrap. With three entries, Down at index 2 stops since 2 + 1 >= 3; adding
    // to the index rather than subtracting from the count also holds for an empty list.
    if (way == scenario::Way::Up ? m_listEntry == 0 : m_listEntry + 1 >= count) {
        return;  // at the end of the list: nothing to move to
    }
    m_listEntry = way == scenario::Way::Up ? m_listEntry - 1 : m_listEntry + 1;
    // Whatever was typed in the field is overwritten, and the Click comes after it, so the handler
    // finds the new entry's text.
    m_platform.SetText(Control::Combo1, layout::kDeductionPresets[m_listEntry]);
    deliverEvent(m_form, Control::Combo1, Event::Click);
}

void HeadlessUser::releaseKey(Control control) {
    deliverEvent(m_form, control, Event::KeyUp);
}

void HeadlessUser::type(Control box, std::string_view text) {
    if (!clickInto(box)) {
        return;
    }
    while (!text.empty()) {
        const std::string_view character = text.substr(0, scenario::characterLength(text));
        if (!insertsNothing(character)) {
            // The text is read again for each character, so a change made by the handler of the
            // previous KeyUp is kept. A character that inserts nothing still has its key released
            // below.
            m_platform.SetText(box, m_platform.GetText(box).append(character));
        }
        releaseKey(box);
        text.remove_prefix(character.size());
    }
}

void HeadlessUser::set(Control box, std::string_view text) {
    if (!clickInto(box)) {
        return;
    }
    m_platform.SetText(box, text);
    releaseKey(box);  // V
    releaseKey(box);  // Ctrl
}

void HeadlessUser::paste(Control box, std::string_view text) {
    if (!clickInto(box)) {
        return;
    }
    m_platform.SetText(box, m_platform.GetText(box).append(text));
    releaseKey(box);  // V
    releaseKey(box);  // Ctrl
}

void HeadlessUser::backspace(Control box, std::uint64_t times) {
    if (!clickInto(box)) {
        return;
    }
    // The cap comes from the text before the first press: "12" with 1000 presses gives 3, two that
    // delete and one on the empty box, which still raises its KeyUp.
    const std::uint64_t presses =
        scenario::backspacesThatCount(times, scenario::characterCount(m_platform.GetText(box)));
    for (std::uint64_t i = 0; i < presses; ++i) {
        std::string text = m_platform.GetText(box);
        std::size_t end = text.size();
        // Steps back over continuation bytes to the lead byte, so a whole character goes: for
        // "aé", 3 bytes, end stops at 2 and the text shrinks to 1 byte. An empty text stays empty.
        while (end > 0 && isContinuationByte(text[end - 1])) {
            --end;
        }
        text.resize(end > 0 ? end - 1 : 0);
        m_platform.SetText(box, text);
        releaseKey(box);
    }
}

void HeadlessUser::key(Control box) {
    if (clickInto(box)) {
        releaseKey(box);
    }
}

void HeadlessUser::choose(std::string_view preset) {
    if (!clickInto(Control::Combo1)) {
        return;
    }
    // A text outside the list keeps the old entry. The Click follows even if the entry was already
    // current.
    m_listEntry = presetIndex(preset).value_or(m_listEntry);
    m_platform.SetText(Control::Combo1, preset);
    deliverEvent(m_form, Control::Combo1, Event::Click);
}

void HeadlessUser::click(Control button) {
    if (m_platform.closed()) {
        return;
    }
    moveFocus(button);  // a push button takes the focus as it is pressed
    deliverEvent(m_form, button, Event::Click);
}

void HeadlessUser::click(layout::MenuItem item) {
    if (m_platform.closed()) {
        return;
    }
    // The focus stays where it is, so a menu click does not finish an edit in Combo1.
    clickMenuItem(m_form, item);
}

void HeadlessUser::tab() {
    if (m_platform.closed()) {
        return;
    }
    const auto& order = layout::kTabOrder;
    const auto* at = std::find(order.begin(), order.end(), m_platform.focus());
    const std::size_t count = order.size();
    // With the focus outside the tab order, starting from the last index makes the first step land
    // on index 0.
    std::size_t index = at == order.end() ? count - 1 : at - order.begin();
    // At most one full round: if no other control is enabled, the index comes back to where it
    // began.
    for (std::size_t step = 0; step < count; ++step) {
        index = (index + 1) % count;
        if (enabled(order[index])) {
            break;
        }
    }
    moveFocus(order[index]);
    releaseKey(order[index]);  // the Tab key is let go where the focus landed
}

void HeadlessUser::focus(Control box) {
    clickInto(box);
}

void HeadlessUser::wheel(scenario::Way way) {
    // The wheel moves the list only while Combo1 has the focus, and takes no focus.
    if (!m_platform.closed() && m_platform.focus() == Control::Combo1) {
        stepListEntry(way);
    }
}

void HeadlessUser::arrow(scenario::Way way) {
    if (!clickInto(Control::Combo1)) {
        return;
    }
    stepListEntry(way);
    // The key is released even at the end of the list, where no Click was raised; the wheel has no
    // key to release.
    releaseKey(Control::Combo1);
}

void HeadlessUser::enter(Control box) {
    if (!clickInto(box)) {
        return;
    }
    if (box == Control::Combo1) {
        // Return ends the editing with the focus still in Combo1, so moveFocus does not do it; it
        // must come before the KeyUp.
        finishDeductionEdit();
    }
    releaseKey(box);
}

void HeadlessUser::close() {
    // The frame closes the window as the menu's quit does, with no handler of its own.
    if (!m_platform.closed()) {
        m_platform.CloseWindow();
    }
}

scenario::WindowState HeadlessUser::state() {
    scenario::WindowState state;
    for (const TextBox box : layout::kTextBoxes) {
        const auto& shown = m_platform.state(box);
        // Stored by the TextBox's value, the same index that the JSON writer reads with.
        state.boxes[static_cast<std::size_t>(box)] = {shown.text, shown.background, shown.enabled,
                                                      shown.look};
    }
    state.combo1 = m_platform.state(Control::Combo1).text;
    state.label2 = m_platform.state(Control::Label2).text;
    state.focus = m_platform.focus();
    state.messages = m_platform.messages();
    state.closed = m_platform.closed();
    state.values = m_form.values();
    if (const auto placed = m_platform.placed()) {
        state.placed = scenario::WindowState::Place{placed->left, placed->top};
    }
    return state;
}

}  // namespace window
