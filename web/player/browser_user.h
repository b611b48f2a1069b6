#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "window/scenario.h"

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
    window::scenario::WindowState window;
    bool messageOpen = false;
    std::string messageText;
    float frameLeftPixels = 0;
    float frameTopPixels = 0;
};

// What a user does at the page, as a handful of input primitives: keys down and up by name,
// text committed as an input method commits it, mouse presses and releases and the wheel at
// a spot of the page; and the state read back from the page's elements. The messages are
// read as each box is dismissed. Once the window has closed, every action does nothing.
class BrowserUser final : public window::scenario::User {
public:
    explicit BrowserUser(Driver& driver) : m_driver(driver) {}

    void type(window::Control box, std::string_view text) override;
    void set(window::Control box, std::string_view text) override;
    void paste(window::Control box, std::string_view text) override;
    void backspace(window::Control box, std::uint64_t times) override;
    void key(window::Control box) override;
    void choose(std::string_view preset) override;
    void click(window::Control button) override;
    void click(window::layout::MenuItem item) override;
    void tab() override;
    void focus(window::Control box) override;
    void wheel(window::scenario::Way way) override;
    void arrow(window::scenario::Way way) override;
    void enter(window::Control box) override;
    void close() override;
    window::scenario::WindowState state() override;

private:
    struct Key {
        std::string_view key;
        std::string_view code;
        int keyCode;
    };
    struct Point {
        double x;
        double y;
    };
    struct Rect {
        double left;
        double top;
        double right;
        double bottom;
        Point centre() const { return {(left + right) / 2, (top + bottom) / 2}; }
    };

    PageState read();
    // True once the window has gone; otherwise reads what it shows into m_last.
    bool closed();
    // A mouse click into the box's field at the end of its text; false when the window is
    // gone or the box is disabled.
    bool clickInto(window::Control box);
    Rect rect(std::string_view selector);
    void press(const Key& key, int modifiers = 0, std::string_view text = {});
    void release(const Key& key, int modifiers = 0);
    void typeKey(const Key& key);
    void insertText(std::string_view text);
    void mouse(bool down, Point at, int clickCount = 1);
    void clickAt(Point at);
    void pasteWithCtrlV(std::string_view text);

    Driver& m_driver;
    std::vector<std::string> m_messages;
    // What the window showed when last read: once it has gone from the page, what it showed
    // as it went.
    window::scenario::WindowState m_last;
    bool m_closed = false;
};

}  // namespace web_player
