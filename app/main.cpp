// The calculator: its one window, centred, with the focus in the green box, until the
// window is closed.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "app/fonts.h"
#include "app/qt_window_platform.h"
#include "window/calculator_form.h"

#ifndef Q_OS_WIN
namespace {

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace
#endif

int main(int argc, char** argv) {
#ifndef Q_OS_WIN
    // Without a display Qt would abort with a trace; say plainly what to do instead. Windows
    // always has its desktop, and no DISPLAY.
    if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY") && !isSet("QT_QPA_PLATFORM")) {
        std::fprintf(stderr,
                     "wage-tax-calculator: no display to open the window on (DISPLAY is not "
                     "set); to run it without one, use: xvfb-run -a %s\n",
                     argv[0]);
        return 1;
    }
#endif
    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral(WAGE_TAX_APP_ID));
    app::installFontSubstitutes();

    app::QtWindowPlatform platform;
    window::CalculatorForm form(platform);
    platform.deliverEventsTo(form);
    form.FormLoad();
    platform.show();
    return application.exec();
}
