#include "scenario/players/qt/qt_user.h"

#include <qpa/qplatformdrag.h>
#include <qpa/qwindowsysteminterface.h>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/twips.h"
#include "app/utf8.h"
#include "app/widgets.h"
#include "window/form_layout.h"

namespace app_testing {

using scenario::Key;
using scenario::KeyStroke;
using scenario::Spot;
using window::Control;
namespace layout = window::layout;

struct QtUser::Pending {
    std::mutex mutex;
    std::condition_variable settled;
    bool done = false;
};

namespace {

// The object names Qt gives the entries of a text field's context menu.
QString editActionName(scenario::EditAction action) {
    switch (action) {
        case scenario::EditAction::Undo: return QStringLiteral("edit-undo");
        case scenario::EditAction::Redo: return QStringLiteral("edit-redo");
        case scenario::EditAction::Cut: return QStringLiteral("edit-cut");
        case scenario::EditAction::Copy: return QStringLiteral("edit-copy");
        case scenario::EditAction::Paste: return QStringLiteral("edit-paste");
        case scenario::EditAction::Delete: return QStringLiteral("edit-delete");
        case scenario::EditAction::SelectAll: return QStringLiteral("select-all");
    }
    return {};
}

Qt::KeyboardModifiers modifiersOf(const KeyStroke& key) {
    Qt::KeyboardModifiers modifiers;
    if ((key.modifiers & scenario::kShift) != 0) {
        modifiers |= Qt::ShiftModifier;
    }
    if ((key.modifiers & scenario::kCtrl) != 0) {
        modifiers |= Qt::ControlModifier;
    }
    return modifiers;
}

// The key's code and text as the window system reports them: a printable ASCII character by
// its key (the upper-case letter for a letter) and itself as text, with Ctrl the control
// character; any other character as a key with no code that carries only its text, as an
// input method sends it.
std::pair<int, QString> codeAndText(const KeyStroke& key) {
    switch (key.key) {
        case Key::Character: {
            const QString text = app::toQString(key.text);
            const char32_t code = text.toUcs4().value(0);
            if (code >= 0x20 && code < 0x7F) {
                const char upper = code >= 'a' && code <= 'z' ? static_cast<char>(code - 32)
                                                              : static_cast<char>(code);
                if ((key.modifiers & scenario::kCtrl) != 0 && upper >= '@' && upper <= '_') {
                    return {upper, QString(QChar(upper - '@'))};
                }
                return {upper, text};
            }
            return {Qt::Key_unknown, text};
        }
        case Key::Return: return {Qt::Key_Return, QStringLiteral("\r")};
        case Key::Escape: return {Qt::Key_Escape, QStringLiteral("\x1b")};
        case Key::Space: return {Qt::Key_Space, QStringLiteral(" ")};
        case Key::Tab:
            return (key.modifiers & scenario::kShift) != 0
                       ? std::pair<int, QString>{Qt::Key_Backtab, QString()}
                       : std::pair<int, QString>{Qt::Key_Tab, QStringLiteral("\t")};
        case Key::Backspace: return {Qt::Key_Backspace, QStringLiteral("\b")};
        case Key::Delete: return {Qt::Key_Delete, QStringLiteral("\x7f")};
        case Key::Home: return {Qt::Key_Home, {}};
        case Key::End: return {Qt::Key_End, {}};
        case Key::Left: return {Qt::Key_Left, {}};
        case Key::Right: return {Qt::Key_Right, {}};
        case Key::Up: return {Qt::Key_Up, {}};
        case Key::Down: return {Qt::Key_Down, {}};
        case Key::PageUp: return {Qt::Key_PageUp, {}};
        case Key::PageDown: return {Qt::Key_PageDown, {}};
        case Key::Ctrl: return {Qt::Key_Control, {}};
        case Key::F10: return {Qt::Key_F10, {}};
        case Key::Alt: return {Qt::Key_Alt, {}};
    }
    return {Qt::Key_unknown, {}};
}

QLineEdit& fieldOf(app::QtWindowPlatform& platform, Control box) {
    if (box == Control::Combo1) {
        return *static_cast<QComboBox&>(platform.widget(box)).lineEdit();
    }
    return static_cast<QLineEdit&>(platform.widget(box));
}

QMessageBox* openMessageBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    return box != nullptr && box->isVisible() ? box : nullptr;
}

}  // namespace

QtUser::QtUser(app::QtWindowPlatform& platform, window::CalculatorForm& form)
    : m_platform(platform), m_form(form), m_context(new QObject) {}

QtUser::~QtUser() {
    delete m_context;
}

// ---- Handing actions to the window's thread --------------------------------------------

void QtUser::run(std::function<void()> input) {
    auto pending = std::make_shared<Pending>();
    QMetaObject::invokeMethod(
        m_context,
        [this, pending, input = std::move(input)] {
            // The timer fires in the next event loop that runs: after the input has been
            // handled, or inside the loop of a message box that it opened.
            settleWhenIdle(pending, 0);
            input();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(pending->mutex);
    pending->settled.wait(lock, [&pending] { return pending->done; });
}

void QtUser::settleWhenIdle(std::shared_ptr<Pending> pending, int tries) {
    QTimer::singleShot(tries == 0 ? 0 : 1, m_context, [this, pending, tries] {
        QWindow* expected = nullptr;
        if (QMessageBox* box = openMessageBox()) {
            expected = box->windowHandle();
        } else if (QApplication::activePopupWidget() == nullptr &&
                   m_platform.mainWindow().isVisible()) {
            expected = m_platform.mainWindow().windowHandle();
            if (QGuiApplication::focusWindow() == nullptr && tries == 0) {
                // A box has closed and left no window active: the window manager activates
                // the window it belonged to, as every desktop does (the offscreen platform
                // and a bare X server have none).
                m_platform.mainWindow().activateWindow();
            }
        }
        constexpr int kPatience = 2000;  // milliseconds for the window system to move the focus
        const bool waiting = QWindowSystemInterface::windowSystemEventsQueued() > 0 ||
                             (expected != nullptr && QGuiApplication::focusWindow() != expected &&
                              tries < kPatience);
        if (waiting) {
            settleWhenIdle(pending, tries + 1);
            return;
        }
        noteMessageBox();
        const std::lock_guard lock(pending->mutex);
        pending->done = true;
        pending->settled.notify_all();
    });
}

void QtUser::noteMessageBox() {
    QMessageBox* box = openMessageBox();
    if (box != nullptr && box != m_noted.data()) {
        m_noted = box;
        m_messages.push_back(app::toUtf8(box->text()));
    }
}

// ---- Keys ------------------------------------------------------------------------------

void QtUser::key(QEvent::Type type, const KeyStroke& stroke) {
    QWindow* window = QGuiApplication::focusWindow();
    if (window == nullptr) {
        return;  // no window of the program has the keyboard
    }
    const auto [code, text] = codeAndText(stroke);
    Qt::KeyboardModifiers modifiers = modifiersOf(stroke);
    if (stroke.key == Key::Ctrl && type == QEvent::KeyRelease) {
        modifiers = Qt::NoModifier;
    }
    if (stroke.key == Key::Alt) {
        // As X reports a modifier key: the modifiers held before it as it goes down, and
        // itself among them as it comes up.
        modifiers = type == QEvent::KeyPress ? Qt::NoModifier : Qt::AltModifier;
    }
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(
        window, type, code, modifiers, text);
}

void QtUser::press(const KeyStroke& stroke) {
    run([this, stroke] {
        key(QEvent::KeyPress, stroke);
        noteSelection(stroke);
    });
}

void QtUser::noteSelection(const KeyStroke& stroke) {
    // Ctrl+A selects from the keyboard what a middle click then pastes.
    if (stroke.key != Key::Character || stroke.text != "a" ||
        (stroke.modifiers & scenario::kCtrl) == 0 || openMessageBox() != nullptr) {
        return;
    }
    for (const Control box : {Control::Text1, Control::Text2, Control::Text3, Control::Combo1}) {
        const QLineEdit& edit = fieldOf(m_platform, box);
        if (edit.hasFocus() && edit.hasSelectedText()) {
            m_selected = edit.selectedText();
        }
    }
}

void QtUser::release(const KeyStroke& stroke) {
    run([this, stroke] { key(QEvent::KeyRelease, stroke); });
}

void QtUser::commit(std::string_view text) {
    run([text = app::toQString(text)] {
        QObject* focus = QGuiApplication::focusObject();
        if (focus != nullptr) {
            QInputMethodEvent event;
            event.setCommitString(text);
            QCoreApplication::sendEvent(focus, &event);
        }
    });
}

// ---- The mouse -------------------------------------------------------------------------

std::optional<QtUser::Target> QtUser::targetOf(const Spot& spot) {
    QWidget* widget = nullptr;
    QPoint at;
    switch (spot.kind) {
        case Spot::Kind::EndOfText:
        case Spot::Kind::TopOfField: {
            // Text boxes are right-aligned and Combo1's field left-aligned; a click just
            // inside the right edge of either, near the bottom, lands after the last
            // character; near the top, away from it, a click starts a new series.
            QLineEdit& edit = fieldOf(m_platform, spot.control);
            // The user clicks on what the field shows: its text laid out and drawn first, so
            // that the click finds the text where it stands on the screen.
            edit.repaint();
            widget = &edit;
            at = QPoint(edit.width() - 3,
                        spot.kind == Spot::Kind::EndOfText ? edit.height() - 3 : 2);
            break;
        }
        case Spot::Kind::Button:
            widget = &m_platform.widget(spot.control);
            at = widget->rect().center();
            break;
        case Spot::Kind::ListArrow:
            widget = &m_platform.widget(Control::Combo1);
            at = QPoint(widget->width() - 4, widget->height() / 2);
            break;
        case Spot::Kind::ListEntry: {
            auto& combo = static_cast<QComboBox&>(m_platform.widget(Control::Combo1));
            QAbstractItemView* view = combo.view();
            if (!view->isVisible()) {
                return std::nullopt;
            }
            const QModelIndex index = view->model()->index(static_cast<int>(spot.index), 0);
            view->scrollTo(index);
            widget = view->viewport();
            at = view->visualRect(index).center();
            break;
        }
        case Spot::Kind::MenuTitle: {
            QMenuBar* bar = m_platform.mainWindow().menuBar();
            const QString name = app::toQString(layout::kMenuItems.at(spot.index).menu.name);
            for (QAction* title : bar->actions()) {
                if (title->menu() != nullptr && title->menu()->objectName() == name) {
                    widget = bar;
                    at = bar->actionGeometry(title).center();
                }
            }
            break;
        }
        case Spot::Kind::MenuItem: {
            QAction& item = m_platform.action(layout::kMenuItems.at(spot.index).item);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr || !menu->actions().contains(&item)) {
                return std::nullopt;
            }
            widget = menu;
            at = menu->actionGeometry(&item).center();
            break;
        }
        case Spot::Kind::ContextItem: {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) {
                return std::nullopt;
            }
            // The entries by their object names where Qt gives them, and otherwise by their
            // places: undo, redo, cut, copy, paste, delete and select all, in that order
            // between the separators.
            const QString name = editActionName(static_cast<scenario::EditAction>(spot.index));
            std::size_t place = 0;
            for (QAction* entry : menu->actions()) {
                if (entry->isSeparator()) {
                    continue;
                }
                if (entry->objectName() == name ||
                    (entry->objectName().isEmpty() && place == spot.index)) {
                    widget = menu;
                    at = menu->actionGeometry(entry).center();
                    break;
                }
                ++place;
            }
            break;
        }
        case Spot::Kind::MessageOk: {
            QMessageBox* box = openMessageBox();
            if (box == nullptr || box->button(QMessageBox::Ok) == nullptr) {
                return std::nullopt;
            }
            widget = box->button(QMessageBox::Ok);
            at = widget->rect().center();
            break;
        }
    }
    if (widget == nullptr || !widget->isVisible()) {
        return std::nullopt;
    }
    QWidget* top = widget->window();
    if (top->windowHandle() == nullptr) {
        return std::nullopt;
    }
    QWidget* popup = QApplication::activePopupWidget();
    if (popup != nullptr && top == &m_platform.mainWindow() &&
        popup->frameGeometry().contains(widget->mapToGlobal(at))) {
        // An open popup covers the spot: a click there would land in the popup. The user
        // clicks beside it, on the window, which closes it, as a click on the spot would
        // where nothing covered it.
        if (auto beside = besidePopup()) {
            return beside;
        }
    }
    return Target{top->windowHandle(), QPointF(widget->mapTo(top, at)),
                  QPointF(widget->mapToGlobal(at))};
}

std::optional<QtUser::Target> QtUser::besidePopup() {
    QWidget* popup = QApplication::activePopupWidget();
    QMainWindow& top = m_platform.mainWindow();
    if (popup == nullptr || top.windowHandle() == nullptr) {
        return std::nullopt;
    }
    // A corner of the window's body, below the menu bar, whose titles a press would open.
    QWidget* body = top.centralWidget();
    const QRect inside =
        QRect(body->mapTo(&top, QPoint(0, 0)), body->size()).adjusted(2, 2, -2, -2);
    for (const QPoint corner :
         {inside.topLeft(), inside.topRight(), inside.bottomLeft(), inside.bottomRight()}) {
        if (!popup->frameGeometry().contains(top.mapToGlobal(corner))) {
            return Target{top.windowHandle(), QPointF(corner), QPointF(top.mapToGlobal(corner))};
        }
    }
    return std::nullopt;
}

void QtUser::mouse(const Target& target, QEvent::Type type, Qt::MouseButton button,
                   Qt::MouseButtons buttons) {
    if (target.window == nullptr) {
        return;
    }
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
        target.window, m_time, target.local, target.global, buttons, button, type);
}

void QtUser::mouseClicks(const Target& target, Qt::MouseButton button, int clicks) {
    m_time += 1000;
    mouse(target, QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    for (int i = 0; i < clicks; ++i) {
        m_time += 1;
        mouse(target, QEvent::MouseButtonPress, button, button);
        m_time += 1;
        mouse(target, QEvent::MouseButtonRelease, button, Qt::NoButton);
    }
}

bool QtUser::popupListVisible() {
    bool visible = false;
    QMetaObject::invokeMethod(
        m_context,
        [this, &visible] {
            visible =
                static_cast<QComboBox&>(m_platform.widget(Control::Combo1)).view()->isVisible();
        },
        Qt::BlockingQueuedConnection);
    return visible;
}

void QtUser::click(const Spot& spot) {
    if (spot.kind == Spot::Kind::ListEntry) {
        if (!popupListVisible()) {
            throw scenario::Unreachable{spot};
        }
        // The open list ignores the release of a click that comes within a double-click
        // time of the press that opened it; the user clicks the entry again until it takes.
        const auto wait = std::chrono::milliseconds(2 * QApplication::doubleClickInterval() + 10);
        for (int attempt = 0; attempt < 10 && popupListVisible(); ++attempt) {
            std::this_thread::sleep_for(wait);
            run([this, spot] {
                if (const auto target = targetOf(spot)) {
                    mouseClicks(*target, Qt::LeftButton, 1);
                }
            });
        }
        return;
    }
    bool reached = true;
    run([this, spot, &reached] {
        const auto target = targetOf(spot);
        if (!target) {
            reached = false;
            return;
        }
        // A click while a popup is open only closes it: the user has not clicked into the
        // field, and looks for no end of its text.
        const bool closesPopup = QApplication::activePopupWidget() != nullptr;
        mouseClicks(*target, Qt::LeftButton, 1);
        if (spot.kind == Spot::Kind::EndOfText && !closesPopup) {
            clickAtTheEnd(spot.control, *target);
        }
    });
    if (!reached) {
        throw scenario::Unreachable{spot};
    }
}

void QtUser::clickAtTheEnd(Control box, const Target& first) {
    // Where the text runs right to left (a right-to-left mark in it, say), its end is not
    // drawn at the right edge: the user looks for it along the field and clicks again.
    const QLineEdit& edit = fieldOf(m_platform, box);
    const auto atTheEnd = [&edit] {
        return !edit.hasFocus() || edit.cursorPosition() == edit.text().size();
    };
    const auto along = [&first, &edit](qreal x) {
        Target at = first;
        const QPointF shift(x - (edit.width() - 3), 0);
        at.local += shift;
        at.global += shift;
        return at;
    };
    constexpr int kSpots = 24;
    for (int spot = 0; spot <= kSpots && !atTheEnd(); ++spot) {
        mouseClicks(along(3 + (edit.width() - 6) * static_cast<qreal>(spot) / kSpots),
                    Qt::LeftButton, 1);
    }
    if (!atTheEnd()) {
        // A text longer than the field, scrolled away from its end: the user drags from the
        // field far past its right edge, which brings the end into view, and clicks there.
        m_time += 1000;
        mouse(first, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
        const Target beyond = along(edit.width() + 100000.0);
        m_time += 1;
        mouse(beyond, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
        m_time += 1;
        mouse(beyond, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
        fieldOf(m_platform, box).repaint();
        mouseClicks(first, Qt::LeftButton, 1);
    }
    if (!atTheEnd()) {
        // A text millions of pixels wide: the toolkit finds the place of a click at the end
        // in single precision, some hundred thousand characters short of it. The user's
        // click is at the end, and the cursor is put there.
        fieldOf(m_platform, box).end(false);
    }
}

void QtUser::tripleClick(const Spot& spot) {
    // A triple click selects the whole text: a double click, and a press soon after it at
    // the same spot. On a busy machine the press may come too late, and the user clicks
    // three times again.
    run([this, spot] {
        for (int attempt = 0; attempt < 10; ++attempt) {
            const auto target = targetOf(spot);
            if (!target) {
                return;
            }
            mouseClicks(*target, Qt::LeftButton, 3);
            const QLineEdit& edit = fieldOf(m_platform, spot.control);
            if (!edit.hasFocus() || edit.selectedText() == edit.text()) {
                if (edit.hasFocus() && edit.hasSelectedText()) {
                    m_selected = edit.selectedText();
                }
                return;
            }
        }
    });
}

void QtUser::rightClick(const Spot& spot) {
    run([this, spot] {
        if (const auto target = targetOf(spot)) {
            mouseClicks(*target, Qt::RightButton, 1);
        }
    });
}

void QtUser::middleClick(const Spot& spot) {
    run([this, spot] {
        const auto target = targetOf(spot);
        if (!target) {
            return;
        }
        if (QApplication::activePopupWidget() != nullptr) {
            // A press while a popup is open only closes it.
            mouseClicks(*target, Qt::MiddleButton, 1);
            return;
        }
        // The user finds where the end of the text is drawn, as for a click there (the end
        // of a text that runs right to left is not at the right edge), and presses the middle
        // button where the cursor then stands.
        mouseClicks(*target, Qt::LeftButton, 1);
        clickAtTheEnd(spot.control, *target);
        Target atTheEnd = *target;
        const QLineEdit& edit = fieldOf(m_platform, spot.control);
        if (edit.hasFocus()) {
            const QRectF cursor = edit.inputMethodQuery(Qt::ImCursorRectangle).toRectF();
            const QPointF shift(cursor.center().x() - (edit.width() - 3), 0);
            atTheEnd.local += shift;
            atTheEnd.global += shift;
        }
        mouseClicks(atTheEnd, Qt::MiddleButton, 1);
        // Without a primary selection the toolkit pastes nothing: the text comes as an input
        // method's commit into the field the button has just given the focus to.
        QObject* focus = QGuiApplication::focusObject();
        if (!QApplication::clipboard()->supportsSelection() && !m_selected.isEmpty() &&
            QApplication::activePopupWidget() == nullptr && openMessageBox() == nullptr &&
            (focus == &fieldOf(m_platform, spot.control) ||
             focus == &m_platform.widget(spot.control))) {
            QInputMethodEvent event;
            event.setCommitString(m_selected);
            QCoreApplication::sendEvent(focus, &event);
        }
    });
}

void QtUser::wheel(const Spot& spot, scenario::Way way) {
    run([this, spot, way] {
        if (const auto target = targetOf(spot); target && target->window != nullptr) {
            m_time += 1000;
            const QPoint angle(0, way == scenario::Way::Up ? 120 : -120);
            QWindowSystemInterface::handleWheelEvent(target->window, m_time, target->local,
                                                     target->global, QPoint(), angle);
            QWindowSystemInterface::flushWindowSystemEvents();
        }
    });
}

void QtUser::drop(const Spot& spot, std::string_view text) {
    if (text.empty()) {
        return;  // there is nothing to drag: no drag starts, and nothing is dropped
    }
    run([this, spot, text = app::toQString(text)] {
        // An open popup holds the pointer: nothing can be dragged into the window then.
        auto target = targetOf(spot);
        if (!target || target->window == nullptr || QApplication::activePopupWidget() != nullptr) {
            return;
        }
        if (spot.kind == Spot::Kind::EndOfText) {
            // The user drops where the end of the text is drawn, which in a text that runs
            // right to left is not at the field's right edge.
            QLineEdit& edit = fieldOf(m_platform, spot.control);
            const QPoint first = edit.mapFromGlobal(target->global.toPoint());
            const auto findTheEnd = [&edit, &first, &target] {
                for (int x = first.x(); x >= 0; --x) {
                    if (edit.cursorPositionAt(QPoint(x, first.y())) == edit.text().size()) {
                        const QPointF shift(x - first.x(), 0);
                        target->local += shift;
                        target->global += shift;
                        return true;
                    }
                }
                return false;
            };
            bool found = findTheEnd();
            if (!found && edit.cursorPositionAt(first) < edit.text().size()) {
                // A text longer than the field, scrolled away from its end: the field does
                // not scroll under a drag, so the end is brought into view first (the cursor
                // put there, where the drop puts it too), as the user would scroll it.
                edit.end(false);
                edit.repaint();
                found = findTheEnd();
            }
            if (!found && edit.isEnabled()) {
                // No place of the pointer is the text's end (in Combo1's field, aligned
                // left, a text that runs left to right and ends in right-to-left letters
                // after a Hangul jamo, say): the text goes in where the story drops it, as
                // the field's drop puts it in, the cursor moved there and the text inserted.
                edit.end(false);
                edit.insert(text);
                return;
            }
        }
        QMimeData data;
        data.setText(text);
        const QPoint at = target->local.toPoint();
        const QPlatformDragQtResponse response = QWindowSystemInterface::handleDrag(
            target->window, &data, at, Qt::CopyAction, Qt::LeftButton, Qt::NoModifier);
        if (response.isAccepted()) {
            QWindowSystemInterface::handleDrop(target->window, &data, at, Qt::CopyAction,
                                               Qt::LeftButton, Qt::NoModifier);
        }
    });
}

void QtUser::setClipboard(std::string_view text) {
    run([text = app::toQString(text)] { QApplication::clipboard()->setText(text); });
}

void QtUser::closeFrame(scenario::Frame frame) {
    run([this, frame] {
        if (QApplication::activePopupWidget() != nullptr) {
            // An open popup holds the mouse: the press on the frame's button, outside it, only
            // closes the popup, as a press beside it on the window does.
            if (const auto beside = besidePopup()) {
                mouseClicks(*beside, Qt::LeftButton, 1);
            }
            return;
        }
        QWidget* window = &m_platform.mainWindow();
        if (frame == scenario::Frame::Message) {
            window = openMessageBox();
        }
        if (window != nullptr && window->isVisible() && window->windowHandle() != nullptr) {
            QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(
                window->windowHandle());
        }
    });
}

// ---- What the window shows -------------------------------------------------------------

scenario::WindowState QtUser::state() {
    scenario::WindowState state;
    QMetaObject::invokeMethod(
        m_context,
        [this, &state] {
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
            if (QMessageBox* box = openMessageBox()) {
                state.open = app::toUtf8(box->text());
            }
            state.closed = !m_platform.mainWindow().isVisible();
            state.values = m_form.values();
            // The window stands on whole pixels; where its place is the one Load asked for,
            // on that grid, the twips asked for are shown, and otherwise the place it has.
            if (const auto placed = m_platform.placed()) {
                const QPoint at = m_platform.mainWindow().pos();
                const QPoint asked(app::toPixels(placed->left), app::toPixels(placed->top));
                state.placed = at == asked ? scenario::WindowState::Place{placed->left, placed->top}
                                           : scenario::WindowState::Place{app::toTwips(at.x()),
                                                                          app::toTwips(at.y())};
            }
        },
        Qt::BlockingQueuedConnection);
    return state;
}

}  // namespace app_testing
