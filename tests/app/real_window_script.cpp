// real-window-script [--screen WIDTH HEIGHT]
//
// Plays a scenario from standard input on the real calculator window, with real key and
// mouse events on the offscreen platform, and prints what the widgets show: the same
// language, output and errors as calculator-script, which plays it on the headless window
// (see tools/calculator_script.cpp for the commands).
//
// The offscreen screen is given the size asked for, in whole pixels of 15 twips; a size
// between two pixels is rounded to the nearer one.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QTest>
#include <cmath>
#include <iostream>
#include <memory>

#include "app/fonts.h"
#include "app/qt_window_platform.h"
#include "app/twips.h"
#include "tests/app/qt_user.h"
#include "window/calculator_form.h"
#include "window/scenario.h"

namespace {

constexpr std::string_view kProgram = "real-window-script";

// The offscreen platform reads its screens from a JSON file named in the platform's
// arguments, which a colon separates: so the file's path is given relative to the current
// folder, which has no drive letter in it.
std::unique_ptr<QTemporaryFile> writeScreenConfiguration(window::ScreenTwips screen) {
    auto file = std::make_unique<QTemporaryFile>(
        QDir::current().filePath(QStringLiteral("real-window-screen-XXXXXX.json")));
    if (!file->open()) {
        return nullptr;
    }
    const QByteArray json =
        QStringLiteral(
            "{\"screens\":[{\"name\":\"Screen\",\"x\":0,\"y\":0,\"width\":%1,"
            "\"height\":%2,\"logicalDpi\":96,\"logicalBaseDpi\":96,\"dpr\":1}]}")
            .arg(std::max(1, app::toPixels(screen.width)))
            .arg(std::max(1, app::toPixels(screen.height)))
            .toUtf8();
    file->write(json);
    file->close();
    return file;
}

// The offscreen platform says what it cannot do (raise a window, grab the keyboard), and Qt
// where it keeps its runtime files: nothing that a scenario is about, and it would stand
// among the errors that the scenarios compare.
void dropPlatformNotes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg && (text.startsWith(QLatin1String("This plugin does not support")) ||
                                 text.startsWith(QLatin1String("QStandardPaths:")))) {
        return;
    }
    std::cerr << qPrintable(qFormatLogMessage(type, context, text)) << '\n';
}

}  // namespace

int main(int argc, char** argv) {
    const auto screen = window::scenario::readArguments(kProgram, argc, argv, std::cerr);
    if (!screen) {
        return 2;
    }
    const auto configuration = writeScreenConfiguration(*screen);
    if (!configuration) {
        std::cerr << kProgram << ": cannot write the screen's configuration\n";
        return 2;
    }
    const QString relative = QDir::current().relativeFilePath(configuration->fileName());
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(relative));

    qInstallMessageHandler(dropPlatformNotes);
    QApplication application(argc, argv);
    // A short double-click time: the open list ignores clicks for this long after the one
    // that opened it, and a click this soon after a triple click would select everything.
    QApplication::setDoubleClickInterval(25);
    app::installFontSubstitutes();

    app::QtWindowPlatform platform;
    window::CalculatorForm form(platform);
    platform.deliverEventsTo(form);
    form.FormLoad();
    platform.show();
    if (!QTest::qWaitForWindowActive(&platform.mainWindow())) {
        std::cerr << kProgram << ": the window did not become active\n";
        return 2;
    }
    app_testing::QtUser user(platform, form);
    return window::scenario::play(kProgram, std::cin, std::cout, std::cerr, user);
}
