// When the text boxes and Combo1 report a key release: once per key let go in the window,
// never for a key pressed elsewhere, and once for a change of their text that no key
// release follows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QTest>
#include <QWindow>
#include <functional>
#include <memory>

#include "app/widgets.h"

namespace {

// A window holding one text box or Combo1, with the guard on its keys, counting the
// releases the control reports.
class OneControl : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        m_top = std::make_unique<QWidget>();
        if (GetParam()) {
            auto* combo = new app::DeductionBox(m_top.get());
            combo->onKeyReleased([this] { ++m_releases; });
            m_field = combo->lineEdit();
            m_focus = combo;
        } else {
            auto* box = new app::AmountBox(m_top.get());
            box->onKeyReleased([this] { ++m_releases; });
            m_field = box;
            m_focus = box;
        }
        m_top->resize(200, 40);
        m_top->show();
        m_top->windowHandle()->installEventFilter(new app::KeyReleaseGuard(m_top.get()));
        m_top->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_top.get()));
        m_focus->setFocus();
        m_field->setText(QStringLiteral("36"));
    }

    QWindow* window() { return m_top->windowHandle(); }

    std::unique_ptr<QWidget> m_top;
    QLineEdit* m_field = nullptr;
    QWidget* m_focus = nullptr;
    int m_releases = 0;
};

TEST_P(OneControl, TypingReportsOneReleaseForEachKey) {
    QTest::keyClick(window(), Qt::Key_0);
    QTest::keyClick(window(), Qt::Key_Backspace);
    QTest::keyClick(window(), Qt::Key_V, Qt::ControlModifier);  // Ctrl, V: two releases
    EXPECT_EQ(m_releases, 4);
}

TEST_P(OneControl, AReleaseWhosePressWentElsewhereReportsNothing) {
    // As when Return closes a message box: its press went to the box, its release comes here.
    QTest::keyRelease(window(), Qt::Key_Return);
    EXPECT_EQ(m_releases, 0);
    QTest::keyPress(window(), Qt::Key_Return);
    QTest::keyRelease(window(), Qt::Key_Return);
    EXPECT_EQ(m_releases, 1);
}

TEST_P(OneControl, ChangesThatNoReleaseFollowsReportOneEach) {
    QApplication::clipboard()->setText(QStringLiteral("000"));
    m_field->paste();  // Paste from the context menu
    EXPECT_EQ(m_field->text(), QStringLiteral("36000"));
    EXPECT_EQ(m_releases, 1);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("五"));
    QCoreApplication::sendEvent(m_field, &commit);
    EXPECT_EQ(m_field->text(), QStringLiteral("36000五"));
    EXPECT_EQ(m_releases, 2);
    m_field->undo();
    EXPECT_EQ(m_releases, 3);
    m_field->selectAll();
    m_field->del();  // Delete from the context menu
    EXPECT_EQ(m_field->text(), QString());
    EXPECT_EQ(m_releases, 4);
}

TEST_P(OneControl, TextSetByTheProgramReportsNothing) {
    m_field->setText(QStringLiteral("60000"));
    m_field->selectAll();
    m_field->copy();
    EXPECT_EQ(m_releases, 0);
}

INSTANTIATE_TEST_SUITE_P(Controls, OneControl, ::testing::Values(false, true),
                         [](const auto& test) { return test.param ? "Combo1" : "TextBox"; });

}  // namespace
