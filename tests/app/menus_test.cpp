// The menus on the real window: each help item shows its one message box, and 退出 ends it.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include "calculator_window.h"
#include "window/build_settings.h"

namespace app_test {
namespace {

// One help item and the message expected from it. The item string serves twice: to find the
// QAction and as the suffix of the test's name, so it must be unique and hold only letters, digits
// or underscores.
struct MenuCase {
    const char* item;
    QString message;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in MenuCase's namespace.
void PrintTo(const MenuCase& c, std::ostream* os) {
    *os << c.item;
}
std::string menuItemName(const ::testing::TestParamInfo<MenuCase>& info) {
    return info.param.item;
}

class MenuMessages : public CalculatorWindow, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuMessages, ShowOneModalBoxWithTheTitleAndNoIcon) {
    QString shownText, shownTitle;
    QStringList faces;
    // Starts as something other than the expected NoIcon, so the check below fails if no box was
    // read.
    QMessageBox::Icon shownIcon = QMessageBox::Critical;
    qsizetype buttons = 0;
    // Queued before the trigger: the modal box runs its own event loop inside trigger(), and the
    // timer fires there.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shownText = box->text();
        // The message's label is recognised by its text; if none matches, faces stays empty.
        for (const QLabel* label : box->findChildren<QLabel*>()) {
            if (label->text() == shownText) {
                faces = facesOfChinese(shownText, label->font());
            }
        }
        shownTitle = box->windowTitle();
        shownIcon = box->icon();
        buttons = box->buttons().size();
        // Ends the box's event loop; without it trigger() would not return.
        box->accept();
    });
    find<QAction>(GetParam().item)->trigger();
    EXPECT_EQ(shownText, GetParam().message);
    EXPECT_EQ(shownTitle,
              QString::fromUtf8(window::ApplicationTitle.data(),
                                static_cast<qsizetype>(window::ApplicationTitle.size())));
    EXPECT_EQ(shownIcon, QMessageBox::NoIcon);
    EXPECT_EQ(buttons, 1);
    EXPECT_TRUE(isPlainChineseFace(faces)) << "the message";
    EXPECT_TRUE(window().isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Help, MenuMessages,
    ::testing::Values(
        MenuCase{"How", QStringLiteral("点选左边按钮选择求取方向，然后在绿框中输入数字，出结果。")},
        MenuCase{"about", QStringLiteral("谨以此程序献给老妈“青禾”，愿天下的母亲都平安喜乐！")},
        MenuCase{"download",
                 QStringLiteral("更多精彩尽在 ") +
                     QString::fromUtf8(window::DownloadAddress.data(),
                                       static_cast<qsizetype>(window::DownloadAddress.size()))}),
    menuItemName);

TEST_F(CalculatorWindow, QuitClosesTheWindowAtOnce) {
    // No events are processed before the check, so the window must be hidden by the time trigger()
    // returns.
    find<QAction>("quit")->trigger();
    EXPECT_FALSE(window().isVisible());
}

}  // namespace
}  // namespace app_test
