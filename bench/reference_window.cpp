// reference-window: the floor that Qt sets for a window like the calculator's. A main window
// with a menu bar of two menus, three line edits, an editable combo box, three push buttons
// and two labels, in the calculator's places, texts and fonts, and nothing else: no logic,
// no colours, no logo. Start-up time and memory are compared against it.

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QString>

#include "window/form_layout.h"

namespace {

namespace layout = window::layout;

QString text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The same faces asked for by name, and the same substitutes a Debian desktop has.
    QFont::insertSubstitutions(QStringLiteral("宋体"), {QStringLiteral("AR PL UMing CN")});
    QFont::insertSubstitutions(QStringLiteral("隶书"), {QStringLiteral("AR PL UKai CN")});
    QFont::insertSubstitutions(QStringLiteral("Times New Roman"),
                               {QStringLiteral("Liberation Serif")});

    QMainWindow window;
    window.setWindowTitle(text(layout::kWindowCaption));
    QMenu* menu = nullptr;
    for (const auto& item : layout::kMenuItems) {
        if (menu == nullptr || menu->title() != text(item.menu.caption)) {
            menu = window.menuBar()->addMenu(text(item.menu.caption));
        }
        menu->addAction(text(item.caption));
    }

    auto* client = new QWidget(&window);
    window.setCentralWidget(client);
    for (const auto& control : layout::kControls) {
        QWidget* widget = nullptr;
        switch (control.kind) {
            case layout::Kind::TextBox: widget = new QLineEdit(text(control.text), client); break;
            case layout::Kind::ComboBox: {
                auto* combo = new QComboBox(client);
                combo->setEditable(true);
                for (const std::string_view preset : layout::kDeductionPresets) {
                    combo->addItem(text(preset));
                }
                widget = combo;
                break;
            }
            case layout::Kind::Label: widget = new QLabel(text(control.text), client); break;
            case layout::Kind::Button: widget = new QPushButton(text(control.text), client); break;
        }
        // Twips to pixels, 15 to one.
        widget->setGeometry(control.left / 15, control.top / 15, control.width / 15,
                            control.height / 15);
        QFont font(text(control.font.face));
        font.setPointSizeF(control.font.points);
        widget->setFont(font);
    }
    window.resize(layout::kClientWidth / 15,
                  layout::kClientHeight / 15 + window.menuBar()->sizeHint().height());
    window.show();
    return application.exec();
}
