#include "tests/app/qt_user.h"

#include <qpa/qwindowsysteminterface.h>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cmath>

#include "app/twips.h"
#include "app/utf8.h"
#include "app/widgets.h"
#include "window/form_layout.h"

namespace app_testing {

using window::Control;
namespace layout = window::layout;
namespace scenario = window::scenario;

namespace {

// Waits, up to `milliseconds`, until `done` holds.
template <typename Condition>
void waitUntil(Condition done, int milliseconds = 1000) {
    for (int i = 0; i < milliseconds && !done(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (!done()) {
            QTest::qWait(1);
        }
    }
}

// Types one character as a key press and release: ASCII by its key, anything else as a
// key that carries only its text, as an input method sends it.
void typeCharacter(QWidget& target, const QString& character) {
    const char32_t code = character.toUcs4().value(0);
    if (code >= 0x20 && code < 0x7F) {
        QTest::keyClick(&target, static_cast<char>(code));
        return;
    }
    QTest::sendKeyEvent(QTest::Press, &target, Qt::Key_unknown, character, Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, &target, Qt::Key_unknown, character, Qt::NoModifier);
}

}  // namespace

QtUser::QtUser(app::QtWindowPlatform& platform, window::CalculatorForm& form)
    : m_platform(platform), m_form(form) {}

bool QtUser::closed() const {
    return m_closed;
}

QWidget& QtUser::keyTarget(Control box) {
    return m_platform.widget(box);
}

QLineEdit& QtUser::field(Control box) {
    if (box == Control::Combo1) {
        return *static_cast<QComboBox&>(m_platform.widget(box)).lineEdit();
    }
    return static_cast<QLineEdit&>(m_platform.widget(box));
}

QPoint QtUser::endOfField(Control box) {
    // Text boxes are right-aligned and Combo1's field left-aligned; a click just inside the
    // right edge of either, near the bottom, lands after the last character.
    const QLineEdit& edit = field(box);
    return QPoint(edit.width() - 3, edit.height() - 3);
}

bool QtUser::clickInto(Control box) {
    if (closed() || !m_platform.widget(box).isEnabled()) {
        return false;
    }
    // The user clicks on what the box shows: its text laid out and painted first, so that
    // the click finds the end of the text where it is drawn.
    QCoreApplication::processEvents();
    QTest::mouseClick(&field(box), Qt::LeftButton, Qt::NoModifier, endOfField(box));
    return true;
}

void QtUser::type(Control box, std::string_view text) {
    if (!clickInto(box)) {
        return;
    }
    QWidget& target = keyTarget(box);
    while (!text.empty()) {
        const std::size_t length = scenario::characterLength(text);
        typeCharacter(target, app::toQString(text.substr(0, length)));
        text.remove_prefix(length);
    }
}

void QtUser::pasteWithCtrlV(Control box, std::string_view text) {
    QApplication::clipboard()->setText(app::toQString(text));
    QTest::keyClick(&keyTarget(box), Qt::Key_V, Qt::ControlModifier);
}

void QtUser::set(Control box, std::string_view text) {
    if (!clickInto(box)) {
        return;
    }
    // A triple click selects the whole text: a double click, and a press soon after it at
    // the same spot. It is made near the top edge, away from where the other clicks land,
    // so that the click after it is no fourth click, which would select all again. On a
    // busy machine the press may come too late, and the user clicks three times again.
    QLineEdit& edit = field(box);
    const QPoint nearTheTop(edit.width() - 3, 2);
    for (int attempt = 0; attempt < 10 && edit.selectedText() != edit.text(); ++attempt) {
        QTest::mouseDClick(&edit, Qt::LeftButton, Qt::NoModifier, nearTheTop);
        QTest::mouseClick(&edit, Qt::LeftButton, Qt::NoModifier, nearTheTop);
    }
    pasteWithCtrlV(box, text);
}

void QtUser::paste(Control box, std::string_view text) {
    if (clickInto(box)) {
        pasteWithCtrlV(box, text);
    }
}

void QtUser::backspace(Control box, std::uint64_t times) {
    if (!clickInto(box)) {
        return;
    }
    const std::uint64_t presses = scenario::backspacesThatCount(
        times, static_cast<std::size_t>(field(box).text().toUcs4().size()));
    for (std::uint64_t i = 0; i < presses; ++i) {
        QTest::keyClick(&keyTarget(box), Qt::Key_Backspace);
    }
}

void QtUser::key(Control box) {
    if (clickInto(box)) {
        QTest::keyClick(&keyTarget(box), Qt::Key_Right);  // at the end of the text already
    }
}

void QtUser::choose(std::string_view preset) {
    if (closed()) {
        return;
    }
    auto& combo = static_cast<QComboBox&>(m_platform.widget(Control::Combo1));
    // A press on the arrow opens the list and gives Combo1 the focus.
    const QPoint arrow(combo.width() - 4, combo.height() / 2);
    QTest::mousePress(&combo, Qt::LeftButton, Qt::NoModifier, arrow);
    QTest::mouseRelease(&combo, Qt::LeftButton, Qt::NoModifier, arrow);
    QAbstractItemView* view = combo.view();
    waitUntil([view] { return view->isVisible(); });
    const QModelIndex index = view->model()->index(combo.findText(app::toQString(preset)), 0);
    view->scrollTo(index);
    // The open list ignores the release of a click that comes within a double-click time of
    // the one that opened it (by its timer, which may come a little late); the user clicks
    // the entry again until it takes.
    for (int attempt = 0; attempt < 10 && view->isVisible(); ++attempt) {
        QTest::qWait(2 * QApplication::doubleClickInterval() + 10);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->visualRect(index).center());
        waitUntil([view] { return !view->isVisible(); }, 200);
    }
}

void QtUser::click(Control button) {
    if (!closed()) {
        QTest::mouseClick(&m_platform.widget(button), Qt::LeftButton);
    }
}

void QtUser::click(layout::MenuItem item) {
    if (closed()) {
        return;
    }
    // A message box is modal: it is read and dismissed with Return from inside its own
    // event loop, as soon as it is up.
    QTimer watcher;
    watcher.setInterval(0);
    QObject::connect(&watcher, &QTimer::timeout, &watcher, [this, &watcher] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box != nullptr && box->isVisible()) {
            watcher.stop();
            m_messages.push_back(app::toUtf8(box->text()));
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    if (item != layout::MenuItem::Quit) {
        watcher.start();
    }
    m_platform.action(item).trigger();
    watcher.stop();
    m_closed = !m_platform.mainWindow().isVisible();
}

void QtUser::tab() {
    if (closed()) {
        return;
    }
    QWidget* from = QApplication::focusWidget();
    if (from == nullptr) {
        from = &m_platform.mainWindow();
    }
    QTest::keyPress(from, Qt::Key_Tab);
    QWidget* to = QApplication::focusWidget();
    QTest::keyRelease(to != nullptr ? to : from, Qt::Key_Tab);
}

void QtUser::focus(Control box) {
    clickInto(box);
}

void QtUser::wheel(scenario::Way way) {
    if (closed()) {
        return;
    }
    // Through the window system, as a real wheel comes: to the widget under the pointer,
    // with the toolkit's own rules for the focus.
    QMainWindow& window = m_platform.mainWindow();
    QLineEdit& edit = field(Control::Combo1);
    const QPoint local = edit.mapTo(&window, QPoint(edit.width() / 2, edit.height() / 2));
    const QPoint angle(0, way == scenario::Way::Up ? 120 : -120);
    QWindowSystemInterface::handleWheelEvent(window.windowHandle(), QPointF(local),
                                             QPointF(window.mapToGlobal(local)), QPoint(), angle);
    QWindowSystemInterface::flushWindowSystemEvents();
    QCoreApplication::processEvents();
}

void QtUser::arrow(scenario::Way way) {
    if (clickInto(Control::Combo1)) {
        QTest::keyClick(&keyTarget(Control::Combo1),
                        way == scenario::Way::Up ? Qt::Key_Up : Qt::Key_Down);
    }
}

void QtUser::enter(Control box) {
    if (clickInto(box)) {
        QTest::keyClick(&keyTarget(box), Qt::Key_Return);
    }
}

void QtUser::close() {
    if (closed()) {
        return;
    }
    QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(
        m_platform.mainWindow().windowHandle());
    QCoreApplication::processEvents();
    m_closed = !m_platform.mainWindow().isVisible();
}

scenario::WindowState QtUser::state() {
    QCoreApplication::processEvents();
    scenario::WindowState state;
    for (const window::TextBox box : layout::kTextBoxes) {
        const auto& edit =
            static_cast<const app::AmountBox&>(m_platform.widget(window::toControl(box)));
        auto& shown = state.boxes[static_cast<std::size_t>(box)];
        shown.text = app::toUtf8(edit.text());
        // The colour set on the box, named back: green, or anything else, the system's.
        shown.background =
            edit.palette().color(QPalette::Active, QPalette::Base) == app::kInputGreen
                ? window::Background::InputGreen
                : window::Background::WindowBackground;
        shown.enabled = edit.isEnabled();
        shown.look = edit.isFlat() ? window::Look::Flat : window::Look::ThreeD;
    }
    state.combo1 = app::toUtf8(
        static_cast<const QComboBox&>(m_platform.widget(Control::Combo1)).currentText());
    state.label2 =
        app::toUtf8(static_cast<const QLabel&>(m_platform.widget(Control::Label2)).text());
    // The control holding the window's focus; in Combo1's field it is Combo1's.
    for (const QWidget* focused = m_platform.mainWindow().focusWidget();
         focused != nullptr && !state.focus; focused = focused->parentWidget()) {
        for (const auto& control : layout::kControls) {
            if (&m_platform.widget(control.control) == focused) {
                state.focus = control.control;
            }
        }
    }
    state.messages = m_messages;
    state.closed = m_closed;
    state.values = m_form.values();
    // The window stands on whole pixels; where its place is the one Load asked for, on that
    // grid, the twips asked for are shown, and otherwise the place it has.
    if (const auto placed = m_platform.placed()) {
        const QPoint at = m_platform.mainWindow().pos();
        const QPoint asked(app::toPixels(placed->left), app::toPixels(placed->top));
        state.placed =
            at == asked ? scenario::WindowState::Place{placed->left, placed->top}
                        : scenario::WindowState::Place{app::toTwips(at.x()), app::toTwips(at.y())};
    }
    return state;
}

}  // namespace app_testing
