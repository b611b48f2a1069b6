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

std::size_t textBoxIndex(Control box) {
    switch (box) {
        case Control::Text1: return 0;
        case Control::Text2: return 1;
        case Control::Text3: return 2;
        default: break;
    }
    Q_UNREACHABLE();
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
        m_menuItems[i] = action;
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
                m_textBoxes[textBoxIndex(control.control)] = box;
                created = box;
                break;
            }
            case layout::Kind::ComboBox: {
                m_deduction = new DeductionBox(clientArea);
                for (const std::string_view preset : layout::kDeductionPresets) {
                    m_deduction->addItem(toQString(preset));
                }
                m_deduction->setEditText(text);
                created = m_deduction;
                break;
            }
            case layout::Kind::Label: {
                auto* label = new QLabel(text, clientArea);
                label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
                m_labels[control.control == Control::Label2 ? 0 : 1] = label;
                created = label;
                break;
            }
            case layout::Kind::Button: {
                auto* button = new QPushButton(text, clientArea);
                button->setAutoDefault(false);  // Enter and Esc press no button
                const auto index = static_cast<std::size_t>(control.control) -
                                   static_cast<std::size_t>(Control::Command1);
                m_buttons[index] = button;
                created = button;
                break;
            }
        }
        created->setObjectName(toQString(window::controlName(control.control)));
        created->setGeometry(toPixels(control));
        created->setFont(fontFor(control.font));
        const std::string_view accessible = layout::accessibleName(control.control);
        if (!accessible.empty()) {
            created->setAccessibleName(toQString(accessible));
        }
    }

    for (const Control box : layout::kTextBoxes) {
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
    textBox(Control::Text1).onKeyReleased([&form] { form.Text1KeyUp(); });
    textBox(Control::Text2).onKeyReleased([&form] { form.Text2KeyUp(); });
    textBox(Control::Text3).onKeyReleased([&form] { form.Text3KeyUp(); });
    // activated comes for every choice of a list item, by mouse, keyboard or wheel, also of
    // the item already shown, and after the item's text is in the field.
    QObject::connect(m_deduction, &QComboBox::activated, m_deduction,
                     [&form](int) { form.Combo1Click(); });
    m_deduction->onKeyReleased([&form] { form.Combo1KeyUp(); });

    const auto onClick = [](QPushButton* button, auto handler) {
        QObject::connect(button, &QPushButton::clicked, button, handler);
    };
    onClick(m_buttons[0], [&form] { form.Command1Click(); });
    onClick(m_buttons[1], [&form] { form.Command2Click(); });
    onClick(m_buttons[2], [&form] { form.Command3Click(); });

    for (std::size_t i = 0; i < layout::kMenuItems.size(); ++i) {
        QObject::connect(
            m_menuItems[i], &QAction::triggered, m_menuItems[i],
            [&form, item = layout::kMenuItems[i].item] { window::clickMenuItem(form, item); });
    }
}

void QtWindowPlatform::show() {
    m_window->show();
    textBox(layout::kFirstActiveBox).setFocus(Qt::OtherFocusReason);
}

AmountBox& QtWindowPlatform::textBox(Control box) const {
    return *m_textBoxes[textBoxIndex(box)];
}

QWidget& QtWindowPlatform::widget(Control control) const {
    switch (control) {
        case Control::Text1:
        case Control::Text2:
        case Control::Text3: return textBox(control);
        case Control::Combo1: return *m_deduction;
        case Control::Label2: return *m_labels[0];
        case Control::Label3: return *m_labels[1];
        case Control::Command1: return *m_buttons[0];
        case Control::Command2: return *m_buttons[1];
        case Control::Command3: return *m_buttons[2];
    }
    Q_UNREACHABLE();
}

std::string QtWindowPlatform::GetText(Control box) const {
    if (box == Control::Combo1) {
        return toUtf8(m_deduction->currentText());  // the text field, typed or chosen
    }
    return toUtf8(textBox(box).text());
}

void QtWindowPlatform::SetText(Control box, std::string_view text) {
    textBox(box).setText(toQString(text));
}

Background QtWindowPlatform::GetBackground(Control box) const {
    return m_backgrounds[textBoxIndex(box)];
}

void QtWindowPlatform::SetBackground(Control box, Background background) {
    m_backgrounds[textBoxIndex(box)] = background;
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

void QtWindowPlatform::SetEnabled(Control box, bool enabled) {
    textBox(box).setEnabled(enabled);
}

void QtWindowPlatform::SetLook(Control box, window::Look look) {
    textBox(box).setFlat(look == window::Look::Flat);
}

void QtWindowPlatform::GiveFocus(Control box) {
    textBox(box).setFocus(Qt::OtherFocusReason);
}

void QtWindowPlatform::SetCaption(Control label, std::string_view caption) {
    static_cast<QLabel&>(widget(label)).setText(toQString(caption));
}

window::ScreenTwips QtWindowPlatform::ScreenSize() const {
    const QScreen* screen = m_window->screen();
    const QSize size = screen != nullptr ? screen->geometry().size() : QSize();
    return {static_cast<float>(size.width() * kTwipsPerPixel),
            static_cast<float>(size.height() * kTwipsPerPixel)};
}

void QtWindowPlatform::PlaceWindow(float left, float top) {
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
