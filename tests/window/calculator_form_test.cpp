// What the scenarios cannot show: which handlers read the window at all. The rest of the
// form's behaviour is in the scenario files.
#include "window/calculator_form.h"

#include <gtest/gtest.h>

#include "window/form_layout.h"
#include "window/headless_platform.h"

namespace {

using window::Background;
using window::CalculatorForm;
using window::Control;
using window::HeadlessPlatform;
using window::TextBox;

// A headless window that counts how often the form reads a text or a background.
class CountingPlatform final : public window::WindowPlatform {
public:
    std::string GetText(Control box) const override {
        ++reads;
        return inner.GetText(box);
    }
    void SetText(Control box, std::string_view text) override {
        ++writes;
        inner.SetText(box, text);
    }
    Background GetBackground(TextBox box) const override {
        ++reads;
        return inner.GetBackground(box);
    }
    void SetBackground(TextBox box, Background b) override { inner.SetBackground(box, b); }
    void SetEnabled(TextBox box, bool on) override { inner.SetEnabled(box, on); }
    void SetLook(TextBox box, window::Look look) override { inner.SetLook(box, look); }
    void GiveFocus(TextBox box) override { inner.GiveFocus(box); }
    void SetCaption(Control label, std::string_view c) override { inner.SetCaption(label, c); }
    window::ScreenTwips ScreenSize() const override { return inner.ScreenSize(); }
    void PlaceWindow(float left, float top) override { inner.PlaceWindow(left, top); }
    void CloseWindow() override { inner.CloseWindow(); }
    void ShowMessage(std::string_view text) override { inner.ShowMessage(text); }

    HeadlessPlatform inner;
    mutable int reads = 0;
    int writes = 0;
};

class FormOnCountingPlatform : public ::testing::Test {
protected:
    // A taxable wage typed and computed, so that every box and working value holds something.
    void SetUp() override {
        platform.inner.SetText(Control::Text1, "36000");
        form.Text1KeyUp();
        before = form.values();
        platform.reads = 0;
        platform.writes = 0;
    }
    void expectValuesUnchanged() const {
        EXPECT_EQ(form.values().gain, before.gain);
        EXPECT_EQ(form.values().c, before.c);
        EXPECT_EQ(form.values().t, before.t);
        EXPECT_EQ(form.values().m, before.m);
        EXPECT_EQ(form.values().income, before.income);
    }

    CountingPlatform platform;
    CalculatorForm form{platform};
    CalculatorForm::WorkingValues before;
};

TEST_F(FormOnCountingPlatform, DirectionButtonsReadNothingAndLeaveTheWorkingValues) {
    form.Command2Click();
    form.Command3Click();
    form.Command1Click();
    EXPECT_EQ(platform.reads, 0);
    expectValuesUnchanged();
}

TEST_F(FormOnCountingPlatform, MenuItemsReadNothingAndWriteNoBox) {
    form.HowClick();
    form.AboutClick();
    form.DownloadClick();
    form.QuitClick();
    EXPECT_EQ(platform.reads, 0);
    EXPECT_EQ(platform.writes, 0);
    expectValuesUnchanged();
    EXPECT_EQ(platform.inner.messages().size(), 3u);
    EXPECT_TRUE(platform.inner.closed());
}

TEST_F(FormOnCountingPlatform, DeductionChangeWithNoGreenBoxChangesNothing) {
    // The window's own controls always leave one box green; the handlers must still cope.
    for (const TextBox box : window::layout::kTextBoxes) {
        platform.inner.SetBackground(box, Background::WindowBackground);
    }
    platform.inner.SetText(Control::Combo1, "0");
    platform.reads = 0;
    form.Combo1Click();
    form.Combo1KeyUp();
    EXPECT_EQ(platform.writes, 0);
    EXPECT_EQ(platform.reads, 6);  // the three backgrounds, twice, and no text
    expectValuesUnchanged();
    EXPECT_EQ(platform.inner.GetText(Control::Text2), "000.00");
}

TEST_F(FormOnCountingPlatform, OnlyTheFirstGreenBoxCounts) {
    platform.inner.SetBackground(TextBox::Text3, Background::InputGreen);
    platform.inner.SetText(Control::Combo1, "0");
    form.Combo1Click();
    EXPECT_EQ(platform.inner.GetText(Control::Text2), "1,080.00");
    EXPECT_EQ(platform.inner.GetText(Control::Text3), "34,920.00");
}

}  // namespace
