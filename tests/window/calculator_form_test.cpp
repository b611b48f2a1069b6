// What the scenarios cannot show: the working values that the handlers share, and states that
// the window's own controls never reach. The rest of the form's behaviour is in the scenario
// files.
#include "window/calculator_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenario/headless_platform.h"
#include "window/build_settings.h"
#include "window/form_layout.h"

// Found by argument-dependent lookup, so beside the working values' own namespace.
namespace window {
bool operator==(const CalculatorForm::WorkingValues& a, const CalculatorForm::WorkingValues& b) {
    return a.gain == b.gain && a.c == b.c && a.t == b.t && a.m == b.m && a.income == b.income;
}
void PrintTo(const CalculatorForm::WorkingValues& v, std::ostream* os) {
    *os << "gain " << v.gain << ", c " << v.c << ", t " << v.t << ", m " << v.m << ", income "
        << v.income;
}
}  // namespace window

namespace {

using scenario::HeadlessPlatform;
using window::Background;
using window::CalculatorForm;
using window::Control;
using window::Look;
using window::TextBox;

constexpr Control kEveryControl[] = {Control::Text1,    Control::Text2,    Control::Text3,
                                     Control::Combo1,   Control::Label2,   Control::Label3,
                                     Control::Command1, Control::Command2, Control::Command3};

// Everything the window shows of its controls: text, colour, enabled state, look, and where
// the focus is.
struct Shown {
    std::vector<std::string> texts;
    std::vector<Background> backgrounds;
    std::vector<bool> enabled;
    std::vector<Look> looks;
    Control focus;
    bool operator==(const Shown&) const = default;
};

Shown shownBy(const HeadlessPlatform& platform) {
    Shown shown{{}, {}, {}, {}, platform.focus()};
    for (const Control control : kEveryControl) {
        const auto& state = platform.state(control);
        shown.texts.push_back(state.text);
        shown.backgrounds.push_back(state.background);
        shown.enabled.push_back(state.enabled);
        shown.looks.push_back(state.look);
    }
    return shown;
}

void PrintTo(const Shown& shown, std::ostream* os) {
    for (const std::string& text : shown.texts) {
        *os << '"' << text << "\" ";
    }
}

class FormAfterATaxableWage : public ::testing::Test {
protected:
    // A taxable wage typed and computed, so that every box and working value holds something.
    void SetUp() override {
        platform.SetText(Control::Combo1, "0");
        platform.SetText(Control::Text1, "36000");
        form.Text1KeyUp();
        valuesBefore = form.values();
        shownBefore = shownBy(platform);
    }

    HeadlessPlatform platform;
    CalculatorForm form{platform};
    CalculatorForm::WorkingValues valuesBefore;
    Shown shownBefore;
};

TEST_F(FormAfterATaxableWage, DirectionButtonsComputeNothing) {
    ASSERT_EQ(platform.GetText(Control::Text2), "1,080.00");
    form.Command2Click();
    form.Command3Click();
    form.Command1Click();
    EXPECT_EQ(form.values(), valuesBefore);
    // Text1 active again, empty, and the other boxes back to ZeroText, not recomputed.
    EXPECT_EQ(platform.GetText(Control::Text1), "");
    EXPECT_EQ(platform.GetText(Control::Text2), "0");
    EXPECT_EQ(platform.GetText(Control::Text3), "0");
    EXPECT_EQ(platform.GetBackground(TextBox::Text1), Background::InputGreen);
    EXPECT_EQ(platform.state(Control::Label2).text, window::layout::kTaxableWageNote);
}

TEST_F(FormAfterATaxableWage, MenuItemsShowTheirMessagesAndChangeNoControl) {
    form.HowClick();
    form.AboutClick();
    form.DownloadClick();
    form.QuitClick();
    EXPECT_EQ(shownBy(platform), shownBefore);
    EXPECT_EQ(form.values(), valuesBefore);
    const std::vector<std::string> messages{
        std::string(window::layout::kHowText), std::string(window::layout::kAboutText),
        std::string(window::layout::kDownloadPrefix) + std::string(window::DownloadAddress)};
    EXPECT_EQ(platform.messages(), messages);
    EXPECT_TRUE(platform.closed());
}

TEST_F(FormAfterATaxableWage, DeductionChangeWithNoGreenBoxChangesNothing) {
    // The window's own controls always leave one box green; the handlers must still cope.
    for (const TextBox box : window::layout::kTextBoxes) {
        platform.SetBackground(box, Background::WindowBackground);
    }
    platform.SetText(Control::Combo1, "0");
    shownBefore = shownBy(platform);
    form.Combo1Click();
    form.Combo1KeyUp();
    EXPECT_EQ(shownBy(platform), shownBefore);
    EXPECT_EQ(form.values(), valuesBefore);
}

TEST_F(FormAfterATaxableWage, OnlyTheFirstGreenBoxCounts) {
    platform.SetBackground(TextBox::Text3, Background::InputGreen);
    platform.SetText(Control::Combo1, "60000");
    form.Combo1Click();
    // The taxable-wage direction again, with the new deduction; Text3 is a result box.
    EXPECT_EQ(platform.GetText(Control::Text1), "36000");
    EXPECT_EQ(platform.GetText(Control::Text2), "000.00");
    EXPECT_EQ(platform.GetText(Control::Text3), "36,000.00");
    EXPECT_EQ(form.values().gain, 36000);
    EXPECT_EQ(form.values().m, 60000);
    EXPECT_EQ(form.values().t, 0);
}

}  // namespace
