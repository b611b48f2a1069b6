// The Qt layer's tests run on real widgets on the offscreen platform. On Windows they run on
// the windows platform itself: there the offscreen one draws only with the fonts inside Qt.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>
#include <string>

#include "app/fonts.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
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
    const int status = RUN_ALL_TESTS();
    // A run chosen by a filter that matches no test would pass on nothing.
    const std::string filter = GTEST_FLAG_GET(filter);
    if (filter != "*" && ::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::fprintf(stderr, "No test matches the filter %s\n", filter.c_str());
        return 1;
    }
    return status;
}
