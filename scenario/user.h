#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "scenario/state_json.h"
#include "window/window_platform.h"

// The user at the window, as each of the scenario language's players plays the user's
// primitive actions on a window of its own.
namespace scenario {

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
    F10,   // the key that takes the keyboard into the menu bar
    Alt,   // the Alt key pressed and let go alone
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

// Thrown by a User's click (and triple click) when nothing is at the spot: an entry of a
// list or a menu that is not open, the OK button of a message box that is not there. A
// person could not make that click; the story stops there with an error of its line.
struct Unreachable {
    Spot spot;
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
    // The middle button at the spot, which pastes the text last selected with the mouse in
    // a field of the window (the primary selection) where the spot is in a field. Where the
    // window system keeps a primary selection (X), the toolkit pastes it; where it keeps none
    // (the offscreen platform, Windows, the page), the player gets that text there as the
    // user of such a system does: the button, and the text put in without a key, as an input
    // method puts it.
    virtual void middleClick(const Spot& spot) = 0;
    // A finger's tap at the spot, and a finger held there a while. A window with no touch
    // screen of its own takes them as the desktop takes a touch screen's, as its mouse: a
    // click and a right click.
    virtual void tap(const Spot& spot) { click(spot); }
    virtual void longPress(const Spot& spot) { rightClick(spot); }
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

}  // namespace scenario
