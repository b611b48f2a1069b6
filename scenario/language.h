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
namespace scenario {

using window::Background;
using window::CalculatorForm;
using window::Control;
using window::Look;
using window::ScreenTwips;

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
    std::optional<std::string> open;    // the message box open now, if one is: its text
    bool closed = false;
    CalculatorForm::WorkingValues values;
    std::optional<Place> placed;  // where Load put the window, in twips
};

// The state as one line of JSON, its keys in a fixed order, without the keys `leftOut`. The
// key "box" is there only while a message box is open.
std::string toJson(const WindowState& state, const std::vector<std::string>& leftOut = {});

// One key of that JSON as JSON ("values.gain" for a working value), or nothing when the
// state has no such key.
std::optional<std::string> fieldAsJson(const WindowState& state, std::string_view key);

enum class Way { Up, Down };

// A key by its name. `Character` is any key that types a character, given by its text.
enum class Key {
    Character,
    Return,
    Escape,
    Space,
    Tab,
    Backspace,
    Delete,
    Home,
    End,
    Left,
    Right,
    Up,
    Down,
    PageUp,
    PageDown,
    Ctrl,  // the Ctrl key itself, pressed before and released after a Ctrl shortcut
};

// The modifier keys held down while a key goes down or up.
enum Modifier : unsigned { kNoModifier = 0, kShift = 1, kCtrl = 2 };

struct KeyStroke {
    Key key = Key::Character;
    unsigned modifiers = kNoModifier;
    std::string text;  // for a Character key: the one character it types
    bool operator==(const KeyStroke&) const = default;
};

// The entries of a text field's context menu.
enum class EditAction { Undo, Redo, Cut, Copy, Paste, Delete, SelectAll };

// A place on the screen where the pointer is when a button goes down.
struct Spot {
    enum class Kind {
        EndOfText,    // in BOX's field, just inside its right edge, after the last character
        TopOfField,   // in BOX's field, near its top right corner, away from EndOfText
        Button,       // in the middle of the push button `control`
        ListArrow,    // on Combo1's arrow, which opens its list
        ListEntry,    // on the entry `index` of Combo1's open list
        MenuTitle,    // on the title of the menu that holds the item `index` in the menu bar
        MenuItem,     // on the item `index` of its open menu
        ContextItem,  // on the entry `index` (an EditAction) of the open context menu
        MessageOk,    // on the OK button of the open message box
    };
    Kind kind;
    window::Control control = window::Control::Text1;
    std::size_t index = 0;
};

// The windows whose frames have a close button.
enum class Frame { Main, Message };

// What a user does at the window, as the window system delivers it: each operation one
// primitive action of the keyboard, the mouse or an input method. A key goes to the window
// that has the keyboard focus at that moment, a mouse button or the wheel to the window at
// the spot; the toolkit routes it on from there. Every command of the language is written
// once over these operations (see `Commands`), so that a new player implements only them.
class User {
public:
    virtual ~User() = default;

    virtual void press(const KeyStroke& key) = 0;
    virtual void release(const KeyStroke& key) = 0;
    // An input method commits TEXT to the control with the focus, as a Chinese input method
    // delivers a finished phrase: no key of its own reaches the window.
    virtual void commit(std::string_view text) = 0;
    // The left button pressed and released at the spot. At EndOfText the cursor must come to
    // stand after the last character, even where the text runs right to left or is scrolled
    // away from its end: the user clicks again where the end is drawn.
    virtual void click(const Spot& spot) = 0;
    // Three clicks in quick succession at the spot, which select a field's whole text.
    virtual void tripleClick(const Spot& spot) = 0;
    // The right button at the spot: a text field opens its context menu.
    virtual void rightClick(const Spot& spot) = 0;
    // The wheel turned one step at the spot.
    virtual void wheel(const Spot& spot, Way way) = 0;
    // TEXT dragged from another program and dropped at the spot.
    virtual void drop(const Spot& spot, std::string_view text) = 0;
    // Another program puts TEXT on the clipboard.
    virtual void setClipboard(std::string_view text) = 0;
    // The close button of a window's frame.
    virtual void closeFrame(Frame frame) = 0;

    virtual WindowState state() = 0;
};

// The commands of the language that stand for more than one primitive action, each written
// once over `User`. A command into a control that is disabled, or after the window has
// closed, does nothing.
class Commands {
public:
    explicit Commands(User& user) : m_user(user) {}

    // Clicks into BOX at the end of its text, then types TEXT a character at a time, each
    // a key press and release; a control character inserts nothing, its release still comes.
    void type(window::Control box, std::string_view text);
    // Clicks into BOX, selects its whole text with a triple click and pastes TEXT over it
    // with Ctrl+V: the key releases of V and Ctrl.
    void set(window::Control box, std::string_view text);
    // Clicks into BOX at the end of its text and pastes TEXT there with Ctrl+V.
    void paste(window::Control box, std::string_view text);
    // Clicks into BOX and presses Backspace `times` times, a release each.
    void backspace(window::Control box, std::uint64_t times);
    // Clicks into BOX and presses and releases a key that changes no text (the right arrow,
    // at the end of the text already).
    void key(window::Control box);
    // Opens Combo1's list with the mouse and clicks the entry `preset`.
    void choose(std::size_t preset);
    void click(window::Control button);
    // Opens the item's menu in the menu bar with the mouse and clicks the item; a message
    // box that it opens is dismissed with Return when `dismiss` holds, left open otherwise.
    void click(window::layout::MenuItem item, bool dismiss);
    // A key pressed and released where the focus is: the release comes where the focus is
    // then.
    void stroke(const KeyStroke& key);
    // A mouse click into a text box or Combo1's field: the focus moves, no key.
    void focus(window::Control box);
    // The mouse wheel over Combo1's field, one step.
    void wheel(Way way);
    // Clicks into Combo1's field and presses and releases the arrow key.
    void arrow(Way way);
    // Clicks into BOX and presses and releases Return.
    void enter(window::Control box);
    // Right-clicks BOX, which leaves its cursor and selection as they were, and chooses
    // ACTION from its context menu, with TEXT put on the clipboard first where given.
    void edit(window::Control box, EditAction action, std::optional<std::string_view> text);
    // Clicks into BOX at the end of its text and an input method commits TEXT there.
    void commit(window::Control box, std::string_view text);
    // TEXT dragged from elsewhere and dropped at the end of BOX's text.
    void drop(window::Control box, std::string_view text);

    User& user() { return m_user; }

private:
    // A click at the end of BOX's text; false when the window is gone or the box disabled.
    bool clickInto(window::Control box);
    void withCtrl(const KeyStroke& key);

    User& m_user;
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

// What a story says about itself in lines that the commands skip: the arguments of its first
// line "# args: ...", and the keys of print's JSON named by lines "# real window differs in
// KEY[,KEY...]: REASON", where the real window cannot show what the headless one does.
struct Directives {
    std::vector<std::string> arguments;
    std::vector<std::string> realWindowDiffers;
};
Directives readDirectives(std::string_view story);

// The screen that "--screen WIDTH HEIGHT" asks for, 1920 × 1080 pixels without it: from the
// command line, or where that gives none, from the story's "# args:" line. Nothing, after a
// message on `errors`, when the arguments are wrong.
std::optional<window::ScreenTwips> readArguments(std::string_view program, int argc, char** argv,
                                                 const Directives& story, std::ostream& errors);

// Reads the whole of `input`, the story to play.
std::string readStory(std::istream& input);

struct PlayOptions {
    // Keys that print and expect leave out, and that run_scenario leaves out of the expected
    // output too: the real window's differences that the story names.
    std::vector<std::string> leftOut;
    // The longest line, in bytes once its repeats are written out; a longer one is malformed.
    std::size_t longestLine = std::size_t{1} << 26;
};

// Plays `story` on `user`, `print` lines to `output`. "@repeat COUNT TEXT@" in a line stands
// for TEXT written COUNT times. Returns 0, or 1 when an `expect` line did not hold, or 2 for a
// malformed line, with the line's number on `errors` and the rest of the story not played.
int play(std::string_view program, std::string_view story, std::ostream& output,
         std::ostream& errors, User& user, const PlayOptions& options = {});

}  // namespace scenario
