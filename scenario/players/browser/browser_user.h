#pragma once

#include <sys/types.h>
#include <array>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scenario/language.h"

// The browser player: the scenario language played on the calculator's page in headless
// Chromium, with input through the browser's own input path.
namespace web_player {

// The driver (driver.mjs under node): one child process, one request a line on its standard
// input and one answer a line on its standard output.
class Driver {
public:
    struct Launch {
        std::string node;
        std::string script;
        std::string site;
        std::string chromium;
        int width;  // the viewport, in CSS pixels
        int height;
        bool phone = false;  // a phone's: three device pixels a CSS pixel, touch, mobile mode
    };

    // Starts the driver and waits until the page is up; `error()` says why it is not.
    explicit Driver(const Launch& launch);
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    bool ready() const { return m_ready; }
    const std::string& error() const { return m_error; }

    // Sends one request and gives its answer; an answer starting "error" ends the run.
    std::string request(std::string_view json);

private:
    bool connectToHost(const Launch& launch, const std::string& socketPath);
    std::string readLine();

    pid_t m_child = -1;
    std::FILE* m_toDriver = nullptr;
    std::FILE* m_fromDriver = nullptr;
    bool m_ready = false;
    std::string m_error;
};

// The page's state as the driver reads it from the elements.
struct PageState {
    bool closed = false;
    scenario::WindowState window;
};

// The user's primitive actions played on the page, each through the browser's own input
// path: keys down and up by name with their modifiers, an input method's commit, mouse
// presses and releases, the wheel and a drop at the CSS-pixel point of a spot, the clipboard
// written as another program writes it; and the state read back from the page's elements.
// Each message box is noted as it opens. Once the window has closed, every action does
// nothing. A click or a tap on an entry of a list or a menu that is not open, or on the OK of
// a message box that is not there, throws `scenario::Unreachable`, as on every player.
// Another action at a spot that is not drawn on the page, or not inside the viewport, reaches
// nothing: it is not sent, `missed()` says what was lost, and no input is sent after it.
class BrowserUser final : public scenario::User {
public:
    explicit BrowserUser(Driver& driver) : m_driver(driver) {}

    void press(const scenario::KeyStroke& key) override;
    void release(const scenario::KeyStroke& key) override;
    void commit(std::string_view text) override;
    void click(const scenario::Spot& spot) override;
    void tripleClick(const scenario::Spot& spot) override;
    void rightClick(const scenario::Spot& spot) override;
    void middleClick(const scenario::Spot& spot) override;
    void wheel(const scenario::Spot& spot, scenario::Way way) override;
    void drop(const scenario::Spot& spot, std::string_view text) override;
    void setClipboard(std::string_view text) override;
    void closeFrame(scenario::Frame frame) override;
    scenario::WindowState state() override;

    // A finger's tap at the spot (what a click is on a phone), and a finger held there until
    // it is a long press (what a right click is): touch events, where the device has touch.
    void tap(const scenario::Spot& spot) override;
    void longPress(const scenario::Spot& spot) override;

    // The action that reached nothing, once one has: what it was and where.
    const std::optional<std::string>& missed() const { return m_missed; }

private:
    struct Point {
        double x;
        double y;
    };
    struct Rect {
        double left = 0;
        double top = 0;
        double right = 0;
        double bottom = 0;
        bool shown = false;
        double viewportWidth = 0;
        double viewportHeight = 0;
        Point centre() const { return {(left + right) / 2, (top + bottom) / 2}; }
        bool inView(Point at) const {
            return at.x >= 0 && at.y >= 0 && at.x < viewportWidth && at.y < viewportHeight;
        }
    };

    PageState read();
    // True once the window has gone; then no input is sent.
    bool closed();
    Rect rect(std::string_view selector);
    // The point of a spot on the page, if it is drawn now inside the viewport; otherwise
    // nothing, with `m_missed` saying what `action` at the spot missed.
    std::optional<Point> pointOf(const scenario::Spot& spot, std::string_view action,
                                 bool finger = false);
    // Where an open popup (a field's menu, Combo1's list) or a message box is drawn over the
    // point of a field or a button, a point of the same control that it leaves in view; none
    // where a message box covers the whole control.
    std::optional<Point> clearOfPopups(const scenario::Spot& spot, Point at);
    bool popupOpen();
    // A key going down or up, by the name, code and text the browser knows it by.
    void key(bool down, const scenario::KeyStroke& key);
    void mouse(std::string_view type, Point at, std::string_view button, int clickCount = 1,
               bool held = false);
    void clicks(Point at, std::string_view button, int count);
    void touch(const scenario::Spot& spot, std::string_view op, std::string_view action);
    // After a click meant for the end of BOX's text: clicks along the field, drags past its
    // end, and at last clicks where the page draws its end, until the cursor stands after the
    // last character.
    void clickAtTheEnd(window::Control box, Point first);
    bool cursorAtTheEnd(window::Control box);
    // Where the page draws the end of BOX's text, along the middle of its field, if in view.
    std::optional<Point> endDrawn(window::Control box);
    // Sends an input and notes the message box that it leaves open, if that is a new one.
    void input(const std::string& json);
    // Notes the whole text of the field with the focus as the text last selected.
    void noteWholeTextSelected();

    Driver& m_driver;
    std::vector<std::string> m_messages;
    std::string m_noted;  // the number of the last message box noted
    // What the window showed when last read: once it has gone from the page, what it showed
    // as it went.
    scenario::WindowState m_last;
    // The texts of the last state read, in its order (the three boxes, Combo1's field, Label2
    // and the message box's text): the page sends a text again only where it has changed.
    std::array<std::string, 6> m_readTexts;
    bool m_closed = false;
    std::optional<std::string> m_missed;
    // The text last selected with the mouse in a field, which a middle click pastes: the page
    // has no primary selection of its own.
    std::string m_selected;
};

}  // namespace web_player
