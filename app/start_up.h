#pragma once

#include <string>

struct xcb_connection_t;

// What the program settles before Qt starts: whether there is a display to open the window on,
// and that the toolkit starts nothing and creates nothing that outlives the program.
namespace app {

// Whether there is a display to open the window on, found out before Qt looks: Qt aborts on
// a display it cannot open. Where Qt will use X, an X connection is opened; it is held until
// done(), after Qt has opened its own, because an X server with no client left resets
// itself and refuses connections for a moment (Xvfb does), which Qt would meet.
class DisplayCheck {
public:
    DisplayCheck();
    ~DisplayCheck() { done(); }
    DisplayCheck(const DisplayCheck&) = delete;
    DisplayCheck& operator=(const DisplayCheck&) = delete;
    // Empty when the window can be opened; otherwise why not, in a few words ("DISPLAY is
    // not set", "the display :5 cannot be opened").
    const std::string& problem() const { return m_problem; }
    void done();

private:
    std::string m_problem;
    xcb_connection_t* m_connection = nullptr;
};

// Where the session provides no D-Bus session bus, keeps the toolkit from starting one: Qt's
// accessibility bridge and its global-menu check would otherwise make D-Bus autolaunch a daemon
// (dbus-launch) that keeps running after the program has ended. A session bus that is there,
// named by DBUS_SESSION_BUS_ADDRESS or found at $XDG_RUNTIME_DIR/bus, is used as before.
void keepToTheSessionBus();

// Held while the QApplication is constructed, so that Qt finds a runtime directory without
// printing a warning or creating one of its own: at start it looks for
// $XDG_RUNTIME_DIR/flatpak-info to tell whether it runs in a sandbox, and where XDG_RUNTIME_DIR
// is not set it would warn and create /tmp/runtime-$USER, which nothing removes. Where it is
// unset, the user's own runtime directory /run/user/UID is named when there is one; otherwise
// Qt looks into a private empty directory that is removed again by done().
class StartRuntimeDirectory {
public:
    StartRuntimeDirectory();
    ~StartRuntimeDirectory() { done(); }
    StartRuntimeDirectory(const StartRuntimeDirectory&) = delete;
    StartRuntimeDirectory& operator=(const StartRuntimeDirectory&) = delete;
    void done();

private:
    std::string m_temporary;  // the private directory, or empty
};

}  // namespace app
