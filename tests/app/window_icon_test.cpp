// The window's icon as a desktop takes it: one bitmap for each size it asks for, none twice.
#include <gtest/gtest.h>

#include <QIcon>
#include <QMainWindow>
#include <algorithm>

#include "app/qt_window_platform.h"

namespace {

TEST(WindowIcon, HoldsEachSizeADesktopAsksForOnce) {
    app::QtWindowPlatform platform;
    const QIcon icon = platform.mainWindow().windowIcon();
    QList<int> sizes;
    for (const QSize& size : icon.availableSizes()) {
        EXPECT_EQ(size.width(), size.height());
        sizes.append(size.width());
    }
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (QList<int>{16, 24, 32, 48, 64, 128}));
    // Each drawn at its own size, not scaled from another.
    for (const int size : sizes) {
        const QPixmap pixmap = icon.pixmap(QSize(size, size), 1.0);
        EXPECT_EQ(pixmap.size(), QSize(size, size)) << size;
    }
}

}  // namespace
