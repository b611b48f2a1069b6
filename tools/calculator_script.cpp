// calculator-script [--screen WIDTH HEIGHT]
//
// Reads a scenario from standard input and plays it on the calculator window with no
// toolkit, as a user at the real window would, one command a line:
//
//   type BOX TEXT       click into BOX, type TEXT a character at a time (a key release each)
//   set BOX TEXT        click into BOX, paste TEXT over its whole text (one key release)
//   backspace BOX [N]   click into BOX, press Backspace N times (default 1)
//   key BOX             click into BOX, release a key that changes no text
//   choose ITEM         choose ITEM from Combo1's list with the mouse
//   click NAME          Command1..3, or the menu items quit, How, about, download
//   print               the window's state as one line of JSON
//
// BOX is Text1, Text2, Text3 or Combo1; TEXT is the rest of the line after the space that
// follows BOX. A click into a disabled box does nothing, and neither does the rest of its
// command. Blank lines and lines starting with "#" are skipped; a trailing carriage return
// is dropped. The screen is WIDTH × HEIGHT twips (default 28800 × 16200). A malformed line
// stops the run with its line number on standard error and exit status 2.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "window/calculator_form.h"
#include "window/form_layout.h"
#include "window/headless_platform.h"
#include "window/headless_user.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

using window::Background;
using window::Control;
using window::HeadlessPlatform;

struct Malformed {
    std::string reason;
};

std::optional<Control> boxNamed(std::string_view name) {
    for (const Control box : {Control::Text1, Control::Text2, Control::Text3, Control::Combo1}) {
        if (window::controlName(box) == name) {
            return box;
        }
    }
    return std::nullopt;
}

// Splits "WORD REST" at the first space; REST is empty when there is none.
std::pair<std::string_view, std::string_view> splitWord(std::string_view text) {
    const std::size_t space = text.find(' ');
    if (space == std::string_view::npos) {
        return {text, {}};
    }
    return {text.substr(0, space), text.substr(space + 1)};
}

// ---- JSON output -----------------------------------------------------------------------

// Appends one UTF-8 character as it stands, or U+FFFD for a byte that starts no valid one.
std::size_t appendUtf8Character(std::string& out, std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = lead < 0x80                   ? 1
                         : lead >= 0xC2 && lead < 0xE0 ? 2
                         : lead >= 0xE0 && lead < 0xF0 ? 3
                         : lead >= 0xF0 && lead < 0xF5 ? 4
                                                       : 0;
    bool valid = length != 0 && length <= text.size();
    for (std::size_t i = 1; valid && i < length; ++i) {
        valid = (byte(i) & 0xC0) == 0x80;
    }
    if (valid && length == 3) {  // no overlong forms, no surrogates
        valid = !(lead == 0xE0 && byte(1) < 0xA0) && !(lead == 0xED && byte(1) >= 0xA0);
    }
    if (valid && length == 4) {
        valid = !(lead == 0xF0 && byte(1) < 0x90) && !(lead == 0xF4 && byte(1) >= 0x90);
    }
    if (!valid) {
        out += "\xEF\xBF\xBD";
        return 1;
    }
    out.append(text.substr(0, length));
    return length;
}

void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    while (!text.empty()) {
        const char ch = text.front();
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (static_cast<unsigned char>(ch) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(ch));
            out += escape;
        } else if (static_cast<unsigned char>(ch) >= 0x80) {
            text.remove_prefix(appendUtf8Character(out, text));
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
    if (std::isnan(value)) {
        out += "\"nan\"";
    } else if (std::isinf(value)) {
        out += value > 0 ? "\"inf\"" : "\"-inf\"";
    } else {
        char buffer[64];
        out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
    }
}

std::string stateAsJson(const HeadlessPlatform& platform, const window::CalculatorForm& form) {
    std::string out = "{";
    const auto key = [&](std::string_view name) {
        if (out.size() > 1) {
            out += ',';
        }
        appendJsonString(out, name);
        out += ':';
    };
    for (const Control control :
         {Control::Text1, Control::Text2, Control::Text3, Control::Combo1, Control::Label2}) {
        key(window::controlName(control));
        appendJsonString(out, platform.state(control).text);
    }
    key("green");
    const auto* green = std::find_if(
        window::layout::kTextBoxes.begin(), window::layout::kTextBoxes.end(),
        [&](Control box) { return platform.GetBackground(box) == Background::InputGreen; });
    if (green == window::layout::kTextBoxes.end()) {
        out += "null";
    } else {
        appendJsonString(out, window::controlName(*green));
    }
    const auto boxesWhere = [&](std::string_view name, auto holds) {
        key(name);
        out += '[';
        bool first = true;
        for (const Control box : window::layout::kTextBoxes) {
            if (holds(platform.state(box))) {
                if (!first) {
                    out += ',';
                }
                appendJsonString(out, window::controlName(box));
                first = false;
            }
        }
        out += ']';
    };
    boxesWhere("enabled", [](const auto& state) { return state.enabled; });
    boxesWhere("flat", [](const auto& state) { return state.look == window::Look::Flat; });
    key("focus");
    appendJsonString(out, window::controlName(platform.focus()));
    key("messages");
    out += '[';
    for (std::size_t i = 0; i < platform.messages().size(); ++i) {
        if (i != 0) {
            out += ',';
        }
        appendJsonString(out, platform.messages()[i]);
    }
    out += ']';
    key("closed");
    out += platform.closed() ? "true" : "false";
    key("values");
    const auto& values = form.values();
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
    key("placed");
    if (const auto placed = platform.placed()) {
        out += "{\"left\":";
        appendJsonNumber(out, placed->left);
        out += ",\"top\":";
        appendJsonNumber(out, placed->top);
        out += '}';
    } else {
        out += "null";
    }
    out += '}';
    return out;
}

// ---- Commands --------------------------------------------------------------------------

class Scenario {
public:
    explicit Scenario(window::ScreenTwips screen)
        : m_platform(screen), m_form(m_platform), m_user(m_platform, m_form) {
        m_form.FormLoad();
    }

    void run(std::string_view line) {
        const auto [command, rest] = splitWord(line);
        if (command == "print") {
            if (!rest.empty() || line.size() != command.size()) {
                throw Malformed{"print takes nothing after it"};
            }
            std::cout << stateAsJson(m_platform, m_form) << '\n';
            return;
        }
        if (command == "type" || command == "set" || command == "backspace" || command == "key") {
            const auto [boxName, text] = splitWord(rest);
            const auto box = boxNamed(boxName);
            if (!box) {
                throw Malformed{"no box named \"" + std::string(boxName) + "\""};
            }
            if (command == "type") {
                m_user.type(*box, text);
            } else if (command == "set") {
                m_user.paste(*box, text);
            } else if (command == "backspace") {
                m_user.backspace(*box, repeatCount(text));
            } else {
                if (!text.empty() || rest.size() != boxName.size()) {
                    throw Malformed{"key takes only a box"};
                }
                m_user.pressKeyWithoutText(*box);
            }
            return;
        }
        if (command == "choose") {
            for (const std::string_view preset : window::layout::kDeductionPresets) {
                if (rest == preset) {
                    m_user.choose(preset);
                    return;
                }
            }
            throw Malformed{"\"" + std::string(rest) + "\" is not in the list"};
        }
        if (command == "click") {
            click(rest);
            return;
        }
        throw Malformed{"unknown command \"" + std::string(command) + "\""};
    }

private:
    static int repeatCount(std::string_view text) {
        if (text.empty()) {
            return 1;
        }
        int count = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
        if (error != std::errc{} || end != text.data() + text.size() || count < 0) {
            throw Malformed{"backspace wants a count of 0 or more"};
        }
        return count;
    }

    void click(std::string_view name) {
        for (const Control button : {Control::Command1, Control::Command2, Control::Command3}) {
            if (window::controlName(button) == name) {
                m_user.click(button);
                return;
            }
        }
        for (const auto& item : window::layout::kMenuItems) {
            if (item.name == name) {
                m_user.click(item.item);
                return;
            }
        }
        throw Malformed{"nothing to click named \"" + std::string(name) + "\""};
    }

    HeadlessPlatform m_platform;
    window::CalculatorForm m_form;
    window::HeadlessUser m_user;
};

std::optional<float> readTwips(std::string_view text) {
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // Scenarios and their output are UTF-8 text with "\n" line ends on every system: in text
    // mode Windows would write "\r\n" and stop reading at a pasted Ctrl+Z.
    for (FILE* stream : {stdin, stdout, stderr}) {
        _setmode(_fileno(stream), _O_BINARY);
    }
#endif
    window::ScreenTwips screen = HeadlessPlatform::kDefaultScreen;
    if (argc == 4 && std::string_view(argv[1]) == "--screen") {
        const auto width = readTwips(argv[2]);
        const auto height = readTwips(argv[3]);
        if (!width || !height) {
            std::cerr << "calculator-script: --screen wants two numbers of twips\n";
            return 2;
        }
        screen = {*width, *height};
    } else if (argc != 1) {
        std::cerr << "usage: calculator-script [--screen WIDTH HEIGHT] < scenario\n";
        return 2;
    }

    Scenario scenario(screen);
    std::string line;
    for (int number = 1; std::getline(std::cin, line); ++number) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        try {
            scenario.run(line);
        } catch (const Malformed& malformed) {
            std::cout.flush();
            std::cerr << "calculator-script: line " << number << ": " << malformed.reason << '\n';
            return 2;
        }
    }
    return 0;
}
