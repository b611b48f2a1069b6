#pragma once

#include <string>

// What the program settles before Qt starts: whether there is a display to open the window on,
// and that the toolkit starts nothing and creates nothing that outlives the program.
namespace app {

// Empty when the window can be opened; otherwise why not, in a few words ("DISPLAY is not
// set", "the display :5 cannot be opened"). Opens and closes an X connection where Qt would
// open one, so that Qt never meets a display it cannot open (it aborts on one).
std::string displayProblem();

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
