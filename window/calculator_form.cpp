/*
 * Turns the window's events into tax calculations and writes the results back through
 * WindowPlatform. deliverEvent and clickMenuItem pick the handler; a key release in a text box
 * runs that box's direction, while a Combo1 event reruns the direction of the green box. A run
 * reads its text box and Combo1 afresh, stores the amounts in m_values, calls the rules and fills
 * the other two boxes. The direction buttons calculate nothing: makeActive resets the boxes and
 * moves the green colour, which later decides what a Combo1 event recalculates.
 */
#include "window/calculator_form.h"

#include <string>

#include "rules/amount.h"
#include "window/build_settings.h"
#include "window/form_layout.h"

namespace window {

using rules::SmallTax;

namespace {

constexpr std::string_view kHowText = "点选左边按钮选择求取方向，然后在绿框中输入数字，出结果。";
constexpr std::string_view kAboutText = "谨以此程序献给老妈“青禾”，愿天下的母亲都平安喜乐！";
constexpr std::string_view kDownloadPrefix = "更多精彩尽在 ";

}  // namespace

void CalculatorForm::FormLoad() {
    // Centred on the designed outer size, not on the frame the system actually draws; the
    // arithmetic is single precision, and a screen smaller than the window gives negative
    // places, which are used as they are.
    const ScreenTwips screen = m_platform.ScreenSize();
    // In twips, a screen of 28800 by 16200 gives left (28800 - 9555) / 2 = 9622.5 and top (16200 -
    // 5550) / 2 = 5325; a width of 9000 gives left -277.5.
    const float left = (screen.width - static_cast<float>(layout::kOuterWidth)) / 2.0f;
    const float top = (screen.height - static_cast<float>(layout::kOuterHeight)) / 2.0f;
    m_platform.PlaceWindow(left, top);
}

rules::Amount CalculatorForm::read(Control box) const {
    return rules::ReadAmount(m_platform.GetText(box));
}

// The boxes must be passed in the order of the texts in ResultTexts. Callers leave out the box
// being typed into, so the user's own text is not rewritten under the caret.
void CalculatorForm::show(Control first, Control second, const rules::ResultTexts& texts) {
    m_platform.SetText(first, texts.first);
    m_platform.SetText(second, texts.second);
}

void CalculatorForm::runTaxableWage(SmallTax smallTax) {
    m_values.gain = read(Control::Text1);
    m_values.m = read(Control::Combo1);
    // The tax still held from an earlier run, in this direction or in runTax, goes in as an
    // argument before run.t replaces it, so clearing m_values between runs would change what the
    // rules receive.
    const auto run = rules::fromTaxableWage(m_values.gain, m_values.m, m_values.t, smallTax);
    m_values.c = run.c;
    m_values.t = run.t;
    show(Control::Text2, Control::Text3, run.shown);
}

void CalculatorForm::runTax(SmallTax smallTax) {
    m_values.t = read(Control::Text2);
    m_values.m = read(Control::Combo1);
    const auto run = rules::fromTax(m_values.t, m_values.m, smallTax);
    m_values.c = run.c;
    show(Control::Text1, Control::Text3, run.shown);
}

void CalculatorForm::runAfterTax() {
    m_values.gain = read(Control::Text3);
    m_values.m = read(Control::Combo1);
    const auto run = rules::fromAfterTax(m_values.gain, m_values.m);
    m_values.gain = run.gain;
    m_values.income = run.income;
    show(Control::Text1, Control::Text2, run.shown);
}

void CalculatorForm::Text1KeyUp() {
    runTaxableWage(SmallTax::AsAmount);
}
void CalculatorForm::Text2KeyUp() {
    runTax(SmallTax::AsAmount);
}
void CalculatorForm::Text3KeyUp() {
    runAfterTax();
}

void CalculatorForm::recalculate(SmallTax wageSmallTax) {
    // The green background is the only record of the active direction; Combo1 is enabled
    // in every direction, so the colours must be asked.
    if (m_platform.GetBackground(TextBox::Text1) == Background::InputGreen) {
        runTaxableWage(wageSmallTax);
    } else if (m_platform.GetBackground(TextBox::Text2) == Background::InputGreen) {
        // This direction ignores wageSmallTax: a Combo1 event passes AsZeroText here, whereas
        // typing in Text2 passes AsAmount.
        runTax(SmallTax::AsZeroText);
    } else if (m_platform.GetBackground(TextBox::Text3) == Background::InputGreen) {
        runAfterTax();
    }
}

// A list choice hides a small tax only in the tax direction; a key release in both.
void CalculatorForm::Combo1Click() {
    recalculate(SmallTax::AsAmount);
}
void CalculatorForm::Combo1KeyUp() {
    recalculate(SmallTax::AsZeroText);
}

void CalculatorForm::makeActive(TextBox active, std::string_view note) {
    // Enabling comes before GiveFocus below, since a disabled field on a page cannot take the
    // focus.
    for (const TextBox box : layout::kTextBoxes) {
        m_platform.SetEnabled(box, box == active);
    }
    for (const TextBox box : layout::kTextBoxes) {
        m_platform.SetLook(box, box == active ? Look::ThreeD : Look::Flat);
    }
    m_platform.SetCaption(Control::Label2, note);
    // Only the texts are reset; Combo1 keeps its deduction and m_values keeps the amounts of the
    // last run.
    for (const TextBox box : layout::kTextBoxes) {
        m_platform.SetText(toControl(box), box == active ? std::string_view{} : rules::ZeroText);
    }
    m_platform.GiveFocus(active);
    // Last, so that until now the previous direction's box was still the green one.
    for (const TextBox box : layout::kTextBoxes) {
        m_platform.SetBackground(
            box, box == active ? Background::InputGreen : Background::WindowBackground);
    }
}

void CalculatorForm::Command1Click() {
    makeActive(TextBox::Text1, "注：已知计税工资求其他两项。");
}
void CalculatorForm::Command2Click() {
    makeActive(TextBox::Text2, "注：已知个税求其他两项。");
}
void CalculatorForm::Command3Click() {
    makeActive(TextBox::Text3, "注：已知税后收入求其他两项。");
}

void CalculatorForm::QuitClick() {
    m_platform.CloseWindow();
}
void CalculatorForm::HowClick() {
    m_platform.ShowMessage(kHowText);
}
void CalculatorForm::AboutClick() {
    m_platform.ShowMessage(kAboutText);
}
void CalculatorForm::DownloadClick() {
    // The joined string is a temporary that lives until ShowMessage returns, so a platform that
    // shows the text later needs its own copy.
    m_platform.ShowMessage(std::string(kDownloadPrefix) + std::string(DownloadAddress));
}

bool deliverEvent(CalculatorForm& form, Control control, Event event) {
    switch (event) {
        case Event::KeyUp:
            switch (control) {
                case Control::Text1: form.Text1KeyUp(); return true;
                case Control::Text2: form.Text2KeyUp(); return true;
                case Control::Text3: form.Text3KeyUp(); return true;
                case Control::Combo1: form.Combo1KeyUp(); return true;
                default: return false;
            }
        case Event::Click:
            switch (control) {
                case Control::Combo1: form.Combo1Click(); return true;
                case Control::Command1: form.Command1Click(); return true;
                case Control::Command2: form.Command2Click(); return true;
                case Control::Command3: form.Command3Click(); return true;
                default: return false;
            }
    }
    // Reached only by an event value outside the enumeration, as both cases above return on each
    // path.
    return false;
}

void clickMenuItem(CalculatorForm& form, layout::MenuItem item) {
    // An item outside the four cases runs nothing, and unlike deliverEvent this gives the caller
    // no sign of it.
    switch (item) {
        case layout::MenuItem::Quit: form.QuitClick(); break;
        case layout::MenuItem::How: form.HowClick(); break;
        case layout::MenuItem::About: form.AboutClick(); break;
        case layout::MenuItem::Download: form.DownloadClick(); break;
    }
}

}  // namespace window
