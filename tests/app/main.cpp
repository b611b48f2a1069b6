// The Qt layer's tests run on real widgets on the offscreen platform. On Windows they run on
// the windows platform itself: there the offscreen one draws only with the fonts inside Qt.
#include <gtest/gtest.h>

#include <QApplication>

#include "app/fonts.h"

int main(int argc, char** argv) {
#ifndef Q_OS_WIN
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
#endif
    QApplication application(argc, argv);
    app::installFontSubstitutes();
    app::usePlainFaceForDesktopChinese();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
