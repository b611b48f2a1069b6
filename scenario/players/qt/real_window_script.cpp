// real-window-script [--screen WIDTH HEIGHT | --left-out | --x-screen | --help] < STORY
//
// Plays a story of the scenario language (scenario/LANGUAGE.md) on the real calculator window,
// with key and mouse events as the window system delivers them, and prints what the widgets
// show: the same output, errors and exit statuses as the other players. The keys that the
// story's lines "# real window differs in KEY,...: REASON" name are left out of what it prints;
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
#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>

#include "app/fonts.h"
#include "app/qt_window_platform.h"
#include "app/twips.h"
#include "scenario/parser.h"
#include "scenario/player_program.h"
#include "scenario/players/qt/qt_user.h"
#include "window/calculator_form.h"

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

// The screen an X server is to be started with for the story, in pixels.
int printXScreen(const scenario::Story& story, const scenario::Streams& streams) {
    streams.out << std::max(1, app::toPixels(story.screen.width)) << 'x'
                << std::max(1, app::toPixels(story.screen.height)) << '\n';
    return 0;
}

// Plays the story on the real window: Qt's application and the window on the main thread, the
// story on a thread of its own, so that it goes on while a message box's own event loop runs.
int playOnRealWindow(const scenario::Story& story, const scenario::Streams& streams, char** argv) {
    const bool onX = qgetenv("QT_QPA_PLATFORM") == "xcb";
    ScreenConfiguration configuration(story.screen);
    if (!onX) {
        if (!configuration.written()) {
            streams.errors << kProgram << ": cannot write the screen's configuration\n";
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
        streams.errors << kProgram << ": the window did not become active\n";
        return 2;
    }
    app_testing::QtUser user(platform, form);
    int status = 0;
    std::thread player([&] {
        status =
            scenario::play(kProgram, story.text, streams.out, streams.errors, user, story.options);
        streams.out.flush();
        QMetaObject::invokeMethod(
            &application, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    });
    QApplication::exec();
    player.join();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const scenario::PlayerProgram program{
        kProgram,
        "the real calculator window (offscreen, or on X with QT_QPA_PLATFORM=xcb)",
        true,
        {{"--x-screen", "the story's screen in pixels, WIDTHxHEIGHT, for an X server",
          printXScreen}}};
    return scenario::runPlayer(
        program, argc, argv,
        [argv](const scenario::Story& story, const scenario::Streams& streams) {
            return playOnRealWindow(story, streams, argv);
        });
}
