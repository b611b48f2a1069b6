#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "window/calculator_form.h"
#include "window/window_platform.h"

// What the window shows, read back after the user's actions, and how `print` and `expect`
// write it: one line of JSON, its keys in a fixed order.
namespace scenario {

using window::Background;
using window::CalculatorForm;
using window::Control;
using window::Look;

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

// Appends `text` as a JSON string: quotes and backslashes escaped, control characters and
// those that show nothing as \u escapes, and U+FFFD for each byte that starts no valid UTF-8
// character; so that what a box holds can be read in the output.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace scenario
