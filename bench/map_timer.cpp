// map-timer PROGRAM [ARGUMENT...]
//
// Starts PROGRAM on the X display named by DISPLAY and, as soon as the server maps its first
// top-level window, prints one line:
//
//   mapped PID MILLISECONDS
//
// the program's process id and the time from just before its exec to the map, on the
// monotonic clock. It then waits for the program and exits with its exit status (128 + the
// signal's number when a signal ended it). If the program ends before any window of its is
// mapped, it prints "ended PID STATUS" instead and exits with 3. Errors: exit status 2.
//
// With no window manager on the display, a program's top-level windows are children of the
// root window, so their mapping is seen as a MapNotify on the root. Windows that bypass the
// window manager (menus, tooltips) are skipped, and so is a window whose _NET_WM_PID names
// another process.

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

namespace {

double nowMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "map-timer: %s\n", what);
    std::exit(2);
}

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name) {
    const auto cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    if (!reply) {
        fail("cannot intern an atom");
    }
    return reply->atom;
}

// The process id in the window's _NET_WM_PID, or 0 when it has none.
std::uint32_t windowPid(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t pidAtom) {
    const auto cookie = xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (!reply || xcb_get_property_value_length(reply.get()) != 4) {
        return 0;
    }
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
}

int exitStatus(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: map-timer PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        fail("cannot connect to the X display in DISPLAY");
    }
    const int fd = xcb_get_file_descriptor(connection);
    fcntl(fd, F_SETFD, FD_CLOEXEC);  // the program gets no share of this connection
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t pidAtom = atomNamed(connection, "_NET_WM_PID");

    // Checked, so that the server is surely reporting before the program starts.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    if (xcb_generic_error_t* error = xcb_request_check(
            connection,
            xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask))) {
        std::free(error);
        fail("cannot watch the root window");
    }

    const double start = nowMilliseconds();
    const pid_t pid = fork();
    if (pid < 0) {
        fail("cannot fork");
    }
    if (pid == 0) {
        execvp(argv[1], argv + 1);
        std::fprintf(stderr, "map-timer: cannot run %s: %s\n", argv[1], std::strerror(errno));
        _exit(127);
    }

    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
            if (mapped) {
                const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
                const double at = nowMilliseconds();
                const std::uint32_t owner = windowPid(connection, map->window, pidAtom);
                if (map->event == root && !map->override_redirect &&
                    (owner == 0 || owner == static_cast<std::uint32_t>(pid))) {
                    std::printf("mapped %d %.3f\n", static_cast<int>(pid), at - start);
                    std::fflush(stdout);
                    std::free(event);
                    int status = 0;
                    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                    }
                    return exitStatus(status);
                }
            }
            std::free(event);
        }
        if (xcb_connection_has_error(connection)) {
            fail("lost the connection to the X display");
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            std::printf("ended %d %d\n", static_cast<int>(pid), exitStatus(status));
            return 3;
        }
        pollfd ready{fd, POLLIN, 0};
        poll(&ready, 1, 20);
    }
}
