#include "web/player/browser_user.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>

extern char** environ;

namespace web_player {

using window::Control;
namespace layout = window::layout;
namespace scenario = window::scenario;

namespace {

// ---- Texts on the wire: hexadecimal UTF-8, so that no text needs escaping -------------------

std::string toHex(std::string_view text) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() * 2);
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        out += kDigits[byte >> 4];
        out += kDigits[byte & 0xF];
    }
    return out;
}

std::string fromHex(std::string_view hex) {
    std::string out;
    if (hex == "-") {
        return out;
    }
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        unsigned value = 0;
        std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
        out += static_cast<char>(value);
    }
    return out;
}

// A JSON string of ASCII text: the key names and selectors that the player itself writes.
std::string quoted(std::string_view ascii) {
    std::string out = "\"";
    for (const char ch : ascii) {
        if (ch == '"' || ch == '\\') {
            out += '\\';
        }
        out += ch;
    }
    return out + "\"";
}

std::string number(double value) {
    char buffer[32];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

double readDouble(std::string_view text) {
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// A double from the 16 hexadecimal digits of its bits.
double fromBits(std::string_view hex) {
    std::uint64_t bits = 0;
    std::from_chars(hex.data(), hex.data() + hex.size(), bits, 16);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A control character typed inserts nothing on the desktop: a key goes down and up with no
// text, as for a key that writes nothing.
bool insertsNothing(std::string_view character) {
    const auto lead = static_cast<unsigned char>(character.front());
    const bool c1 =
        character.size() == 2 && lead == 0xC2 && static_cast<unsigned char>(character[1]) < 0xA0;
    return lead < 0x20 || lead == 0x7F || c1;
}

// The modifier bits of the DevTools protocol's key and mouse events.
constexpr int kControl = 2;

// The control's field on the page: the element the user types into.
std::string fieldSelector(Control box) {
    return box == Control::Combo1 ? "#Combo1-field" : "#" + std::string(window::controlName(box));
}

}  // namespace

// ---- The driver ------------------------------------------------------------------------------

Driver::Driver(const Launch& launch) {
    int toChild[2];
    int fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) {
        m_error = "cannot make the pipes to the driver";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    const std::string width = std::to_string(launch.width);
    const std::string height = std::to_string(launch.height);
    // A fixed argument vector, no shell.
    std::vector<std::string> arguments{launch.node,     launch.script, launch.site,
                                       launch.chromium, width,         height};
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const int spawned =
        posix_spawn(&m_child, launch.node.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(toChild[0]);
    close(fromChild[1]);
    if (spawned != 0) {
        close(toChild[1]);
        close(fromChild[0]);
        m_child = -1;
        m_error = "cannot start " + launch.node + ": " + std::strerror(spawned);
        return;
    }
    m_toDriver = fdopen(toChild[1], "w");
    m_fromDriver = fdopen(fromChild[0], "r");
    const std::string first = readLine();
    m_ready = first == "ready";
    if (!m_ready) {
        m_error = first.empty() ? "the driver ended before the page was up" : first;
    }
}

Driver::~Driver() {
    if (m_toDriver != nullptr) {
        std::fclose(m_toDriver);  // the end of the requests: the driver closes the browser
    }
    if (m_fromDriver != nullptr) {
        std::fclose(m_fromDriver);
    }
    if (m_child > 0) {
        int status = 0;
        waitpid(m_child, &status, 0);
    }
}

std::string Driver::readLine() {
    std::string line;
    if (m_fromDriver == nullptr) {
        return line;
    }
    char buffer[65536];
    while (std::fgets(buffer, sizeof buffer, m_fromDriver) != nullptr) {
        line += buffer;
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            return line;
        }
    }
    return line;
}

std::string Driver::request(std::string_view json) {
    if (!m_ready) {
        return "error the page is not up";
    }
    std::fwrite(json.data(), 1, json.size(), m_toDriver);
    std::fputc('\n', m_toDriver);
    std::fflush(m_toDriver);
    std::string answer = readLine();
    if (answer.empty()) {
        answer = "error the driver ended";
    }
    if (answer.rfind("error", 0) == 0) {
        m_ready = false;
        m_error = answer.substr(std::min<std::size_t>(answer.size(), 6));
    }
    return answer;
}

// ---- Reading the page ------------------------------------------------------------------------

PageState BrowserUser::read() {
    PageState page;
    std::istringstream words(m_driver.request(R"({"op":"state"})"));
    std::string word;
    words >> word;  // "state"
    words >> word;
    page.closed = word != "open";
    auto& state = page.window;
    if (!page.closed) {
        for (auto& box : state.boxes) {
            std::string text;
            std::string green;
            std::string enabled;
            std::string flat;
            words >> text >> green >> enabled >> flat;
            box.text = fromHex(text);
            box.background = green == "1" ? window::Background::InputGreen
                                          : window::Background::WindowBackground;
            box.enabled = enabled == "1";
            box.look = flat == "1" ? window::Look::Flat : window::Look::ThreeD;
        }
        std::string combo;
        std::string label;
        std::string focus;
        words >> combo >> label >> focus;
        state.combo1 = fromHex(combo);
        state.label2 = fromHex(label);
        for (const auto& control : layout::kControls) {
            if (window::controlName(control.control) == focus) {
                state.focus = control.control;
            }
        }
        std::string left;
        std::string top;
        std::string frameLeft;
        std::string frameTop;
        words >> left >> top >> frameLeft >> frameTop;
        page.frameLeftPixels = static_cast<float>(readDouble(frameLeft));
        page.frameTopPixels = static_cast<float>(readDouble(frameTop));
        if (left != "-" && top != "-") {
            const auto askedLeft = static_cast<float>(readDouble(left));
            const auto askedTop = static_cast<float>(readDouble(top));
            // The frame stands on whole pixels; where its place is the one Load asked for, on
            // that grid, the twips asked for are shown, and otherwise the place it has.
            const bool asked = std::lround(askedLeft / 15) == std::lround(page.frameLeftPixels) &&
                               std::lround(askedTop / 15) == std::lround(page.frameTopPixels);
            state.placed = asked ? scenario::WindowState::Place{askedLeft, askedTop}
                                 : scenario::WindowState::Place{page.frameLeftPixels * 15,
                                                                page.frameTopPixels * 15};
        }
        std::string open;
        std::string message;
        words >> open >> message;
        page.messageOpen = open == "1";
        page.messageText = fromHex(message);
    }
    std::string value;
    for (double* working : {&state.values.gain, &state.values.c, &state.values.t, &state.values.m,
                            &state.values.income}) {
        if (words >> value) {
            *working = fromBits(value);
        }
    }
    return page;
}

bool BrowserUser::closed() {
    if (!m_driver.ready() || m_closed) {
        return true;
    }
    state();  // also what the window shows, kept for when it is gone
    return m_closed;
}

scenario::WindowState BrowserUser::state() {
    if (!m_driver.ready()) {
        return m_last;
    }
    PageState page = read();
    if (!m_driver.ready()) {
        return m_last;  // the browser failed: the run ends with its error
    }
    if (page.closed) {
        // The window is gone from the page: what it showed last, and the form's values.
        m_closed = true;
        m_last.values = page.window.values;
    } else {
        m_last = page.window;
    }
    m_last.closed = m_closed;
    m_last.messages = m_messages;
    return m_last;
}

// ---- Input primitives ------------------------------------------------------------------------

BrowserUser::Rect BrowserUser::rect(std::string_view selector) {
    std::istringstream words(
        m_driver.request(R"({"op":"rect","selector":)" + quoted(selector) + "}"));
    std::string word;
    Rect found{};
    words >> word;
    if (word == "rect") {
        std::string left;
        std::string top;
        std::string right;
        std::string bottom;
        words >> left >> top >> right >> bottom;
        found = {readDouble(left), readDouble(top), readDouble(right), readDouble(bottom)};
    }
    return found;
}

void BrowserUser::press(const Key& key, int modifiers, std::string_view text) {
    m_driver.request(R"({"op":"keyDown","keyHex":)" + quoted(toHex(key.key)) + R"(,"code":)" +
                     quoted(key.code) + R"(,"keyCode":)" + std::to_string(key.keyCode) +
                     R"(,"modifiers":)" + std::to_string(modifiers) + R"(,"hex":)" +
                     quoted(toHex(text)) + "}");
}

void BrowserUser::release(const Key& key, int modifiers) {
    m_driver.request(R"({"op":"keyUp","keyHex":)" + quoted(toHex(key.key)) + R"(,"code":)" +
                     quoted(key.code) + R"(,"keyCode":)" + std::to_string(key.keyCode) +
                     R"(,"modifiers":)" + std::to_string(modifiers) + "}");
}

void BrowserUser::typeKey(const Key& key) {
    press(key);
    release(key);
}

void BrowserUser::insertText(std::string_view text) {
    m_driver.request(R"({"op":"insertText","hex":)" + quoted(toHex(text)) + "}");
}

void BrowserUser::mouse(bool down, Point at, int clickCount) {
    m_driver.request(std::string(R"({"op":"mouse","type":)") +
                     (down ? "\"press\"" : "\"release\"") + R"(,"x":)" + number(at.x) + R"(,"y":)" +
                     number(at.y) + R"(,"clickCount":)" + std::to_string(clickCount) + "}");
}

void BrowserUser::clickAt(Point at) {
    mouse(true, at);
    mouse(false, at);
}

bool BrowserUser::clickInto(Control box) {
    if (closed()) {
        return false;
    }
    if (box != Control::Combo1 && !m_last.boxes[static_cast<std::size_t>(box)].enabled) {
        return false;
    }
    // Text boxes are right-aligned and Combo1's field left-aligned; a click just inside the
    // right edge of either, near the bottom, lands after the last character.
    const Rect field = rect(fieldSelector(box));
    clickAt({field.right - 3, field.bottom - 3});
    return true;
}

// ---- The user's actions ----------------------------------------------------------------------

namespace {
constexpr std::string_view kNoKey = "Unidentified";
}

void BrowserUser::type(Control box, std::string_view text) {
    if (!clickInto(box)) {
        return;
    }
    while (!text.empty()) {
        const std::string_view character = text.substr(0, scenario::characterLength(text));
        if (insertsNothing(character)) {
            typeKey({kNoKey, "", 0});
        } else {
            // The key of the character: its text goes in as the key goes down.
            const bool ascii = character.size() == 1;
            const int keyCode = ascii && std::isalnum(static_cast<unsigned char>(character[0]))
                                    ? std::toupper(static_cast<unsigned char>(character[0]))
                                    : 0;
            press({character, "", keyCode}, 0, character);
            release({character, "", keyCode});
        }
        text.remove_prefix(character.size());
    }
}

void BrowserUser::pasteWithCtrlV(std::string_view text) {
    // Ctrl and V go down; the text comes in as the paste puts it in; V and Ctrl come up.
    const Key control{"Control", "ControlLeft", 17};
    const Key v{"v", "KeyV", 86};
    press(control, kControl);
    press(v, kControl);
    insertText(text);
    release(v, kControl);
    release(control);
}

void BrowserUser::set(Control box, std::string_view text) {
    if (!clickInto(box)) {
        return;
    }
    // A triple click selects the whole text; it is made near the top edge, away from where the
    // other clicks land.
    const Rect field = rect(fieldSelector(box));
    const Point nearTheTop{field.right - 3, field.top + 3};
    for (int count = 1; count <= 3; ++count) {
        mouse(true, nearTheTop, count);
        mouse(false, nearTheTop, count);
    }
    pasteWithCtrlV(text);
}

void BrowserUser::paste(Control box, std::string_view text) {
    if (clickInto(box)) {
        pasteWithCtrlV(text);
    }
}

void BrowserUser::backspace(Control box, std::uint64_t times) {
    if (!clickInto(box)) {
        return;
    }
    const std::string shown =
        box == Control::Combo1 ? m_last.combo1 : m_last.boxes[static_cast<std::size_t>(box)].text;
    const std::uint64_t presses =
        scenario::backspacesThatCount(times, scenario::characterCount(shown));
    for (std::uint64_t i = 0; i < presses && m_driver.ready(); ++i) {
        typeKey({"Backspace", "Backspace", 8});
    }
}

void BrowserUser::key(Control box) {
    if (clickInto(box)) {
        typeKey({"ArrowRight", "ArrowRight", 39});  // at the end of the text already
    }
}

void BrowserUser::choose(std::string_view preset) {
    if (closed()) {
        return;
    }
    // A press on the arrow opens the list and gives Combo1 the focus; then the entry is
    // clicked.
    clickAt(rect("#Combo1 .combo-arrow").centre());
    std::size_t index = 0;
    while (index < layout::kDeductionPresets.size() && layout::kDeductionPresets[index] != preset) {
        ++index;
    }
    clickAt(rect("#Combo1-list > li:nth-child(" + std::to_string(index + 1) + ")").centre());
}

void BrowserUser::click(Control button) {
    if (closed()) {
        return;
    }
    clickAt(rect("#" + std::string(window::controlName(button))).centre());
}

void BrowserUser::click(layout::MenuItem item) {
    if (closed()) {
        return;
    }
    for (const auto& entry : layout::kMenuItems) {
        if (entry.item != item) {
            continue;
        }
        // The menu's title opens it, the item chooses; a message box is read and dismissed
        // with its OK button, as soon as it is up.
        clickAt(rect("#menu-" + std::string(entry.menu.name)).centre());
        clickAt(rect("#" + std::string(entry.name)).centre());
        const PageState page = read();
        if (!page.closed && page.messageOpen) {
            m_messages.push_back(page.messageText);
            clickAt(rect("#message-ok").centre());
        }
        return;
    }
}

void BrowserUser::tab() {
    if (closed()) {
        return;
    }
    typeKey({"Tab", "Tab", 9});
}

void BrowserUser::focus(Control box) {
    clickInto(box);
}

void BrowserUser::wheel(scenario::Way way) {
    if (closed()) {
        return;
    }
    const Point at = rect("#Combo1-field").centre();
    m_driver.request(R"({"op":"wheel","x":)" + number(at.x) + R"(,"y":)" + number(at.y) +
                     R"(,"deltaY":)" + (way == scenario::Way::Up ? "-120" : "120") + "}");
}

void BrowserUser::arrow(scenario::Way way) {
    if (clickInto(Control::Combo1)) {
        typeKey(way == scenario::Way::Up ? Key{"ArrowUp", "ArrowUp", 38}
                                         : Key{"ArrowDown", "ArrowDown", 40});
    }
}

void BrowserUser::enter(Control box) {
    if (!clickInto(box)) {
        return;
    }
    const Key enter{"Enter", "Enter", 13};
    press(enter, 0, "\r");
    release(enter);
}

void BrowserUser::close() {
    if (closed()) {
        return;
    }
    clickAt(rect("#close").centre());
}

}  // namespace web_player
