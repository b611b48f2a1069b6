#pragma once

#include <cstddef>
#include <string_view>

#include "window/calculator_form.h"
#include "window/form_layout.h"
#include "window/headless_platform.h"
#include "window/scenario.h"

namespace window {

// What a user does at the window, played on a headless platform: the toolkit's part of
// each action (focus, the text's change, the list's current entry, which events follow)
// and then the form's handlers, through the same mapping from a control's event to its
// handler that the real window uses. Once the window has closed, every action does nothing.
class HeadlessUser final : public scenario::User {
public:
    HeadlessUser(HeadlessPlatform& platform, CalculatorForm& form)
        : m_platform(platform), m_form(form) {}

    void type(Control box, std::string_view text) override;
    void set(Control box, std::string_view text) override;
    void paste(Control box, std::string_view text) override;
    void backspace(Control box, std::uint64_t times) override;
    void key(Control box) override;
    void choose(std::string_view preset) override;
    void click(Control button) override;
    void click(layout::MenuItem item) override;
    void tab() override;
    void focus(Control box) override;
    void wheel(scenario::Way way) override;
    void arrow(scenario::Way way) override;
    void enter(Control box) override;
    void close() override;
    scenario::WindowState state() override;

private:
    // A click into a box; false when the window is gone or the box is disabled.
    bool clickInto(Control box);
    // The focus moves; leaving Combo1 finishes its editing.
    void moveFocus(Control control);
    // Editing of Combo1's field ends (focus out, Return): a text equal to a list entry
    // makes that entry the current one, and raises nothing.
    void finishDeductionEdit();
    // Moves the list's current entry one step, as the arrow keys and the wheel do: a list
    // choice when there is an entry to move to.
    void stepListEntry(scenario::Way way);
    void releaseKey(Control control);
    bool enabled(Control control) const;

    HeadlessPlatform& m_platform;
    CalculatorForm& m_form;
    // The list entry Combo1 holds as current: the one its field shows at start.
    std::size_t m_listEntry = 1;
};

}  // namespace window
