// What the user's keys, clicks and wheel do on the real window: typing in the green box and the
// deduction, choosing from the list, the direction buttons and the focus that Tab moves.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QWheelEvent>

#include "calculator_window.h"

namespace app_test {
namespace {

using window::Background;

TEST_F(CalculatorWindow, TypingIntoTheGreenBoxShowsTaxAndAfterTaxIncome) {
    chooseFromList("0");
    QTest::keyClicks(box("Text1"), "36000");
    EXPECT_EQ(text("Text2"), "1,080.00");
    EXPECT_EQ(text("Text3"), "34,920.00");
    // An arrow key changes no text and still recomputes; the texts stay.
    QTest::keyClick(box("Text1"), Qt::Key_Left);
    EXPECT_EQ(text("Text2"), "1,080.00");
}

TEST_F(CalculatorWindow, ListChoicesAndTypingInTheDeductionRecalculate) {
    typeWage("36000");
    EXPECT_EQ(text("Text2"), "000.00");
    chooseFromList("0");
    EXPECT_EQ(deduction()->currentText(), "0");
    EXPECT_EQ(text("Text2"), "1,080.00");
    typeDeduction("70500");
    EXPECT_EQ(text("Text2"), "0");  // a key release hides a tax of 1 or less
    // Choosing the entry already shown is a choice too: the tax is shown as an amount.
    chooseFromList("70500");
    EXPECT_EQ(text("Text2"), "000.00");
    EXPECT_EQ(text("Text3"), "36,000.00");
}

TEST_F(CalculatorWindow, TheWheelOverTheDeductionIsAListChoice) {
    typeWage("36000");
    chooseFromList("0");
    typeWage("33.34");  // a tax of exactly 1.00
    QComboBox* combo = deduction();
    typeDeduction("0");
    EXPECT_EQ(text("Text2"), "0");
    ASSERT_EQ(combo->itemText(0), "0");  // the wheel moves up to the list's first entry
    combo->setCurrentIndex(1);
    QWheelEvent wheel(QPointF(10, 10), combo->mapToGlobal(QPointF(10, 10)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(combo, &wheel);
    EXPECT_EQ(combo->currentText(), "0");
    EXPECT_EQ(text("Text2"), "001.00");
}

TEST_F(CalculatorWindow, EnterInTheDeductionAddsNothingToItsList) {
    typeDeduction("12345");
    QTest::keyClick(deduction(), Qt::Key_Return);
    QComboBox* combo = deduction();
    QStringList entries;
    for (int row = 0; row < combo->count(); ++row) {
        entries << combo->itemText(row);
    }
    EXPECT_EQ(entries, deductionPresets());
    EXPECT_EQ(combo->currentText(), "12345");
}

TEST_F(CalculatorWindow, TypingInTheDeductionIsNotCompletedFromTheList) {
    typeDeduction("7");
    EXPECT_EQ(deduction()->currentText(), "7");
}

TEST_F(CalculatorWindow, ALongPasteKeepsEveryCharacter) {
    const QString digits(40000, QLatin1Char('9'));
    QApplication::clipboard()->setText(digits);
    QTest::mouseClick(box("Text1"), Qt::LeftButton);
    QTest::keyClick(box("Text1"), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text("Text1").size(), 40000);
    EXPECT_EQ(text("Text2"), "超出范围");
}

TEST_F(CalculatorWindow, DirectionButtonsMoveTheGreenTheEnabledBoxAndTheFocus) {
    QTest::mouseClick(find<QPushButton>("Command2"), Qt::LeftButton);
    EXPECT_TRUE(box("Text2")->isEnabled());
    EXPECT_FALSE(box("Text1")->isEnabled());
    EXPECT_FALSE(box("Text3")->isEnabled());
    EXPECT_TRUE(box("Text2")->hasFocus());
    EXPECT_EQ(platform.GetBackground(window::TextBox::Text2), Background::InputGreen);
    EXPECT_EQ(platform.GetBackground(window::TextBox::Text1), Background::WindowBackground);
    EXPECT_EQ(box("Text2")->palette().color(QPalette::Base), QColor(192, 255, 192));
    EXPECT_NE(box("Text1")->palette().color(QPalette::Base), QColor(192, 255, 192));
    EXPECT_EQ(find<QLabel>("Label2")->text(), fromUtf8(window::layout::kTaxNote));
    QTest::keyClicks(box("Text2"), "1080");
    EXPECT_EQ(text("Text1"), "96,000.00");
}

TEST_F(CalculatorWindow, TabVisitsTheEnabledControlsInOrder) {
    ASSERT_TRUE(box("Text1")->hasFocus());
    const char* expected[] = {"Combo1", "Command1", "Command2", "Command3", "Text1"};
    for (const char* name : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        // The deduction's focus may sit in its text field.
        const bool inside =
            focused->objectName() == name ||
            (focused->parentWidget() && focused->parentWidget()->objectName() == name);
        EXPECT_TRUE(inside) << "expected " << name << ", focus in "
                            << focused->objectName().toStdString();
    }
}

TEST_F(CalculatorWindow, EnterAndEscPressNoButton) {
    QSignalSpy clicked(find<QPushButton>("Command2"), &QPushButton::clicked);
    QTest::keyClick(box("Text1"), Qt::Key_Return);
    QTest::keyClick(box("Text1"), Qt::Key_Escape);
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_TRUE(box("Text1")->isEnabled());
}

}  // namespace
}  // namespace app_test
