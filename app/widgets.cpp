#include "app/widgets.h"

#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

namespace app {

AmountBox::AmountBox(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setMaxLength(std::numeric_limits<int>::max());  // Qt's default stops at 32767 characters
    // The style's own frame is a thin rounded line in either look; the border is drawn here.
    setFrame(false);
    setTextMargins(kBevelWidth, kBevelWidth, kBevelWidth, kBevelWidth);
    QObject::connect(this, &QLineEdit::textEdited, this, [this] {
        if (!m_inKeyPress && m_keyReleased) {
            m_keyReleased();
        }
    });
}

void AmountBox::keyPressEvent(QKeyEvent* event) {
    m_inKeyPress = true;
    QLineEdit::keyPressEvent(event);
    m_inKeyPress = false;
}

void AmountBox::setFlat(bool flat) {
    m_flat = flat;
    update();
}

void AmountBox::keyReleaseEvent(QKeyEvent* event) {
    QLineEdit::keyReleaseEvent(event);
    if (!event->isAutoRepeat() && m_keyReleased) {
        m_keyReleased();
    }
}

void AmountBox::paintEvent(QPaintEvent* event) {
    // The whole box in its background colour first: without a frame the style fills only a
    // rounded rectangle.
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Base));
    }
    QLineEdit::paintEvent(event);

    // Lines of whole device-independent pixels, filled as rectangles: at any scale each is
    // as many device pixels wide as the scale and keeps its colour to the edge.
    QPainter painter(this);
    const QPalette& colours = palette();
    const int w = width();
    const int h = height();
    if (m_flat) {
        const QColor line = colours.color(QPalette::Dark);
        painter.fillRect(0, 0, w, 1, line);
        painter.fillRect(0, h - 1, w, 1, line);
        painter.fillRect(0, 0, 1, h, line);
        painter.fillRect(w - 1, 0, 1, h, line);
        return;
    }
    // Each ring: its top and left edges first, then its bottom and right ones over the
    // corners they share, as a sunken edge is drawn.
    const auto ring = [&](int inset, const QColor& topLeft, const QColor& bottomRight) {
        const int left = inset;
        const int top = inset;
        const int right = w - 1 - inset;
        const int bottom = h - 1 - inset;
        painter.fillRect(left, top, right - left, 1, topLeft);
        painter.fillRect(left, top, 1, bottom - top, topLeft);
        painter.fillRect(left, bottom, right - left + 1, 1, bottomRight);
        painter.fillRect(right, top, 1, bottom - top + 1, bottomRight);
    };
    ring(0, colours.color(QPalette::Dark), colours.color(QPalette::Light));
    ring(1, colours.color(QPalette::Shadow), colours.color(QPalette::Midlight));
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
    lineEdit()->setMaxLength(std::numeric_limits<int>::max());  // Qt's default stops at 32767
    QObject::connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        if (!m_inKeyPress && m_keyReleased) {
            m_keyReleased();
        }
    });
}

void DeductionBox::keyPressEvent(QKeyEvent* event) {
    // Return ends the editing; the current entry follows a matching text, silently.
    const bool finishes = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    m_finishingEdit = finishes;
    m_inKeyPress = true;
    QComboBox::keyPressEvent(event);
    m_inKeyPress = false;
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

bool KeyReleaseGuard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (std::find(m_down.begin(), m_down.end(), key) == m_down.end()) {
            m_down.push_back(key);
        }
    } else if (event->type() == QEvent::KeyRelease) {
        const auto* release = static_cast<QKeyEvent*>(event);
        const auto down = std::find(m_down.begin(), m_down.end(), release->key());
        if (down == m_down.end()) {
            return true;  // pressed elsewhere: no key of this window's
        }
        if (!release->isAutoRepeat()) {
            m_down.erase(down);
        }
    }
    return QObject::eventFilter(watched, event);
}

ClientArea::ClientArea(QWidget* parent, QString logo)
    : QWidget(parent), m_logoName(std::move(logo)) {}

const QPixmap& ClientArea::logoFor(qreal devicePixelRatio) {
    const qreal needed = std::ceil(devicePixelRatio - 0.001);
    const int ratio = static_cast<int>(std::clamp(needed, 1.0, 3.0));
    QPixmap& logo = m_logo[static_cast<std::size_t>(ratio - 1)];
    if (logo.isNull()) {
        logo.load(ratio == 1 ? m_logoName + QStringLiteral(".png")
                             : m_logoName + QStringLiteral("@%1x.png").arg(ratio));
        logo.setDevicePixelRatio(ratio);
    }
    return logo;
}

void ClientArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPixmap& logo = logoFor(devicePixelRatioF());
    // Drawn at its device-independent size; only a fractional scale such as 150 % scales the
    // finer bitmap down.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRectF(QPointF(0, 0), logo.deviceIndependentSize()), logo,
                       QRectF(logo.rect()));
}

}  // namespace app
