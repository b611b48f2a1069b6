// Bytes as a sequence of user actions at the calculator window, played through CalculatorForm
// on the headless platform, twice. After every action: exactly one text box is green and it
// is the only enabled one; each other text box shows ZeroText, an amount in the pattern
// "#,000.00" or the out-of-range text; the form has not touched Combo1's text; once the window
// has closed, nothing changes any more. The second run must match the first bit for bit.
//
// The actions, one a letter followed by its arguments (other bytes are skipped):
//   t BOX TEXT\n    type TEXT a character at a time      p BOX TEXT\n   paste TEXT
//   r BOX N TEXT\n  paste TEXT repeated 16 × N times     b BOX N        Backspace N % 16 times
//   k BOX           a key release that changes no text   c N            choose list entry N % 3
//   C N             click Command1..3 ('1' to '3')       m N            menu item N % 4
//   P BOX TEXT\n    paste TEXT at the end of the text    T              Tab
//   f BOX           a mouse click into BOX               e BOX          Return in BOX
//   w N             the wheel over Combo1, up if N even  a N            an arrow key in Combo1
//   x               the frame's close command
// BOX is a byte: '1', '2', '3' for Text1..3, '0' for Combo1 (the byte modulo 4). For the
// menu, '0' is quit, '1' How, '2' about, '3' download. A missing last "\n" ends the text.

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/shown_amount.h"
#include "rules/amount.h"
#include "scenario/commands.h"
#include "scenario/headless_platform.h"
#include "scenario/headless_user.h"
#include "window/calculator_form.h"
#include "window/form_layout.h"

namespace {

using scenario::Way;
using window::Background;
using window::Control;
using window::layout::MenuItem;

enum class Kind {
    Type,
    Paste,
    PasteAtEnd,
    Backspace,
    Key,
    Choose,
    Click,
    Menu,
    Tab,
    Focus,
    Wheel,
    Arrow,
    Enter,
    Close
};

struct Action {
    Kind kind;
    Control control = Control::Text1;
    std::string text;
    int count = 0;
    MenuItem item = MenuItem::How;
};

class Reader {
public:
    explicit Reader(std::string_view bytes) : m_bytes(bytes) {}
    bool done() const { return m_bytes.empty(); }
    unsigned char byte() {
        if (m_bytes.empty()) {
            return 0;
        }
        const auto value = static_cast<unsigned char>(m_bytes.front());
        m_bytes.remove_prefix(1);
        return value;
    }
    std::string_view line() {
        const std::size_t end = m_bytes.find('\n');
        const std::string_view text = m_bytes.substr(0, end);
        m_bytes.remove_prefix(end == std::string_view::npos ? m_bytes.size() : end + 1);
        return text;
    }

private:
    std::string_view m_bytes;
};

Control boxOf(unsigned char byte) {
    constexpr Control kBoxes[] = {Control::Combo1, Control::Text1, Control::Text2, Control::Text3};
    return kBoxes[byte % 4];
}

std::vector<Action> decode(std::string_view bytes) {
    std::vector<Action> actions;
    Reader in(bytes);
    while (!in.done()) {
        switch (in.byte()) {
            case 't': {
                const Control box = boxOf(in.byte());
                actions.push_back({Kind::Type, box, std::string(in.line())});
                break;
            }
            case 'p': {
                const Control box = boxOf(in.byte());
                actions.push_back({Kind::Paste, box, std::string(in.line())});
                break;
            }
            case 'r': {
                const Control box = boxOf(in.byte());
                const int times = 16 * in.byte();
                const std::string_view unit = in.line().substr(0, 16);
                std::string text;
                text.reserve(unit.size() * static_cast<std::size_t>(times));
                for (int i = 0; i < times; ++i) {
                    text += unit;
                }
                actions.push_back({Kind::Paste, box, std::move(text)});
                break;
            }
            case 'b': {
                const Control box = boxOf(in.byte());
                actions.push_back({Kind::Backspace, box, {}, in.byte() % 16});
                break;
            }
            case 'k': actions.push_back({Kind::Key, boxOf(in.byte()), {}}); break;
            case 'c': actions.push_back({Kind::Choose, Control::Combo1, {}, in.byte() % 3}); break;
            case 'C': {
                constexpr Control kButtons[] = {Control::Command1, Control::Command2,
                                                Control::Command3};
                actions.push_back({Kind::Click, kButtons[(in.byte() + 2) % 3], {}});
                break;
            }
            case 'm': {
                constexpr MenuItem kItems[] = {MenuItem::Quit, MenuItem::How, MenuItem::About,
                                               MenuItem::Download};
                actions.push_back({Kind::Menu, Control::Text1, {}, 0, kItems[in.byte() % 4]});
                break;
            }
            case 'P': {
                const Control box = boxOf(in.byte());
                actions.push_back({Kind::PasteAtEnd, box, std::string(in.line())});
                break;
            }
            case 'T': actions.push_back({Kind::Tab, Control::Text1, {}}); break;
            case 'f': actions.push_back({Kind::Focus, boxOf(in.byte()), {}}); break;
            case 'e': actions.push_back({Kind::Enter, boxOf(in.byte()), {}}); break;
            case 'w': actions.push_back({Kind::Wheel, Control::Combo1, {}, in.byte() % 2}); break;
            case 'a': actions.push_back({Kind::Arrow, Control::Combo1, {}, in.byte() % 2}); break;
            case 'x': actions.push_back({Kind::Close, Control::Text1, {}}); break;
            default: break;
        }
    }
    return actions;
}

// Everything the window and the form hold, folded into one number (FNV-1a over the bytes).
class StateHash {
public:
    void add(std::string_view bytes) {
        for (const char byte : bytes) {
            m_value = (m_value ^ static_cast<unsigned char>(byte)) * 0x100000001b3u;
        }
        addNumber(bytes.size());
    }
    void addNumber(std::uint64_t number) {
        for (int i = 0; i < 8; ++i) {
            m_value = (m_value ^ ((number >> (8 * i)) & 0xff)) * 0x100000001b3u;
        }
    }
    std::uint64_t value() const { return m_value; }

private:
    std::uint64_t m_value = 0xcbf29ce484222325u;
};

constexpr Control kAllControls[] = {Control::Text1,    Control::Text2,    Control::Text3,
                                    Control::Combo1,   Control::Label2,   Control::Label3,
                                    Control::Command1, Control::Command2, Control::Command3};

std::uint64_t hashOf(const scenario::HeadlessPlatform& platform,
                     const window::CalculatorForm& form) {
    StateHash hash;
    for (const Control control : kAllControls) {
        const auto& state = platform.state(control);
        hash.add(state.text);
        hash.addNumber(static_cast<std::uint64_t>(state.background));
        hash.addNumber(state.enabled);
        hash.addNumber(static_cast<std::uint64_t>(state.look));
    }
    hash.addNumber(static_cast<std::uint64_t>(platform.focus()));
    for (const std::string& message : platform.messages()) {
        hash.add(message);
    }
    hash.addNumber(platform.closed());
    if (const auto placed = platform.placed()) {
        hash.addNumber(std::bit_cast<std::uint32_t>(placed->left));
        hash.addNumber(std::bit_cast<std::uint32_t>(placed->top));
    }
    const auto& values = form.values();
    for (const double value : {values.gain, values.c, values.t, values.m, values.income}) {
        hash.addNumber(std::bit_cast<std::uint64_t>(value));
    }
    return hash.value();
}

[[noreturn]] void fail(std::size_t action, const char* what,
                       const scenario::HeadlessPlatform& platform) {
    std::fprintf(stderr, "after action %zu: %s\n", action + 1, what);
    for (const window::TextBox box : window::layout::kTextBoxes) {
        const auto& state = platform.state(box);
        std::fprintf(stderr, "  %.*s \"%.200s\"%s%s\n",
                     static_cast<int>(window::controlName(box).size()),
                     window::controlName(box).data(), state.text.c_str(),
                     state.background == Background::InputGreen ? " green" : "",
                     state.enabled ? " enabled" : "");
    }
    std::fprintf(stderr, "  Combo1 \"%.200s\"\n", platform.state(Control::Combo1).text.c_str());
    std::abort();
}

bool isResultText(const std::string& text) {
    return text == rules::ZeroText || text == rules::kOutOfRangeText ||
           fuzz::followsAmountPattern(text);
}

void checkBoxes(std::size_t action, const scenario::HeadlessPlatform& platform) {
    int green = 0;
    for (const window::TextBox box : window::layout::kTextBoxes) {
        const auto& state = platform.state(box);
        const bool isGreen = state.background == Background::InputGreen;
        green += isGreen;
        if (isGreen != state.enabled) {
            fail(action, "a box is green but disabled, or enabled but not green", platform);
        }
        if (!isGreen && !isResultText(state.text)) {
            fail(action, "a result box shows neither ZeroText, an amount nor out-of-range",
                 platform);
        }
    }
    if (green != 1) {
        fail(action, "not exactly one box is green", platform);
    }
}

void play(scenario::Commands& user, const Action& action) {
    switch (action.kind) {
        case Kind::Type: user.type(action.control, action.text); break;
        case Kind::Paste: user.set(action.control, action.text); break;
        case Kind::Backspace: user.backspace(action.control, action.count); break;
        case Kind::Key: user.key(action.control); break;
        case Kind::Choose: user.choose(static_cast<std::size_t>(action.count)); break;
        case Kind::Click: user.click(action.control); break;
        case Kind::Menu: user.click(action.item, true); break;
        case Kind::PasteAtEnd: user.paste(action.control, action.text); break;
        case Kind::Tab: user.stroke({scenario::Key::Tab, scenario::kNoModifier, {}}); break;
        case Kind::Focus: user.focus(action.control); break;
        case Kind::Enter: user.enter(action.control); break;
        case Kind::Wheel: user.wheel(action.count == 0 ? Way::Up : Way::Down); break;
        case Kind::Arrow: user.arrow(action.count == 0 ? Way::Up : Way::Down); break;
        case Kind::Close: user.user().closeFrame(scenario::Frame::Main); break;
    }
}

bool writesCombo1(const Action& action) {
    return action.kind == Kind::Choose || action.kind == Kind::Wheel ||
           action.kind == Kind::Arrow ||
           (action.control == Control::Combo1 &&
            (action.kind == Kind::Type || action.kind == Kind::Paste ||
             action.kind == Kind::PasteAtEnd || action.kind == Kind::Backspace));
}

// Plays the actions on a new window and returns the state's hash after each of them.
std::vector<std::uint64_t> run(const std::vector<Action>& actions, bool check) {
    scenario::HeadlessPlatform platform;
    window::CalculatorForm form(platform);
    scenario::HeadlessUser headless(platform, form);
    scenario::Commands user(headless);
    form.FormLoad();
    std::vector<std::uint64_t> hashes;
    hashes.reserve(actions.size());
    std::uint64_t before = hashOf(platform, form);
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const bool wasClosed = platform.closed();
        const std::string combo = platform.state(Control::Combo1).text;
        play(user, actions[i]);
        const std::uint64_t after = hashOf(platform, form);
        if (check) {
            checkBoxes(i, platform);
            if (wasClosed && after != before) {
                fail(i, "an action changed the window after it closed", platform);
            }
            if (!writesCombo1(actions[i]) && platform.state(Control::Combo1).text != combo) {
                fail(i, "Combo1's text changed though the user did not edit it", platform);
            }
        }
        hashes.push_back(after);
        before = after;
    }
    return hashes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<Action> actions =
        decode(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::vector<std::uint64_t> first = run(actions, true);
    const std::vector<std::uint64_t> second = run(actions, false);
    for (std::size_t i = 0; i < first.size(); ++i) {
        if (first[i] != second[i]) {
            std::fprintf(stderr, "after action %zu: the second run differs from the first\n",
                         i + 1);
            std::abort();
        }
    }
    return 0;
}
