#include "app/widgets.h"

#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>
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
    setFocusPolicy(Qt::StrongFocus);  // Tab and clicks, not the wheel
    // activated comes for a choice from the open list (also of the entry already shown), an
    // arrow key or a wheel step that moves the entry, with the entry's text already in the
    // field; and from Qt's end of editing, which is let through here as no choice.
    QObject::connect(this, &QComboBox::activated, this, [this](int) {
        if (!m_finishingEdit && m_listChoice) {
            m_listChoice();
        }
    });
}

void DeductionBox::keyPressEvent(QKeyEvent* event) {
    // Return ends the editing; the current entry follows a matching text, silently.
    const bool finishes = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    m_finishingEdit = finishes;
    QComboBox::keyPressEvent(event);
    m_finishingEdit = false;
}

void DeductionBox::focusOutEvent(QFocusEvent* event) {
    m_finishingEdit = true;
    QComboBox::focusOutEvent(event);
    m_finishingEdit = false;
}

void DeductionBox::wheelEvent(QWheelEvent* event) {
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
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
