#pragma once

#include <QPoint>
#include <QString>
#include <string>
#include <vector>

#include "app/qt_window_platform.h"
#include "window/calculator_form.h"
#include "window/scenario.h"

class QLineEdit;
class QWidget;

namespace app_testing {

// What a user does at the window, played on the real widgets with real input events: key
// presses and releases, mouse clicks, the list's popup, the mouse wheel and the frame's close
// command through the window system, the menu's actions, and each message box dismissed by
// a key press. The state is read back from the widgets themselves. Once the window has
// closed, every action does nothing.
class QtUser final : public window::scenario::User {
public:
    QtUser(app::QtWindowPlatform& platform, window::CalculatorForm& form);

    void type(window::Control box, std::string_view text) override;
    void set(window::Control box, std::string_view text) override;
    void paste(window::Control box, std::string_view text) override;
    void backspace(window::Control box, std::uint64_t times) override;
    void key(window::Control box) override;
    void choose(std::string_view preset) override;
    void click(window::Control button) override;
    void click(window::layout::MenuItem item) override;
    void tab() override;
    void focus(window::Control box) override;
    void wheel(window::scenario::Way way) override;
    void arrow(window::scenario::Way way) override;
    void enter(window::Control box) override;
    void close() override;
    window::scenario::WindowState state() override;

private:
    // A mouse click into the box's field at the end of its text; false when the window is
    // gone or the box is disabled.
    bool clickInto(window::Control box);
    // Where keys for the box go: the box, or Combo1 (which passes them to its field).
    QWidget& keyTarget(window::Control box);
    // The field the mouse clicks into: the box, or Combo1's line edit.
    QLineEdit& field(window::Control box);
    QPoint endOfField(window::Control box);
    void pasteWithCtrlV(window::Control box, std::string_view text);
    bool closed() const;

    app::QtWindowPlatform& m_platform;
    window::CalculatorForm& m_form;
    std::vector<std::string> m_messages;
    bool m_closed = false;
};

}  // namespace app_testing
