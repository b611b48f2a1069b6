#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "window/calculator_form.h"
#include "window/form_layout.h"
#include "window/window_platform.h"

// The scenario language: a story of what a user does at the calculator window, one command
// a line, and what the window then shows. The same story is played on the headless window
// and on the real one; this is the part they share: the commands, their parsing, the
// escapes, the `expect` lines and the window's state printed as one line of JSON.
namespace window::scenario {

// What the window shows, read back after the user's actions.
struct WindowState {
    struct Box {
        std::string text;
        Background background = Background::WindowBackground;
        bool enabled = false;
        Look look = Look::ThreeD;
    };
    struct Place {
        float left;
        float top;
    };

    std::array<Box, 3> boxes;  // Text1, Text2, Text3
    std::string combo1;        // the text field of Combo1
    std::string label2;
    std::optional<Control> focus;
    std::vector<std::string> messages;  // every message box shown, in order
    bool closed = false;
    CalculatorForm::WorkingValues values;
    std::optional<Place> placed;  // where Load put the window, in twips
};

// The state as one line of JSON, its keys in a fixed order.
std::string toJson(const WindowState& state);

// One key of that JSON as JSON ("values.gain" for a working value), or nothing when the
// state has no such key.
std::optional<std::string> fieldAsJson(const WindowState& state, std::string_view key);

enum class Way { Up, Down };

// What a user does at the window: one operation a command. Once the window has closed,
// every operation does nothing.
class User {
public:
    virtual ~User() = default;

    // Clicks into BOX at the end of its text, then types TEXT a character at a time, each
    // a key press and release; a control character inserts nothing, its release still comes.
    virtual void type(Control box, std::string_view text) = 0;
    // Clicks into BOX, selects its whole text with the mouse and pastes TEXT over it with
    // Ctrl+V: the key releases of V and Ctrl.
    virtual void set(Control box, std::string_view text) = 0;
    // Clicks into BOX at the end of its text and pastes TEXT there with Ctrl+V.
    virtual void paste(Control box, std::string_view text) = 0;
    // Clicks into BOX and presses Backspace `times` times, a release each.
    virtual void backspace(Control box, std::uint64_t times) = 0;
    // Clicks into BOX and presses and releases a key that changes no text.
    virtual void key(Control box) = 0;
    // Opens Combo1's list with the mouse and clicks the entry `preset`.
    virtual void choose(std::string_view preset) = 0;
    virtual void click(Control button) = 0;
    virtual void click(layout::MenuItem item) = 0;
    // The Tab key: the focus moves on, and the release comes where it lands.
    virtual void tab() = 0;
    // A mouse click into a text box or Combo1's field: the focus moves, no key.
    virtual void focus(Control box) = 0;
    // The mouse wheel over Combo1, one step.
    virtual void wheel(Way way) = 0;
    // Clicks into Combo1's field and presses and releases the arrow key.
    virtual void arrow(Way way) = 0;
    // Clicks into BOX and presses and releases Return.
    virtual void enter(Control box) = 0;
    // The frame's close command.
    virtual void close() = 0;

    virtual WindowState state() = 0;
};

// Backspace pressed past the start of the text changes nothing more, and a key release on
// an unchanged text shows what the one before it showed: so of `times` presses on a text of
// `characters` characters, only this many need playing.
std::uint64_t backspacesThatCount(std::uint64_t times, std::size_t characters);

// The number of characters (code points) of a UTF-8 text; a stray byte counts as one.
std::size_t characterCount(std::string_view text);
// The length of the UTF-8 character at the start of `text`; a stray byte counts as one.
std::size_t characterLength(std::string_view text);

// Replaces each "@U+XXXX@" (1 to 6 hex digits) with that character in UTF-8, so that no
// invisible character needs to stand raw in a scenario file; false when one names no
// character (a surrogate, or beyond U+10FFFF).
bool expandEscapes(std::string& line);

// The screen that "--screen WIDTH HEIGHT" asks for, 1920 × 1080 pixels without it; nothing,
// after a message on `errors`, when the arguments are wrong.
std::optional<ScreenTwips> readArguments(std::string_view program, int argc, char** argv,
                                         std::ostream& errors);

// Plays the scenario read from `input` on `user`, `print` lines to `output`. Returns 0, or 1
// when an `expect` line did not hold, or 2 for a malformed line, with the line's number on
// `errors` and the rest of the scenario not played.
int play(std::string_view program, std::istream& input, std::ostream& output, std::ostream& errors,
         User& user);

}  // namespace window::scenario
