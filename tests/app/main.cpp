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
#else
    // Under Wine no variable starting with QT_ reaches a Windows program: the scale to test at
    // comes under another name.
    if (qEnvironmentVariableIsSet("WAGE_TAX_SCALE_FACTOR")) {
        qputenv("QT_SCALE_FACTOR", qgetenv("WAGE_TAX_SCALE_FACTOR"));
    }
#endif
    QApplication application(argc, argv);
    app::installFontSubstitutes();
    app::usePlainFaceForDesktopChinese();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
