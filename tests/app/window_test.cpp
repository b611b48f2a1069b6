// The calculator window on real widgets: that the user's events reach the handlers, and
// that the window looks and behaves as laid out. The tax rules themselves are tested below
// this layer.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <memory>
#include <vector>

#include "app/qt_window_platform.h"
#include "window/build_settings.h"
#include "window/calculator_form.h"
#include "window/form_layout.h"

#ifdef Q_OS_WIN
#include <windows.h>

#include <QDir>
#endif

// Failures show texts as the user reads them.
void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

using window::Background;
using window::Control;

class CalculatorWindow : public ::testing::Test {
protected:
    void SetUp() override {
        form.FormLoad();
        platform.deliverEventsTo(form);
        platform.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    }

    QMainWindow& window() { return platform.mainWindow(); }
    template <typename Widget = QWidget>
    Widget* find(const char* name) {
        auto* found = window().findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QLineEdit* box(const char* name) { return find<QLineEdit>(name); }
    QComboBox* deduction() { return find<QComboBox>("Combo1"); }
    QString text(const char* name) { return box(name)->text(); }

    // Selects the whole deduction text and types over it, key by key.
    void typeDeduction(const QString& text) {
        QComboBox* combo = deduction();
        combo->setFocus();
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo, text);
    }
    void chooseFromList(const QString& item) {
        QComboBox* combo = deduction();
        combo->showPopup();
        QAbstractItemView* view = combo->view();
        const QModelIndex index = view->model()->index(combo->findText(item), 0);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        QTRY_VERIFY(!view->isVisible());
    }
    void typeWage(const QString& wage) {
        QTest::mouseClick(box("Text1"), Qt::LeftButton);
        box("Text1")->selectAll();
        QTest::keyClicks(box("Text1"), wage);
    }

    app::QtWindowPlatform platform;
    window::CalculatorForm form{platform};
};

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
    combo->setCurrentIndex(1);  // 60000, so that the wheel can move up to "0"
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
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0), "0");
    EXPECT_EQ(combo->itemText(1), "60000");
    EXPECT_EQ(combo->itemText(2), "70500");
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
    EXPECT_EQ(find<QLabel>("Label2")->text(), "注：已知个税求其他两项。");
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

struct MenuCase {
    const char* item;
    QString message;
};
void PrintTo(const MenuCase& c, std::ostream* os) {
    *os << c.item;
}
std::string menuItemName(const ::testing::TestParamInfo<MenuCase>& info) {
    return info.param.item;
}

class MenuMessages : public CalculatorWindow, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuMessages, ShowOneModalBoxWithTheTitleAndNoIcon) {
    QString shownText, shownTitle;
    QMessageBox::Icon shownIcon = QMessageBox::Critical;
    qsizetype buttons = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shownText = box->text();
        shownTitle = box->windowTitle();
        shownIcon = box->icon();
        buttons = box->buttons().size();
        box->accept();
    });
    find<QAction>(GetParam().item)->trigger();
    EXPECT_EQ(shownText, GetParam().message);
    EXPECT_EQ(shownTitle,
              QString::fromUtf8(window::ApplicationTitle.data(),
                                static_cast<qsizetype>(window::ApplicationTitle.size())));
    EXPECT_EQ(shownIcon, QMessageBox::NoIcon);
    EXPECT_EQ(buttons, 1);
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
    find<QAction>("quit")->trigger();
    EXPECT_FALSE(window().isVisible());
}

TEST_F(CalculatorWindow, ControlsStandWhereTheLayoutPutsThemInPixels) {
    EXPECT_EQ(window().centralWidget()->size(), QSize(629, 324));
    EXPECT_EQ(box("Text1")->geometry(), QRect(168, 80, 447, 49));
    EXPECT_EQ(deduction()->geometry(), QRect(504, 24, 89, 29));
    EXPECT_EQ(find<QPushButton>("Command1")->geometry(), QRect(0, 88, 161, 39));
    // Resizing lays nothing out again.
    window().resize(400, 200);
    QApplication::processEvents();
    EXPECT_EQ(box("Text1")->geometry(), QRect(168, 80, 447, 49));
}

TEST_F(CalculatorWindow, NoMaximizeBoxButAMinimizeBox) {
    const Qt::WindowFlags flags = window().windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
}

TEST_F(CalculatorWindow, FacesAskedForByNameResolveToInstalledFacesWithChineseGlyphs) {
    struct FaceCase {
        const char* control;
        const char* face;
        double points;
    };
    for (const FaceCase& c :
         {FaceCase{"Label3", "隶书", 21.75}, FaceCase{"Text1", "宋体", 26.25},
          FaceCase{"Text2", "Times New Roman", 26.25}, FaceCase{"Label2", "宋体", 18.0},
          FaceCase{"Command1", "宋体", 15.75}}) {
        const QFont font = find(c.control)->font();
        EXPECT_EQ(font.family(), QString::fromUtf8(c.face)) << c.control;
        EXPECT_DOUBLE_EQ(font.pointSizeF(), c.points) << c.control;
        // Drawn in the face itself where it is installed (on Chinese Windows), otherwise in
        // one of the faces installed for the name, never in some fallback.
        const QString drawnIn = QFontInfo(font).family();
        if (QFontDatabase::hasFamily(font.family())) {
            EXPECT_EQ(drawnIn, font.family()) << c.control;
        } else {
            EXPECT_TRUE(QFont::substitutes(font.family()).contains(drawnIn, Qt::CaseInsensitive))
                << c.control << " is drawn in " << drawnIn.toStdString();
        }
    }
    for (const char* control : {"Label3", "Label2", "Command3"}) {
        const QFontMetrics metrics(find(control)->font());
        QWidget* widget = find(control);
        const auto* label = qobject_cast<QLabel*>(widget);
        const QString caption = label ? label->text() : qobject_cast<QPushButton*>(widget)->text();
        for (const QChar ch : caption) {
            EXPECT_TRUE(metrics.inFont(ch))
                << control << " lacks U+" << std::hex << static_cast<unsigned>(ch.unicode());
        }
    }
}

TEST_F(CalculatorWindow, BoxesCarryTheNamesBesideThem) {
    EXPECT_EQ(box("Text1")->accessibleName(), "全年计税工资");
    EXPECT_EQ(box("Text2")->accessibleName(), "全年个税");
    EXPECT_EQ(box("Text3")->accessibleName(), "全年税后收入");
    EXPECT_EQ(deduction()->accessibleName(), "年减除费用标准");
}

TEST_F(CalculatorWindow, PaintsTheLogoAtTheTopLeftAndTheActiveBoxGreen) {
    const QImage image = window().centralWidget()->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    const QColor seal = image.pixelColor(QPoint(18, 41) * ratio);  // the red face, left of the sign
    EXPECT_GT(seal.red(), 150);
    EXPECT_LT(seal.green(), 120);
    EXPECT_NE(image.pixelColor(QPoint(120, 10) * ratio), seal);  // beyond the logo
    const QPoint insideText1 = box("Text1")->geometry().topLeft() + QPoint(20, 20);
    EXPECT_EQ(image.pixelColor(insideText1 * ratio), QColor(192, 255, 192));
}

TEST(CalculatorProgram, WithoutADisplaySaysSoInOneLine) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows always has a desktop to open the window on";
#endif
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QString::fromLatin1(name));
    }
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(CALCULATOR_PROGRAM), {});
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitCode(), 1);
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    EXPECT_TRUE(errors.contains(QStringLiteral("xvfb-run"))) << errors.toStdString();
    EXPECT_EQ(errors.count(QLatin1Char('\n')), 1) << errors.toStdString();
}

#ifdef Q_OS_WIN
// The program as Explorer, the taskbar and the file's properties show it: its icon in 16 and
// 32 pixels, and version information that names it as its window does.
class ProgramFile : public ::testing::Test {
protected:
    void SetUp() override {
        module = LoadLibraryExW(path.c_str(), nullptr,
                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module, nullptr) << QString::fromStdWString(path).toStdString();
    }
    void TearDown() override {
        if (module != nullptr) {
            FreeLibrary(module);
        }
    }
    // One string of the version information, in its Chinese (PRC) Unicode table.
    QString versionString(const wchar_t* name) {
        DWORD ignored = 0;
        std::vector<char> data(GetFileVersionInfoSizeW(path.c_str(), &ignored));
        if (data.empty() ||
            !GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(data.size()), data.data())) {
            return QStringLiteral("(no version information)");
        }
        const std::wstring key = std::wstring(L"\\StringFileInfo\\080404b0\\") + name;
        void* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(data.data(), key.c_str(), &value, &length) || length == 0) {
            return QStringLiteral("(none)");
        }
        return QString::fromWCharArray(static_cast<const wchar_t*>(value));
    }

    const std::wstring path =
        QDir::toNativeSeparators(QStringLiteral(CALCULATOR_PROGRAM)).toStdWString();
    HMODULE module = nullptr;
};

TEST_F(ProgramFile, CarriesItsIconIn16And32Pixels) {
    // The icon group's directory: a header of three WORDs, then one 14-byte entry per image
    // that starts with its width and height in bytes.
    HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14));
    ASSERT_NE(group, nullptr);
    const auto* bytes =
        static_cast<const unsigned char*>(LockResource(LoadResource(module, group)));
    ASSERT_NE(bytes, nullptr);
    const int count = bytes[4] | (bytes[5] << 8);
    std::vector<int> sizes;
    for (int i = 0; i < count; ++i) {
        const unsigned char* entry = bytes + 6 + 14 * i;
        EXPECT_EQ(entry[0], entry[1]) << "image " << i << " is not square";
        sizes.push_back(entry[0]);
    }
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<int>{16, 32}));
}

TEST_F(ProgramFile, NamesItselfAsItsWindowDoesAndCarriesItsVersion) {
    const QString caption =
        QString::fromUtf8(window::layout::kWindowCaption.data(),
                          static_cast<qsizetype>(window::layout::kWindowCaption.size()));
    EXPECT_EQ(versionString(L"FileDescription"), caption);
    EXPECT_EQ(versionString(L"ProductName"), caption);
    EXPECT_EQ(versionString(L"ProductVersion"), QStringLiteral(WAGE_TAX_VERSION));
    EXPECT_EQ(versionString(L"OriginalFilename"), QStringLiteral("wage-tax-calculator.exe"));
    EXPECT_TRUE(versionString(L"LegalCopyright").contains(QStringLiteral("MIT License")));
}
#endif

}  // namespace
