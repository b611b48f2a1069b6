// The window at the screen's scale: the bevels of the boxes and the bitmaps, in device pixels.
#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPushButton>

#include "calculator_window.h"

namespace app_test {
namespace {

// The window at the screen's scale: the offscreen tests run once at 100 % and once more,
// these only, at 200 % (app_tests --scale=2; see CMakeLists.txt).
class WindowAtScale : public CalculatorWindow {};

// The colour of the box's border `depth` device pixels in from each edge, at the middle of
// the edge.
struct Edges {
    QColor top, left, bottom, right;
};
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
        ASSERT_EQ(image.width(), target->width() * scale);
        const QPalette& colours = target->palette();
        const QString base = colours.color(QPalette::Base).name();
        const bool flat = std::string_view(name) != "Text1";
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
            if (want.alpha() == 255) {
                ++opaque;
                differing += drawn.pixelColor(x, y).rgb() != want.rgb() ? 1 : 0;
            }
        }
    }
    EXPECT_GT(opaque, 80 * 82 * scale * scale / 2);
    EXPECT_EQ(differing, 0) << "of " << opaque << " opaque pixels";

    const QIcon icon = window().windowIcon();
    for (const int size : {16, 32}) {
        EXPECT_EQ(icon.pixmap(QSize(size, size), scale).size(), QSize(size, size) * scale) << size;
    }
}

}  // namespace
}  // namespace app_test
