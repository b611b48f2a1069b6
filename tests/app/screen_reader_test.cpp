// What the window tells a screen reader, through Qt's accessibility interfaces (on Linux the
// AT-SPI tree itself is read by screen_reader_test.sh): Combo1 named by Label3, the result
// boxes read-only, and each new result told as it is written.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <vector>

#include "app/qt_window_platform.h"
#include "calculator_window.h"
#include "window/calculator_form.h"
#include "window/form_layout.h"

namespace {

using window::Control;

class ScreenReader : public ::testing::Test {
protected:
    void SetUp() override {
        form.FormLoad();
        platform.deliverEventsTo(form);
        platform.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&platform.mainWindow()));
    }
    QAccessibleInterface* accessible(Control control) {
        return QAccessible::queryAccessibleInterface(&platform.widget(control));
    }
    QLineEdit* box(Control control) { return static_cast<QLineEdit*>(&platform.widget(control)); }

    app::QtWindowPlatform platform;
    window::CalculatorForm form{platform};
};

TEST_F(ScreenReader, Combo1IsNamedByItsLabelAndKeepsItsTextAsItsValue) {
    QAccessibleInterface* combo = accessible(Control::Combo1);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->role(), QAccessible::ComboBox);
    EXPECT_EQ(combo->text(QAccessible::Name),
              app_test::fromUtf8(window::layout::accessibleName(Control::Combo1)));
    EXPECT_EQ(combo->text(QAccessible::Value), app_test::initialText(Control::Combo1));
    // Its entries and its text field stay reachable, in Qt's order.
    ASSERT_EQ(combo->childCount(), 2);
    ASSERT_NE(combo->child(0), nullptr);
    EXPECT_EQ(combo->child(0)->role(), QAccessible::List);
    QStringList entries;
    for (int row = 0; row < combo->child(0)->childCount(); ++row) {
        entries << combo->child(0)->child(row)->text(QAccessible::Name);
    }
    EXPECT_EQ(entries, app_test::deductionPresets());
    ASSERT_NE(combo->child(1), nullptr);
    EXPECT_EQ(combo->child(1)->object(),
              static_cast<QComboBox*>(&platform.widget(Control::Combo1))->lineEdit());
    EXPECT_EQ(combo->indexOfChild(combo->child(1)), 1);
    EXPECT_TRUE(combo->state().editable);
    EXPECT_FALSE(combo->state().expanded);
}

TEST_F(ScreenReader, OnlyTheGreenBoxIsEditableTheResultBoxesAreReadOnly) {
    const auto readOnly = [&](Control control) {
        QAccessibleInterface* shown = accessible(control);
        return shown != nullptr && shown->state().readOnly;
    };
    EXPECT_FALSE(readOnly(Control::Text1));
    EXPECT_TRUE(readOnly(Control::Text2));
    EXPECT_TRUE(readOnly(Control::Text3));
    QTest::mouseClick(&platform.widget(Control::Command2), Qt::LeftButton);
    EXPECT_TRUE(readOnly(Control::Text1));
    EXPECT_FALSE(readOnly(Control::Text2));
    EXPECT_TRUE(readOnly(Control::Text3));
}

// Every text update told to assistive technology, while installed.
std::vector<std::pair<QObject*, QString>>* g_told = nullptr;
void recordTextUpdates(QAccessibleEvent* event) {
    if (g_told != nullptr && event->type() == QAccessible::TextUpdated) {
        g_told->emplace_back(event->object(),
                             static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted());
    }
}

TEST_F(ScreenReader, EachNewResultIsToldAsItIsWritten) {
    std::vector<std::pair<QObject*, QString>> told;
    g_told = &told;
    const bool wasActive = QAccessible::isActive();
    QAccessible::setActive(true);
    if (!QAccessible::isActive()) {
        g_told = nullptr;
        // Offscreen: Qt tells nothing where no platform takes it; on Linux the AT-SPI test
        // (screen_reader_test.sh) reads these events from the real program.
        GTEST_SKIP() << "the platform " << QGuiApplication::platformName().toStdString()
                     << " offers no accessibility";
    }
    QAccessible::installUpdateHandler(&recordTextUpdates);
    QTest::keyClicks(box(Control::Text1), QStringLiteral("36000"));
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::setActive(wasActive);
    g_told = nullptr;
    const auto lastToldFor = [&](Control control) {
        QString last;
        for (const auto& [object, text] : told) {
            if (object == &platform.widget(control)) {
                last = text;
            }
        }
        return last;
    };
    EXPECT_EQ(lastToldFor(Control::Text2), QStringLiteral("000.00"));
    EXPECT_EQ(lastToldFor(Control::Text3), QStringLiteral("36,000.00"));
}

}  // namespace
