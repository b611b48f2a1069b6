#pragma once

#include <QMainWindow>
#include <array>
#include <memory>

#include "window/calculator_form.h"
#include "window/window_platform.h"

class QAction;
class QLabel;
class QPushButton;

namespace app {

class AmountBox;
class DeductionBox;

// The calculator window on real widgets, built from the window's layout in its initial
// state. It is what the form acts on, and it turns the user's key releases, list choices,
// button clicks and menu choices into calls of the form's handlers.
class QtWindowPlatform final : public window::WindowPlatform {
public:
    QtWindowPlatform();
    ~QtWindowPlatform() override;

    // From now on the widgets' events run `form`'s handlers.
    void deliverEventsTo(window::CalculatorForm& form);
    // Shows the window with the focus in the first active box.
    void show();
    QMainWindow& mainWindow() { return *m_window; }

    std::string GetText(window::Control box) const override;
    void SetText(window::Control box, std::string_view text) override;
    window::Background GetBackground(window::Control box) const override;
    void SetBackground(window::Control box, window::Background background) override;
    void SetEnabled(window::Control box, bool enabled) override;
    void SetLook(window::Control box, window::Look look) override;
    void GiveFocus(window::Control box) override;
    void SetCaption(window::Control label, std::string_view caption) override;
    window::ScreenTwips ScreenSize() const override;
    void PlaceWindow(float left, float top) override;
    void CloseWindow() override;
    void ShowMessage(std::string_view text) override;

private:
    void buildControls(QWidget* clientArea);
    void buildMenus();
    AmountBox& textBox(window::Control box) const;
    QWidget& widget(window::Control control) const;

    std::unique_ptr<QMainWindow> m_window;
    std::array<AmountBox*, 3> m_textBoxes{};
    DeductionBox* m_deduction = nullptr;
    std::array<QLabel*, 2> m_labels{};        // Label2, Label3
    std::array<QPushButton*, 3> m_buttons{};  // Command1..3
    std::array<QAction*, 4> m_menuItems{};    // quit, How, about, download
    // The background value each box was given: the only record of the active direction.
    std::array<window::Background, 3> m_backgrounds{};
};

}  // namespace app
