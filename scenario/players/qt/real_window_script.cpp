// real-window-script [--screen WIDTH HEIGHT | --left-out | --x-screen]
//
// Plays a scenario from standard input on the real calculator window, with key and mouse
// events as the window system delivers them, and prints what the widgets show: the same
// language, output and errors as calculator-script, which plays it on the headless window
// (see scenario/players/headless/calculator_script.cpp for the commands). The keys that the story's
// lines "# real window differs in KEY,...: REASON" name are left out of what it prints;
// `--left-out` prints them, one a line, and plays nothing; `--x-screen` prints the size of the
// story's screen in pixels, WIDTHxHEIGHT, for the X server it is to be played on, and plays
// nothing.
//
// It runs on the offscreen platform, whose screen is given the size asked for, in whole
// pixels of 15 twips (a size between two pixels is rounded to the nearer one); or, with
// QT_QPA_PLATFORM=xcb, on the X display of DISPLAY, whose screen is what it is.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>

#include "app/fonts.h"
#include "app/qt_window_platform.h"
#include "app/twips.h"
#include "scenario/headless_platform.h"
#include "scenario/language.h"
#include "scenario/players/qt/qt_user.h"
#include "window/calculator_form.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#endif

namespace {

constexpr std::string_view kProgram = "real-window-script";

// The offscreen platform reads its screens from a JSON file named in the platform's
// arguments, which a colon separates: so the file's path is given relative to the current
// folder, which has no drive letter in it. The file stands in a private folder of the
// system's temporary one where that can be reached so, and in the current folder otherwise;
// either way it is removed as soon as the platform has read it.
class ScreenConfiguration {
public:
    explicit ScreenConfiguration(window::ScreenTwips screen) {
        for (const QString& base : {QDir::tempPath(), QDir::currentPath()}) {
            auto folder =
                std::make_unique<QTemporaryDir>(base + QStringLiteral("/real-window-XXXXXX"));
            const QString relative =
                QDir::current().relativeFilePath(folder->filePath(QStringLiteral("screen.json")));
            if (folder->isValid() && !relative.contains(QLatin1Char(':'))) {
                m_folder = std::move(folder);
                m_relative = relative;
                break;
            }
        }
        if (!m_folder) {
            return;
        }
        QFile file(m_folder->filePath(QStringLiteral("screen.json")));
        const QByteArray json =
            QStringLiteral(
                "{\"screens\":[{\"name\":\"Screen\",\"x\":0,\"y\":0,\"width\":%1,"
                "\"height\":%2,\"logicalDpi\":96,\"logicalBaseDpi\":96,\"dpr\":1}]}")
                .arg(std::max(1, app::toPixels(screen.width)))
                .arg(std::max(1, app::toPixels(screen.height)))
                .toUtf8();
        if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size()) {
            m_folder.reset();
        }
    }
    bool written() const { return m_folder != nullptr; }
    const QString& relativePath() const { return m_relative; }
    void remove() { m_folder.reset(); }

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_relative;
};

// The toolkit's own messages (what a platform cannot do, a font that lacks a script) are
// nothing that a scenario is about, and would stand among the errors that the scenarios
// compare: the player's error stream holds its own lines only.
void dropToolkitMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // Scenarios and their output are UTF-8 text with "\n" line ends on every system.
    for (FILE* stream : {stdin, stdout, stderr}) {
        _setmode(_fileno(stream), _O_BINARY);
    }
#endif
    const std::string story = scenario::readStory(std::cin);
    const scenario::Directives directives = scenario::readDirectives(story);
    if (argc == 2 && std::string_view(argv[1]) == "--left-out") {
        for (const std::string& key : directives.realWindowDiffers) {
            std::cout << key << '\n';
        }
        return 0;
    }
    const bool askedForX = argc == 2 && std::string_view(argv[1]) == "--x-screen";
    if (askedForX) {
        // The screen an X server is to be started with for the story, in pixels; for a story
        // whose screen is wrong, the default one, on which its run reports the error.
        std::ostringstream ignored;
        const auto screen = scenario::readArguments(kProgram, 1, argv, directives, ignored);
        const window::ScreenTwips shown =
            screen.value_or(scenario::HeadlessPlatform::kDefaultScreen);
        std::cout << std::max(1, app::toPixels(shown.width)) << 'x'
                  << std::max(1, app::toPixels(shown.height)) << '\n';
        return 0;
    }
    const auto screen = scenario::readArguments(kProgram, argc, argv, directives, std::cerr);
    if (!screen) {
        return 2;
    }
    const bool onX = qgetenv("QT_QPA_PLATFORM") == "xcb";
    ScreenConfiguration configuration(*screen);
    if (!onX) {
        if (!configuration.written()) {
            std::cerr << kProgram << ": cannot write the screen's configuration\n";
            return 2;
        }
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") +
                                       QFile::encodeName(configuration.relativePath()));
    }

    qInstallMessageHandler(dropToolkitMessages);
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    configuration.remove();
    QApplication::setQuitOnLastWindowClosed(false);
    // A short double-click time: the open list ignores clicks for this long after the one
    // that opened it, and a click this soon after a triple click would select everything.
    QApplication::setDoubleClickInterval(25);
    app::installFontSubstitutes();

    app::QtWindowPlatform platform;
    window::CalculatorForm form(platform);
    platform.deliverEventsTo(form);
    form.FormLoad();
    platform.show();
    // A bare X server has no window manager to activate the new window: the player asks for
    // it, as the offscreen platform does by itself.
    platform.mainWindow().activateWindow();
    if (!QTest::qWaitForWindowActive(&platform.mainWindow())) {
        std::cerr << kProgram << ": the window did not become active\n";
        return 2;
    }
    app_testing::QtUser user(platform, form);
    scenario::PlayOptions options;
    options.leftOut = directives.realWindowDiffers;
    int status = 0;
    // The story goes on while a message box's own event loop runs: on a thread of its own.
    std::thread player([&] {
        status = scenario::play(kProgram, story, std::cout, std::cerr, user, options);
        std::cout.flush();
        QMetaObject::invokeMethod(
            &application, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    });
    QApplication::exec();
    player.join();
    return status;
}
