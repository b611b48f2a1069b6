// The real window as assistive technology reads it: the names of its boxes and the label that
// belongs to the list.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <cstdlib>
#include <vector>

#include "calculator_window.h"

namespace app_test {
namespace {

// What a screen reader says for each box: the caption the sighted user reads beside it, the
// button on the same row (or, for the list, the label before it, without its colon).
TEST_F(CalculatorWindow, AScreenReaderNamesEachBoxAsTheCaptionBesideIt) {
    struct Row {
        const char* box;
        const char* caption;
    };
    const std::vector<Row> rows{Row{"Text1", "Command1"}, Row{"Text2", "Command2"},
                                Row{"Text3", "Command3"}, Row{"Combo1", "Label3"}};
    for (const Row& row : rows) {
        QWidget* target = find(row.box);
        QWidget* beside = find(row.caption);
        // Beside it: on the same row, to its left.
        EXPECT_LT(beside->geometry().right(), target->geometry().left()) << row.caption;
        EXPECT_LT(std::abs(beside->geometry().center().y() - target->geometry().center().y()),
                  target->height())
            << row.caption;
        const auto* button = qobject_cast<QPushButton*>(beside);
        QString caption = button ? button->text() : qobject_cast<QLabel*>(beside)->text();
        caption.remove(QStringLiteral("："));
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(target);
        ASSERT_NE(spoken, nullptr) << row.box;
        EXPECT_EQ(spoken->text(QAccessible::Name), caption) << row.box;
    }
}

TEST_F(CalculatorWindow, Label3LabelsTheDeductionForAScreenReader) {
    QAccessibleInterface* combo = QAccessible::queryAccessibleInterface(deduction());
    ASSERT_NE(combo, nullptr);
    QStringList labels;
    // Each relation is given from the other side: Label3 is the combo's Label, which a screen
    // reader on Linux reads as the combo's labelled-by relation.
    for (const auto& [label, relation] : combo->relations(QAccessible::Label)) {
        labels.append(label->object()->objectName());
    }
    EXPECT_EQ(labels, QStringList{QStringLiteral("Label3")});
    EXPECT_EQ(find<QLabel>("Label3")->buddy(), deduction());
}

}  // namespace
}  // namespace app_test
