#include "app/text_room.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>

namespace app {

namespace {

// The width of the list's text field that its text is drawn in, at the list's given width:
// the style's edit field less the text margins the style gave the field, and the field's own
// pixel at either side.
int textRoomAt(const QComboBox& list, int width) {
    QStyleOptionComboBox option;
    option.initFrom(&list);
    option.rect = QRect(0, 0, width, list.height());
    option.editable = true;
    option.frame = list.hasFrame();
    option.subControls = QStyle::SC_All;
    const QRect field = list.style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                     QStyle::SC_ComboBoxEditField, &list);
    const QLineEdit* edit = list.lineEdit();
    const QMargins margins = edit != nullptr ? edit->textMargins() : QMargins();
    return field.width() - margins.left() - margins.right() - 2;
}

// Watches the list for a new style or font, and sizes it again from its designed width.
class TextRoomKeeper final : public QObject {
public:
    TextRoomKeeper(QComboBox& list, QStringList texts)
        : QObject(&list), m_list(list), m_designedWidth(list.width()), m_texts(std::move(texts)) {
        list.installEventFilter(this);
        fit();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_list && !m_fitting &&
            (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)) {
            fit();
        }
        return false;
    }

private:
    void fit() {
        m_fitting = true;
        // The style sets the field's margins as it polishes the list.
        m_list.ensurePolished();
        const QFontMetrics metrics(m_list.lineEdit() != nullptr ? m_list.lineEdit()->font()
                                                                : m_list.font());
        int needed = 0;
        for (const QString& text : m_texts) {
            needed = std::max(needed, metrics.horizontalAdvance(text));
        }
        needed += 1;  // the text cursor after the last digit
        const int missing = needed - textRoomAt(m_list, m_designedWidth);
        m_list.resize(m_designedWidth + std::max(missing, 0), m_list.height());
        m_fitting = false;
    }

    QComboBox& m_list;
    int m_designedWidth;
    QStringList m_texts;
    bool m_fitting = false;
};

}  // namespace

void keepRoomForTexts(QComboBox& list, const QStringList& texts) {
    new TextRoomKeeper(list, texts);
}

}  // namespace app
