/*
 * Turns a WindowState into JSON text by walking one ordered list of keys, each paired with a
 * function that appends its value to a string. Both toJson, which joins the keys into an object,
 * and fieldAsJson, which picks out a single one, go through that list in visitFields, so a key
 * reads the same in both. The state is only read, and output grows by appending. Strings pass
 * through appendJsonString, which relies on the UTF-8 helpers of scenario/text.h to check and
 * decode characters.
 */
#include "scenario/state_json.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "rules/number_text.h"
#include "scenario/text.h"
#include "window/form_layout.h"

namespace scenario {

namespace layout = window::layout;
using window::controlName;
using window::TextBox;
namespace {

// Characters that show nothing: they are written as escapes, so that what a box holds can
// be read in the output. DEL and the C1 controls, the direction marks and embeddings, the
// zero-width characters, the line and paragraph separators and the byte-order mark.
bool isInvisible(char32_t ch) {
    // No range here goes above U+FFFF, which lets appendEscape write each of these characters with
    // a single four-digit escape.
    return (ch >= 0x7F && ch <= 0x9F) || (ch >= 0x200B && ch <= 0x200F) ||
           (ch >= 0x2028 && ch <= 0x202E) || (ch >= 0x2060 && ch <= 0x2064) ||
           (ch >= 0x2066 && ch <= 0x206F) || ch == 0xFEFF;
}

void appendEscape(std::string& out, char32_t ch) {
    // Backslash, u, four hex digits and the terminating zero take seven bytes. A character above
    // U+FFFF would need a surrogate pair in JSON, so it must not be passed here.
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(ch));
    out += escape;
}

// The shortest text that reads back as the same number; strings for what JSON lacks.
template <typename Number>
void appendJsonNumber(std::string& out, Number value) {
    // JSON has no literal for these values, so they are written as quoted strings and the output
    // stays parseable.
    if (std::isnan(value)) {
        out += "\"nan\"";
    } else if (std::isinf(value)) {
        out += value > 0 ? "\"inf\"" : "\"-inf\"";
    } else {
        char buffer[64];
        // The returned pointer marks the end of the digits and is used as the end of the range, so
        // the buffer needs no terminating zero.
        out.append(buffer, rules::toChars(buffer, buffer + sizeof buffer, value).ptr);
    }
}

// ---- The writers of the keys' values ---------------------------------------------------

void appendStringOrNull(std::string& out, const std::optional<std::string_view>& text) {
    // Null means that there is no text; a text that is present but empty is written as "" instead.
    if (text) {
        appendJsonString(out, *text);
    } else {
        out += "null";
    }
}

void appendStrings(std::string& out, const std::vector<std::string>& texts) {
    out += '[';
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i != 0) {
            out += ',';
        }
        appendJsonString(out, texts[i]);
    }
    out += ']';
}

// The names of the text boxes whose state `holds`, in the boxes' order.
template <typename Holds>
void appendBoxesWhere(std::string& out, const WindowState& state, Holds holds) {
    // An empty selection still gives a list, written as [].
    std::vector<std::string> names;
    for (const TextBox box : layout::kTextBoxes) {
        if (holds(state.boxes[static_cast<std::size_t>(box)])) {
            names.emplace_back(controlName(box));
        }
    }
    appendStrings(out, names);
}

// The first box on the green of an input, or null.
void appendGreen(std::string& out, const WindowState& state) {
    // The position found in state.boxes is used as an index into kTextBoxes, while other functions
    // index state.boxes by the enumerator's value. Both agree only while kTextBoxes lists the
    // boxes in the order of their values, counted from 0.
    const auto green = std::find_if(state.boxes.begin(), state.boxes.end(), [](const auto& box) {
        return box.background == Background::InputGreen;
    });
    appendStringOrNull(
        out, green == state.boxes.end()
                 ? std::nullopt
                 : std::optional(controlName(layout::kTextBoxes[green - state.boxes.begin()])));
}

// These member names appear again in visitFields with the prefix "values.", so a new working value
// has to be added in both places.
void appendValues(std::string& out, const CalculatorForm::WorkingValues& values) {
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
}

void appendPlace(std::string& out, const std::optional<WindowState::Place>& placed) {
    if (placed) {
        out += "{\"left\":";
        appendJsonNumber(out, placed->left);
        out += ",\"top\":";
        appendJsonNumber(out, placed->top);
        out += '}';
    } else {
        out += "null";
    }
}

// The keys in order, each with the writer of its value.
template <typename Visit>
void visitFields(const WindowState& state, Visit visit) {
    // The writer holds only a view of the text, so it must run while the state is alive; toJson
    // and fieldAsJson call it at once, inside the visit. Each key's writer can have its own type,
    // which is why a visitor takes it as auto.
    const auto text = [](std::string_view value) {
        return [value](std::string& out) { appendJsonString(out, value); };
    };
    for (const TextBox box : layout::kTextBoxes) {
        visit(controlName(box), text(state.boxes[static_cast<std::size_t>(box)].text));
    }
    visit("Combo1", text(state.combo1));
    visit("Label2", text(state.label2));
    visit("green", [&state](std::string& out) { appendGreen(out, state); });
    visit("enabled", [&state](std::string& out) {
        appendBoxesWhere(out, state, [](const WindowState::Box& box) { return box.enabled; });
    });
    visit("flat", [&state](std::string& out) {
        appendBoxesWhere(out, state,
                         [](const WindowState::Box& box) { return box.look == Look::Flat; });
    });
    visit("focus", [&state](std::string& out) {
        appendStringOrNull(out,
                           state.focus ? std::optional(controlName(*state.focus)) : std::nullopt);
    });
    visit("messages", [&state](std::string& out) { appendStrings(out, state.messages); });
    visit("box", [&state](std::string& out) { appendStringOrNull(out, state.open); });
    visit("closed", [&state](std::string& out) { out += state.closed ? "true" : "false"; });
    const auto& values = state.values;
    visit("values", [&values](std::string& out) { appendValues(out, values); });
    // The braced list needs one common pair type, so the five working values must all have the
    // same type.
    for (const auto& [name, value] :
         {std::pair{"values.gain", values.gain}, std::pair{"values.c", values.c},
          std::pair{"values.t", values.t}, std::pair{"values.m", values.m},
          std::pair{"values.income", values.income}}) {
        // The init-capture makes a copy under the same name, because C++17 does not let a lambda
        // capture a structured binding directly.
        visit(name, [value = value](std::string& out) { appendJsonNumber(out, value); });
    }
    visit("placed", [&state](std::string& out) { appendPlace(out, state.placed); });
}

bool isPartOfValues(std::string_view key) {
    // The dot matters: "values" itself is shorter than seven characters, compares unequal, and so
    // remains a key of the printed object.
    return key.substr(0, 7) == "values.";
}

}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    // One-byte characters fall through to the removal at the bottom of the loop; the multi-byte
    // branch removes its own bytes and continues.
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
                // These bytes are U+FFFD in UTF-8. Just one input byte is dropped, so reading
                // resumes at the very next one: E2 82 41 gives two replacement characters and then
                // A.
                out += "\xEF\xBF\xBD";
                text.remove_prefix(1);
                continue;
            }
            const std::string_view character = text.substr(0, length);
            if (isInvisible(decodeCharacter(character))) {
                appendEscape(out, decodeCharacter(character));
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

std::string toJson(const WindowState& state, const std::vector<std::string>& leftOut) {
    std::string out = "{";
    visitFields(state, [&](std::string_view key, auto write) {
        // Naming "values.gain" in leftOut changes nothing, since the whole "values" object is
        // still written; only leaving out "values" removes it.
        if (isPartOfValues(key) || (key == "box" && !state.open) ||
            std::find(leftOut.begin(), leftOut.end(), key) != leftOut.end()) {
            return;  // a working value is printed inside "values"; "box" only while one is open
        }
        // The text starts as a lone brace, so a size above 1 means that a key has been written.
        // Skipped keys therefore leave no stray comma.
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

// Unlike toJson, this applies no filter: "values.gain" can be asked for, and "box" gives the text
// null while no message box is open. An empty optional means that the key itself is unknown.
std::optional<std::string> fieldAsJson(const WindowState& state, std::string_view key) {
    std::optional<std::string> found;
    visitFields(state, [&](std::string_view name, auto write) {
        if (name == key) {
            // The writer appends, so it needs an empty string to start from.
            found.emplace();
            write(*found);
        }
    });
    return found;
}

}  // namespace scenario
