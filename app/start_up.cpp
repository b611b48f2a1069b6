#include "app/start_up.h"

#include <QGuiApplication>
#include <QMessageLogContext>
#include <QScreen>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace app {

StartOptions readStartOptions(int argc, const char* const* argv) {
    StartOptions options;
    if (const char* platform = std::getenv("QT_QPA_PLATFORM"); platform != nullptr) {
        options.platform = platform;
    }
    // Qt's options that take a value, which is no option of its own even where it starts with
    // a dash.
    static constexpr std::string_view kWithValue[] = {"-platform",      "-platformpluginpath",
                                                      "-platformtheme", "-display",
                                                      "-style",         "-stylesheet",
                                                      "-session",       "-qwindowgeometry",
                                                      "-geometry",      "-qwindowtitle",
                                                      "-title",         "-qwindowicon",
                                                      "-icon",          "-name",
                                                      "-visual"};
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument.substr(0, 2) == "--") {
            argument.remove_prefix(1);  // Qt takes "--platform" as "-platform"
        }
        if (argument == "-help" || argument == "-h") {
            options.help = true;
        }
        bool takesAValue = false;
        for (const std::string_view option : kWithValue) {
            takesAValue = takesAValue || argument == option;
        }
        if (!takesAValue || i + 1 >= argc) {
            continue;
        }
        ++i;
        if (argument == "-platform") {
            options.platform = argv[i];
        } else if (argument == "-display") {
            options.display = argv[i];
        }
    }
    return options;
}

std::string_view usage() {
    return R"(Usage: wage-tax-calculator [OPTION]...
Opens the calculator of China's annual individual income tax on wages, in one window.

Options (Qt's own, as every Qt program takes them):
  -platform NAME  the Qt platform plugin to show the window with: xcb (an X display,
                  the default), wayland (where Qt's Wayland plugin is installed), vnc,
                  or offscreen and minimal, which need no display and show nothing
  -display NAME   the X display to open the window on, such as :1, in place of DISPLAY
  -style NAME     the look of the widgets: Fusion or Windows
  -reverse        Qt's right-to-left mode: the menus and the deduction's arrow on the
                  other side; the boxes stay where they are
  --help, -h      prints this text and exits

Environment:
  DISPLAY          the X display to open the window on
  WAYLAND_DISPLAY  the Wayland display, where Qt's Wayland plugin is installed
  QT_QPA_PLATFORM  the platform plugin, as -platform, which wins over it
  QT_SCALE_FACTOR  the scale of the window, such as 1.5 or 2

Exit status: 0 when the window is closed, 1 when there is no display or platform to
open it on.
)";
}

std::string printable(std::string_view text) {
    std::string shown;
    for (const char c : text.substr(0, 100)) {
        shown += (c >= ' ' && c <= '~') ? c : '?';
    }
    return shown;
}

namespace {

// What Qt reported while the platform started, to be passed on once the window is shown.
struct HeldMessage {
    QtMsgType type;
    std::string file;
    int line;
    std::string function;
    std::string category;
    QString text;
};

struct StartState {
    std::mutex mutex;
    bool active = false;
    std::string platform;
    std::function<void()> cleanUp;
    QtMessageHandler previous = nullptr;
    std::vector<HeldMessage> held;
    std::string firstProblem;  // the first and the last warning Qt gave: why the platform failed
    std::string lastProblem;
};
StartState& startState() {
    static StartState state;
    return state;
}

std::string platformShown(const StartState& state) {
    if (!state.platform.empty()) {
        return printable(state.platform);
    }
    const QString name = QGuiApplication::platformName();
    return name.isEmpty() ? std::string("Qt starts by default") : printable(name.toStdString());
}

// Says why in one line, cleans up and ends with status 1, from wherever Qt stands.
[[noreturn]] void endStart(StartState& state, const std::string& reason) {
    std::fprintf(stderr, "wage-tax-calculator: %s\n", reason.c_str());
    std::fflush(stderr);
    if (state.cleanUp) {
        state.cleanUp();
    }
    std::_Exit(1);
}

// The platform's name is unknown to Qt; its fatal message lists the ones it has.
std::string unknownPlatform(const StartState& state, const std::string& fatal) {
    static constexpr std::string_view kAvailable = "Available platform plugins are: ";
    std::string reason = "there is no platform " + platformShown(state) + " to open the window on";
    if (const auto at = fatal.find(kAvailable); at != std::string::npos) {
        std::string names = fatal.substr(at + kAvailable.size());
        names = names.substr(0, names.find_first_of(".\n"));
        reason += " (there are: " + printable(names) + ")";
    }
    return reason;
}

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    StartState& state = startState();
    std::unique_lock lock(state.mutex);
    if (!state.active) {
        const QtMessageHandler previous = state.previous;  // a message that came as done() ran
        lock.unlock();
        previous(type, context, text);
        return;
    }
    const std::string line = text.toStdString();
    if (type == QtFatalMsg) {
        // Qt's own word where no plugin could start is the same for every platform: what it
        // warned first says why. Otherwise what the plugin warned last.
        std::string reason;
        if (line.find("no Qt platform plugin could be initialized") == std::string::npos) {
            const std::string why = state.lastProblem.empty() ? line : state.lastProblem;
            reason = "the platform " + platformShown(state) + " cannot open the window (" +
                     printable(why.substr(0, why.find('\n'))) + ")";
        } else if (state.firstProblem.rfind("Could not find the Qt platform plugin", 0) == 0) {
            reason = unknownPlatform(state, line);
        } else {
            const std::string why = state.firstProblem.empty() ? line : state.firstProblem;
            reason = "the platform " + platformShown(state) + " cannot open the window (" +
                     printable(why.substr(0, why.find('\n'))) + ")";
        }
        endStart(state, reason);
    }
    if (type != QtDebugMsg && type != QtInfoMsg) {
        if (state.firstProblem.empty()) {
            state.firstProblem = line;
        }
        state.lastProblem = line;
    }
    const auto copy = [](const char* part) { return std::string(part != nullptr ? part : ""); };
    state.held.push_back({type, copy(context.file), context.line, copy(context.function),
                          copy(context.category), text});
}

}  // namespace

PlatformStart::PlatformStart(std::string platform, std::function<void()> cleanUp) {
    StartState& state = startState();
    const std::lock_guard lock(state.mutex);
    state.active = true;
    state.platform = std::move(platform);
    state.cleanUp = std::move(cleanUp);
    state.previous = qInstallMessageHandler(holdMessage);
}

void PlatformStart::checkScreen() {
    StartState& state = startState();
    const std::lock_guard lock(state.mutex);
    if (QGuiApplication::platformName() == QStringLiteral("vkkhrdisplay")) {
        endStart(state,
                 "the platform vkkhrdisplay cannot open the window (it shows Vulkan "
                 "surfaces only, no widgets)");
    }
    if (QGuiApplication::primaryScreen() == nullptr) {
        const std::string why = state.firstProblem.empty() ? std::string("it has no screen")
                                                           : printable(state.firstProblem);
        endStart(state,
                 "the platform " + platformShown(state) + " cannot open the window (" + why + ")");
    }
}

void PlatformStart::done() {
    StartState& state = startState();
    std::vector<HeldMessage> held;
    {
        const std::lock_guard lock(state.mutex);
        if (!state.active) {
            return;
        }
        state.active = false;
        qInstallMessageHandler(state.previous);
        held = std::move(state.held);
        state.held.clear();
        state.cleanUp = nullptr;
    }
    for (const HeldMessage& message : held) {
        const QMessageLogContext context(message.file.c_str(), message.line,
                                         message.function.c_str(), message.category.c_str());
        qt_message_output(message.type, context, message.text);
    }
}

}  // namespace app

#ifdef Q_OS_WIN

// Windows always has its desktop to open the window on, no D-Bus and no runtime directory:
// there is nothing to settle before Qt starts.
namespace app {

DisplayCheck::DisplayCheck(const StartOptions&) {}
void DisplayCheck::done() {}
void keepToTheSessionBus() {}
StartRuntimeDirectory::StartRuntimeDirectory() = default;
void StartRuntimeDirectory::done() {}

}  // namespace app

#else

#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <string_view>

#include "app/end_on_signal.h"

namespace app {

namespace {

std::string_view variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string_view(value) : std::string_view();
}

// Whether Qt will put the window on an X display: its default on Linux, unless another platform
// is asked for or a Wayland session is running. A list of platforms is left to Qt, which tries
// each in turn.
bool opensAnXDisplay(std::string_view platform) {
    if (!platform.empty()) {
        return platform == "xcb" || platform.substr(0, 4) == "xcb:";
    }
    return !(variable("XDG_SESSION_TYPE") == "wayland" && !variable("WAYLAND_DISPLAY").empty());
}

// Owned by this user, of the given type and, for a directory, closed to everyone else: what
// D-Bus asks of the bus socket and Qt of the runtime directory.
bool isOwn(const std::string& path, mode_t type) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || (status.st_mode & S_IFMT) != type ||
        status.st_uid != getuid()) {
        return false;
    }
    return type != S_IFDIR || (status.st_mode & 07777) == 0700;
}

}  // namespace

DisplayCheck::DisplayCheck(const StartOptions& options) {
    if (!opensAnXDisplay(options.platform)) {
        return;  // Wayland or another platform: its failures are caught as Qt starts
    }
    const std::string display =
        options.display.empty() ? std::string(variable("DISPLAY")) : options.display;
    if (display.empty() && options.platform.empty() && !variable("WAYLAND_DISPLAY").empty()) {
        return;  // Qt may try Wayland first
    }
    if (display.empty()) {
        m_problem = "DISPLAY is not set";
        return;
    }
    m_connection = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(m_connection) == 0) {
        return;
    }
    done();
    m_problem = "the display " + printable(display) + " cannot be opened";
}

void DisplayCheck::done() {
    if (m_connection != nullptr) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
    }
}

void keepToTheSessionBus() {
    if (!variable("DBUS_SESSION_BUS_ADDRESS").empty()) {
        return;
    }
    const std::string_view runtime = variable("XDG_RUNTIME_DIR");
    if (!runtime.empty() && isOwn(std::string(runtime) + "/bus", S_IFSOCK)) {
        return;  // D-Bus finds the session's bus there by itself
    }
    // An address that names no transport: connecting fails at once, quietly, and D-Bus does
    // not fall back to autolaunching a bus of its own.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

StartRuntimeDirectory::StartRuntimeDirectory() {
    if (!variable("XDG_RUNTIME_DIR").empty()) {
        return;
    }
    const std::string own = "/run/user/" + std::to_string(getuid());
    if (isOwn(own, S_IFDIR)) {
        setenv("XDG_RUNTIME_DIR", own.c_str(), 1);
        return;
    }
    const std::string_view temporaryRoot = variable("TMPDIR");
    std::string pattern =
        std::string(temporaryRoot.empty() ? "/tmp" : temporaryRoot) + "/wage-tax-calculator-XXXXXX";
    // A signal that ends the program from here on removes the folder: it is made and named
    // for that with the signals held, so that none comes between the two.
    const SignalsHeld held;
    if (mkdtemp(pattern.data()) != nullptr) {  // mode 0700
        m_temporary = pattern;
        EndOnSignal::removeOnSignal(m_temporary.c_str());
        setenv("XDG_RUNTIME_DIR", m_temporary.c_str(), 1);
    }
}

void StartRuntimeDirectory::done() {
    if (!m_temporary.empty()) {
        const SignalsHeld held;
        rmdir(m_temporary.c_str());
        EndOnSignal::removeOnSignal(nullptr);
        unsetenv("XDG_RUNTIME_DIR");
        m_temporary.clear();
    }
}

}  // namespace app

#endif
