/*
 * Turns a story's text into calls on a User and reports what went wrong. play cuts the story into
 * lines, checks and expands each one, and hands it to Player::run, which picks the command by its
 * first word. Many commands go on through Commands, while a single key press or release, a frame's
 * close and the message box's OK go straight to the User, after a check that the window is not
 * closed. A line that cannot be read throws Malformed and ends the story with 2; a failed expect
 * is only reported, so later lines still play. readDirectives is a separate pass over comment
 * lines that play skips.
 */
#include "scenario/parser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <ostream>
#include <system_error>
#include <utility>

#include "scenario/commands.h"
#include "scenario/state_json.h"
#include "scenario/text.h"
#include "window/form_layout.h"

namespace scenario {

namespace layout = window::layout;
using window::controlName;
namespace {

// A line that the language cannot read: the story stops there.
struct Malformed {
    // Printed after the program's name and the line number, so it carries neither of them, nor a
    // line end.
    std::string reason;
};

// What a click that reaches nothing missed.
std::string nothingAt(const Spot& spot) {
    switch (spot.kind) {
        case Spot::Kind::ListEntry: return "the click reaches nothing: Combo1's list is not open";
        case Spot::Kind::MenuItem: return "the click reaches nothing: the item's menu is not open";
        case Spot::Kind::ContextItem: return "the click reaches nothing: no context menu is open";
        case Spot::Kind::MessageOk: return "the click reaches nothing: no message box is open";
        default: return "the click reaches nothing";
    }
}

// A part of a line quoted in an error: as a JSON string, so that control characters and
// invisible ones are escaped, and cut after a readable length.
std::string quoted(std::string_view text) {
    // Counted in characters, not bytes: end moves on by whole characters, so the cut never splits
    // one.
    constexpr std::size_t kShown = 60;
    std::size_t end = 0;
    for (std::size_t count = 0; end < text.size() && count < kShown; ++count) {
        end += characterLength(text.substr(end));
    }
    std::string out;
    appendJsonString(out, text.substr(0, end));
    if (end < text.size()) {
        // out already ends with the closing quote, so the dots go in just before it: a long text
        // shows as "abc...".
        out.insert(out.size() - 1, "...");
    }
    return out;
}

// A part of a line as it stands where it is short and plain, and quoted otherwise.
std::string readable(std::string_view text) {
    std::string json;
    appendJsonString(json, text);
    // Unescaped text grows by its two quotes only. The three bytes a"b become six with the quotes
    // and the backslash, not five, so they are not plain.
    const bool plain = json.size() == text.size() + 2;  // nothing escaped
    // The 60 here matches kShown in quoted: a plain text beyond it goes there to be cut.
    return plain && characterCount(text) <= 60 ? std::string(text) : quoted(text);
}

// A JSON value cut after a readable length.
std::string cut(std::string_view json) {
    constexpr std::size_t kShown = 200;
    if (json.size() <= kShown) {
        return std::string(json);
    }
    std::size_t end = kShown;
    // The limit is in bytes, so it may fall inside a character. If a three-byte character starts
    // at byte 199, byte 200 is a continuation byte; end steps back to 199 and the whole character
    // is left out.
    while (end > 0 && isContinuationByte(json[end])) {
        --end;
    }
    return std::string(json.substr(0, end)) + "...";
}

// Splits "WORD REST" at the first space; REST is empty when there is none.
std::pair<std::string_view, std::string_view> splitWord(std::string_view text) {
    // Just one space is taken, so further spaces belong to REST: "type Text1  a" types a space and
    // then the a. Both parts are views into the given text and last no longer than it does. "WORD"
    // and "WORD " both give an empty REST; a caller that must tell them apart compares lengths.
    const std::size_t space = text.find(' ');
    if (space == std::string_view::npos) {
        return {text, {}};
    }
    return {text.substr(0, space), text.substr(space + 1)};
}

// The match is exact, case included. Just these four controls count as boxes, so the name of a
// button is refused here.
Control boxNamed(std::string_view name) {
    for (const Control box : {Control::Text1, Control::Text2, Control::Text3, Control::Combo1}) {
        if (controlName(box) == name) {
            return box;
        }
    }
    throw Malformed{"no box named " + quoted(name)};
}

// Reads "Combo1 up" or "Combo1 down" for wheel and arrow. All that follows the box is compared, so
// even a trailing space makes the line malformed.
Way wayNamed(std::string_view command, std::string_view rest) {
    const auto [box, way] = splitWord(rest);
    if (box != "Combo1") {
        throw Malformed{std::string(command) + " works on Combo1 only"};
    }
    if (way == "up") {
        return Way::Up;
    }
    if (way == "down") {
        return Way::Down;
    }
    throw Malformed{std::string(command) + " wants up or down"};
}

// No count means one backspace, while an explicit 0 is accepted. The type is unsigned, so
// from_chars refuses "-1"; a count too large for 64 bits is an error too, and "3x" fails because
// reading stops before the end.
std::uint64_t repeatCount(std::string_view text) {
    if (text.empty()) {
        return 1;
    }
    std::uint64_t count = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (error != std::errc{} || end != text.data() + text.size()) {
        throw Malformed{"backspace wants a count of 0 or more"};
    }
    return count;
}

// Compares lengths instead of testing the rest for emptiness, so "print " with a trailing space is
// refused as well.
void takesNothingMore(std::string_view command, std::string_view line) {
    if (line.size() != command.size()) {
        throw Malformed{std::string(command) + " takes nothing after it"};
    }
}

// The keys a story can name, each by the name Qt and the X server give it.
constexpr std::array<std::pair<std::string_view, Key>, 17> kKeyNames{{
    {"Return", Key::Return},
    {"Escape", Key::Escape},
    {"Space", Key::Space},
    {"Tab", Key::Tab},
    {"Backspace", Key::Backspace},
    {"Delete", Key::Delete},
    {"Home", Key::Home},
    {"End", Key::End},
    {"Left", Key::Left},
    {"Right", Key::Right},
    {"Up", Key::Up},
    {"Down", Key::Down},
    {"PageUp", Key::PageUp},
    {"PageDown", Key::PageDown},
    {"Ctrl", Key::Ctrl},
    {"F10", Key::F10},
    {"Alt", Key::Alt},
}};

// "NAME", "shift+Tab", "ctrl+LETTER" for the editing shortcuts of a text field (a, c, v, x,
// z) or "ctrl+shift+z", the redo that every desktop's text field takes (Ctrl+Y is redo under
// the Windows keys only); a single character names the key that types it.
KeyStroke keyNamed(std::string_view name) {
    KeyStroke key;
    if (name == "shift+Tab") {
        key.key = Key::Tab;
        key.modifiers = kShift;
        return key;
    }
    // The size test comes first, so name[5] exists. A letter outside the five falls through to the
    // end: "ctrl+y" is neither in the table nor a single character, and is refused.
    if (name.size() == 6 && name.substr(0, 5) == "ctrl+" &&
        std::string_view("acvxz").find(name[5]) != std::string_view::npos) {
        key.text = std::string(name.substr(5));
        key.modifiers = kCtrl;
        return key;
    }
    if (name == "ctrl+shift+z") {
        key.text = "z";
        key.modifiers = kCtrl | kShift;
        return key;
    }
    for (const auto& [known, value] : kKeyNames) {
        if (known == name) {
            key.key = value;
            // Space is the one named key that also types a character, so it gets its text here.
            if (value == Key::Space) {
                key.text = " ";
            }
            return key;
        }
    }
    // Takes exactly one character, of whatever byte length, but no control character and no space,
    // which has to be written as Space. The cast matters where char is signed: the first byte of
    // "é", 0xC3, would be negative there and fail the comparison.
    if (!name.empty() && characterLength(name) == name.size() &&
        static_cast<unsigned char>(name.front()) > 0x20 && name.front() != 0x7F) {
        key.text = std::string(name);
        return key;
    }
    throw Malformed{"no key named " + quoted(name)};
}

// The entries that menu and longpress accept. The 7 has to match the list: a spare slot would have
// an empty name, and a line such as "menu Text1" with no action would match it.
constexpr std::array<std::pair<std::string_view, EditAction>, 7> kEditActions{{
    {"Undo", EditAction::Undo},
    {"Redo", EditAction::Redo},
    {"Cut", EditAction::Cut},
    {"Copy", EditAction::Copy},
    {"Paste", EditAction::Paste},
    {"Delete", EditAction::Delete},
    {"SelectAll", EditAction::SelectAll},
}};

// Plays lines that are already checked and expanded. It keeps references to the output, the user
// and the options, so all three must outlive it; m_commands works on the same user as the direct
// calls do.
class Player {
public:
    Player(std::ostream& output, User& user, const PlayOptions& options)
        : m_output(output), m_user(user), m_commands(user), m_options(options) {}

    // Plays one line; false when an `expect` did not hold, with what was wanted and found
    // in `failure`.
    bool run(std::string_view line, std::string& failure) {
        // Both parts are views into line, which must stay unchanged until the command has been
        // played.
        const auto [command, rest] = splitWord(line);
        if (command == "print") {
            takesNothingMore(command, line);
            m_output << toJson(m_user.state(), m_options.leftOut) << '\n';
        } else if (command == "expect") {
            return expect(rest, failure);
        } else if (isBoxCommand(command)) {
            boxCommand(command, rest);
        } else if (command == "choose") {
            choose(rest);
        } else if (command == "click") {
            click(rest);
        } else if (command == "tap") {
            tap(rest);
        } else if (command == "open") {
            open(rest);
        } else if (command == "press" || command == "down" || command == "up") {
            keyCommand(command, rest);
        } else if (command == "wheel") {
            m_commands.wheel(wayNamed(command, rest));
        } else if (command == "arrow") {
            m_commands.arrow(wayNamed(command, rest));
        } else if (command == "tab") {
            takesNothingMore(command, line);
            m_commands.stroke(KeyStroke{Key::Tab, kNoModifier, {}});
        } else if (command == "close") {
            close(line, rest);
        } else {
            throw Malformed{"unknown command " + quoted(command)};
        }
        return true;
    }

private:
    // A name added here also needs its own branch in boxCommand: the last branch there plays focus
    // for whatever name is left over.
    static bool isBoxCommand(std::string_view command) {
        return command == "type" || command == "set" || command == "paste" ||
               command == "backspace" || command == "key" || command == "enter" ||
               command == "focus" || command == "commit" || command == "drop" ||
               command == "menu" || command == "longpress" || command == "middleclick";
    }

    // "COMMAND BOX [TEXT]": the commands into a box.
    void boxCommand(std::string_view command, std::string_view rest) {
        // The text is passed on exactly as written, spaces included; when none is given, it is
        // empty.
        const auto [boxName, text] = splitWord(rest);
        const Control box = boxNamed(boxName);
        if (command == "type") {
            m_commands.type(box, text);
        } else if (command == "set") {
            m_commands.set(box, text);
        } else if (command == "paste") {
            m_commands.paste(box, text);
        } else if (command == "commit") {
            m_commands.commit(box, text);
        } else if (command == "drop") {
            m_commands.drop(box, text);
        } else if (command == "menu" || command == "longpress") {
            menu(command, box, text);
        } else if (command == "backspace") {
            m_commands.backspace(box, repeatCount(text));
        } else {
            // The remaining commands take no text. A longer rest means that at least a space
            // followed the box.
            if (rest.size() != boxName.size()) {
                throw Malformed{std::string(command) + " takes only a box"};
            }
            if (command == "key") {
                m_commands.key(box);
            } else if (command == "middleclick") {
                m_commands.middleClick(box);
            } else if (command == "enter") {
                m_commands.enter(box);
            } else {
                m_commands.focus(box);
            }
        }
    }

    // The whole rest of the line is compared, so an entry may contain spaces but must be written
    // in full. Commands gets the entry's position in the list, counted from 0.
    void choose(std::string_view entry) {
        const auto& presets = layout::kDeductionPresets;
        const auto* preset = std::find(presets.begin(), presets.end(), entry);
        if (preset == presets.end()) {
            throw Malformed{quoted(entry) + " is not in the list"};
        }
        m_commands.choose(static_cast<std::size_t>(preset - presets.begin()));
    }

    // Finds the item by the same lookup as click does, but passes false where click passes true.
    void open(std::string_view name) {
        const auto item = menuItemNamed(name);
        if (!item) {
            throw Malformed{"no menu item named " + quoted(name)};
        }
        m_commands.click(*item, false);
    }

    // "press KEY", or only its press ("down KEY") or only its release ("up KEY").
    void keyCommand(std::string_view command, std::string_view name) {
        // Read before the window's state is looked at, so a wrong key name stops the story even
        // after the window has closed.
        const KeyStroke key = keyNamed(name);
        if (command == "press") {
            m_commands.stroke(key);
        } else if (!m_user.state().closed) {
            if (command == "down") {
                m_user.press(key);
            } else {
                m_user.release(key);
            }
        }
    }

    // "close": the main window's frame; "close message": the message box's.
    void close(std::string_view line, std::string_view rest) {
        // Tested before takesNothingMore, which would refuse the word.
        if (rest == "message") {
            if (!m_user.state().closed) {
                m_user.closeFrame(Frame::Message);
            }
            return;
        }
        takesNothingMore("close", line);
        if (!m_user.state().closed) {
            m_user.closeFrame(Frame::Main);
        }
    }

    // Gives nothing for an unknown name instead of throwing, because click still has OK to try and
    // each caller words its own error.
    static std::optional<layout::MenuItem> menuItemNamed(std::string_view name) {
        for (const auto& item : layout::kMenuItems) {
            if (item.name == name) {
                return item.item;
            }
        }
        return std::nullopt;
    }

    // Push buttons are tried first, then menu items, then OK; the first match wins, so a menu item
    // named OK would hide the message box's button.
    void click(std::string_view name) {
        for (const Control button : {Control::Command1, Control::Command2, Control::Command3}) {
            if (controlName(button) == name) {
                m_commands.click(button);
                return;
            }
        }
        if (const auto item = menuItemNamed(name)) {
            m_commands.click(*item, true);
            return;
        }
        if (name == "OK") {
            if (!m_user.state().closed) {
                m_user.click(Spot{Spot::Kind::MessageOk});
            }
            return;
        }
        throw Malformed{"nothing to click named " + quoted(name)};
    }

    // "menu BOX ACTION [TEXT]": ACTION from the box's context menu; a Paste pastes TEXT, or
    // without it what the clipboard holds. "longpress BOX ACTION [TEXT]": the same by touch.
    void menu(std::string_view command, Control box, std::string_view rest) {
        const auto [name, text] = splitWord(rest);
        const std::string prefix = std::string(command) + ": ";
        for (const auto& [known, action] : kEditActions) {
            if (known == name) {
                // Differing lengths mean that a space followed the action's name, even if no text
                // comes after it.
                if (action != EditAction::Paste && name.size() != rest.size()) {
                    throw Malformed{prefix + "only Paste takes a text"};
                }
                // "menu Text1 Paste" gives no text at all, whereas "menu Text1 Paste " with a
                // trailing space gives an empty one. The optional keeps the two apart.
                const auto given = name.size() != rest.size() ? std::optional(text) : std::nullopt;
                if (command == "menu") {
                    m_commands.edit(box, action, given);
                } else {
                    m_commands.touchEdit(box, action, given);
                }
                return;
            }
        }
        throw Malformed{prefix + "no entry named " + quoted(name)};
    }

    // "tap NAME": a finger's tap on a box, at the end of its text, or on a push button.
    void tap(std::string_view name) {
        for (const auto& control : layout::kControls) {
            const Control named = control.control;
            // The layout's other controls are passed over, so naming one ends in the error below.
            const bool tappable = named == Control::Text1 || named == Control::Text2 ||
                                  named == Control::Text3 || named == Control::Combo1 ||
                                  named == Control::Command1 || named == Control::Command2 ||
                                  named == Control::Command3;
            if (tappable && controlName(named) == name) {
                m_commands.tap(named);
                return;
            }
        }
        throw Malformed{"nothing to tap named " + quoted(name)};
    }

    // "expect KEY VALUE": the key's JSON is VALUE, or, for a text, the JSON string of VALUE.
    bool expect(std::string_view rest, std::string& failure) {
        const auto [key, value] = splitWord(rest);
        const WindowState state = m_user.state();
        const bool leftOut = std::find(m_options.leftOut.begin(), m_options.leftOut.end(), key) !=
                             m_options.leftOut.end();
        // Looked up before leftOut is used, so a misspelt key is an error, while a known key that
        // is left out passes whatever its value.
        const auto shown = fieldAsJson(state, key);
        if (!shown) {
            throw Malformed{"expect: no key " + quoted(key)};
        }
        if (leftOut) {
            return true;
        }
        std::string asText;
        appendJsonString(asText, value);
        // A text can be written with or without its quotes: if the window's JSON is "12" in
        // quotes, both 12 and "12" hold. The first comparison also serves numbers and other plain
        // JSON, so a bare 12 holds for the number 12 as well as for the text.
        if (*shown == value || *shown == asText) {
            return true;
        }
        failure = "expect " + readable(key) + ": wanted " + readable(value) +
                  ", the window shows " + cut(*shown);
        return false;
    }

    std::ostream& m_output;
    User& m_user;
    Commands m_commands;
    const PlayOptions& m_options;
};

// Replaces each "@repeat COUNT TEXT@" with TEXT written COUNT times, up to `longest` bytes.
void expandRepeats(std::string& line, std::size_t longest) {
    // Where the next search starts. It moves past each expansion, so the inserted text is not
    // itself searched for repeats.
    std::size_t from = 0;
    while (true) {
        const std::size_t at = line.find("@repeat ", from);
        if (at == std::string::npos) {
            return;
        }
        // The 8 is the length of "@repeat ", so the count's first digit is expected here.
        const char* first = line.data() + at + 8;
        const char* last = line.data() + line.size();
        // The count in 64 bits on every build: a count beyond a 32-bit size makes the line
        // too long there as everywhere, rather than reading as no repeat.
        std::uint64_t count = 0;
        const auto [stop, error] = std::from_chars(first, last, count);
        const std::size_t end = line.find('@', at + 8);
        // stop == last is tested before *stop is read, which keeps the read inside the line. After
        // the count there must be a space, and further on a closing @.
        if (error != std::errc{} || stop == last || *stop != ' ' || end == std::string::npos ||
            line.data() + end < stop) {
            from = at + 1;  // no repeat: kept as written
            continue;
        }
        // In "@repeat 3 ab@" the count stops at byte 9 and the closing @ is byte 12, so the text
        // is bytes 10 and 11, "ab". It ends at the first @ and therefore cannot contain one.
        const std::size_t textStart = static_cast<std::size_t>(stop - line.data()) + 1;
        const std::string text = line.substr(textStart, end - textStart);
        // The bytes of the line outside the repeat. For "x@repeat 3 ab@" that is 1; with a longest
        // of 7, (7 - 1) / 2 allows up to 3 copies, and the line becomes exactly 7 bytes.
        const std::size_t rest = line.size() - (end + 1 - at);
        // Dividing avoids a product that could overflow with a huge count. rest > longest comes
        // first because the unsigned subtraction would otherwise wrap round.
        if (!text.empty() && (rest > longest || count > (longest - rest) / text.size())) {
            throw Malformed{"a repeat makes the line too long"};
        }
        std::string repeated;
        // An empty text skips the length test above, so its count may be huge; without this
        // condition the loop would run that many times for nothing.
        if (!text.empty()) {
            repeated.reserve(text.size() * static_cast<std::size_t>(count));
            for (std::uint64_t i = 0; i < count; ++i) {
                repeated += text;
            }
        }
        line.replace(at, end + 1 - at, repeated);
        from = at + repeated.size();
    }
}

}  // namespace

// Replaces each "@U+HEX@" with the character's UTF-8 bytes, so "@U+41@" becomes "A". The result is
// built apart and moved into line at the end; on false, line is unchanged.
bool expandEscapes(std::string& line) {
    std::string out;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = line.find("@U+", from);
        if (at == std::string::npos) {
            break;
        }
        const std::size_t end = line.find('@', at + 3);
        std::uint32_t code = 0;
        const char* first = line.data() + at + 3;
        // Without a closing @ the range is empty, so from_chars has nothing to read and the text
        // is kept.
        const char* last = end == std::string::npos ? first : line.data() + end;
        const auto [stop, error] = std::from_chars(first, last, code, 16);
        // All between the marks must be hexadecimal, in one to six digits; six are enough for the
        // highest code, 10FFFF.
        if (end == std::string::npos || error != std::errc{} || stop != last || last - first > 6) {
            // Copies up to and including "@U+" and searches on from there, so a real escape later
            // in the line is still found.
            out.append(line, from, at + 3 - from);  // no escape: kept as written
            from = at + 3;
            continue;
        }
        // Well-formed, but no character: beyond Unicode's last code, or one half of a surrogate
        // pair, which UTF-8 cannot hold.
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        out.append(line, from, at - from);
        appendUtf8(out, code);
        // What an escape produces is not read again: "@U+40@U+41@" gives the literal text
        // "@U+41@", since the first escape supplies just the @.
        from = end + 1;
    }
    out.append(line, from, std::string::npos);
    line = std::move(out);
    return true;
}

// Collects the program arguments from the story's first line and the keys in which the real window
// differs from lines anywhere in it. A line of neither form is ignored without an error.
Directives readDirectives(std::string_view story) {
    Directives directives;
    bool first = true;
    while (!story.empty()) {
        const std::size_t end = story.find('\n');
        std::string_view line = story.substr(0, end);
        story.remove_prefix(end == std::string_view::npos ? story.size() : end + 1);
        // Drops the carriage return of a Windows line end, which would otherwise stick to the last
        // argument.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        constexpr std::string_view kArgs = "# args: ";
        constexpr std::string_view kDiffers = "# real window differs in ";
        if (first && line.substr(0, kArgs.size()) == kArgs) {
            for (std::string_view rest = line.substr(kArgs.size()); !rest.empty();) {
                const auto [word, after] = splitWord(rest);
                // Two spaces in a row give an empty word, which is skipped, so the spacing between
                // arguments does not matter.
                if (!word.empty()) {
                    directives.arguments.emplace_back(word);
                }
                rest = after;
            }
        } else if (line.substr(0, kDiffers.size()) == kDiffers) {
            std::string_view keys = line.substr(kDiffers.size());
            // The keys end at the first ": ", and what follows is free text: "# real window
            // differs in a,b: reason" names a and b.
            const std::size_t colon = keys.find(": ");
            keys = keys.substr(0, colon);
            // With no ": " or with a character outside this set, such as a space, the line counts
            // as an ordinary comment and adds no keys.
            const bool named = colon != std::string_view::npos && !keys.empty() &&
                               std::all_of(keys.begin(), keys.end(), [](char ch) {
                                   return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                                          (ch >= '0' && ch <= '9') || ch == '.' || ch == ',';
                               });
            if (named) {
                while (!keys.empty()) {
                    const std::size_t comma = keys.find(',');
                    directives.realWindowDiffers.emplace_back(keys.substr(0, comma));
                    keys.remove_prefix(comma == std::string_view::npos ? keys.size() : comma + 1);
                }
            }
        }
        // Cleared after whatever line came first, even a blank one, so an args line further down
        // is not read.
        first = false;
    }
    return directives;
}

// Returns 0 when every line played and every expect held, 1 when some expect failed, and 2 as soon
// as a line cannot be read or a click reaches nothing. The 2 replaces an earlier 1.
int play(std::string_view program, std::string_view story, std::ostream& output,
         std::ostream& errors, User& user, const PlayOptions& options) {
    Player player(output, user, options);
    int status = 0;
    // Blank lines and comments are counted too, because continue still runs the increment; the
    // number in an error is the line's place in the story.
    for (int number = 1; !story.empty(); ++number) {
        const std::size_t end = story.find('\n');
        // A copy, because the expansions below rewrite the line.
        std::string line(story.substr(0, end));
        story.remove_prefix(end == std::string_view::npos ? story.size() : end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        try {
            // Checked before the steps that go through the text character by character.
            if (!isValidUtf8(line)) {
                throw Malformed{"the line is not UTF-8 text"};
            }
            if (line.size() > options.longestLine) {
                throw Malformed{"the line is too long"};
            }
            // Repeats come before escapes, so an @ that an escape produces cannot open or close a
            // repeat. An escape takes at least five bytes and gives at most four, so the line
            // cannot grow past the limit afterwards.
            expandRepeats(line, options.longestLine);
            if (!expandEscapes(line)) {
                throw Malformed{"an escape names no character"};
            }
            std::string failure;
            if (!player.run(line, failure)) {
                // Flushed first, so that what was printed so far comes before the message when
                // both streams go to the same place.
                output.flush();
                errors << program << ": line " << number << ": " << failure << '\n';
                // The loop goes on, so one run can report several failed expectations.
                status = 1;
            }
        } catch (const Malformed& malformed) {
            output.flush();
            errors << program << ": line " << number << ": " << malformed.reason << '\n';
            return 2;
        } catch (const Unreachable& unreachable) {
            // Unlike a failed expect, a click that reaches nothing ends the story: the lines after
            // it count on its effect.
            output.flush();
            errors << program << ": line " << number << ": " << nothingAt(unreachable.spot) << '\n';
            return 2;
        }
    }
    return status;
}

}  // namespace scenario
