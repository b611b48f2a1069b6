// The calculator's module for the page: the window's logic on the page's elements. The
// page's script calls these for the events of the controls and the menus.
#include <emscripten/bind.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "web/web_platform.h"
#include "window/calculator_form.h"
#include "window/form_layout.h"

namespace {

struct Calculator {
    web::WebPlatform platform;
    window::CalculatorForm form{platform};
};

std::unique_ptr<Calculator> calculator;

// The control of that name, among those whose events the form may handle.
std::optional<window::Control> controlNamed(const std::string& name) {
    for (const auto& entry : window::layout::kControls) {
        if (window::controlName(entry.control) == name) {
            return entry.control;
        }
    }
    return std::nullopt;
}

// Builds the window in the page, runs Load and shows it with the focus in the green box.
void start() {
    if (calculator) {
        return;
    }
    calculator = std::make_unique<Calculator>();
    calculator->form.FormLoad();
    calculator->platform.show();
}

bool deliver(const std::string& name, window::Event event) {
    const auto control = controlNamed(name);
    if (!calculator || calculator->platform.closed() || !control) {
        return false;
    }
    return window::deliverEvent(calculator->form, *control, event);
}

// A key released in a control; true where a handler ran.
bool keyUp(const std::string& name) {
    return deliver(name, window::Event::KeyUp);
}

// A button pressed, or an entry chosen from Combo1's list.
bool click(const std::string& name) {
    return deliver(name, window::Event::Click);
}

// A menu item chosen, by the name the code gives it ("quit", "How", ...).
bool chooseMenuItem(const std::string& name) {
    if (!calculator || calculator->platform.closed()) {
        return false;
    }
    for (const auto& item : window::layout::kMenuItems) {
        if (item.name == name) {
            window::clickMenuItem(calculator->form, item.item);
            return true;
        }
    }
    return false;
}

// The frame's close box: the window closes as the menu's quit closes it, with no handler.
void closeWindow() {
    if (calculator) {
        calculator->platform.CloseWindow();
    }
}

// The form's working values, each as the 16 hexadecimal digits of its bits, so that a reader
// gets every double exactly, the sign of a zero included.
std::string workingValues() {
    if (!calculator) {
        return {};
    }
    const auto& values = calculator->form.values();
    std::string out;
    for (const double value : {values.gain, values.c, values.t, values.m, values.income}) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        constexpr char kDigits[] = "0123456789abcdef";
        if (!out.empty()) {
            out += ' ';
        }
        for (int shift = 60; shift >= 0; shift -= 4) {
            out += kDigits[(bits >> shift) & 0xF];
        }
    }
    return out;
}

}  // namespace

EMSCRIPTEN_BINDINGS(calculator) {
    emscripten::function("start", &start);
    emscripten::function("keyUp", &keyUp);
    emscripten::function("click", &click);
    emscripten::function("chooseMenuItem", &chooseMenuItem);
    emscripten::function("closeWindow", &closeWindow);
    emscripten::function("workingValues", &workingValues);
}
