// The menu bar from the keyboard: F10 under every style, Alt where the style offers it, Escape
// back to where the focus was; and still no access key or shortcut on any item.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QTest>

#include "calculator_window.h"

namespace {

// The window under one style, active, with the focus in the green box.
class MenuBarKeyboard : public app_test::StyledWindow {
protected:
    void SetUp() override {
        StyledWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        ASSERT_EQ(QApplication::focusWidget(), text1());
    }
    void TearDown() override {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
        StyledWindow::TearDown();
    }

    QMenuBar* bar() { return window().menuBar(); }
    QWidget* text1() { return &m_platform->widget(window::Control::Text1); }
    QMenu* fileMenu() { return bar()->actions().first()->menu(); }
    // A key as the user presses it: to whatever has the keyboard focus, or the open menu.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::activePopupWidget();
        if (target == nullptr) {
            target = QApplication::focusWidget();
        }
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key, modifiers);
    }
    // Alt pressed and let go alone, as the window system reports it.
    static void tapAlt() {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyPress(target, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(target, Qt::Key_Alt, Qt::NoModifier);
    }
    bool styleOffersAlt() {
        return bar()->style()->styleHint(QStyle::SH_MenuBar_AltKeyNavigation, nullptr, bar()) != 0;
    }
};

TEST_P(MenuBarKeyboard, F10OpensTheFirstMenuAndDownReturnChoosesQuit) {
    press(Qt::Key_F10);
    QTRY_COMPARE(QApplication::activePopupWidget(), fileMenu());
    EXPECT_EQ(bar()->activeAction(), bar()->actions().first());
    press(Qt::Key_Down);
    ASSERT_NE(fileMenu()->activeAction(), nullptr);
    EXPECT_EQ(fileMenu()->activeAction()->objectName(), QStringLiteral("quit"));
    press(Qt::Key_Return);
    QTRY_VERIFY(!window().isVisible());
}

TEST_P(MenuBarKeyboard, EscapeLeavesTheMenuBarWithTheFocusWhereItWas) {
    press(Qt::Key_F10);
    QTRY_COMPARE(QApplication::activePopupWidget(), fileMenu());
    press(Qt::Key_Escape);
    QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
    // Where the style keeps the bar highlighted after its menu closes, a second Escape
    // leaves it.
    if (bar()->hasFocus()) {
        press(Qt::Key_Escape);
    }
    QTRY_COMPARE(QApplication::focusWidget(), text1());
    press(Qt::Key_5);
    EXPECT_EQ(static_cast<QLineEdit*>(text1())->text(), QStringLiteral("5"));
}

TEST_P(MenuBarKeyboard, AltAloneHighlightsTheFirstMenuVisiblyWhereTheStyleOffersIt) {
    if (!styleOffersAlt()) {
        tapAlt();
        EXPECT_EQ(QApplication::focusWidget(), text1()) << "Alt moved the focus but shows nothing";
        return;
    }
    const QImage before = bar()->grab().toImage();
    tapAlt();
    QTRY_VERIFY(bar()->hasFocus());
    EXPECT_EQ(bar()->activeAction(), bar()->actions().first());
    const QRect first = bar()->actionGeometry(bar()->actions().first());
    const QImage after = bar()->grab().toImage();
    const qreal ratio = after.devicePixelRatio();
    const QRect pixels(first.topLeft() * ratio, first.size() * ratio);
    EXPECT_NE(after.copy(pixels), before.copy(pixels)) << "the highlight is not drawn";

    press(Qt::Key_Down);
    QTRY_COMPARE(QApplication::activePopupWidget(), fileMenu());
    ASSERT_NE(fileMenu()->activeAction(), nullptr);
    EXPECT_EQ(fileMenu()->activeAction()->objectName(), QStringLiteral("quit"));
    press(Qt::Key_Escape);
    QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
    press(Qt::Key_Escape);
    QTRY_COMPARE(QApplication::focusWidget(), text1());
}

TEST_P(MenuBarKeyboard, TheItemsCarryNoAccessKeysOrShortcuts) {
    for (QAction* menu : bar()->actions()) {
        EXPECT_FALSE(menu->text().contains(QLatin1Char('&'))) << menu->text().toStdString();
        for (QAction* item : menu->menu()->actions()) {
            EXPECT_TRUE(item->shortcuts().isEmpty()) << item->text().toStdString();
            EXPECT_FALSE(item->text().contains(QLatin1Char('&'))) << item->text().toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Styles, MenuBarKeyboard, ::testing::ValuesIn(app_test::kStyles),
                         app_test::styleName);

}  // namespace
