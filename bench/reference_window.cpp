// reference-window: the floor that Qt sets for a window like the calculator's. A main window
// with a menu bar of two menus, three line edits, an editable combo box, three push buttons
// and two labels, in the calculator's places, texts and fonts (by the program's own twips
// conversion and font set-up), and nothing else: no logic, no colours, no logo. Start-up
// time and memory are compared against it.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include "app/fonts.h"
#include "app/twips.h"
#include "app/utf8.h"
#include "window/form_layout.h"

namespace layout = window::layout;
using app::toQString;

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    app::installFontSubstitutes();

    QMainWindow window;
    window.setWindowTitle(toQString(layout::kWindowCaption));
    QMenu* menu = nullptr;
    for (const auto& item : layout::kMenuItems) {
        if (menu == nullptr || menu->title() != toQString(item.menu.caption)) {
            menu = window.menuBar()->addMenu(toQString(item.menu.caption));
        }
        menu->addAction(toQString(item.caption));
    }

    auto* client = new QWidget(&window);
    window.setCentralWidget(client);
    for (const auto& control : layout::kControls) {
        QWidget* widget = nullptr;
        const QString text = toQString(control.text);
        switch (control.kind) {
            case layout::Kind::TextBox: widget = new QLineEdit(text, client); break;
            case layout::Kind::ComboBox: {
                auto* combo = new QComboBox(client);
                combo->setEditable(true);
                for (const std::string_view preset : layout::kDeductionPresets) {
                    combo->addItem(toQString(preset));
                }
                combo->setEditText(text);
                widget = combo;
                break;
            }
            case layout::Kind::Label: widget = new QLabel(text, client); break;
            case layout::Kind::Button: widget = new QPushButton(text, client); break;
        }
        widget->setGeometry(app::toPixels(control));
        widget->setFont(app::fontFor(control.font));
    }
    window.resize(app::toPixels(layout::kClientWidth),
                  app::toPixels(layout::kClientHeight) + window.menuBar()->sizeHint().height());
    window.show();
    return application.exec();
}
