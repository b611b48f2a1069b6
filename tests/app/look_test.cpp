// How the real window looks: where its controls stand, the faces its texts are drawn in, its
// colours on a light desktop and on a dark one.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <memory>
#include <string>

#include "calculator_window.h"

namespace app_test {
namespace {

// The geometries are relative to the parent widget and compared exactly, so moving a control in
// the layout by one pixel fails here. Text1 spans 168 to 615 of the 629 pixels across.
TEST_F(CalculatorWindow, ControlsStandWhereTheLayoutPutsThemInPixels) {
    EXPECT_EQ(window().centralWidget()->size(), QSize(629, 324));
    EXPECT_EQ(box("Text1")->geometry(), QRect(168, 80, 447, 49));
    EXPECT_EQ(deduction()->geometry(), QRect(504, 24, 89, 29));
    EXPECT_EQ(find<QPushButton>("Command1")->geometry(), QRect(0, 88, 161, 39));
    // Resizing lays nothing out again.
    window().resize(400, 200);
    // Lets any layout work still queued by the resize run first; read too early, the geometry
    // could look unchanged merely because nothing had been handled yet. The width asked for, 400,
    // is less than the 615 where Text1 ends, so a layout would have cause to move it.
    QApplication::processEvents();
    EXPECT_EQ(box("Text1")->geometry(), QRect(168, 80, 447, 49));
}

TEST_F(CalculatorWindow, FacesAskedForByNameResolveToInstalledFacesWithChineseGlyphs) {
    // Every control in the face and the size the layout gives it.
    for (const window::layout::ControlLayout& entry : window::layout::kControls) {
        const std::string control(window::controlName(entry.control));
        const QFont font = find(control.c_str())->font();
        // A QFont keeps the family it was asked for, installed or not, so this checks the request;
        // the face really used comes from QFontInfo below.
        EXPECT_EQ(font.family(), fromUtf8(entry.font.face)) << control;
        EXPECT_DOUBLE_EQ(font.pointSizeF(), entry.font.points) << control;
        // Drawn in the face itself where it is installed (on Chinese Windows), otherwise in
        // one of the faces installed for the name, never in some fallback.
        const QString drawnIn = QFontInfo(font).family();
        if (QFontDatabase::hasFamily(font.family())) {
            EXPECT_EQ(drawnIn, font.family()) << control;
        } else {
            EXPECT_TRUE(QFont::substitutes(font.family()).contains(drawnIn, Qt::CaseInsensitive))
                << control << " is drawn in " << drawnIn.toStdString();
        }
    }
    for (const char* control : {"Label3", "Label2", "Command3"}) {
        const QFontMetrics metrics(find(control)->font());
        QWidget* widget = find(control);
        const auto* label = qobject_cast<QLabel*>(widget);
        // Anything that is not a label is taken to be a push button. Adding a control of another
        // kind to the list above would dereference a null pointer here.
        const QString caption = label ? label->text() : qobject_cast<QPushButton*>(widget)->text();
        for (const QChar ch : caption) {
            EXPECT_TRUE(metrics.inFont(ch))
                << control << " lacks U+" << std::hex << static_cast<unsigned>(ch.unicode());
        }
    }
}

TEST_F(CalculatorWindow, PaintsTheLogoAtTheTopLeftAndTheActiveBoxGreen) {
    const QImage image = window().centralWidget()->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    // Positions are in the widget's own pixels while the grabbed image is in device pixels, hence
    // the factor: at a ratio of 2, (18, 41) is read at (36, 82).
    const QColor seal = image.pixelColor(QPoint(18, 41) * ratio);  // the red face, left of the sign
    EXPECT_GT(seal.red(), 150);
    EXPECT_LT(seal.green(), 120);
    EXPECT_NE(image.pixelColor(QPoint(120, 10) * ratio), seal);  // beyond the logo
    const QPoint insideText1 = box("Text1")->geometry().topLeft() + QPoint(20, 20);
    EXPECT_EQ(image.pixelColor(insideText1 * ratio), QColor(192, 255, 192));
}

// Each title is laid out in the bar's font and each item in its own menu's font, as the two can
// differ. Every action in the bar must open a menu, and every item must hold some Chinese: an
// empty list of faces counts as a failure, so a separator would fail this test.
TEST_F(CalculatorWindow, MenusDrawTheirChineseInAPlainFace) {
    QMenuBar* bar = window().menuBar();
    for (QAction* menu : bar->actions()) {
        EXPECT_TRUE(isPlainChineseFace(facesOfChinese(menu->text(), bar->font())))
            << "the menu bar's " << menu->text().toStdString();
        for (QAction* item : menu->menu()->actions()) {
            EXPECT_TRUE(isPlainChineseFace(facesOfChinese(item->text(), menu->menu()->font())))
                << "the menu item " << item->text().toStdString();
        }
    }
}

TEST_F(CalculatorWindow, DisabledBoxesHaveTheTextBoxBackgroundNotTheDialogGrey) {
    // The active group is read on purpose, although the boxes compared are disabled: a palette's
    // disabled group may hold the very grey that must not appear.
    const QColor textBox = QGuiApplication::palette().color(QPalette::Active, QPalette::Base);
    EXPECT_EQ(backgroundOf(box("Text2")), textBox);
    EXPECT_EQ(backgroundOf(box("Text3")), textBox);
    EXPECT_EQ(backgroundOf(deduction()->lineEdit()), textBox);
    // Moves the input to Text3, so that Text1, green until now, is also checked after losing its
    // colour.
    QTest::mouseClick(find<QPushButton>("Command3"), Qt::LeftButton);
    ASSERT_FALSE(box("Text1")->isEnabled());
    EXPECT_EQ(backgroundOf(box("Text1")), textBox);
    EXPECT_EQ(backgroundOf(box("Text2")), textBox);
    EXPECT_EQ(backgroundOf(box("Text3")), QColor(192, 255, 192));
}

// Builds the window under a dark application palette and measures how well its texts stand out.
// The palette has to be set before the platform exists, which is why both objects are pointers
// filled in SetUp; CalculatorWindow holds them as members, built before its SetUp runs.
class DarkDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        m_light = QApplication::palette();
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
        dark.setColor(QPalette::WindowText, Qt::white);
        dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
        dark.setColor(QPalette::AlternateBase, QColor(0x30, 0x30, 0x30));
        dark.setColor(QPalette::Text, Qt::white);
        dark.setColor(QPalette::Button, QColor(0x30, 0x30, 0x30));
        dark.setColor(QPalette::ButtonText, Qt::white);
        // These must follow the calls above, because setColor without a group sets all groups and
        // would overwrite them. This grey on the dark base has a contrast of only about 2.6, so a
        // disabled box drawn in these palette colours fails the 4.5 asked for below.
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
        // The form was built on the platform, so it goes first. The palette belongs to the whole
        // application and is put back last, or later tests would run dark.
        form.reset();
        platform.reset();
        QApplication::setPalette(m_light);
    }

    QLineEdit* box(const char* name) {
        auto* found = platform->mainWindow().findChild<QLineEdit*>(QString::fromLatin1(name));
        if (found == nullptr) {
            ADD_FAILURE() << "no " << name << " in the window";
            // ADD_FAILURE only records the failure; the throw is what ends the test before a null
            // is used.
            throw MissingWidget{};
        }
        return found;
    }
    // The strongest contrast between the box's background and anything drawn inside its
    // border: its text.
    double textContrast(QLineEdit* target) {
        const QImage image = target->grab().toImage();
        const int scale = static_cast<int>(image.devicePixelRatio());
        const QColor background = image.pixelColor(3 * scale, image.height() / 2);
        // A colour against itself gives 1, so a box with nothing drawn in it returns 1.
        double best = 1;
        // Leaves out three pixels on each side, since a border would otherwise count as text: at
        // scale 1, a height of 49 gives rows 3 to 45. The maximum is taken because smoothed glyph
        // edges blend into the background.
        for (int y = 3 * scale; y < image.height() - 3 * scale; ++y) {
            for (int x = 3 * scale; x < image.width() - 3 * scale; ++x) {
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
    // Each step makes another box the input, so every box is measured both as the green one and as
    // a disabled one showing a result.
    for (const Step& step : {Step{"Command1", "Text1", "36000"}, Step{"Command2", "Text2", "1080"},
                             Step{"Command3", "Text3", "34920"}}) {
        QTest::mouseClick(platform->mainWindow().findChild<QPushButton*>(step.button),
                          Qt::LeftButton);
        QTest::keyClicks(box(step.box), QString::fromLatin1(step.typed));
        box(step.box)->clearFocus();  // no caret: only the text is measured
        for (const char* name : {"Text1", "Text2", "Text3"}) {
            QLineEdit* target = box(name);
            // An empty box would measure 1 and look like unreadable text, so it is reported
            // separately.
            ASSERT_FALSE(target->text().isEmpty()) << name;
            EXPECT_GE(textContrast(target), 4.5)
                << name << " showing " << target->text().toStdString() << " after " << step.button;
        }
    }
}

}  // namespace
}  // namespace app_test
