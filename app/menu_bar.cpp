#include "app/menu_bar.h"

#include <QMenu>
#include <QPainter>
#include <QShortcut>
#include <QStyleOptionMenuItem>

namespace app {

MenuBar::MenuBar(QWidget* window) : QMenuBar(window) {
    // A key of the whole window, wherever its focus is, but not of a message box over it.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    f10->setContext(Qt::WindowShortcut);
    f10->setAutoRepeat(false);
    QObject::connect(f10, &QShortcut::activated, this, [this] {
        const QList<QAction*> menus = actions();
        if (!menus.isEmpty()) {
            setActiveAction(menus.first());  // opens it
        }
    });
}

bool MenuBar::styleShowsKeyboardHighlight(QAction* action) {
    if (m_styleShows == Shows::Unknown) {
        // The item drawn as the bar draws it when highlighted, and as it draws it at rest.
        const auto drawn = [&](bool highlighted) {
            QStyleOptionMenuItem option;
            initStyleOption(&option, action);
            option.rect = QRect(QPoint(0, 0), actionGeometry(action).size());
            option.state &= ~(QStyle::State_Selected | QStyle::State_Sunken);
            if (highlighted) {
                option.state |= QStyle::State_Selected | QStyle::State_HasFocus;
            }
            QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            style()->drawControl(QStyle::CE_MenuBarItem, &option, &painter, this);
            return image;
        };
        m_styleShows = drawn(true) != drawn(false) ? Shows::Yes : Shows::No;
    }
    return m_styleShows == Shows::Yes;
}

void MenuBar::paintEvent(QPaintEvent* event) {
    QMenuBar::paintEvent(event);
    QAction* highlighted = activeAction();
    if (highlighted == nullptr || !hasFocus() ||
        (highlighted->menu() != nullptr && highlighted->menu()->isVisible()) ||
        styleShowsKeyboardHighlight(highlighted)) {
        return;
    }
    // The style draws the keyboard's highlight like an item at rest: draw it as the style
    // draws an open menu's item, so that the user sees where the keyboard is.
    QStyleOptionMenuItem option;
    initStyleOption(&option, highlighted);
    option.rect = actionGeometry(highlighted);
    option.state |= QStyle::State_Selected | QStyle::State_Sunken;
    QPainter painter(this);
    style()->drawControl(QStyle::CE_MenuBarItem, &option, &painter, this);
}

}  // namespace app
