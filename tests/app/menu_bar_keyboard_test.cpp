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
#include <QStyleFactory>
#include <QTest>
#include <memory>

#include "app/fonts.h"
#include "app/qt_window_platform.h"
#include "window/calculator_form.h"

namespace {

// Puts the application's style back, and the plain face of the menus' and message boxes'
// Chinese with it: on Windows a new style gives every widget class the system's font again.
void restoreStyle(const QString& style) {
    QApplication::setStyle(style);
    app::usePlainFaceForDesktopChinese();
}

// The window, shown with the focus in the green box, under one of the styles Debian ships
// for Qt 6; the application's style is put back afterwards.
class MenuBarKeyboard : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        m_styleBefore = QApplication::style()->name();
        if (!QStyleFactory::keys().contains(QString::fromLatin1(GetParam()), Qt::CaseInsensitive)) {
            GTEST_SKIP() << "the style " << GetParam() << " is not installed";
        }
        QApplication::setStyle(QString::fromLatin1(GetParam()));
        m_platform = std::make_unique<app::QtWindowPlatform>();
        m_form = std::make_unique<window::CalculatorForm>(*m_platform);
        m_form->FormLoad();
        m_platform->deliverEventsTo(*m_form);
        m_platform->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        ASSERT_EQ(QApplication::focusWidget(), text1());
    }
    void TearDown() override {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
        m_form.reset();
        m_platform.reset();
        restoreStyle(m_styleBefore);
    }

    QMainWindow& window() { return m_platform->mainWindow(); }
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

    QString m_styleBefore;
    std::unique_ptr<app::QtWindowPlatform> m_platform;
    std::unique_ptr<window::CalculatorForm> m_form;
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

INSTANTIATE_TEST_SUITE_P(Styles, MenuBarKeyboard,
                         ::testing::Values("Fusion", "Windows", "WindowsVista", "Adwaita",
                                           "Adwaita-Dark"),
                         [](const ::testing::TestParamInfo<const char*>& style) {
                             std::string name = style.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
