/*
 * Reads a scenario, one command to a line, plays it on a User and writes the window's state as
 * JSON. play() prepares each line and hands it to Player::run, which parses the command and calls
 * the User. A line that cannot be understood throws Malformed, which play() catches to end the
 * run, while an expectation that does not hold is returned as a failure and the run goes on. The
 * state's keys are listed once, in visitFields, which serves both the full print and the lookup of
 * one key, so that both write a field the same way. The functions that cut and count characters
 * treat text as UTF-8 but accept broken bytes.
 */
#include "window/scenario.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <istream>
#include <ostream>
#include <system_error>

#include "rules/number_text.h"
#include "window/headless_platform.h"

namespace window::scenario {
namespace {

// Thrown for a line that cannot be played, at whatever depth of parsing it is found. An
// expectation that fails is no such case and does not throw.
struct Malformed {
    std::string reason;
};

bool isContinuationByte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// ---- JSON ------------------------------------------------------------------------------

// The length of the valid UTF-8 character at the start of `text`, or 0 for a byte that
// starts none (a stray continuation, an overlong form, a surrogate, beyond U+10FFFF).
std::size_t validCharacterLength(std::string_view text) {
    // Read as unsigned, since a plain char may be signed and 0xC2 would then compare as negative.
    // The text must not be empty, as byte 0 is read at once.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    // The gaps are deliberate: 80 to BF are continuation bytes, C0 and C1 could only begin
    // overlong forms, and F5 upwards would lie beyond U+10FFFF.
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF5 ? 4
                                                             : 0;
    // A character cut off by the end of the text is invalid too; this check also keeps the reads
    // below inside the text.
    if (length == 0 || length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
    }
    // After E0, a second byte below A0 would encode something under U+0800, which fits in two
    // bytes; after ED, one from A0 up would give the surrogates U+D800 to U+DFFF.
    if (length == 3 && ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) >= 0xA0))) {
        return 0;
    }
    // F0 90 begins U+10000, the first character that needs four bytes, and F4 8F ends at U+10FFFF,
    // the last there is.
    if (length == 4 && ((lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) >= 0x90))) {
        return 0;
    }
    return length;
}

// Takes exactly one character that validCharacterLength has accepted and checks nothing itself.
// For C3 A9, the lead gives 3 and the second byte 0x29, so 3 << 6 | 0x29 is 0xE9.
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
    // Room for the backslash, the u, four digits and the terminator, 7 bytes. Four digits are
    // enough because the characters passed here go no higher than U+FEFF; a higher limit in
    // isInvisible would need surrogate pairs.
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
            if (length == 0) {
                // Only the one bad byte is replaced and skipped, so a good character right after
                // it survives: C3 followed by "A" gives U+FFFD and then "A".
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
            // The whole character is consumed here, so the one-byte step at the end of the loop
            // must be skipped.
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
    // JSON has no literal for these, hence the quotes. An expect can still name them plainly,
    // since it also compares with its value written as a JSON string.
    if (std::isnan(value)) {
        out += "\"nan\"";
    } else if (std::isinf(value)) {
        out += value > 0 ? "\"inf\"" : "\"-inf\"";
    } else {
        char buffer[64];
        // The returned pointer marks the end of what was written, so the buffer needs no
        // terminator.
        out.append(buffer, rules::toChars(buffer, buffer + sizeof buffer, value).ptr);
    }
}

// The keys in order, each with the writer of its value.
template <typename Visit>
void visitFields(const WindowState& state, Visit visit) {
    // The writer keeps only a view of the text, so it must run while the state is alive. Both
    // visitors call it, if at all, before they return.
    const auto text = [](std::string_view value) {
        return [value](std::string& out) { appendJsonString(out, value); };
    };
    // Builds a writer for the list of boxes that pass a test, in the order of kTextBoxes; when
    // none passes, the list is [].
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
    visit("green", [&state](std::string& out) {
        // Reports the first green box only, or null.
        const auto green =
            std::find_if(state.boxes.begin(), state.boxes.end(),
                         [](const auto& box) { return box.background == Background::InputGreen; });
        if (green == state.boxes.end()) {
            out += "null";
        } else {
            // The position found in state.boxes is used as an index into kTextBoxes, while the
            // boxes are stored by their enum value, so kTextBoxes has to stay in enum order.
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
    // Each number again under a key of its own, so that an expect can test one without spelling
    // out the whole object; toJson leaves these out. The braced list needs all five values to have
    // the same type.
    for (const auto& [name, value] :
         {std::pair{"values.gain", values.gain}, std::pair{"values.c", values.c},
          std::pair{"values.t", values.t}, std::pair{"values.m", values.m},
          std::pair{"values.income", values.income}}) {
        // Copied under its own name because a structured binding cannot be captured directly
        // before C++20.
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

bool isPartOfValues(std::string_view key) {
    // A key shorter than the prefix is simply compared whole, so "values" itself does not match
    // and is printed.
    return key.substr(0, 7) == "values.";
}

// ---- Parsing ---------------------------------------------------------------------------

// Splits "WORD REST" at the first space; REST is empty when there is none.
std::pair<std::string_view, std::string_view> splitWord(std::string_view text) {
    // Only the first space separates. Any further ones belong to the rest, so "Text1  5" with two
    // spaces gives the text " 5", and texts with spaces can be typed.
    const std::size_t space = text.find(' ');
    if (space == std::string_view::npos) {
        return {text, {}};
    }
    return {text.substr(0, space), text.substr(space + 1)};
}

// Accepts the controls that hold editable text; a button's or label's name is malformed here, even
// though it names a control.
Control boxNamed(std::string_view name) {
    for (const Control box : {Control::Text1, Control::Text2, Control::Text3, Control::Combo1}) {
        if (controlName(box) == name) {
            return box;
        }
    }
    throw Malformed{"no box named \"" + std::string(name) + "\""};
}

Way wayNamed(std::string_view command, std::string_view rest) {
    // The way is all that follows the box, so "Combo1 up 2" is refused rather than read as "up".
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

std::uint64_t repeatCount(std::string_view text) {
    if (text.empty()) {
        return 1;
    }
    std::uint64_t count = 0;
    // Parsing into an unsigned type refuses a minus sign and reports a number too large for 64
    // bits; the check of the end refuses leftovers, as in "3x".
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (error != std::errc{} || end != text.data() + text.size()) {
        throw Malformed{"backspace wants a count of 0 or more"};
    }
    return count;
}

void takesNothingMore(std::string_view command, std::string_view line) {
    // Compares lengths instead of testing the rest for emptiness, so that a single trailing space
    // is refused as well.
    if (line.size() != command.size()) {
        throw Malformed{std::string(command) + " takes nothing after it"};
    }
}

// Turns one line at a time into a call on the User. It keeps nothing between lines, so what a
// command finds depends on the User alone; the stream and the User must outlive it.
class Player {
public:
    Player(std::ostream& output, User& user) : m_output(output), m_user(user) {}

    // Plays one line; false when an `expect` did not hold, with what was wanted and found
    // in `failure`.
    bool run(std::string_view line, std::string& failure) {
        const auto [command, rest] = splitWord(line);
        if (command == "print") {
            takesNothingMore(command, line);
            m_output << toJson(m_user.state()) << '\n';
        } else if (command == "expect") {
            return expect(rest, failure);
        } else if (command == "type" || command == "set" || command == "paste" ||
                   command == "backspace" || command == "key" || command == "enter" ||
                   command == "focus") {
            const auto [boxName, text] = splitWord(rest);
            const Control box = boxNamed(boxName);
            if (command == "type") {
                m_user.type(box, text);
            } else if (command == "set") {
                m_user.set(box, text);
            } else if (command == "paste") {
                m_user.paste(box, text);
            } else if (command == "backspace") {
                m_user.backspace(box, repeatCount(text));
            } else {
                // Equal lengths mean that the box's name was the entire rest, without even a
                // trailing space.
                if (rest.size() != boxName.size()) {
                    throw Malformed{std::string(command) + " takes only a box"};
                }
                if (command == "key") {
                    m_user.key(box);
                } else if (command == "enter") {
                    m_user.enter(box);
                } else {
                    m_user.focus(box);
                }
            }
        } else if (command == "choose") {
            const auto* preset =
                std::find(layout::kDeductionPresets.begin(), layout::kDeductionPresets.end(), rest);
            if (preset == layout::kDeductionPresets.end()) {
                throw Malformed{"\"" + std::string(rest) + "\" is not in the list"};
            }
            m_user.choose(*preset);
        } else if (command == "click") {
            click(rest);
        } else if (command == "wheel") {
            m_user.wheel(wayNamed(command, rest));
        } else if (command == "arrow") {
            m_user.arrow(wayNamed(command, rest));
        } else if (command == "tab") {
            takesNothingMore(command, line);
            m_user.tab();
        } else if (command == "close") {
            takesNothingMore(command, line);
            m_user.close();
        } else {
            throw Malformed{"unknown command \"" + std::string(command) + "\""};
        }
        return true;
    }

private:
    void click(std::string_view name) {
        // Buttons are tried before menu items, so a name shared by both would click the button.
        for (const Control button : {Control::Command1, Control::Command2, Control::Command3}) {
            if (controlName(button) == name) {
                m_user.click(button);
                return;
            }
        }
        for (const auto& item : layout::kMenuItems) {
            if (item.name == name) {
                m_user.click(item.item);
                return;
            }
        }
        throw Malformed{"nothing to click named \"" + std::string(name) + "\""};
    }

    // "expect KEY VALUE": the key's JSON is VALUE, or, for a text, the JSON string of VALUE.
    bool expect(std::string_view rest, std::string& failure) {
        const auto [key, value] = splitWord(rest);
        // Taken afresh for each expect, so it reflects every command played before it.
        const WindowState state = m_user.state();
        const auto shown = fieldAsJson(state, key);
        if (!shown) {
            throw Malformed{"expect: no key \"" + std::string(key) + "\""};
        }
        // Trying both forms spares the scenario its quotes: "expect closed true" matches the bare
        // JSON, while 12 for a box that holds 12 matches once quoted. An empty VALUE becomes ""
        // and matches an empty box.
        std::string asText;
        appendJsonString(asText, value);
        if (*shown == value || *shown == asText) {
            return true;
        }
        failure = "expect " + std::string(key) + ": wanted " + std::string(value) +
                  ", the window shows " + *shown;
        return false;
    }

    std::ostream& m_output;
    User& m_user;
};

std::optional<float> readTwips(std::string_view text) {
    float value = 0;
    const auto [end, error] = rules::fromChars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole argument and be finite, so "100px", "inf" and an empty
    // argument give nothing.
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// The caller must pass a valid code point; expandEscapes has already refused surrogates and values
// over 0x10FFFF. U+00E9 takes the two-byte branch: 0xC0 | 3 is C3 and 0x80 | 0x29 is A9.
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

std::string toJson(const WindowState& state) {
    std::string out = "{";
    visitFields(state, [&out](std::string_view key, auto write) {
        // Must come before the comma is added, or a skipped key would leave a stray one behind.
        if (isPartOfValues(key)) {
            return;  // printed inside "values"
        }
        // The opening brace is the one character there at the start, so the first key gets no
        // comma.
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

std::optional<std::string> fieldAsJson(const WindowState& state, std::string_view key) {
    std::optional<std::string> found;
    visitFields(state, [&](std::string_view name, auto write) {
        if (name == key) {
            // Makes an empty string for the writer to append to. For an unknown key this is never
            // reached and the result stays empty, which expect reports as a malformed line.
            found.emplace();
            write(*found);
        }
    });
    return found;
}

std::uint64_t backspacesThatCount(std::uint64_t times, std::size_t characters) {
    // One press more than there are characters, since a press on an emptied box still releases a
    // key. For 2 characters, 1000 presses become 3 and 1 stays 1, so a huge count cannot make the
    // run endless.
    return std::min<std::uint64_t>(times, std::uint64_t{characters} + 1);
}

std::size_t characterLength(std::string_view text) {
    // Starts at 1 whatever the first byte is, so a loop that removes this length always advances,
    // even over broken UTF-8. An empty text gives 1 as well, so callers test for that first.
    std::size_t length = 1;
    while (length < text.size() && length < 4 && isContinuationByte(text[length])) {
        ++length;
    }
    return length;
}

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    // Cuts with characterLength, so the count agrees with the steps in which text is typed: "aé"
    // is 3 bytes but 2 characters.
    for (; !text.empty(); ++count) {
        text.remove_prefix(characterLength(text));
    }
    return count;
}

// Replaces each "@U+HEX@" by the character it names, so "@U+41@" becomes "A". Returns false, with
// the line untouched, if the number is no character.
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
        // Without a closing @ the range is left empty, so the parse fails instead of reading on to
        // the end of the line.
        const char* last = end == std::string::npos ? first : line.data() + end;
        const auto [stop, error] = std::from_chars(first, last, code, 16);
        // One to six hexadecimal digits must fill the space between the marker and the closing @.
        if (end == std::string::npos || error != std::errc{} || stop != last || last - first > 6) {
            out.append(line, from, at + 3 - from);  // no escape: kept as written
            // Resumes just after the marker, not after the closing @, because that @ may open a
            // real escape: "@U+x@U+41@" becomes "@U+xA".
            from = at + 3;
            continue;
        }
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        out.append(line, from, at - from);
        appendUtf8(out, code);
        // The search goes on in the original line, so what an escape produced is not expanded
        // again: "@U+40@U+41@" yields the literal text "@U+41@".
        from = end + 1;
    }
    out.append(line, from, std::string::npos);
    line = std::move(out);
    return true;
}

std::optional<ScreenTwips> readArguments(std::string_view program, int argc, char** argv,
                                         std::ostream& errors) {
    // Without arguments the default screen is used. Any other form than --screen with two numbers
    // writes a message to errors and returns nothing.
    if (argc == 1) {
        return HeadlessPlatform::kDefaultScreen;
    }
    if (argc == 4 && std::string_view(argv[1]) == "--screen") {
        const auto width = readTwips(argv[2]);
        const auto height = readTwips(argv[3]);
        if (width && height) {
            return ScreenTwips{*width, *height};
        }
        errors << program << ": --screen wants two numbers of twips\n";
        return std::nullopt;
    }
    errors << "usage: " << program << " [--screen WIDTH HEIGHT] < scenario\n";
    return std::nullopt;
}

int play(std::string_view program, std::istream& input, std::ostream& output, std::ostream& errors,
         User& user) {
    Player player(output, user);
    // The exit status: 0 when every line held, 1 once an expectation has failed, even if later
    // ones hold, and 2 for a malformed line.
    int status = 0;
    std::string line;
    // Blank lines and comments are counted too, so the number in a message is the line's place in
    // the input.
    for (int number = 1; std::getline(input, line); ++number) {
        // Lines ended by CR LF keep their CR after getline. It has to go before the test for an
        // empty line and before the commands, which would take it as part of their text.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // Tested before the escapes are expanded, so a comment may contain anything, even an
        // escape that names no character.
        if (line.empty() || line.front() == '#') {
            continue;
        }
        try {
            if (!expandEscapes(line)) {
                throw Malformed{"an escape names no character"};
            }
            std::string failure;
            if (!player.run(line, failure)) {
                // Puts the states printed so far ahead of the message when both streams end up in
                // the same place.
                output.flush();
                errors << program << ": line " << number << ": " << failure << '\n';
                status = 1;
            }
        } catch (const Malformed& malformed) {
            output.flush();
            errors << program << ": line " << number << ": " << malformed.reason << '\n';
            // Stops at once, since the lines after it would be played on a window that missed a
            // step; this status also replaces a 1 from an earlier failure.
            return 2;
        }
    }
    return status;
}

}  // namespace window::scenario
