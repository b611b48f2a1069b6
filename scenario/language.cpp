/*
 * Plays a story, a text of one command per line, on a User, and prints or checks the window's
 * state as JSON. For each line, play expands repeats and then character escapes and hands the
 * result to Player::run, which turns the words into calls of Commands, or of the User itself where
 * a command needs a single raw action. One walk over the state's keys, visitFields, serves both
 * toJson for printing and fieldAsJson for checking, so a value has the same form in both. Trouble
 * with a line travels up to play as a Malformed exception and ends the story, while an expectation
 * that fails is reported and the story goes on. readDirectives has to run before readArguments,
 * which falls back on the arguments it found.
 */
#include "scenario/language.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <istream>
#include <ostream>
#include <system_error>

#include "rules/number_text.h"
#include "scenario/headless_platform.h"

namespace scenario {

namespace layout = window::layout;
using window::controlName;
using window::TextBox;
namespace {

// Thrown for a line that cannot be played. The reason is printed right after the line's number, so
// it is worded to stand there without a capital or a full stop. Actions of earlier lines stay
// done.
struct Malformed {
    std::string reason;
};

// Bytes 0x80 to 0xBF, with 10 as their top two bits, carry on a UTF-8 character and never start
// one.
bool isContinuationByte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// ---- JSON ------------------------------------------------------------------------------

// The length of the valid UTF-8 character at the start of `text`, or 0 for a byte that
// starts none (a stray continuation, an overlong form, a surrogate, beyond U+10FFFF).
std::size_t validCharacterLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // The first byte is read before any length is known, so the text must not be empty; both
    // callers loop only while some text is left.
    const unsigned char lead = byte(0);
    // 0xC0 and 0xC1 could only start overlong forms of ASCII, and 0xF5 and up would lie beyond
    // U+10FFFF, so they get 0 just as a stray continuation byte does.
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF5 ? 4
                                                             : 0;
    // A character cut off by the end of the text is invalid too, and the loop below relies on this
    // test to stay inside the text.
    if (length == 0 || length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
    }
    // After 0xE0 a second byte below 0xA0 would encode something under U+0800, which fits in two
    // bytes; after 0xED one from 0xA0 up would give the surrogates U+D800 to U+DFFF.
    if (length == 3 && ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) >= 0xA0))) {
        return 0;
    }
    // The same for four bytes: 0xF0 with a second byte below 0x90 stays under U+10000 and is
    // overlong, and 0xF4 with 0x90 or more passes U+10FFFF.
    if (length == 4 && ((lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) >= 0x90))) {
        return 0;
    }
    return length;
}

// Takes exactly one character that validCharacterLength has accepted and checks nothing itself;
// its size picks the layout of the bits. E2 80 8B gives 2 << 12, 0 << 6 and 0x0B, together U+200B.
char32_t decode(std::string_view character) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(character[i]); };
    switch (character.size()) {
        case 1: return byte(0);
        case 2: return (char32_t{byte(0)} & 0x1F) << 6 | (byte(1) & 0x3F);
        case 3: return (char32_t{byte(0)} & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
        default:
            return (char32_t{byte(0)} & 0x07) << 18 | (byte(1) & 0x3F) << 12 |
                   (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
    }
}

// Characters that show nothing: they are written as escapes, so that what a box holds can
// be read in the output. DEL and the C1 controls, the direction marks and embeddings, the
// zero-width characters, the line and paragraph separators and the byte-order mark.
bool isInvisible(char32_t ch) {
    return (ch >= 0x7F && ch <= 0x9F) || (ch >= 0x200B && ch <= 0x200F) ||
           (ch >= 0x2028 && ch <= 0x202E) || (ch >= 0x2060 && ch <= 0x2064) ||
           (ch >= 0x2066 && ch <= 0x206F) || ch == 0xFEFF;
}

void appendEscape(std::string& out, char32_t ch) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(ch));
    out += escape;
}

// A JSON string: quotes and backslashes escaped, control and invisible characters as \u
// escapes, and U+FFFD for each byte that starts no valid UTF-8 character.
void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    while (!text.empty()) {
        const char ch = text.front();
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) {
            appendEscape(out, static_cast<unsigned char>(ch));
        } else if (static_cast<unsigned char>(ch) >= 0x80) {
            const std::size_t length = validCharacterLength(text);
            // Only the one bad byte is dropped, so a good character right behind it survives: C3
            // followed by A gives U+FFFD and then A.
            if (length == 0) {
                out += "\xEF\xBF\xBD";
                text.remove_prefix(1);
                continue;
            }
            const std::string_view character = text.substr(0, length);
            if (isInvisible(decode(character))) {
                appendEscape(out, decode(character));
            } else {
                out.append(character);
            }
            text.remove_prefix(length);
            continue;
        } else {
            out += ch;
        }
        text.remove_prefix(1);
    }
    out += '"';
}

// The shortest text that reads back as the same number; strings for what JSON lacks.
template <typename Number>
void appendJsonNumber(std::string& out, Number value) {
    // JSON has no literal for these, so they are tested before the digits are written and come out
    // as quoted words; an expect can name them as nan, inf or -inf.
    if (std::isnan(value)) {
        out += "\"nan\"";
    } else if (std::isinf(value)) {
        out += value > 0 ? "\"inf\"" : "\"-inf\"";
    } else {
        char buffer[64];
        out.append(buffer, rules::toChars(buffer, buffer + sizeof buffer, value).ptr);
    }
}

// The keys in order, each with the writer of its value.
template <typename Visit>
void visitFields(const WindowState& state, Visit visit) {
    // The writers made here hold views of and references to the state, not copies, so they may run
    // only while the state lives. Both visitors run them at once or not at all.
    const auto text = [](std::string_view value) {
        return [value](std::string& out) { appendJsonString(out, value); };
    };
    // Makes a writer for the JSON list of the boxes that pass the test, in the order of
    // kTextBoxes; with none it writes [].
    const auto boxesWhere = [&state](auto holds) {
        return [&state, holds](std::string& out) {
            out += '[';
            bool first = true;
            for (const TextBox box : layout::kTextBoxes) {
                if (holds(state.boxes[static_cast<std::size_t>(box)])) {
                    if (!first) {
                        out += ',';
                    }
                    appendJsonString(out, controlName(box));
                    first = false;
                }
            }
            out += ']';
        };
    };
    for (const TextBox box : layout::kTextBoxes) {
        visit(controlName(box), text(state.boxes[static_cast<std::size_t>(box)].text));
    }
    visit("Combo1", text(state.combo1));
    visit("Label2", text(state.label2));
    // Names the first box with the green background, or null. The position in state.boxes is used
    // as a position in kTextBoxes, which is right as long as that array lists the boxes in the
    // order of their numbers.
    visit("green", [&state](std::string& out) {
        const auto green =
            std::find_if(state.boxes.begin(), state.boxes.end(),
                         [](const auto& box) { return box.background == Background::InputGreen; });
        if (green == state.boxes.end()) {
            out += "null";
        } else {
            appendJsonString(out, controlName(layout::kTextBoxes[green - state.boxes.begin()]));
        }
    });
    visit("enabled", boxesWhere([](const WindowState::Box& box) { return box.enabled; }));
    visit("flat", boxesWhere([](const WindowState::Box& box) { return box.look == Look::Flat; }));
    visit("focus", [&state](std::string& out) {
        if (state.focus) {
            appendJsonString(out, controlName(*state.focus));
        } else {
            out += "null";
        }
    });
    visit("messages", [&state](std::string& out) {
        out += '[';
        for (std::size_t i = 0; i < state.messages.size(); ++i) {
            if (i != 0) {
                out += ',';
            }
            appendJsonString(out, state.messages[i]);
        }
        out += ']';
    });
    visit("box", [&state](std::string& out) {
        if (state.open) {
            appendJsonString(out, *state.open);
        } else {
            out += "null";
        }
    });
    visit("closed", [&state](std::string& out) { out += state.closed ? "true" : "false"; });
    const auto& values = state.values;
    visit("values", [&values](std::string& out) {
        out += "{\"gain\":";
        appendJsonNumber(out, values.gain);
        out += ",\"c\":";
        appendJsonNumber(out, values.c);
        out += ",\"t\":";
        appendJsonNumber(out, values.t);
        out += ",\"m\":";
        appendJsonNumber(out, values.m);
        out += ",\"income\":";
        appendJsonNumber(out, values.income);
        out += '}';
    });
    // The working values a second time, each under a key of its own, so that an expect can check
    // one without spelling out the whole object. The braces need all five to be of one type, and
    // the capture is written with an initializer because before C++20 a lambda cannot capture a
    // structured binding by its name alone.
    for (const auto& [name, value] :
         {std::pair{"values.gain", values.gain}, std::pair{"values.c", values.c},
          std::pair{"values.t", values.t}, std::pair{"values.m", values.m},
          std::pair{"values.income", values.income}}) {
        visit(name, [value = value](std::string& out) { appendJsonNumber(out, value); });
    }
    visit("placed", [&state](std::string& out) {
        if (state.placed) {
            out += "{\"left\":";
            appendJsonNumber(out, state.placed->left);
            out += ",\"top\":";
            appendJsonNumber(out, state.placed->top);
            out += '}';
        } else {
            out += "null";
        }
    });
}

// The dot is part of the test: the key "values" itself, with six characters, does not match and is
// still printed.
bool isPartOfValues(std::string_view key) {
    return key.substr(0, 7) == "values.";
}

// ---- Parsing ---------------------------------------------------------------------------

// A part of a line quoted in an error: as a JSON string, so that control characters and
// invisible ones are escaped, and cut after a readable length.
std::string quoted(std::string_view text) {
    // The limit counts characters, not bytes, so a cut never falls inside one. characterLength
    // returns at least 1, which keeps the loop moving.
    constexpr std::size_t kShown = 60;
    std::size_t end = 0;
    for (std::size_t count = 0; end < text.size() && count < kShown; ++count) {
        end += characterLength(text.substr(end));
    }
    std::string out;
    appendJsonString(out, text.substr(0, end));
    // The last character of out is the closing quote, and the dots go in front of it: a text of 61
    // letters shows 60 of them and then the dots, all within the quotes.
    if (end < text.size()) {
        out.insert(out.size() - 1, "...");
    }
    return out;
}

// A part of a line as it stands where it is short and plain, and quoted otherwise.
std::string readable(std::string_view text) {
    std::string json;
    appendJsonString(json, text);
    // The two extra bytes are the quotes. Whatever appendJsonString replaces gets longer (a quote
    // grows from 1 byte to 2, U+200B from 3 to 6, a bad byte from 1 to 3), so an equal length
    // proves that nothing was changed.
    const bool plain = json.size() == text.size() + 2;  // nothing escaped
    return plain && characterCount(text) <= 60 ? std::string(text) : quoted(text);
}

// A JSON value cut after a readable length.
std::string cut(std::string_view json) {
    constexpr std::size_t kShown = 200;
    if (json.size() <= kShown) {
        return std::string(json);
    }
    // json[end] is the first byte left out. While it continues a character, the cut moves back to
    // that character's start: with a three-byte character at 199 to 201, end goes from 200 to 199
    // and the whole character is dropped.
    std::size_t end = kShown;
    while (end > 0 && isContinuationByte(json[end])) {
        --end;
    }
    return std::string(json.substr(0, end)) + "...";
}

// Splits "WORD REST" at the first space; REST is empty when there is none.
std::pair<std::string_view, std::string_view> splitWord(std::string_view text) {
    // Only one space is taken as the separator, so further ones belong to REST: "Text1  5" splits
    // into "Text1" and " 5". A trailing space and no space at all both give an empty REST; callers
    // who must tell them apart compare sizes. Both parts are views into the text passed in.
    const std::size_t space = text.find(' ');
    if (space == std::string_view::npos) {
        return {text, {}};
    }
    return {text.substr(0, space), text.substr(space + 1)};
}

// The name must match exactly, capitals included. Buttons and labels are refused here even though
// they have names of their own.
Control boxNamed(std::string_view name) {
    for (const Control box : {Control::Text1, Control::Text2, Control::Text3, Control::Combo1}) {
        if (controlName(box) == name) {
            return box;
        }
    }
    throw Malformed{"no box named " + quoted(name)};
}

// Reads the "Combo1 up" or "Combo1 down" that follows wheel and arrow; the command's name is
// passed in for the error text only.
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

// No count means 1, while a written 0 is kept as 0. from_chars takes no sign for an unsigned
// number, so "-1" fails, "3x" fails because the reading stops before the end, and a count beyond
// 64 bits fails with an error code.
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

// Compares sizes rather than looking at the rest, so that "print" with a single trailing space,
// whose rest is empty, is refused as well.
void takesNothingMore(std::string_view command, std::string_view line) {
    if (line.size() != command.size()) {
        throw Malformed{std::string(command) + " takes nothing after it"};
    }
}

// The keys a story can name, each by the name Qt and the X server give it.
constexpr std::array<std::pair<std::string_view, Key>, 15> kKeyNames{{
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
}};

// "NAME", "shift+Tab", or "ctrl+LETTER" for the editing shortcuts of a text field (a, c, v,
// x); a single character names the key that types it.
KeyStroke keyNamed(std::string_view name) {
    KeyStroke key;
    if (name == "shift+Tab") {
        key.key = Key::Tab;
        key.modifiers = kShift;
        return key;
    }
    // Five characters of prefix and one letter at index 5. The stroke holds the letter as its text
    // and Ctrl as a modifier; pressing Ctrl itself is left to Commands::stroke.
    if (name.size() == 6 && name.substr(0, 5) == "ctrl+" &&
        std::string_view("acvx").find(name[5]) != std::string_view::npos) {
        key.text = std::string(name.substr(5));
        key.modifiers = kCtrl;
        return key;
    }
    for (const auto& [known, value] : kKeyNames) {
        if (known == name) {
            key.key = value;
            // Space is a named key that also types something, so it needs its text along with its
            // key.
            if (value == Key::Space) {
                key.text = " ";
            }
            return key;
        }
    }
    // Tried after the names. The whole name has to be one character, so a misspelt key name ends
    // in the error below; a blank or a control character is refused too, and the space bar has to
    // be written as Space.
    if (!name.empty() && characterLength(name) == name.size() &&
        static_cast<unsigned char>(name.front()) > 0x20 && name.front() != 0x7F) {
        key.text = std::string(name);
        return key;
    }
    throw Malformed{"no key named " + quoted(name)};
}

// The entries the menu command knows. The number of the action found here ends up as the index of
// the entry that Commands::edit clicks.
constexpr std::array<std::pair<std::string_view, EditAction>, 5> kEditActions{{
    {"Cut", EditAction::Cut},
    {"Copy", EditAction::Copy},
    {"Paste", EditAction::Paste},
    {"Delete", EditAction::Delete},
    {"SelectAll", EditAction::SelectAll},
}};

// Turns one prepared line at a time into actions. It holds references to the output, the user and
// the options, so all three must outlive it, and it remembers nothing from line to line itself:
// that state is the user's.
class Player {
public:
    Player(std::ostream& output, User& user, const PlayOptions& options)
        : m_output(output), m_user(user), m_commands(user), m_options(options) {}

    // Plays one line; false when an `expect` did not hold, with what was wanted and found
    // in `failure`.
    bool run(std::string_view line, std::string& failure) {
        // Only an expect can make this return false; every other command returns true or throws.
        const auto [command, rest] = splitWord(line);
        if (command == "print") {
            takesNothingMore(command, line);
            m_output << toJson(m_user.state(), m_options.leftOut) << '\n';
        } else if (command == "expect") {
            return expect(rest, failure);
        } else if (command == "type" || command == "set" || command == "paste" ||
                   command == "backspace" || command == "key" || command == "enter" ||
                   command == "focus" || command == "commit" || command == "drop" ||
                   command == "menu") {
            // What follows the box and one space is taken as it stands, so "type Text1  5" types a
            // space and then 5.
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
            } else if (command == "menu") {
                menu(box, text);
            } else if (command == "backspace") {
                m_commands.backspace(box, repeatCount(text));
            } else {
                // The commands left here are key, enter and focus. The sizes differ as soon as
                // even a lone space follows the box.
                if (rest.size() != boxName.size()) {
                    throw Malformed{std::string(command) + " takes only a box"};
                }
                if (command == "key") {
                    m_commands.key(box);
                } else if (command == "enter") {
                    m_commands.enter(box);
                } else {
                    m_commands.focus(box);
                }
            }
        } else if (command == "choose") {
            // All of the rest, spaces included, must equal one of the presets; the position where
            // it is found is the number of the list entry to click.
            const auto* preset =
                std::find(layout::kDeductionPresets.begin(), layout::kDeductionPresets.end(), rest);
            if (preset == layout::kDeductionPresets.end()) {
                throw Malformed{quoted(rest) + " is not in the list"};
            }
            m_commands.choose(static_cast<std::size_t>(preset - layout::kDeductionPresets.begin()));
        } else if (command == "click") {
            click(rest);
        } else if (command == "open") {
            const auto item = menuItemNamed(rest);
            if (!item) {
                throw Malformed{"no menu item named " + quoted(rest)};
            }
            // Without dismiss, a message box the item brings up stays open for the lines that
            // follow; "click" with the same name closes it again.
            m_commands.click(*item, false);
        } else if (command == "press" || command == "down" || command == "up") {
            // The key is looked up before the window is asked whether it has closed, so a wrong
            // name is reported in either case.
            const KeyStroke key = keyNamed(rest);
            if (command == "press") {
                m_commands.stroke(key);
            } else if (!m_user.state().closed) {
                // These go to the user singly, so a key can be held down over several lines;
                // nothing here makes sure that an up follows a down.
                if (command == "down") {
                    m_user.press(key);
                } else {
                    m_user.release(key);
                }
            }
        } else if (command == "wheel") {
            m_commands.wheel(wayNamed(command, rest));
        } else if (command == "arrow") {
            m_commands.arrow(wayNamed(command, rest));
        } else if (command == "tab") {
            takesNothingMore(command, line);
            m_commands.stroke(KeyStroke{Key::Tab, kNoModifier, {}});
        } else if (command == "close") {
            // "close message" shuts the message box's frame and "close" alone the main window's;
            // takesNothingMore refuses any other word.
            if (rest == "message") {
                if (!m_user.state().closed) {
                    m_user.closeFrame(Frame::Message);
                }
                return true;
            }
            takesNothingMore(command, line);
            if (!m_user.state().closed) {
                m_user.closeFrame(Frame::Main);
            }
        } else {
            throw Malformed{"unknown command " + quoted(command)};
        }
        return true;
    }

private:
    // Returns nothing instead of throwing, because click still has another name to try after the
    // menu items, and open words its own error.
    static std::optional<layout::MenuItem> menuItemNamed(std::string_view name) {
        for (const auto& item : layout::kMenuItems) {
            if (item.name == name) {
                return item.item;
            }
        }
        return std::nullopt;
    }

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
    // without it what the clipboard holds.
    void menu(Control box, std::string_view rest) {
        // The sizes of name and rest tell whether a space follows the action. "Paste" alone uses
        // the clipboard as it is, whereas "Paste" with one trailing space first puts an empty text
        // on it.
        const auto [name, text] = splitWord(rest);
        for (const auto& [known, action] : kEditActions) {
            if (known == name) {
                if (action != EditAction::Paste && name.size() != rest.size()) {
                    throw Malformed{"menu: only Paste takes a text"};
                }
                m_commands.edit(box, action,
                                name.size() != rest.size() ? std::optional(text) : std::nullopt);
                return;
            }
        }
        throw Malformed{"menu: no entry named " + quoted(name)};
    }

    // "expect KEY VALUE": the key's JSON is VALUE, or, for a text, the JSON string of VALUE.
    bool expect(std::string_view rest, std::string& failure) {
        const auto [key, value] = splitWord(rest);
        const WindowState state = m_user.state();
        const bool leftOut = std::find(m_options.leftOut.begin(), m_options.leftOut.end(), key) !=
                             m_options.leftOut.end();
        // Looked up before the test for keys left out, so a misspelt key stops the story even
        // where its value would not be compared.
        const auto shown = fieldAsJson(state, key);
        if (!shown) {
            throw Malformed{"expect: no key " + quoted(key)};
        }
        // A key that the options leave out counts as held whatever its value, just as print omits
        // it.
        if (leftOut) {
            return true;
        }
        // The comparison is by text, in two forms. For a box holding 12 the state shows "12" in
        // quotes, and the bare VALUE 12 matches through asText; null, true or a list match as raw
        // JSON, and a list must then be written without blanks after its commas. An empty VALUE
        // becomes a pair of quotes and so matches an empty box.
        std::string asText;
        appendJsonString(asText, value);
        if (*shown == value || *shown == asText) {
            return true;
        }
        failure = "expect " + readable(key) + ": wanted " + readable(value) +
                  ", the window shows " + cut(*shown);
        return false;
    }

    std::ostream& m_output;
    User& m_user;
    // Works on the same user as m_user, so composed commands and raw actions can be mixed freely
    // within a story.
    Commands m_commands;
    const PlayOptions& m_options;
};

// Replaces each "@repeat COUNT TEXT@" with TEXT written COUNT times, up to `longest` bytes.
void expandRepeats(std::string& line, std::size_t longest) {
    // "@repeat 3 ab@c" becomes "abababc". TEXT ends at the next @ after the count, so an @U+
    // escape cannot stand inside a repeat.
    std::size_t from = 0;
    while (true) {
        const std::size_t at = line.find("@repeat ", from);
        if (at == std::string::npos) {
            return;
        }
        const char* first = line.data() + at + 8;
        const char* last = line.data() + line.size();
        // The count in 64 bits on every build: a count beyond a 32-bit size makes the line
        // too long there as everywhere, rather than reading as no repeat.
        std::uint64_t count = 0;
        const auto [stop, error] = std::from_chars(first, last, count);
        const std::size_t end = line.find('@', at + 8);
        // The order of the tests matters: stop is compared with the end of the line before it is
        // read, and end with npos before a pointer is made from it. The last test turns away an @
        // that comes before the end of the count.
        if (error != std::errc{} || stop == last || *stop != ' ' || end == std::string::npos ||
            line.data() + end < stop) {
            from = at + 1;  // no repeat: kept as written
            continue;
        }
        const std::size_t textStart = static_cast<std::size_t>(stop - line.data()) + 1;
        const std::string text = line.substr(textStart, end - textStart);
        // The bytes of the line that stay, without the directive and its closing @.
        const std::size_t rest = line.size() - (end + 1 - at);
        // Divides instead of multiplying, so a huge count cannot overflow, and tests rest first
        // because longest - rest would wrap below zero. With longest 100, rest 10 and a TEXT of 3
        // bytes, 30 copies pass and 31 do not. Past this test the count also fits a size_t.
        if (!text.empty() && (rest > longest || count > (longest - rest) / text.size())) {
            throw Malformed{"a repeat makes the line too long"};
        }
        std::string repeated;
        // An empty TEXT removes the directive whatever its count; without this test a huge count
        // would loop for nothing.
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

// For a line that has passed, characterLength, which looks at continuation bytes only, gives the
// true length of each character. An empty text passes.
bool isValidUtf8(std::string_view text) {
    while (!text.empty()) {
        const std::size_t length = validCharacterLength(text);
        if (length == 0) {
            return false;
        }
        text.remove_prefix(length);
    }
    return true;
}

// The whole text has to be one finite number: anything left over after it, an infinity or a NaN
// gives nullopt, and the caller words the error.
std::optional<float> readTwips(std::string_view text) {
    float value = 0;
    const auto [end, error] = rules::fromChars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// The reverse of decode. It expects a code that is no surrogate and not above U+10FFFF, which
// expandEscapes tests first. U+20AC takes the three-byte branch and gives E2 82 AC.
void appendUtf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

}  // namespace

// Line breaks inside texts are escaped, so the object stays on one line, and its keys come in the
// fixed order of visitFields.
std::string toJson(const WindowState& state, const std::vector<std::string>& leftOut) {
    std::string out = "{";
    visitFields(state, [&](std::string_view key, auto write) {
        if (isPartOfValues(key) || (key == "box" && !state.open) ||
            std::find(leftOut.begin(), leftOut.end(), key) != leftOut.end()) {
            return;  // a working value is printed inside "values"; "box" only while one is open
        }
        // More than the opening brace means that a field has been written, so skipped fields leave
        // no stray comma.
        if (out.size() > 1) {
            out += ',';
        }
        appendJsonString(out, key);
        out += ':';
        write(out);
    });
    out += '}';
    return out;
}

// Knows the keys that toJson passes over as well: "box" gives null while none is open, and
// "values.gain" gives its number alone. nullopt means that there is no such key, which is not the
// same as the JSON null.
std::optional<std::string> fieldAsJson(const WindowState& state, std::string_view key) {
    std::optional<std::string> found;
    visitFields(state, [&](std::string_view name, auto write) {
        if (name == key) {
            found.emplace();
            write(*found);
        }
    });
    return found;
}

// One press more than there are characters is the most that is played; later ones would meet an
// already empty box again. A million on a text of 5 characters becomes 6. The count is widened to
// 64 bits before 1 is added, so the sum cannot wrap on a 32-bit build.
std::uint64_t backspacesThatCount(std::uint64_t times, std::size_t characters) {
    return std::min<std::uint64_t>(times, std::uint64_t{characters} + 1);
}

// One lead byte and up to three continuation bytes, without checking that they fit each other. The
// result is at least 1 even for an empty text, so callers make sure there is something left before
// they use it as a length.
std::size_t characterLength(std::string_view text) {
    std::size_t length = 1;
    while (length < text.size() && length < 4 && isContinuationByte(text[length])) {
        ++length;
    }
    return length;
}

// Counts code points, not what is seen as one letter: an e followed by a combining accent is two.
// That is also the unit one Backspace takes away.
std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (; !text.empty(); ++count) {
        text.remove_prefix(characterLength(text));
    }
    return count;
}

// "@U+41@" becomes A. The result is built apart and moved into line only at the end, so a false
// return leaves the line as it was.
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
        // Without a closing @ the range is empty, so from_chars fails on it and the text is kept.
        const char* last = end == std::string::npos ? first : line.data() + end;
        const auto [stop, error] = std::from_chars(first, last, code, 16);
        // An escape is one to six hex digits and nothing else between + and @; "@U+@" and a number
        // of seven digits stay as written.
        if (end == std::string::npos || error != std::errc{} || stop != last || last - first > 6) {
            // Only "@U+" itself is copied and passed, because the @ found as its end may open the
            // next escape: "@U+zz@U+41@" gives "@U+zzA".
            out.append(line, from, at + 3 - from);  // no escape: kept as written
            from = at + 3;
            continue;
        }
        // Well formed, but no character has this number. The line is refused here rather than kept
        // as written.
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        out.append(line, from, at - from);
        appendUtf8(out, code);
        from = end + 1;
    }
    out.append(line, from, std::string::npos);
    line = std::move(out);
    return true;
}

// ---- The commands over the user's primitive actions ------------------------------------

bool Commands::clickInto(Control box) {
    // The gate for the commands that start with a click in a box: false, with nothing done, once
    // the window has closed or while the box is disabled. Combo1 is let through before state.boxes
    // is indexed, as its text is held apart from those boxes. On success the click has gone to the
    // end of the text.
    const WindowState state = m_user.state();
    if (state.closed) {
        return false;
    }
    if (box != Control::Combo1 && !state.boxes[static_cast<std::size_t>(box)].enabled) {
        return false;
    }
    m_user.click(Spot{Spot::Kind::EndOfText, box});
    return true;
}

// Plays a shortcut as a hand does: Ctrl goes down first and comes up last, around the whole stroke
// of the other key. That key must carry kCtrl itself, since it is passed on unchanged.
void Commands::withCtrl(const KeyStroke& key) {
    const KeyStroke ctrl{Key::Ctrl, kCtrl, {}};
    m_user.press(ctrl);
    m_user.press(key);
    m_user.release(key);
    m_user.release(KeyStroke{Key::Ctrl, kNoModifier, {}});
}

void Commands::type(Control box, std::string_view text) {
    if (!clickInto(box)) {
        return;
    }
    // Each character gets a press and a release of its own, so whatever the window does on a key
    // release happens after each one and not once at the end.
    while (!text.empty()) {
        // A space is typed with the space bar, which a button takes for a press too.
        const std::string_view character = text.substr(0, characterLength(text));
        const KeyStroke key{character == " " ? Key::Space : Key::Character, kNoModifier,
                            std::string(character)};
        m_user.press(key);
        m_user.release(key);
        text.remove_prefix(key.text.size());
    }
}

void Commands::set(Control box, std::string_view text) {
    if (!clickInto(box)) {
        return;
    }
    // The triple click is there to select what the box holds, so that the paste takes its place;
    // paste below has none and adds at the end of the text.
    m_user.tripleClick(Spot{Spot::Kind::TopOfField, box});
    // Has to come before the shortcut that reads it. The clipboard keeps this text, so a later
    // "menu BOX Paste" without a text pastes it again.
    m_user.setClipboard(text);
    withCtrl(KeyStroke{Key::Character, kCtrl, "v"});
}

void Commands::paste(Control box, std::string_view text) {
    if (!clickInto(box)) {
        return;
    }
    m_user.setClipboard(text);
    withCtrl(KeyStroke{Key::Character, kCtrl, "v"});
}

void Commands::backspace(Control box, std::uint64_t times) {
    if (!clickInto(box)) {
        return;
    }
    // Read after the click, and the number of presses is fixed from this copy before the first of
    // them changes the text. With a count of 0 only the click is played.
    const WindowState state = m_user.state();
    const std::string& text =
        box == Control::Combo1 ? state.combo1 : state.boxes[static_cast<std::size_t>(box)].text;
    const KeyStroke key{Key::Backspace, kNoModifier, {}};
    for (std::uint64_t i = backspacesThatCount(times, characterCount(text)); i > 0; --i) {
        m_user.press(key);
        m_user.release(key);
    }
}

// Right inserts nothing, so the box sees a key go down and come up while its text stays the same.
void Commands::key(Control box) {
    if (clickInto(box)) {
        stroke(KeyStroke{Key::Right, kNoModifier, {}});
    }
}

// Two clicks, one to open the list and one on the entry. The number is not checked here; run takes
// it from the presets it searched.
void Commands::choose(std::size_t preset) {
    if (m_user.state().closed) {
        return;
    }
    m_user.click(Spot{Spot::Kind::ListArrow, Control::Combo1});
    m_user.click(Spot{Spot::Kind::ListEntry, Control::Combo1, preset});
}

void Commands::click(Control button) {
    if (!m_user.state().closed) {
        m_user.click(Spot{Spot::Kind::Button, button});
    }
}

void Commands::click(layout::MenuItem item, bool dismiss) {
    if (m_user.state().closed) {
        return;
    }
    // One number serves both the title in the menu bar and the item below it.
    const auto index = static_cast<std::size_t>(item);
    m_user.click(Spot{Spot::Kind::MenuTitle, Control::Text1, index});
    m_user.click(Spot{Spot::Kind::MenuItem, Control::Text1, index});
    // The state is asked again because the item has acted since. Return is sent only to an open
    // message box; with none it would go to the main window as a key of its own.
    if (dismiss && m_user.state().open) {
        // Return closes the box as it goes down; it comes up in the main window.
        stroke(KeyStroke{Key::Return, kNoModifier, {}});
    }
}

void Commands::stroke(const KeyStroke& key) {
    if (m_user.state().closed) {
        return;
    }
    // A shortcut needs Ctrl itself pressed around it, so it goes through withCtrl. Ctrl as the key
    // is left out of that, or it would be pressed inside its own stroke. Shift+Tab is played
    // plainly, with Shift as a modifier only.
    if ((key.modifiers & kCtrl) != 0 && key.key != Key::Ctrl) {
        withCtrl(key);
        return;
    }
    m_user.press(key);
    m_user.release(key);
}

void Commands::focus(Control box) {
    clickInto(box);
}

// No click goes first, so unlike arrow this does not put the focus into Combo1 before it turns the
// wheel.
void Commands::wheel(Way way) {
    if (!m_user.state().closed) {
        m_user.wheel(Spot{Spot::Kind::EndOfText, Control::Combo1}, way);
    }
}

void Commands::arrow(Way way) {
    if (clickInto(Control::Combo1)) {
        stroke(KeyStroke{way == Way::Up ? Key::Up : Key::Down, kNoModifier, {}});
    }
}

void Commands::enter(Control box) {
    if (clickInto(box)) {
        stroke(KeyStroke{Key::Return, kNoModifier, {}});
    }
}

void Commands::edit(Control box, EditAction action, std::optional<std::string_view> text) {
    // Makes the test of clickInto without its click, since a left click would drop the very
    // selection that Cut, Copy or Delete is to work on.
    const WindowState state = m_user.state();
    if (state.closed ||
        (box != Control::Combo1 && !state.boxes[static_cast<std::size_t>(box)].enabled)) {
        return;
    }
    // The clipboard is filled before the menu opens because Paste is offered only with text on it.
    // Without a text the clipboard is left alone.
    if (text) {
        m_user.setClipboard(*text);
    }
    // The right button moves the focus but leaves the cursor and the selection as they were.
    m_user.rightClick(Spot{Spot::Kind::EndOfText, box});
    m_user.click(Spot{Spot::Kind::ContextItem, box, static_cast<std::size_t>(action)});
}

// The text arrives in one piece and with no key press or release, which is what sets it apart from
// type.
void Commands::commit(Control box, std::string_view text) {
    if (clickInto(box)) {
        m_user.commit(text);
    }
}

// Tests the window and the box but clicks nowhere first: the drop carries its own spot.
void Commands::drop(Control box, std::string_view text) {
    const WindowState state = m_user.state();
    if (!state.closed &&
        (box == Control::Combo1 || state.boxes[static_cast<std::size_t>(box)].enabled)) {
        m_user.drop(Spot{Spot::Kind::EndOfText, box}, text);
    }
}

Directives readDirectives(std::string_view story) {
    Directives directives;
    bool first = true;
    while (!story.empty()) {
        const std::size_t end = story.find('\n');
        std::string_view line = story.substr(0, end);
        // Without a last line break, end is npos: the line above took all that was left, and the
        // story is emptied here so that the loop ends.
        story.remove_prefix(end == std::string_view::npos ? story.size() : end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        constexpr std::string_view kArgs = "# args: ";
        constexpr std::string_view kDiffers = "# real window differs in ";
        // Arguments count on the very first line only, even if that line is blank or something
        // else, whereas the other directive may stand on any line.
        if (first && line.substr(0, kArgs.size()) == kArgs) {
            for (std::string_view rest = line.substr(kArgs.size()); !rest.empty();) {
                const auto [word, after] = splitWord(rest);
                // Several spaces in a row split off empty words, which are not arguments.
                if (!word.empty()) {
                    directives.arguments.emplace_back(word);
                }
                rest = after;
            }
        } else if (line.substr(0, kDiffers.size()) == kDiffers) {
            std::string_view keys = line.substr(kDiffers.size());
            const std::size_t colon = keys.find(": ");
            keys = keys.substr(0, colon);
            // Accepts a list such as "Text1,values.c: reason". Without the colon and space, or
            // with anything but letters, digits, dots and commas before them, the line is an
            // ordinary comment and is ignored without an error.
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
        first = false;
    }
    return directives;
}

std::string readStory(std::istream& input) {
    std::string story;
    char buffer[1 << 16];
    // The last read usually fills only part of the buffer and fails, yet gcount still tells how
    // much it got. Of 70000 bytes the first read takes 65536 and the second, failing, 4464;
    // without the second half of the condition that tail would be lost.
    while (input.read(buffer, sizeof buffer) || input.gcount() > 0) {
        story.append(buffer, static_cast<std::size_t>(input.gcount()));
    }
    return story;
}

std::optional<ScreenTwips> readArguments(std::string_view program, int argc, char** argv,
                                         const Directives& story, std::ostream& errors) {
    // Skips the program's name, and the min keeps the range valid when argc is 0.
    std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
    // Arguments on the command line replace those of the story as a whole; the two are never
    // merged.
    if (arguments.empty()) {
        arguments.assign(story.arguments.begin(), story.arguments.end());
    }
    if (arguments.empty()) {
        return HeadlessPlatform::kDefaultScreen;
    }
    if (arguments.size() == 3 && arguments[0] == "--screen") {
        const auto width = readTwips(arguments[1]);
        const auto height = readTwips(arguments[2]);
        if (width && height) {
            return ScreenTwips{*width, *height};
        }
        errors << program << ": --screen wants two numbers of twips\n";
        return std::nullopt;
    }
    errors << "usage: " << program << " [--screen WIDTH HEIGHT] < scenario\n";
    return std::nullopt;
}

// Returns 0 when every line was played and every expectation held, 1 when some expectation failed,
// and 2 at the first malformed line, even after a failed expectation.
int play(std::string_view program, std::string_view story, std::ostream& output,
         std::ostream& errors, User& user, const PlayOptions& options) {
    Player player(output, user, options);
    int status = 0;
    // Blank lines and comments are counted too, so the number in an error is the line's place in
    // the story.
    for (int number = 1; !story.empty(); ++number) {
        const std::size_t end = story.find('\n');
        std::string line(story.substr(0, end));
        story.remove_prefix(end == std::string_view::npos ? story.size() : end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // Comes before the UTF-8 test, so a comment may hold any bytes. The # has to be the very
        // first character; after a space it would be read as a command.
        if (line.empty() || line.front() == '#') {
            continue;
        }
        try {
            if (!isValidUtf8(line)) {
                throw Malformed{"the line is not UTF-8 text"};
            }
            if (line.size() > options.longestLine) {
                throw Malformed{"the line is too long"};
            }
            // Repeats come before escapes, and the limit still holds afterwards, because an escape
            // of at least 5 bytes turns into a character that takes fewer.
            expandRepeats(line, options.longestLine);
            if (!expandEscapes(line)) {
                throw Malformed{"an escape names no character"};
            }
            std::string failure;
            if (!player.run(line, failure)) {
                // Flushed first so that, where both streams go to the same place, what earlier
                // lines printed stands before the error.
                output.flush();
                errors << program << ": line " << number << ": " << failure << '\n';
                status = 1;
            }
        } catch (const Malformed& malformed) {
            output.flush();
            errors << program << ": line " << number << ": " << malformed.reason << '\n';
            return 2;
        }
    }
    return status;
}

}  // namespace scenario
