#pragma once

#include <functional>

// SIGTERM, SIGINT and SIGHUP end the program as 退出 does, at any moment, and leave nothing
// behind. (Windows sends none of them to a windowed program: there this does nothing.)
namespace app {

class EndOnSignal {
public:
    // Takes the three signals from now on, but for one that the program was started with
    // ignored, which stays ignored: construct it first in main, so that it is destroyed last. Until
    // deliverTo, a signal ends the program at once, after removing the private folder named by
    // removeOnSignal.
    EndOnSignal();
    // Where a signal ended the program, ends it by that same signal, once everything else is
    // gone, so that whoever sent it sees it taken (a shell reports 128 + its number).
    ~EndOnSignal();
    EndOnSignal(const EndOnSignal&) = delete;
    EndOnSignal& operator=(const EndOnSignal&) = delete;

    // From now on a signal is taken in the event loop: open menus and message boxes are
    // closed, `end` runs (the 退出 item), and the event loop ends.
    void deliverTo(std::function<void()> end);

    // The private folder that a signal before deliverTo removes: the path, or null for none.
    // Call with the signals held (SignalsHeld), so that the folder and its record agree.
    static void removeOnSignal(const char* folder);

private:
    std::function<void()> m_end;
};

// Holds back the three signals while it exists; one that comes meanwhile is taken after. Not
// nested: one at a time, during start-up.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
};

}  // namespace app
