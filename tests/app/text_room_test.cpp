// Every text of the window whole and in its face: Combo1 shows each of its presets in full
// under every style Debian ships for Qt 6, at the scale CTest runs it at (100, 150, 200 and
// 300 %); and digits typed into a box are drawn in the same face as digits the program
// writes. Each look of Combo1 is kept as a picture in the tests' output folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionFrame>
#include <QTest>
#include <cstdlib>

#include "app/qt_window_platform.h"
#include "calculator_window.h"
#include "window/calculator_form.h"

namespace {

// Where the pictures go: the folder CTest names (see CMakeLists.txt); none when it names none.
QString outputFolder() {
    return qEnvironmentVariable("WAGE_TAX_TEST_OUTPUT");
}

QString scaleName() {
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR");
    return scale.isEmpty() ? QStringLiteral("1") : scale;
}

// The window under one style.
class TextRoom : public app_test::StyledWindow {
protected:
    QComboBox* combo() {
        return static_cast<QComboBox*>(&m_platform->widget(window::Control::Combo1));
    }
};

// The part of a line edit that its text is drawn in, as QLineEdit lays it out: the style's
// contents rectangle less the text margins and the edit's own pixel at either side.
QRect textArea(const QLineEdit& edit) {
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.rect = edit.rect();
    option.lineWidth = edit.hasFrame()
                           ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit)
                           : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    QRect area = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
    area = area.marginsRemoved(edit.textMargins());
    return area.adjusted(1, 0, -1, 0);
}

// The width, in device pixels, from the first column that holds a pixel nearer the text's
// colour than the background's to the last such column.
int inkSpan(const QImage& image, const QColor& background, const QColor& text) {
    const auto distance = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
               std::abs(a.blue() - b.blue());
    };
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QColor pixel = image.pixelColor(x, y);
            if (distance(pixel, text) < distance(pixel, background)) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

// The ink span of `text` drawn whole in `font`, black on white, at the pixel ratio.
int inkSpanDrawn(const QString& text, const QFont& font, qreal ratio) {
    const QFontMetrics metrics(font);
    const QSize size(metrics.horizontalAdvance(text) + 40, metrics.height() + 10);
    QImage image(size * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(20, 5 + metrics.ascent(), text);
    painter.end();
    return inkSpan(image, Qt::white, Qt::black);
}

TEST_P(TextRoom, Combo1ShowsEachPresetWhole) {
    for (const QString& preset : app_test::deductionPresets()) {
        combo()->setEditText(preset);
        QLineEdit* edit = combo()->lineEdit();
        edit->setCursorPosition(preset.size());  // where typing leaves it
        const QRect area = textArea(*edit);
        const int needed = edit->fontMetrics().horizontalAdvance(preset);
        EXPECT_GE(area.width(), needed + 1)  // and the cursor after it
            << preset.toStdString() << " needs " << needed << " pixels, has " << area.width();

        // What the user sees: the ink of the digits spans (nearly) the text's whole width,
        // not the last digits alone.
        const QImage shown = edit->grab().toImage();
        const qreal ratio = shown.devicePixelRatio();
        const int span = inkSpan(shown, edit->palette().color(QPalette::Base),
                                 edit->palette().color(QPalette::Text));
        const int whole = inkSpanDrawn(preset, edit->font(), ratio);
        EXPECT_GE(span, whole - 2 * ratio)
            << preset.toStdString() << " shows " << span << " of " << whole << " device pixels";

        if (outputFolder().isEmpty()) {
            continue;
        }
        const QImage picture = combo()->grab().toImage();
        const QString file =
            QDir(outputFolder())
                .filePath(QStringLiteral("combo1-%1-%2x-%3.png")
                              .arg(QString::fromLatin1(GetParam()).toLower(), scaleName(), preset));
        EXPECT_TRUE(picture.save(file)) << file.toStdString();
    }
}

TEST(TextRoomOnAStyleChange, Combo1KeepsRoomForEveryPresetAsTheStyleChanges) {
    const QStringList styles = QStyleFactory::keys();
    if (!styles.contains(QStringLiteral("Fusion"), Qt::CaseInsensitive) ||
        !styles.contains(QStringLiteral("Adwaita"), Qt::CaseInsensitive)) {
        GTEST_SKIP() << "Fusion and Adwaita are needed";
    }
    const QString before = QApplication::style()->name();
    QApplication::setStyle(QStringLiteral("Fusion"));
    {
        app::QtWindowPlatform platform;
        QWidget& combo = platform.widget(window::Control::Combo1);
        const QRect designed = combo.geometry();
        const auto showsEveryPreset = [&] {
            QLineEdit* edit = static_cast<QComboBox&>(combo).lineEdit();
            int widest = 0;
            for (const QString& preset : app_test::deductionPresets()) {
                widest = std::max(widest, edit->fontMetrics().horizontalAdvance(preset));
            }
            return textArea(*edit).width() >= widest + 1;
        };
        QApplication::setStyle(QStringLiteral("Adwaita"));
        EXPECT_GT(combo.width(), designed.width());
        EXPECT_EQ(combo.pos(), designed.topLeft());
        EXPECT_EQ(combo.height(), designed.height());
        EXPECT_TRUE(showsEveryPreset());
        const int adwaitaWidth = combo.width();
        // Back under Fusion it needs no more than Adwaita did (Adwaita may leave its text
        // margins on the field), and still shows every preset whole.
        QApplication::setStyle(QStringLiteral("Fusion"));
        EXPECT_LE(combo.width(), adwaitaWidth);
        EXPECT_GE(combo.width(), designed.width());
        EXPECT_TRUE(showsEveryPreset());
    }
    app_test::restoreStyle(before);
}

INSTANTIATE_TEST_SUITE_P(Styles, TextRoom, ::testing::ValuesIn(app_test::kStyles),
                         app_test::styleName);

}  // namespace
