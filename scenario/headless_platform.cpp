/*
 * Keeps in memory what a window would show: one ControlState per control, with the focus, the
 * messages and the window's own state beside them. Setters only store and run no handler;
 * HeadlessUser reads the same state and delivers the form's events itself.
 */
#include "scenario/headless_platform.h"

#include "window/form_layout.h"

namespace scenario {

namespace layout = window::layout;
using window::toControl;

namespace {

std::size_t indexOf(Control control) {
    return static_cast<std::size_t>(control);
}
// Converted to its Control first, so that a box reaches the same entry under either type.
std::size_t indexOf(TextBox box) {
    return indexOf(toControl(box));
}

}  // namespace

HeadlessPlatform::HeadlessPlatform(ScreenTwips screen)
    : m_screen(screen), m_focus(toControl(layout::kFirstActiveBox)) {
    for (const auto& control : layout::kControls) {
        m_controls[indexOf(control.control)].text = std::string(control.text);
    }
    // Controls that are not text boxes keep ControlState's defaults, so they start enabled.
    for (const TextBox box : layout::kTextBoxes) {
        const bool active = box == layout::kFirstActiveBox;
        ControlState& state = m_controls[indexOf(box)];
        state.enabled = active;
        state.background = active ? Background::InputGreen : Background::WindowBackground;
    }
}

std::string HeadlessPlatform::GetText(Control box) const {
    return state(box).text;
}

// HeadlessUser::field compares this text with its own copy: a different one puts the cursor at the
// end and empties the undo history, the same one leaves both alone.
void HeadlessPlatform::SetText(Control box, std::string_view text) {
    m_controls[indexOf(box)].text = std::string(text);
}

Background HeadlessPlatform::GetBackground(TextBox box) const {
    return state(box).background;
}

void HeadlessPlatform::SetBackground(TextBox box, Background background) {
    m_controls[indexOf(box)].background = background;
}

void HeadlessPlatform::SetEnabled(TextBox box, bool enabled) {
    m_controls[indexOf(box)].enabled = enabled;
}

void HeadlessPlatform::SetLook(TextBox box, Look look) {
    m_controls[indexOf(box)].look = look;
}

void HeadlessPlatform::GiveFocus(TextBox box) {
    m_focus = toControl(box);
}

void HeadlessPlatform::SetCaption(Control label, std::string_view caption) {
    m_controls[indexOf(label)].text = std::string(caption);
}

ScreenTwips HeadlessPlatform::ScreenSize() const {
    return m_screen;
}

void HeadlessPlatform::PlaceWindow(float left, float top) {
    m_placed = Place{left, top};
}

void HeadlessPlatform::CloseWindow() {
    m_closed = true;
}

// The list keeps every message for good, while m_open holds only the latest until it is dismissed.
void HeadlessPlatform::ShowMessage(std::string_view text) {
    m_messages.emplace_back(text);
    m_open.emplace(text);
}

const HeadlessPlatform::ControlState& HeadlessPlatform::state(Control control) const {
    return m_controls[indexOf(control)];
}

}  // namespace scenario
