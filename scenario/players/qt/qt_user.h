#pragma once

#include <QEvent>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/qt_window_platform.h"
#include "scenario/language.h"
#include "window/calculator_form.h"

class QMessageBox;
class QObject;
class QWidget;
class QWindow;

namespace app_testing {

// The user's primitive actions played on the real window, as the window system delivers
// them: each key press and release to the window that has the keyboard focus at that moment,
// each mouse button and wheel step to the window at the spot, an input method's commit to
// the focus object, a drop through the window system's drag and drop; Qt routes them on, past
// the modal box, the menu bar and the popups. Nothing here names a widget as the receiver of
// a key, and nothing closes a message box but the story's own key or click.
//
// The story is played on a thread of its own, so that a message box's or a popup's event
// loop runs while the story goes on: each action is handed to the window's thread, and the
// story waits until the window has settled (the action has been handled, or it has opened
// a box that now waits for the user). The state is read back from the widgets themselves.
class QtUser final : public scenario::User {
public:
    // Made on the window's thread; its actions are called from the story's thread.
    QtUser(app::QtWindowPlatform& platform, window::CalculatorForm& form);
    ~QtUser() override;

    void press(const scenario::KeyStroke& key) override;
    void release(const scenario::KeyStroke& key) override;
    void commit(std::string_view text) override;
    void click(const scenario::Spot& spot) override;
    void tripleClick(const scenario::Spot& spot) override;
    void rightClick(const scenario::Spot& spot) override;
    void middleClick(const scenario::Spot& spot) override;
    void wheel(const scenario::Spot& spot, scenario::Way way) override;
    void drop(const scenario::Spot& spot, std::string_view text) override;
    void setClipboard(std::string_view text) override;
    void closeFrame(scenario::Frame frame) override;
    scenario::WindowState state() override;

private:
    struct Pending;
    // A point on the screen: the window that takes the mouse there, and the point in it.
    struct Target {
        QPointer<QWindow> window;
        QPointF local;
        QPointF global;
    };

    // Runs `input` on the window's thread and waits until the window has settled.
    void run(std::function<void()> input);
    // Settles `pending` once the window system's queue is empty and the keyboard focus is
    // where the window system puts it (in the open message box, or back in the main window).
    void settleWhenIdle(std::shared_ptr<Pending> pending, int tries);
    // Notes the text of a message box as it opens.
    void noteMessageBox();

    // On the window's thread: where a spot is, if it is on the screen now.
    std::optional<Target> targetOf(const scenario::Spot& spot);
    // A spot on the main window that an open popup leaves uncovered, where a press only closes
    // the popup.
    std::optional<Target> besidePopup();
    void key(QEvent::Type type, const scenario::KeyStroke& key);
    // After a key: the selection it made, noted for a middle click.
    void noteSelection(const scenario::KeyStroke& key);
    // A button pressed and released at the target; `clicks` of them in quick succession.
    void mouseClicks(const Target& target, Qt::MouseButton button, int clicks);
    void mouse(const Target& target, QEvent::Type type, Qt::MouseButton button,
               Qt::MouseButtons buttons);
    // After a click meant for the end of BOX's text: clicks again along the field until the
    // cursor stands at the end of the text, where the text is not drawn left to right.
    void clickAtTheEnd(window::Control box, const Target& first);
    bool popupListVisible();

    app::QtWindowPlatform& m_platform;
    window::CalculatorForm& m_form;
    QObject* m_context;  // lives on the window's thread: what the actions are queued to
    std::vector<std::string> m_messages;
    QPointer<QMessageBox> m_noted;  // the last message box whose text was noted
    // The time stamps of mouse events, in milliseconds: far apart between separate clicks,
    // so that the toolkit takes no two of them for a double click.
    unsigned long m_time = 1000;
    // The text last selected with the mouse in a field: what a middle click pastes where the
    // window system keeps no primary selection.
    QString m_selected;
};

}  // namespace app_testing
