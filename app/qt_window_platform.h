#pragma once

#include <QColor>
#include <QMainWindow>
#include <array>
#include <memory>
#include <optional>

#include "window/calculator_form.h"
#include "window/form_layout.h"
#include "window/window_platform.h"

class QAction;
class QLabel;
class QPushButton;

namespace app {

class AmountBox;
class DeductionBox;

// The colour the active input box is drawn in: InputGreen, a light green.
inline const QColor kInputGreen(192, 255, 192);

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
    // The widget of a control, from the one table that holds them all.
    QWidget& widget(window::Control control) const;
    // The menu item's action.
    QAction& action(window::layout::MenuItem item) const;
    // The place Load asked for, in twips, once it has placed the window.
    struct Place {
        float left;
        float top;
    };
    std::optional<Place> placed() const { return m_placed; }

    std::string GetText(window::Control box) const override;
    void SetText(window::Control box, std::string_view text) override;
    window::Background GetBackground(window::TextBox box) const override;
    void SetBackground(window::TextBox box, window::Background background) override;
    void SetEnabled(window::TextBox box, bool enabled) override;
    void SetLook(window::TextBox box, window::Look look) override;
    void GiveFocus(window::TextBox box) override;
    void SetCaption(window::Control label, std::string_view caption) override;
    window::ScreenTwips ScreenSize() const override;
    void PlaceWindow(float left, float top) override;
    void CloseWindow() override;
    void ShowMessage(std::string_view text) override;

private:
    void buildControls(QWidget* clientArea);
    void buildMenus();
    template <typename Widget>
    Widget& widgetAs(window::Control control) const;
    AmountBox& textBox(window::TextBox box) const;
    DeductionBox& deduction() const;

    std::unique_ptr<QMainWindow> m_window;
    // Every control's widget, by the control: the boxes, Combo1, the labels, the buttons.
    std::array<QWidget*, window::kControlCount> m_widgets{};
    std::array<QAction*, window::layout::kMenuItems.size()> m_menuItems{};
    // The background value each box was given: the only record of the active direction.
    std::array<window::Background, window::layout::kTextBoxes.size()> m_backgrounds{};
    std::optional<Place> m_placed;
};

}  // namespace app
