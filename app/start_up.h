#pragma once

#include <functional>
#include <string>
#include <string_view>

struct xcb_connection_t;

// What the program settles before Qt starts: what its options ask for, whether there is a
// display to open the window on, and that the toolkit starts nothing and creates nothing that
// outlives the program; and, while Qt starts, that a platform it cannot use ends the program
// with a plain word in place of Qt's abort.
namespace app {

// What the command line and the environment ask of the start, read as Qt reads them: "-platform"
// (or "--platform") wins over QT_QPA_PLATFORM, "-display" over DISPLAY; the last of an option
// given twice counts.
struct StartOptions {
    std::string
        platform;  // the platform plugin asked for, possibly a list "a;b"; empty: Qt's default
    std::string display;  // the X display asked for by "-display"; empty: DISPLAY
    bool help = false;    // "--help", "-help" or "-h": only the usage is wanted
};
StartOptions readStartOptions(int argc, const char* const* argv);

// What --help prints: the program's options (Qt's that matter to it) and environment.
std::string_view usage();

// Only printable ASCII of an outside text, at most 100 characters: safe to print in one line.
std::string printable(std::string_view text);

// Whether there is a display to open the window on, found out before Qt looks: Qt aborts on
// a display it cannot open. Where Qt will use X, an X connection is opened; it is held until
// done(), after Qt has opened its own, because an X server with no client left resets
// itself and refuses connections for a moment (Xvfb does), which Qt would meet.
class DisplayCheck {
public:
    explicit DisplayCheck(const StartOptions& options);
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

// Held from before the QApplication is made until its window is shown. Where Qt finds the
// platform unusable meanwhile (no such plugin, no screen, no device, a display lost), it would
// print several lines and abort; instead the program prints one line that says why, runs
// cleanUp and ends with status 1. What Qt reports meanwhile is held back and passed on as usual
// once the window is shown, so that a failed start prints nothing else. One at a time.
class PlatformStart {
public:
    PlatformStart(std::string platform, std::function<void()> cleanUp);
    ~PlatformStart() { done(); }
    PlatformStart(const PlatformStart&) = delete;
    PlatformStart& operator=(const PlatformStart&) = delete;
    // Once the QApplication is made: ends the program as above where the platform has no
    // screen, or shows only Vulkan surfaces, which no widget is.
    void checkScreen();
    // The window is shown: Qt's messages go their usual way again, the held ones first.
    void done();
};

}  // namespace app
