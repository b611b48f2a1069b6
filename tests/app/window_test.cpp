// The calculator window on real widgets: that the user's events reach the handlers, and
// that the window looks and behaves as laid out. The tax rules themselves are tested below
// this layer.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRawFont>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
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

// Thrown by the widget lookups after they have recorded the failure, so it carries no data.
// GoogleTest by default catches what a test throws and goes on to the next test, which is how one
// missing widget ends just the test that asked for it.
struct MissingWidget {};

// A string_view need not end in a null character, so its length is passed along rather than
// searched for.
QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

const QString kCaption = fromUtf8(window::layout::kWindowCaption);

// The contrast ratio of two colours (1 to 21), by their relative luminance in sRGB.
double luminance(const QColor& colour) {
    // Undoes the sRGB transfer curve for one component from 0 to 1. Dark values lie on a straight
    // piece and the rest on a power curve: 0.5 gives (0.555 / 1.055) ^ 2.4, about 0.214.
    const auto linear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The three weights add up to 1, so black has luminance 0 and white has luminance 1.
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}
// The order of the arguments does not matter, since the lighter colour goes on top of the
// fraction. White against black gives 1.05 / 0.05 = 21, and a colour against itself gives 1.
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The faces that Qt draws the Chinese characters of `text` in, with `font`.
QStringList facesOfChinese(const QString& text, const QFont& font) {
    // Glyph runs can be asked for only once the text has been laid out, so the whole text is set
    // as a single line first.
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList faces;
    // Goes character by character, because Qt may take single characters of one string from
    // another face when the first lacks them. Characters of other scripts, such as Latin letters,
    // and shared punctuation are skipped, so their faces do not count. A text without Chinese
    // characters gives an empty list.
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i).script() != QChar::Script_Han) {
            continue;
        }
        for (const QGlyphRun& run : layout.glyphRuns(i, 1)) {
            faces.append(run.rawFont().familyName());
        }
    }
    faces.removeDuplicates();
    return faces;
}

// A plain face for Chinese: not one of the brush faces installed for 隶书, but a sans-serif
// Chinese face or one of the Song faces installed for 宋体.
::testing::AssertionResult isPlainChineseFace(const QStringList& faces) {
    // An empty list must fail. Otherwise a message box that was never examined, which leaves its
    // list of faces empty, would pass as drawn in a plain face.
    if (faces.isEmpty()) {
        return ::testing::AssertionFailure() << "no Chinese glyphs drawn";
    }
    // Both lists of substitutes are read back from QFont, so they follow whatever has been
    // registered for the two names in this process.
    const QStringList brush = QFont::substitutes(QStringLiteral("隶书"));
    QStringList plain{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC"),
                      QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("WenQuanYi Zen Hei"),
                      QStringLiteral("Droid Sans Fallback")};
    plain += QFont::substitutes(QStringLiteral("宋体"));
    for (const QString& face : faces) {
        // A brush face is refused even if it should also stand in the plain list, and a face in
        // neither list is refused as well. One such face fails the whole text.
        if (brush.contains(face, Qt::CaseInsensitive) ||
            !plain.contains(face, Qt::CaseInsensitive)) {
            return ::testing::AssertionFailure() << "drawn in " << face.toStdString();
        }
    }
    return ::testing::AssertionSuccess();
}

// Runs a real form against a real platform window, with a fresh pair for each test. The helpers
// act through mouse and key events rather than by setting texts, so a test covers the path from
// the widget's event to the form and back to the boxes.
class CalculatorWindow : public ::testing::Test {
protected:
    // The form loads before events are delivered to it, and the window is shown last. Tests that
    // click, type or check the focus need a window that is really on screen, hence the wait. If
    // that wait fails, GoogleTest skips the test body.
    void SetUp() override {
        form.FormLoad();
        platform.deliverEventsTo(form);
        platform.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    }

    QMainWindow& window() { return platform.mainWindow(); }
    // A missing widget fails the test that looks for it, and only that test: the lookup
    // never hands a null to its caller.
    template <typename Widget = QWidget>
    Widget* find(const char* name) {
        // The lookup matches both the object name and the type, so a widget of the right name but
        // another class counts as missing too.
        auto* found = window().findChild<Widget*>(QString::fromLatin1(name));
        if (found == nullptr) {
            ADD_FAILURE() << "no " << name << " in the window";
            // The ASSERT macros work only in functions that return void, so a helper with a result
            // has to throw to stop the test.
            throw MissingWidget{};
        }
        return found;
    }
    QLineEdit* box(const char* name) { return find<QLineEdit>(name); }
    QComboBox* deduction() { return find<QComboBox>("Combo1"); }
    QString text(const char* name) { return box(name)->text(); }

    // Selects the whole deduction text and types over it, key by key.
    void typeDeduction(const QString& text) {
        QComboBox* combo = deduction();
        combo->setFocus();
        // With the whole text selected, the first key replaces the old text instead of adding to
        // it. Each key click is a press and a release, so the form recalculates for the unfinished
        // texts on the way as well.
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo, text);
    }
    void chooseFromList(const QString& item) {
        QComboBox* combo = deduction();
        combo->showPopup();
        QAbstractItemView* view = combo->view();
        // The item must be one of the list's entries. For any other text findText gives -1, the
        // index is invalid and there is no row to click.
        const QModelIndex index = view->model()->index(combo->findText(item), 0);
        // The click goes to the viewport because an item view takes its mouse events there, and
        // visualRect is given in the viewport's coordinates.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        // Keeps processing events until the list has closed, so that whatever the test does next
        // reaches the window and not the popup.
        QTRY_VERIFY(!view->isVisible());
    }
    void typeWage(const QString& wage) {
        QTest::mouseClick(box("Text1"), Qt::LeftButton);
        box("Text1")->selectAll();
        QTest::keyClicks(box("Text1"), wage);
    }

    // The platform has to be declared before the form: members are constructed in order, and the
    // form's constructor takes the platform. Destruction runs the other way round, so the form
    // goes first.
    app::QtWindowPlatform platform;
    window::CalculatorForm form{platform};
};

TEST_F(CalculatorWindow, TypingIntoTheGreenBoxShowsTaxAndAfterTaxIncome) {
    // With a deduction of 0 the whole wage is taxed: 3 % of 36,000 is 1,080, which leaves 34,920.
    chooseFromList("0");
    QTest::keyClicks(box("Text1"), "36000");
    EXPECT_EQ(text("Text2"), "1,080.00");
    EXPECT_EQ(text("Text3"), "34,920.00");
    // An arrow key changes no text and still recomputes; the texts stay.
    QTest::keyClick(box("Text1"), Qt::Key_Left);
    EXPECT_EQ(text("Text2"), "1,080.00");
}

TEST_F(CalculatorWindow, ListChoicesAndTypingInTheDeductionRecalculate) {
    // The deduction is still the one the form loads with. A wage of 36,000 lies below it, so no
    // tax is due, and a key in the wage box shows that as 000.00 rather than 0.
    typeWage("36000");
    EXPECT_EQ(text("Text2"), "000.00");
    chooseFromList("0");
    EXPECT_EQ(deduction()->currentText(), "0");
    EXPECT_EQ(text("Text2"), "1,080.00");
    // The same zero tax has two texts, depending on the event: 0 after a key in the deduction,
    // 000.00 after a choice from the list. The second choice below picks the text already shown,
    // so it would go unnoticed if only changes of the entry were handled.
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
    // 3 % of 33.34 is 1.0002, which is 1.00 to the cent. That amount is small enough for a key in
    // the deduction to show 0, while a list choice shows 001.00, so Text2 tells which kind of
    // event the form received.
    typeWage("33.34");  // a tax of exactly 1.00
    QComboBox* combo = deduction();
    typeDeduction("0");
    EXPECT_EQ(text("Text2"), "0");
    combo->setCurrentIndex(1);  // 60000, so that the wheel can move up to "0"
    // An angle of 120 is one notch of the wheel, turned away from the user, and moves the choice
    // up by one entry. sendEvent delivers it at once, so the texts can be checked on the next
    // lines.
    QWheelEvent wheel(QPointF(10, 10), combo->mapToGlobal(QPointF(10, 10)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(combo, &wheel);
    EXPECT_EQ(combo->currentText(), "0");
    EXPECT_EQ(text("Text2"), "001.00");
}

TEST_F(CalculatorWindow, EnterInTheDeductionAddsNothingToItsList) {
    typeDeduction("12345");
    // An editable QComboBox by default appends the typed text to its list when Return is pressed.
    // The count of 3 holds only with that turned off, while the typed text itself must stay in the
    // field.
    QTest::keyClick(deduction(), Qt::Key_Return);
    QComboBox* combo = deduction();
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0), "0");
    EXPECT_EQ(combo->itemText(1), "60000");
    EXPECT_EQ(combo->itemText(2), "70500");
    EXPECT_EQ(combo->currentText(), "12345");
}

TEST_F(CalculatorWindow, TypingInTheDeductionIsNotCompletedFromTheList) {
    // An editable QComboBox has a completer by default, which would extend the 7 to 70500, an
    // entry of the list.
    typeDeduction("7");
    EXPECT_EQ(deduction()->currentText(), "7");
}

TEST_F(CalculatorWindow, ALongPasteKeepsEveryCharacter) {
    // A QLineEdit accepts 32,767 characters unless told otherwise, so 40,000 digits would arrive
    // cut short under the default limit. The number is also too large to calculate with, and the
    // tax box has to say so instead of showing an amount.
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
    // Checks the colour twice: first what the platform reports for each box, then the palette that
    // the widget is really painted with.
    EXPECT_EQ(platform.GetBackground(window::TextBox::Text2), Background::InputGreen);
    EXPECT_EQ(platform.GetBackground(window::TextBox::Text1), Background::WindowBackground);
    EXPECT_EQ(box("Text2")->palette().color(QPalette::Base), QColor(192, 255, 192));
    EXPECT_NE(box("Text1")->palette().color(QPalette::Base), QColor(192, 255, 192));
    EXPECT_EQ(find<QLabel>("Label2")->text(), "注：已知个税求其他两项。");
    // At 3 % a tax of 1,080 belongs to 36,000 above the deduction. With the 60,000 in force after
    // loading, the wage is 96,000.
    QTest::keyClicks(box("Text2"), "1080");
    EXPECT_EQ(text("Text1"), "96,000.00");
}

TEST_F(CalculatorWindow, TabVisitsTheEnabledControlsInOrder) {
    ASSERT_TRUE(box("Text1")->hasFocus());
    // Text2 and Text3 are missing from the list because they are disabled at the start and Tab
    // passes over them. The last entry is the starting box again, so the test also covers the wrap
    // from the end of the order to its beginning.
    const char* expected[] = {"Combo1", "Command1", "Command2", "Command3", "Text1"};
    for (const char* name : expected) {
        // The key is sent to whichever widget holds the focus at that moment, so each step starts
        // from where the one before it ended.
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
    // The spy counts clicks on Command2 alone. Text1 staying enabled covers Command3 as well,
    // since choosing either of these directions disables that box.
    QSignalSpy clicked(find<QPushButton>("Command2"), &QPushButton::clicked);
    QTest::keyClick(box("Text1"), Qt::Key_Return);
    QTest::keyClick(box("Text1"), Qt::Key_Escape);
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_TRUE(box("Text1")->isEnabled());
}

struct MenuCase {
    // The object name of the menu's QAction. It also becomes the end of the test's name, so it may
    // hold only letters, digits and underscores.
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
    QStringList faces;
    // Starts as an icon the box must not have, so the check for NoIcon passes only if the box was
    // really examined.
    QMessageBox::Icon shownIcon = QMessageBox::Critical;
    qsizetype buttons = 0;
    // Triggering the action does not return while the modal box is open, so the box has to be
    // examined from inside its own event loop. The timer is set beforehand and fires there. It
    // copies everything into the locals outside, because the box is closed by the time they are
    // compared.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shownText = box->text();
        // A QMessageBox shows its text in a child label. The label is found by that text, so that
        // the faces are judged with the font the message is really drawn in.
        for (const QLabel* label : box->findChildren<QLabel*>()) {
            if (label->text() == shownText) {
                faces = facesOfChinese(shownText, label->font());
            }
        }
        shownTitle = box->windowTitle();
        shownIcon = box->icon();
        buttons = box->buttons().size();
        // Closes the box, which ends its event loop and lets the trigger call below return.
        // Without this the test would hang.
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
    find<QAction>("quit")->trigger();
    // No events are processed between the trigger and this check, so the window must already be
    // closed when the handler returns, with no question asked first.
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
        // QFont reports the family asked for, QFontInfo the one found for it. If the asked family
        // is installed, the two must agree; if not, the found one must be among its registered
        // substitutes.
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
        // The cast gives null for a button, which is how the caption is taken from the right kind
        // of widget.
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
    // The image is counted in device pixels and the positions here in layout units, so each point
    // is multiplied by the ratio: at 200 %, (18, 41) becomes (36, 82).
    const qreal ratio = image.devicePixelRatio();
    const QColor seal = image.pixelColor(QPoint(18, 41) * ratio);  // the red face, left of the sign
    EXPECT_GT(seal.red(), 150);
    EXPECT_LT(seal.green(), 120);
    EXPECT_NE(image.pixelColor(QPoint(120, 10) * ratio), seal);  // beyond the logo
    const QPoint insideText1 = box("Text1")->geometry().topLeft() + QPoint(20, 20);
    EXPECT_EQ(image.pixelColor(insideText1 * ratio), QColor(192, 255, 192));
}

TEST_F(CalculatorWindow, MenusDrawTheirChineseInAPlainFace) {
    QMenuBar* bar = window().menuBar();
    // Each action on the bar is expected to open a menu, whose own actions are then checked with
    // that menu's font, which may differ from the bar's.
    for (QAction* menu : bar->actions()) {
        EXPECT_TRUE(isPlainChineseFace(facesOfChinese(menu->text(), bar->font())))
            << "the menu bar's " << menu->text().toStdString();
        for (QAction* item : menu->menu()->actions()) {
            EXPECT_TRUE(isPlainChineseFace(facesOfChinese(item->text(), menu->menu()->font())))
                << "the menu item " << item->text().toStdString();
        }
    }
}

// Where nothing is typed, inside the box and clear of its border.
QColor backgroundOf(QWidget* box) {
    const QImage image = box->grab().toImage();
    return image.pixelColor(QPoint(6, box->height() / 2) * image.devicePixelRatio());
}

TEST_F(CalculatorWindow, DisabledBoxesHaveTheTextBoxBackgroundNotTheDialogGrey) {
    // Takes the Active group's colour on purpose: a disabled widget normally draws with the
    // Disabled group, whose Base may be the grey that these boxes must not show.
    const QColor textBox = QGuiApplication::palette().color(QPalette::Active, QPalette::Base);
    EXPECT_EQ(backgroundOf(box("Text2")), textBox);
    EXPECT_EQ(backgroundOf(box("Text3")), textBox);
    EXPECT_EQ(backgroundOf(deduction()->lineEdit()), textBox);
    // Makes Text3 the input and disables Text1, so that Text1 is checked as a box disabled after
    // having been the green one, not just the two that start out disabled.
    QTest::mouseClick(find<QPushButton>("Command3"), Qt::LeftButton);
    ASSERT_FALSE(box("Text1")->isEnabled());
    EXPECT_EQ(backgroundOf(box("Text1")), textBox);
    EXPECT_EQ(backgroundOf(box("Text2")), textBox);
    EXPECT_EQ(backgroundOf(box("Text3")), QColor(192, 255, 192));
}

TEST_F(CalculatorWindow, TheIconNameIsTheCaption) {
    EXPECT_EQ(window().windowIconText(), kCaption);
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
    // Compares the whole list, so a second label or the same one given twice fails too.
    EXPECT_EQ(labels, QStringList{QStringLiteral("Label3")});
    EXPECT_EQ(find<QLabel>("Label3")->buddy(), deduction());
}

// The window at the screen's scale: the offscreen tests run once at 100 % and once more,
// these only, at 200 % (QT_SCALE_FACTOR=2; see CMakeLists.txt).
class WindowAtScale : public CalculatorWindow {};

// The colour of the box's border `depth` device pixels in from each edge, at the middle of
// the edge.
struct Edges {
    QColor top, left, bottom, right;
};
// The last pixel of a row has index width - 1, so depth 0 is the outermost pixel on every side. In
// an image 447 pixels wide, depth 1 on the right is column 445.
Edges edgesAt(const QImage& image, int depth) {
    const int w = image.width();
    const int h = image.height();
    return {image.pixelColor(w / 2, depth), image.pixelColor(depth, h / 2),
            image.pixelColor(w / 2, h - 1 - depth), image.pixelColor(w - 1 - depth, h / 4)};
}

TEST_F(WindowAtScale, ThreeDIsASunkenBevelAndFlatIsOnePlainLine) {
    QTest::mouseClick(find<QPushButton>("Command1"), Qt::LeftButton);  // Text2, Text3 flat
    for (const char* name : {"Text1", "Text2", "Text3"}) {
        QLineEdit* target = box(name);
        const QImage image = target->grab().toImage();
        const int scale = static_cast<int>(image.devicePixelRatio());
        // Makes sure that the image really has the scale's device pixels. The depths below count
        // in them, so a grab of any other size would put the samples in the wrong lines.
        ASSERT_EQ(image.width(), target->width() * scale);
        const QPalette& colours = target->palette();
        const QString base = colours.color(QPalette::Base).name();
        const bool flat = std::string_view(name) != "Text1";
        // The border is two layout pixels deep. At scale 2 that gives depths 0 to 3, of which 0
        // and 1 are the outer line and 2 and 3 the inner one.
        for (int depth = 0; depth < 2 * scale; ++depth) {
            const Edges edge = edgesAt(image, depth);
            SCOPED_TRACE(::testing::Message()
                         << name << " at depth " << depth << " of scale " << scale);
            if (flat) {
                // One line of one colour all round, then the box's background.
                const QString line = depth < scale ? colours.color(QPalette::Dark).name() : base;
                EXPECT_EQ(edge.top.name(), line);
                EXPECT_EQ(edge.left.name(), line);
                EXPECT_EQ(edge.bottom.name(), line);
                EXPECT_EQ(edge.right.name(), line);
                continue;
            }
            // Two lines, each as many device pixels wide as the scale: dark above and left,
            // light below and right.
            const bool outer = depth < scale;
            EXPECT_EQ(edge.top.name(),
                      colours.color(outer ? QPalette::Dark : QPalette::Shadow).name());
            EXPECT_EQ(edge.left.name(), edge.top.name());
            EXPECT_EQ(edge.bottom.name(),
                      colours.color(outer ? QPalette::Light : QPalette::Midlight).name());
            EXPECT_EQ(edge.right.name(), edge.bottom.name());
            // The bevel looks sunken only if the upper left is darker than the lower right.
            // Matching palette entries alone would not show that, since a palette could hold them
            // in any order of brightness.
            EXPECT_LT(luminance(edge.top), luminance(edge.bottom));
            EXPECT_NE(edge.top.name(), base);
        }
        const Edges inside = edgesAt(image, 2 * scale);
        EXPECT_EQ(inside.top.name(), base) << name;
        EXPECT_EQ(inside.left.name(), base) << name;
        EXPECT_EQ(inside.bottom.name(), base) << name;
    }
}

TEST_F(WindowAtScale, TheLogoAndTheIconAreDrawnAtTheScreensPixelRatio) {
    QWidget* client = window().centralWidget();
    const QImage drawn = client->grab(QRect(0, 0, 80, 82)).toImage();
    const int scale = static_cast<int>(drawn.devicePixelRatio());
    ASSERT_EQ(drawn.size(), QSize(80, 82) * scale);
    // Every opaque pixel of the bitmap made for this ratio, one to one: not a smaller bitmap
    // scaled up.
    const QImage bitmap(scale == 1 ? QStringLiteral(":/logo.png")
                                   : QStringLiteral(":/logo@%1x.png").arg(scale));
    ASSERT_EQ(bitmap.size(), drawn.size());
    int opaque = 0;
    int differing = 0;
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            const QColor want = bitmap.pixelColor(x, y);
            // Pixels that are partly transparent mix with the background behind the logo, so only
            // fully opaque ones can be compared exactly.
            if (want.alpha() == 255) {
                ++opaque;
                differing += drawn.pixelColor(x, y).rgb() != want.rgb() ? 1 : 0;
            }
        }
    }
    // At least this many pixels must have been compared, or a nearly transparent bitmap would pass
    // with no difference found. At scale 2 the bound is half of 160 × 164, which is 13,120.
    EXPECT_GT(opaque, 80 * 82 * scale * scale / 2);
    EXPECT_EQ(differing, 0) << "of " << opaque << " opaque pixels";

    const QIcon icon = window().windowIcon();
    for (const int size : {16, 32}) {
        // QIcon does not enlarge its images and hands back a smaller pixmap when it has none big
        // enough. Full size at scale 2 therefore means that the icon holds images of at least 32
        // and 64 pixels.
        EXPECT_EQ(icon.pixmap(QSize(size, size), scale).size(), QSize(size, size) * scale) << size;
    }
}

// Builds the window under a dark application palette. The platform and the form are created in
// SetUp and held by pointer, because as plain members they would be constructed before the palette
// is in place.
class DarkDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        m_light = QApplication::palette();
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
        dark.setColor(QPalette::WindowText, Qt::white);
        dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
        dark.setColor(QPalette::AlternateBase, QColor(0x30, 0x30, 0x30));
        // White text would be lost on the green input box, where its contrast is only about 1.15,
        // so a box that took over this text colour together with the green background would fail
        // the test.
        dark.setColor(QPalette::Text, Qt::white);
        dark.setColor(QPalette::Button, QColor(0x30, 0x30, 0x30));
        dark.setColor(QPalette::ButtonText, Qt::white);
        // This grey on the dark base above has a contrast of about 2.6, below the 4.5 asked for,
        // so a disabled box that kept both colours would fail as well.
        dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x60, 0x60, 0x60));
        dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x60, 0x60, 0x60));
        QApplication::setPalette(dark);
        platform = std::make_unique<app::QtWindowPlatform>();
        form = std::make_unique<window::CalculatorForm>(*platform);
        form->FormLoad();
        platform->deliverEventsTo(*form);
        platform->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&platform->mainWindow()));
    }
    void TearDown() override {
        // The form goes before the platform it was built on. The palette belongs to the whole
        // application and has to be put back, or the tests that follow would run in dark colours.
        form.reset();
        platform.reset();
        QApplication::setPalette(m_light);
    }

    QLineEdit* box(const char* name) {
        auto* found = platform->mainWindow().findChild<QLineEdit*>(QString::fromLatin1(name));
        if (found == nullptr) {
            ADD_FAILURE() << "no " << name << " in the window";
            throw MissingWidget{};
        }
        return found;
    }
    // The strongest contrast between the box's background and anything drawn inside its
    // border: its text.
    double textContrast(QLineEdit* target) {
        const QImage image = target->grab().toImage();
        const int scale = static_cast<int>(image.devicePixelRatio());
        // Three layout pixels in from the left lies just inside the border, which is two deep, and
        // is taken as the background that everything else is compared with.
        const QColor background = image.pixelColor(3 * scale, image.height() / 2);
        double best = 1;
        for (int y = 3 * scale; y < image.height() - 3 * scale; ++y) {
            for (int x = 3 * scale; x < image.width() - 3 * scale; ++x) {
                // The strongest contrast is taken because the smoothed edges of the glyphs blend
                // into the background; the solid part of the strokes counts. An empty box gives 1,
                // the starting value.
                best = std::max(best, contrast(image.pixelColor(x, y), background));
            }
        }
        return best;
    }

    std::unique_ptr<app::QtWindowPlatform> platform;
    std::unique_ptr<window::CalculatorForm> form;

private:
    QPalette m_light;
};

TEST_F(DarkDesktop, TheTextInEveryBoxStaysReadable) {
    struct Step {
        const char* button;
        const char* box;
        const char* typed;
    };
    // Each step makes another box the input, so over the three steps every box is measured once as
    // the green input and twice as a disabled box.
    for (const Step& step : {Step{"Command1", "Text1", "36000"}, Step{"Command2", "Text2", "1080"},
                             Step{"Command3", "Text3", "34920"}}) {
        QTest::mouseClick(platform->mainWindow().findChild<QPushButton*>(step.button),
                          Qt::LeftButton);
        QTest::keyClicks(box(step.box), QString::fromLatin1(step.typed));
        box(step.box)->clearFocus();  // no caret: only the text is measured
        for (const char* name : {"Text1", "Text2", "Text3"}) {
            QLineEdit* target = box(name);
            ASSERT_FALSE(target->text().isEmpty()) << name;
            // 4.5 is the least contrast that the WCAG guidelines ask for in normal text at level
            // AA.
            EXPECT_GE(textContrast(target), 4.5)
                << name << " showing " << target->text().toStdString() << " after " << step.button;
        }
    }
}

struct NoDisplayCase {
    const char* name;
    const char* display;  // nullptr: unset
};
void PrintTo(const NoDisplayCase& c, std::ostream* os) {
    *os << c.name;
}

class CalculatorProgramWithout : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(CalculatorProgramWithout, ADisplaySaysSoInOneLineAndEndsWithStatus1) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows always has a desktop to open the window on";
#endif
    // The program runs as a process of its own, since its exit status and error output are what is
    // being tested.
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child would inherit these from the test run, and any of them could give it a display or
    // a platform that needs none. They are removed before the case's own DISPLAY is set.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QString::fromLatin1(name));
    }
    if (GetParam().display != nullptr) {
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(GetParam().display));
    }
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(CALCULATOR_PROGRAM), {});
    // This is also false when the program could not be started, so the checks below see only a run
    // that ended by itself within ten seconds.
    ASSERT_TRUE(program.waitForFinished(10000));
    // An abort, which is how Qt itself ends a program that finds no usable platform, is reported
    // as a crash and fails here.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    EXPECT_TRUE(
        errors.startsWith(QStringLiteral("wage-tax-calculator: no display to open the window on")))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("xvfb-run"))) << errors.toStdString();
    EXPECT_EQ(errors.count(QLatin1Char('\n')), 1) << errors.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Start, CalculatorProgramWithout,
    ::testing::Values(NoDisplayCase{"DisplayUnset", nullptr},
                      // No X server listens there: a display number far above any in use.
                      NoDisplayCase{"DisplayThatCannotBeOpened", ":64999"}),
    [](const ::testing::TestParamInfo<NoDisplayCase>& test) {
        return std::string(test.param.name);
    });
#ifdef Q_OS_WIN
// The program as Explorer, the taskbar and the file's properties show it: its icon in 16, 24,
// 32, 48, 64 and 128 pixels, and version information that names it as its window does.
class ProgramFile : public ::testing::Test {
protected:
    void SetUp() override {
        // Loads the executable as data, so its resources can be read without running any of its
        // code.
        module = LoadLibraryExW(path.c_str(), nullptr,
                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module, nullptr) << QString::fromStdWString(path).toStdString();
    }
    void TearDown() override {
        // GoogleTest calls TearDown even after a fatal failure in SetUp, so the module may never
        // have been loaded.
        if (module != nullptr) {
            FreeLibrary(module);
        }
    }
    // One string of the version information, in its Chinese (PRC) Unicode table.
    QString versionString(const wchar_t* name) {
        DWORD ignored = 0;
        // The size is 0 when the file has no version information, which leaves the vector empty.
        // That case and a missing string come back as readable texts, so a failed comparison says
        // what was absent.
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
        // The value points into the local buffer, so it has to be copied into a QString before the
        // function returns.
        return QString::fromWCharArray(static_cast<const wchar_t*>(value));
    }

    const std::wstring path =
        QDir::toNativeSeparators(QStringLiteral(CALCULATOR_PROGRAM)).toStdWString();
    HMODULE module = nullptr;
};

TEST_F(ProgramFile, CarriesItsIconInEverySizeOnce) {
    // The icon group's directory: a header of three WORDs, then one 14-byte entry per image
    // that starts with its width and height in bytes.
    HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14));
    ASSERT_NE(group, nullptr);
    const auto* bytes =
        static_cast<const unsigned char*>(LockResource(LoadResource(module, group)));
    ASSERT_NE(bytes, nullptr);
    // The count is the third WORD of the header, stored low byte first: the bytes 6 and 0 mean six
    // images.
    const int count = bytes[4] | (bytes[5] << 8);
    std::vector<int> sizes;
    for (int i = 0; i < count; ++i) {
        // Skips the 6-byte header and the entries before this one: the third image, i = 2, starts
        // at byte 34.
        const unsigned char* entry = bytes + 6 + 14 * i;
        EXPECT_EQ(entry[0], entry[1]) << "image " << i << " is not square";
        sizes.push_back(entry[0]);
    }
    // The directory may list its images in any order. Once sorted, comparing the whole list finds
    // a missing size, an extra one and a repeated one alike.
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 128}));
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
