#include "app/qt_window_platform.h"

#include <QAction>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <tuple>

#include "app/fonts.h"
#include "app/utf8.h"
#include "app/widgets.h"
#include "window/build_settings.h"
#include "window/form_layout.h"

namespace app {

using window::Background;
using window::Control;
namespace layout = window::layout;

namespace {

// Twips to device-independent pixels: 15 to a pixel, whatever the screen's density, since
// Qt scales device-independent pixels itself.
constexpr int kTwipsPerPixel = 15;

int toPixels(int twips) {
    return static_cast<int>(std::lround(static_cast<double>(twips) / kTwipsPerPixel));
}

// The edges are rounded first and the size taken between them, so that controls that touch
// in twips still touch in pixels.
QRect toPixels(const layout::ControlLayout& control) {
    const int left = toPixels(control.left);
    const int top = toPixels(control.top);
    return QRect(left, top, toPixels(control.left + control.width) - left,
                 toPixels(control.top + control.height) - top);
}

const QColor kInputGreen(192, 255, 192);

std::size_t indexOf(Control control) {
    return static_cast<std::size_t>(control);
}
std::size_t indexOf(window::TextBox box) {
    return static_cast<std::size_t>(box);
}

}  // namespace

QtWindowPlatform::QtWindowPlatform() : m_window(std::make_unique<QMainWindow>()) {
    // A resizable frame with a minimize box and no maximize box.
    m_window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                             Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                             Qt::WindowCloseButtonHint);
    m_window->setWindowTitle(toQString(layout::kWindowCaption));
    QIcon icon;
    icon.addFile(QStringLiteral(":/icon-32.png"), QSize(32, 32));
    icon.addFile(QStringLiteral(":/icon-16.png"), QSize(16, 16));
    m_window->setWindowIcon(icon);

    auto* clientArea = new ClientArea(m_window.get(), QPixmap(QStringLiteral(":/logo.png")));
    m_window->setCentralWidget(clientArea);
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
                created = box;
                break;
            }
            case layout::Kind::ComboBox: {
                auto* deduction = new DeductionBox(clientArea);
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

    for (const window::TextBox box : layout::kTextBoxes) {
        const bool active = box == layout::kFirstActiveBox;
        SetEnabled(box, active);
        SetBackground(box, active ? Background::InputGreen : Background::WindowBackground);
    }

    // Tab visits the focusable controls by tab index; Qt itself skips the disabled boxes.
    std::array<layout::ControlLayout, layout::kControls.size()> byTabIndex = layout::kControls;
    std::sort(byTabIndex.begin(), byTabIndex.end(),
              [](const auto& a, const auto& b) { return a.tabIndex < b.tabIndex; });
    QWidget* previous = nullptr;
    for (const auto& control : byTabIndex) {
        if (control.kind == layout::Kind::Label) {
            continue;
        }
        QWidget* current = &widget(control.control);
        if (previous != nullptr) {
            QWidget::setTabOrder(previous, current);
        }
        previous = current;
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
    // The system's text-box colour is the style's own Base; green replaces it in every
    // state, enabled or not. A disabled box keeps the normal text colour: its text is a
    // result to be read, not a control out of use.
    QPalette palette = QGuiApplication::palette();
    if (background == Background::InputGreen) {
        palette.setColor(QPalette::Base, kInputGreen);
    }
    palette.setColor(QPalette::Disabled, QPalette::Text,
                     palette.color(QPalette::Active, QPalette::Text));
    target.setPalette(palette);
}

void QtWindowPlatform::SetEnabled(window::TextBox box, bool enabled) {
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
    return {static_cast<float>(size.width() * kTwipsPerPixel),
            static_cast<float>(size.height() * kTwipsPerPixel)};
}

void QtWindowPlatform::PlaceWindow(float left, float top) {
    m_placed = Place{left, top};
    // QWidget::move places a window by its frame's outer corner.
    m_window->move(static_cast<int>(std::lround(left / kTwipsPerPixel)),
                   static_cast<int>(std::lround(top / kTwipsPerPixel)));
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
