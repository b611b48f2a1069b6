#include "app/start_up.h"

#include <QtGlobal>

#ifdef Q_OS_WIN

// Windows always has its desktop to open the window on, no D-Bus and no runtime directory:
// there is nothing to settle before Qt starts.
namespace app {

DisplayCheck::DisplayCheck() = default;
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

// Whether Qt will put the window on an X display: its default on Linux, unless
// QT_QPA_PLATFORM names another platform or a Wayland session is running.
bool opensAnXDisplay() {
    const std::string_view platform = variable("QT_QPA_PLATFORM");
    if (!platform.empty()) {
        return platform.substr(0, 3) == "xcb";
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

DisplayCheck::DisplayCheck() {
    if (variable("DISPLAY").empty() && variable("WAYLAND_DISPLAY").empty() &&
        variable("QT_QPA_PLATFORM").empty()) {
        m_problem = "DISPLAY is not set";
        return;
    }
    if (variable("DISPLAY").empty() || !opensAnXDisplay()) {
        return;  // Wayland or another platform: Qt reports its own failures
    }
    m_connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_connection) == 0) {
        return;
    }
    done();
    // Only printable ASCII of the outside value goes into the message.
    std::string display;
    for (const char c : variable("DISPLAY").substr(0, 100)) {
        display += (c >= ' ' && c <= '~') ? c : '?';
    }
    m_problem = "the display " + display + " cannot be opened";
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
