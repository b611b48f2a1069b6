// The Qt layer's tests run on real widgets on the offscreen platform. On Windows they run on
// the windows platform itself: there the offscreen one draws only with the fonts inside Qt.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "app/fonts.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // --scale=FACTOR: the screen's scale, as a desktop set to FACTOR × 100 % gives it. An
    // argument rather than Qt's variable, which does not reach a Windows program under Wine.
    double scale = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.substr(0, 8) == "--scale=") {
            qputenv("QT_SCALE_FACTOR", QByteArray(argv[i] + 8));
            scale = QByteArray(argv[i] + 8).toDouble();
        }
    }
    // Listing the tests (as the build does to name each one for CTest) needs no window system.
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
#ifndef Q_OS_WIN
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Qt keeps its sockets in the user's runtime folder. A build server often names none, and
    // Qt would then warn and make one in the temporary folder that outlives the tests: they get
    // a private one instead, removed when they end.
    std::optional<QTemporaryDir> runtimeFolder;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        runtimeFolder.emplace();
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder->path()));
    }
#endif
    QApplication application(argc, argv);
    app::installFontSubstitutes();
    app::usePlainFaceForDesktopChinese();
    // Tests that read the pixels at whatever scale the screen has would pass at 100 % as well.
    if (scale != 0 && QGuiApplication::primaryScreen()->devicePixelRatio() != scale) {
        std::fprintf(stderr, "The screen is at %g, not at the scale %g asked for\n",
                     QGuiApplication::primaryScreen()->devicePixelRatio(), scale);
        return 1;
    }
    const int status = RUN_ALL_TESTS();
    // A run chosen by a filter that matches no test would pass on nothing.
    const std::string filter = GTEST_FLAG_GET(filter);
    if (filter != "*" && ::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::fprintf(stderr, "No test matches the filter %s\n", filter.c_str());
        return 1;
    }
    return status;
}
