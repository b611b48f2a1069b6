// The calculator: its one window, centred, with the focus in the green box, until the
// window is closed.
#include <QApplication>
#include <cstdio>

#include "app/end_on_signal.h"
#include "app/fonts.h"
#include "app/qt_window_platform.h"
#include "app/start_up.h"
#include "app/translations.h"
#include "app/utf8.h"
#include "window/build_settings.h"
#include "window/calculator_form.h"
#include "window/form_layout.h"

int main(int argc, char** argv) {
    // SIGTERM, SIGINT and SIGHUP end the program as 退出 does, from the very start.
    app::EndOnSignal endOnSignal;
    const app::StartOptions options = app::readStartOptions(argc, argv);
    if (options.help) {
        std::fwrite(app::usage().data(), 1, app::usage().size(), stdout);
        return 0;
    }
    // Where there is no display to open, Qt would abort with a trace; say plainly what to do.
    app::DisplayCheck display(options);
    if (!display.problem().empty()) {
        std::fprintf(stderr,
                     "wage-tax-calculator: no display to open the window on (%s); to run it "
                     "without one, use: xvfb-run -a %s (xvfb-run is in the Debian package xvfb)\n",
                     display.problem().c_str(), argv[0]);
        return 1;
    }
    // The program keeps no state and starts nothing that outlives it.
    app::StartRuntimeDirectory runtimeDirectory;
    app::keepToTheSessionBus();
    // A platform Qt cannot use ends the program with one line, as a display that is not there.
    app::PlatformStart platformStart(options.platform,
                                     [&runtimeDirectory] { runtimeDirectory.done(); });
    QApplication application(argc, argv);
    platformStart.checkScreen();
    runtimeDirectory.done();
    display.done();
    QGuiApplication::setDesktopFileName(app::toQString(window::kApplicationId));
    app::installFontSubstitutes();
    app::usePlainFaceForDesktopChinese();
    app::installToolkitTranslation(QLocale::system());

    app::QtWindowPlatform platform;
    window::CalculatorForm form(platform);
    platform.deliverEventsTo(form);
    endOnSignal.deliverTo([&form] { window::clickMenuItem(form, window::layout::MenuItem::Quit); });
    form.FormLoad();
    platform.show();
    platformStart.done();
    return application.exec();
}
