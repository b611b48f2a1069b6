#include "app/qt_window_platform.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#ifndef Q_OS_WIN
#include <xcb/xcb.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>

#include "app/accessibility.h"
#include "app/fonts.h"
#include "app/menu_bar.h"
#include "app/text_room.h"
#include "app/twips.h"
#include "app/utf8.h"
#include "app/widgets.h"
#include "window/build_settings.h"
#include "window/form_layout.h"

namespace app {

using window::Background;
using window::Control;
namespace layout = window::layout;

namespace {

// The contrast ratio of two colours, from 1 to 21, by their relative luminance (sRGB).
double contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& colour) {
        const auto linear = [](double c) {
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
               0.0722 * linear(colour.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The palette's text colour where it reads well on the background (4.5 : 1, the usual
// threshold); otherwise black or white, whichever reads better.
QColor readableOn(const QColor& background, const QColor& preferred) {
    constexpr double kReadable = 4.5;
    if (contrast(preferred, background) >= kReadable) {
        return preferred;
    }
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return contrast(black, background) >= contrast(white, background) ? black : white;
}

// Qt gives an X window the icon name as _NET_WM_ICON_NAME only; older task bars and window
// managers read WM_ICON_NAME. It gets the window name's own encoding and text, which are the
// caption's. (Windows takes the caption itself.)
void setX11IconName([[maybe_unused]] QWidget& window) {
#ifndef Q_OS_WIN
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || x11 == nullptr ||
        x11->connection() == nullptr) {
        return;  // offscreen has an X interface of its own, without a window
    }
    xcb_connection_t* connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(window.winId());
    xcb_get_property_reply_t* name = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, id, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
        nullptr);
    if (name != nullptr && name->format == 8 && xcb_get_property_value_length(name) > 0) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_ICON_NAME,
                            name->type, 8,
                            static_cast<uint32_t>(xcb_get_property_value_length(name)),
                            xcb_get_property_value(name));
        xcb_flush(connection);
    }
    std::free(name);
#endif
}

// The left and right arrows in a field with a selection put the cursor at the selection's
// left or right end and select nothing, on every desktop: Qt's Windows keyboard scheme (on
// Windows and wherever no desktop names another) moves one character from the cursor
// instead. A combo box hands its field the keys itself, so it is watched too.
class SelectionEdgeKeys final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool left = key->key() == Qt::Key_Left;
        if ((!left && key->key() != Qt::Key_Right) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
            return false;
        }
        QLineEdit* field = qobject_cast<QLineEdit*>(watched);
        if (auto* combo = qobject_cast<QComboBox*>(watched)) {
            field = combo->lineEdit();
        }
        if (field == nullptr || !field->hasSelectedText()) {
            return false;
        }
        const int start = field->selectionStart();
        field->setCursorPosition(left ? start
                                      : start + static_cast<int>(field->selectedText().size()));
        return true;
    }
};

std::size_t indexOf(Control control) {
    return static_cast<std::size_t>(control);
}
std::size_t indexOf(window::TextBox box) {
    return static_cast<std::size_t>(box);
}

}  // namespace

QtWindowPlatform::QtWindowPlatform() : m_window(std::make_unique<QMainWindow>()) {
    // Combo1 is named by Label3 for a screen reader, before any of it is asked.
    nameEditableListsByTheirLabel();
    // A resizable frame with a minimize box and no maximize box.
    m_window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                             Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                             Qt::WindowCloseButtonHint);
    m_window->setWindowTitle(toQString(layout::kWindowCaption));
    // Task bars that show the icon's name show the caption.
    m_window->setWindowIconText(toQString(layout::kWindowCaption));
    // The icon in each size a desktop asks for, each once, read when a size is first asked
    // for; at 200 % a size is drawn from the bitmap twice its size.
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128}) {
        icon.addFile(QStringLiteral(":/icon-%1.png").arg(size), QSize(size, size));
    }
    m_window->setWindowIcon(icon);

    auto* clientArea = new ClientArea(m_window.get(), QStringLiteral(":/logo"));
    m_window->setCentralWidget(clientArea);
    m_window->setMenuBar(new MenuBar(m_window.get()));
    buildMenus();
    buildControls(clientArea);

    // The main window gives its menu bar the height for the window's width, which on Windows
    // is a pixel more than the bar's size hint: add that, so that the client area is exact.
    const QSize client(toPixels(layout::kClientWidth), toPixels(layout::kClientHeight));
    m_window->resize(client.width(),
                     client.height() + m_window->menuBar()->heightForWidth(client.width()));
}

QtWindowPlatform::~QtWindowPlatform() = default;

void QtWindowPlatform::buildMenus() {
    QMenu* menu = nullptr;
    std::string_view menuName;
    for (std::size_t i = 0; i < layout::kMenuItems.size(); ++i) {
        const auto& item = layout::kMenuItems[i];
        if (menu == nullptr || item.menu.name != menuName) {
            menu = m_window->menuBar()->addMenu(toQString(item.menu.caption));
            menu->setObjectName(toQString(item.menu.name));
            menuName = item.menu.name;
        }
        QAction* action = menu->addAction(toQString(item.caption));
        action->setObjectName(toQString(item.name));
        m_menuItems[static_cast<std::size_t>(item.item)] = action;
    }
}

void QtWindowPlatform::buildControls(QWidget* clientArea) {
    for (const auto& control : layout::kControls) {
        QWidget* created = nullptr;
        const QString text = toQString(control.text);
        switch (control.kind) {
            case layout::Kind::TextBox: {
                auto* box = new AmountBox(clientArea);
                box->setText(text);
                box->installEventFilter(new SelectionEdgeKeys(box));
                created = box;
                break;
            }
            case layout::Kind::ComboBox: {
                auto* deduction = new DeductionBox(clientArea);
                deduction->installEventFilter(new SelectionEdgeKeys(deduction));
                for (const std::string_view preset : layout::kDeductionPresets) {
                    deduction->addItem(toQString(preset));
                }
                // The list's current entry is the one the field shows, so that the list
                // opens on it and the first step of an arrow key or the wheel moves from it.
                deduction->setCurrentIndex(deduction->findText(text));
                deduction->setEditText(text);
                created = deduction;
                break;
            }
            case layout::Kind::Label: {
                auto* label = new QLabel(text, clientArea);
                label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
                created = label;
                break;
            }
            case layout::Kind::Button: {
                auto* button = new QPushButton(text, clientArea);
                button->setAutoDefault(false);  // Enter and Esc press no button
                created = button;
                break;
            }
        }
        m_widgets[indexOf(control.control)] = created;
        created->setObjectName(toQString(window::controlName(control.control)));
        created->setGeometry(toPixels(control));
        created->setFont(fontFor(control.font));
        const std::string_view accessible = layout::accessibleName(control.control);
        if (!accessible.empty()) {
            created->setAccessibleName(toQString(accessible));
        }
    }

    // Each preset shown whole, whatever room the style leaves the text beside the arrow.
    QStringList presets;
    for (const std::string_view preset : layout::kDeductionPresets) {
        presets.append(toQString(preset));
    }
    keepRoomForTexts(deduction(), presets);

    // Label3 names the deduction list: the relation a screen reader follows to say what the
    // list is, where Qt names an editable list by its text.
    widgetAs<QLabel>(Control::Label3).setBuddy(&deduction());

    for (const window::TextBox box : layout::kTextBoxes) {
        const bool active = box == layout::kFirstActiveBox;
        SetEnabled(box, active);
        SetBackground(box, active ? Background::InputGreen : Background::WindowBackground);
    }

    // Tab visits the focusable controls by tab index; Qt itself skips the disabled boxes.
    for (std::size_t i = 1; i < layout::kTabOrder.size(); ++i) {
        QWidget::setTabOrder(&widget(layout::kTabOrder[i - 1]), &widget(layout::kTabOrder[i]));
    }
}

void QtWindowPlatform::deliverEventsTo(window::CalculatorForm& form) {
    // Each widget reports its events by control; the form's own mapping picks the handler.
    const auto deliver = [&form](Control control, window::Event event) {
        return [&form, control, event] { window::deliverEvent(form, control, event); };
    };
    for (const window::TextBox box : layout::kTextBoxes) {
        textBox(box).onKeyReleased(deliver(window::toControl(box), window::Event::KeyUp));
    }
    deduction().onKeyReleased(deliver(Control::Combo1, window::Event::KeyUp));
    deduction().onListChoice(deliver(Control::Combo1, window::Event::Click));
    for (const Control command : {Control::Command1, Control::Command2, Control::Command3}) {
        auto& button = widgetAs<QPushButton>(command);
        QObject::connect(&button, &QPushButton::clicked, &button,
                         deliver(command, window::Event::Click));
    }

    for (const auto& item : layout::kMenuItems) {
        QAction* menuItem = &action(item.item);
        QObject::connect(menuItem, &QAction::triggered, menuItem,
                         [&form, item = item.item] { window::clickMenuItem(form, item); });
    }
}

void QtWindowPlatform::show() {
    m_window->show();
    m_window->windowHandle()->installEventFilter(new KeyReleaseGuard(m_window.get()));
    setX11IconName(*m_window);
    textBox(layout::kFirstActiveBox).setFocus(Qt::OtherFocusReason);
}

QWidget& QtWindowPlatform::widget(Control control) const {
    // The table has a place for every control of the layout, and each is filled as the
    // control is built, so a lookup never misses.
    static_assert(std::tuple_size_v<decltype(m_widgets)> == layout::kControls.size());
    return *m_widgets[indexOf(control)];
}

template <typename Widget>
Widget& QtWindowPlatform::widgetAs(Control control) const {
    return static_cast<Widget&>(widget(control));
}

AmountBox& QtWindowPlatform::textBox(window::TextBox box) const {
    return widgetAs<AmountBox>(window::toControl(box));
}

DeductionBox& QtWindowPlatform::deduction() const {
    return widgetAs<DeductionBox>(Control::Combo1);
}

QAction& QtWindowPlatform::action(layout::MenuItem item) const {
    return *m_menuItems[static_cast<std::size_t>(item)];
}

std::string QtWindowPlatform::GetText(Control box) const {
    if (auto* combo = qobject_cast<QComboBox*>(&widget(box))) {
        return toUtf8(combo->currentText());  // the text field, typed or chosen
    }
    if (auto* edit = qobject_cast<QLineEdit*>(&widget(box))) {
        return toUtf8(edit->text());
    }
    return {};  // a label or a button holds no text of a box
}

void QtWindowPlatform::SetText(Control box, std::string_view text) {
    if (auto* combo = qobject_cast<QComboBox*>(&widget(box))) {
        combo->setEditText(toQString(text));
    } else if (auto* edit = qobject_cast<QLineEdit*>(&widget(box))) {
        edit->setText(toQString(text));
    }
}

Background QtWindowPlatform::GetBackground(window::TextBox box) const {
    return m_backgrounds[indexOf(box)];
}

void QtWindowPlatform::SetBackground(window::TextBox box, Background background) {
    m_backgrounds[indexOf(box)] = background;
    AmountBox& target = textBox(box);
    // The system's text-box colour is the palette's Base of an enabled box, on a disabled
    // box too (Qt would grey it); green replaces it in every state. A disabled box keeps the
    // normal text colour, since its text is a result to be read; and whatever the palette,
    // the text stays readable on the box's background.
    QPalette palette = QGuiApplication::palette();
    const QColor base = background == Background::InputGreen
                            ? kInputGreen
                            : palette.color(QPalette::Active, QPalette::Base);
    const QColor text = readableOn(base, palette.color(QPalette::Active, QPalette::Text));
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, base);
        palette.setColor(group, QPalette::Text, text);
    }
    target.setPalette(palette);
}

void QtWindowPlatform::SetEnabled(window::TextBox box, bool enabled) {
    // A disabled box shows a result to be read, not edited, and says so to a screen reader.
    textBox(box).setReadOnly(!enabled);
    textBox(box).setEnabled(enabled);
}

void QtWindowPlatform::SetLook(window::TextBox box, window::Look look) {
    textBox(box).setFlat(look == window::Look::Flat);
}

void QtWindowPlatform::GiveFocus(window::TextBox box) {
    textBox(box).setFocus(Qt::OtherFocusReason);
}

void QtWindowPlatform::SetCaption(Control label, std::string_view caption) {
    if (auto* shown = qobject_cast<QLabel*>(&widget(label))) {
        shown->setText(toQString(caption));
    }
}

window::ScreenTwips QtWindowPlatform::ScreenSize() const {
    const QScreen* screen = m_window->screen();
    const QSize size = screen != nullptr ? screen->geometry().size() : QSize();
    return {toTwips(size.width()), toTwips(size.height())};
}

void QtWindowPlatform::PlaceWindow(float left, float top) {
    m_placed = Place{left, top};
    // QWidget::move places a window by its frame's outer corner.
    m_window->move(toPixels(left), toPixels(top));
}

void QtWindowPlatform::CloseWindow() {
    m_window->close();
}

void QtWindowPlatform::ShowMessage(std::string_view text) {
    QMessageBox box(QMessageBox::NoIcon, toQString(window::ApplicationTitle), toQString(text),
                    QMessageBox::Ok, m_window.get());
    box.setDefaultButton(QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

}  // namespace app
