#include "app/widgets.h"

#include <QKeyEvent>
#include <QPainter>
#include <limits>

namespace app {

AmountBox::AmountBox(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setMaxLength(std::numeric_limits<int>::max());  // Qt's default stops at 32767 characters
}

void AmountBox::setFlat(bool flat) {
    m_flat = flat;
    setFrame(!flat);
}

void AmountBox::keyReleaseEvent(QKeyEvent* event) {
    QLineEdit::keyReleaseEvent(event);
    if (!event->isAutoRepeat() && m_keyReleased) {
        m_keyReleased();
    }
}

void AmountBox::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (m_flat) {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

DeductionBox::DeductionBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);  // no inline completion: what the user types is what the field holds
    // activated comes for every choice of a list item, by mouse, keyboard or wheel, also of
    // the item already shown, and after the item's text is in the field.
    QObject::connect(this, &QComboBox::activated, this, [this](int) {
        if (m_listChoice) {
            m_listChoice();
        }
    });
}

void DeductionBox::keyReleaseEvent(QKeyEvent* event) {
    QComboBox::keyReleaseEvent(event);
    if (!event->isAutoRepeat() && m_keyReleased) {
        m_keyReleased();
    }
}

ClientArea::ClientArea(QWidget* parent, QPixmap logo) : QWidget(parent), m_logo(std::move(logo)) {}

void ClientArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_logo);
}

}  // namespace app
