#pragma once

#include <string_view>

#include "rules/directions.h"
#include "window/form_layout.h"
#include "window/window_platform.h"

namespace window {

// The calculator window's logic: the working values that the directions share, and one
// handler for each event the window reacts to. It acts on its window only through
// WindowPlatform, so it runs the same on the real toolkit and on a headless platform.
class CalculatorForm {
public:
    struct WorkingValues {
        rules::Amount gain = 0;    // taxable wage read; or after-tax income, then after-tax excess
        rules::Amount c = 0;       // taxable income above the deduction, or the taxable wage found
        rules::Amount t = 0;       // the tax
        rules::Amount m = 0;       // the deduction standard read
        rules::Amount income = 0;  // taxable income above the deduction, from an after-tax income
    };

    explicit CalculatorForm(WindowPlatform& platform) : m_platform(platform) {}

    void FormLoad();

    void Text1KeyUp();
    void Text2KeyUp();
    void Text3KeyUp();

    void Combo1Click();
    void Combo1KeyUp();

    void Command1Click();
    void Command2Click();
    void Command3Click();

    void QuitClick();
    void HowClick();
    void AboutClick();
    void DownloadClick();

    const WorkingValues& values() const { return m_values; }

private:
    // The three directions, each reading its box and Combo1 and writing the other two boxes.
    void runTaxableWage(rules::SmallTax smallTax);
    void runTax(rules::SmallTax smallTax);
    void runAfterTax();

    // Runs the direction of the first green box again with the deduction standard now in
    // Combo1; `wageSmallTax` is how the taxable-wage direction shows a tax of 1 or less.
    void recalculate(rules::SmallTax wageSmallTax);

    // Makes `box` the active input box and shows `note` in the note line.
    void makeActive(TextBox box, std::string_view note);

    rules::Amount read(Control box) const;
    void show(Control first, Control second, const rules::ResultTexts& texts);

    WindowPlatform& m_platform;
    WorkingValues m_values;
};

// The events of the controls that run code: a key release in a box, a click on a button or
// a choice from Combo1's list.
enum class Event { KeyUp, Click };

// Runs the handler of `event` on `control`, for the platforms that deliver the controls'
// events; false, and nothing runs, where the window has no handler for it (a click into a
// text box, a key release on a button, anything on a label).
bool deliverEvent(CalculatorForm& form, Control control, Event event);

// Runs the Click handler of a menu item, for the platforms that deliver menu choices.
void clickMenuItem(CalculatorForm& form, layout::MenuItem item);

}  // namespace window
