#include "app/end_on_signal.h"

#include <QtGlobal>

#ifdef Q_OS_WIN

namespace app {

EndOnSignal::EndOnSignal() = default;
EndOnSignal::~EndOnSignal() = default;
void EndOnSignal::deliverTo(std::function<void()> end) {
    m_end = std::move(end);
}
void EndOnSignal::removeOnSignal(const char*) {}
SignalsHeld::SignalsHeld() = default;
SignalsHeld::~SignalsHeld() = default;

}  // namespace app

#else

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace app {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// What the handler reads and writes: only what a signal handler may touch.
volatile sig_atomic_t g_signal = 0;       // the first signal that came, or 0
volatile sig_atomic_t g_loopTakesIt = 0;  // whether the event loop takes it from the pipe
volatile sig_atomic_t g_folderNamed = 0;  // whether g_folder names a folder to remove
char g_folder[PATH_MAX] = {};
int g_pipe[2] = {-1, -1};
sigset_t g_heldBefore;

void onSignal(int number) {
    const int savedErrno = errno;
    if (g_signal == 0) {
        g_signal = number;
    }
    if (g_loopTakesIt != 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
        errno = savedErrno;
        return;
    }
    // Still starting: nothing to close yet but the private folder. The signal, raised again
    // with its default action, ends the program as soon as this handler returns.
    if (g_folderNamed != 0) {
        rmdir(g_folder);
    }
    signal(number, SIG_DFL);
    raise(number);
    errno = savedErrno;
}

sigset_t theSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int number : kSignals) {
        sigaddset(&set, number);
    }
    return set;
}

}  // namespace

EndOnSignal::EndOnSignal() {
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
    }
    struct sigaction action {};
    action.sa_handler = onSignal;
    action.sa_mask = theSignals();  // one handler at a time
    action.sa_flags = SA_RESTART;
    for (const int number : kSignals) {
        // A signal that whoever started the program ignores stays ignored (nohup ignores
        // SIGHUP; a shell, SIGINT for a program it starts in the background).
        struct sigaction before {};
        if (sigaction(number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) {
            continue;
        }
        sigaction(number, &action, nullptr);
    }
}

EndOnSignal::~EndOnSignal() {
    const int number = g_signal;
    if (number != 0) {
        signal(number, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, number);
        sigprocmask(SIG_UNBLOCK, &only, nullptr);
        raise(number);
    }
}

void EndOnSignal::deliverTo(std::function<void()> end) {
    m_end = std::move(end);
    if (g_pipe[0] < 0) {
        return;  // no pipe: a signal keeps ending the program at once
    }
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this] {
        char bytes[16];
        while (read(g_pipe[0], bytes, sizeof bytes) > 0) {
        }
        // As 退出 ends it: whatever menu or message box is open closes first, then the
        // window, then every event loop, the message box's too.
        while (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
        }
        if (m_end) {
            m_end();
        }
        QCoreApplication::quit();
    });
    g_loopTakesIt = 1;
}

void EndOnSignal::removeOnSignal(const char* folder) {
    g_folderNamed = 0;
    if (folder != nullptr && std::strlen(folder) < sizeof g_folder) {
        std::strcpy(g_folder, folder);
        g_folderNamed = 1;
    }
}

SignalsHeld::SignalsHeld() {
    const sigset_t set = theSignals();
    sigprocmask(SIG_BLOCK, &set, &g_heldBefore);
}

SignalsHeld::~SignalsHeld() {
    sigprocmask(SIG_SETMASK, &g_heldBefore, nullptr);
}

}  // namespace app

#endif
