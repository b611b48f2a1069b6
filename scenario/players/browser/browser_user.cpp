#include "scenario/players/browser/browser_user.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>

extern char** environ;

namespace web_player {

using window::Control;
namespace layout = window::layout;
using scenario::Key;
using scenario::KeyStroke;
using scenario::Spot;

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

// A control character typed inserts nothing on the desktop: its key goes down and up with
// no text, as a key that writes nothing.
bool insertsNothing(std::string_view character) {
    const auto lead = static_cast<unsigned char>(character.front());
    const bool c1 =
        character.size() == 2 && lead == 0xC2 && static_cast<unsigned char>(character[1]) < 0xA0;
    return lead < 0x20 || lead == 0x7F || c1;
}

// The modifier bits of the DevTools protocol's key and mouse events.
constexpr int kControl = 2;
constexpr int kShift = 8;
constexpr int kAlt = 1;

// A key as the browser names it: its key value, its place on the keyboard, its Windows key
// code, and the text it types as it goes down.
struct BrowserKey {
    std::string key;
    std::string code;
    int keyCode = 0;
    std::string text;
};

BrowserKey browserKey(const KeyStroke& stroke) {
    switch (stroke.key) {
        case Key::Character: {
            const std::string& character = stroke.text;
            if (character.empty() || insertsNothing(character)) {
                return {"Unidentified", "", 0, ""};
            }
            const bool ctrl = (stroke.modifiers & scenario::kCtrl) != 0;
            if (character.size() == 1) {
                const char ch = character[0];
                if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) {
                    const char upper = ch >= 'a' ? static_cast<char>(ch - 32) : ch;
                    // With Ctrl held a letter is a shortcut, and types nothing.
                    return {character, std::string("Key") + upper, upper, ctrl ? "" : character};
                }
                if (ch >= '0' && ch <= '9') {
                    return {character, std::string("Digit") + ch, ch, ctrl ? "" : character};
                }
            }
            return {character, "", 0, ctrl ? "" : character};
        }
        case Key::Return: return {"Enter", "Enter", 13, "\r"};
        case Key::Escape: return {"Escape", "Escape", 27, ""};
        case Key::Space: return {" ", "Space", 32, " "};
        case Key::Tab: return {"Tab", "Tab", 9, ""};
        case Key::Backspace: return {"Backspace", "Backspace", 8, ""};
        case Key::Delete: return {"Delete", "Delete", 46, ""};
        case Key::Home: return {"Home", "Home", 36, ""};
        case Key::End: return {"End", "End", 35, ""};
        case Key::Left: return {"ArrowLeft", "ArrowLeft", 37, ""};
        case Key::Right: return {"ArrowRight", "ArrowRight", 39, ""};
        case Key::Up: return {"ArrowUp", "ArrowUp", 38, ""};
        case Key::Down: return {"ArrowDown", "ArrowDown", 40, ""};
        case Key::PageUp: return {"PageUp", "PageUp", 33, ""};
        case Key::PageDown: return {"PageDown", "PageDown", 34, ""};
        case Key::Ctrl: return {"Control", "ControlLeft", 17, ""};
        case Key::F10: return {"F10", "F10", 121, ""};
        case Key::Alt: return {"Alt", "AltLeft", 18, ""};
    }
    return {"Unidentified", "", 0, ""};
}

// The control's field on the page: the element the user types into.
std::string fieldSelector(Control box) {
    return box == Control::Combo1 ? "#Combo1-field" : "#" + std::string(window::controlName(box));
}

// A field's height in the window's own CSS pixels, before the page scales the window.
// How far a finger on Combo1's field keeps from its arrow, in the window's CSS pixels: the
// browser gives a touch within about this much of a target to it.
constexpr double kFingerClearance = 12;

// The least distance from a field's edge at which a click is sure to land in the field, in
// the viewport's CSS pixels: in a window drawn small, the browser hits its controls on whole
// pixels, and a point a pixel inside the field's edge may reach the control beside it (a
// click meant for the end of Combo1's text would open its list).
constexpr double kLeastInset = 2;

double fieldHeight(Control box) {
    for (const auto& entry : layout::kControls) {
        if (entry.control == box) {
            return entry.height / 15.0;
        }
    }
    return 1;
}

// The spot as a story's reader knows it, for a message.
std::string describe(const Spot& spot) {
    const std::string control(window::controlName(spot.control));
    const auto menuItem = [&]() -> std::string {
        return spot.index < layout::kMenuItems.size()
                   ? std::string(layout::kMenuItems[spot.index].caption)
                   : "item " + std::to_string(spot.index);
    };
    switch (spot.kind) {
        case Spot::Kind::EndOfText: return "the end of " + control + "'s text";
        case Spot::Kind::TopOfField: return "the top of " + control + "'s field";
        case Spot::Kind::Button: {
            for (const auto& entry : layout::kControls) {
                if (entry.control == spot.control) {
                    return control + " (" + std::string(entry.text) + ")";
                }
            }
            return control;
        }
        case Spot::Kind::ListArrow: return "Combo1's arrow";
        case Spot::Kind::ListEntry:
            return "entry " + std::to_string(spot.index + 1) + " of Combo1's list";
        case Spot::Kind::MenuTitle:
            return spot.index < layout::kMenuItems.size()
                       ? "the menu " + std::string(layout::kMenuItems[spot.index].menu.caption)
                       : "a menu";
        case Spot::Kind::MenuItem: return "the menu item " + menuItem();
        case Spot::Kind::ContextItem:
            return "entry " + std::to_string(spot.index + 1) + " of the field's menu";
        case Spot::Kind::MessageOk: return "the message box's OK";
    }
    return "a spot";
}

}  // namespace

// ---- The driver ------------------------------------------------------------------------------

// A run on a browser that story_host.mjs keeps for many stories, where WAGE_TAX_BROWSER_HOST
// names its socket: the driver's arguments as JSON on the first line (the site's folder in
// hexadecimal UTF-8), then the same requests and answers as with a driver of the story's own.
bool Driver::connectToHost(const Launch& launch, const std::string& socketPath) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof address.sun_path) {
        m_error = "the browser host's socket path is too long: " + socketPath;
        return false;
    }
    std::memcpy(address.sun_path, socketPath.data(), socketPath.size());
    const int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connection < 0 ||
        connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        m_error = "cannot reach the browser host at " + socketPath + ": " + std::strerror(errno);
        if (connection >= 0) {
            close(connection);
        }
        return false;
    }
    const int writing = fcntl(connection, F_DUPFD_CLOEXEC, 0);
    m_fromDriver = fdopen(connection, "r");
    m_toDriver = writing < 0 ? nullptr : fdopen(writing, "w");
    if (m_fromDriver == nullptr || m_toDriver == nullptr) {
        m_error = "cannot read and write the browser host's socket";
        return false;
    }
    const std::string arguments = R"({"siteHex":")" + toHex(launch.site) + R"(","width":)" +
                                  std::to_string(launch.width) + R"(,"height":)" +
                                  std::to_string(launch.height) + R"(,"phone":)" +
                                  (launch.phone ? "true" : "false") + "}\n";
    std::fwrite(arguments.data(), 1, arguments.size(), m_toDriver);
    std::fflush(m_toDriver);
    return true;
}

Driver::Driver(const Launch& launch) {
    if (const char* host = std::getenv("WAGE_TAX_BROWSER_HOST"); host != nullptr && *host) {
        if (connectToHost(launch, host)) {
            const std::string first = readLine();
            m_ready = first == "ready";
            if (!m_ready) {
                m_error =
                    first.empty() ? "the browser host ended the run before the page was up" : first;
            }
        }
        return;
    }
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
    std::vector<std::string> arguments{launch.node,
                                       launch.script,
                                       launch.site,
                                       launch.chromium,
                                       width,
                                       height,
                                       launch.phone ? "phone" : "desktop"};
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
    // A text as the page sent it, or as it was in the last state read where it sent "=".
    std::size_t textIndex = 0;
    const auto readText = [this, &textIndex](const std::string& sent) {
        std::string& last = m_readTexts[textIndex++];
        if (sent != "=") {
            last = fromHex(sent);
        }
        return last;
    };
    if (!page.closed) {
        for (auto& box : state.boxes) {
            std::string text;
            std::string green;
            std::string enabled;
            std::string flat;
            words >> text >> green >> enabled >> flat;
            box.text = readText(text);
            box.background = green == "1" ? window::Background::InputGreen
                                          : window::Background::WindowBackground;
            box.enabled = enabled == "1";
            box.look = flat == "1" ? window::Look::Flat : window::Look::ThreeD;
        }
        std::string combo;
        std::string label;
        std::string focus;
        words >> combo >> label >> focus;
        state.combo1 = readText(combo);
        state.label2 = readText(label);
        for (const auto& control : layout::kControls) {
            if (window::controlName(control.control) == focus) {
                state.focus = control.control;
            }
        }
        std::string left;
        std::string top;
        words >> left >> top;
        if (left != "-" && top != "-") {
            state.placed = scenario::WindowState::Place{static_cast<float>(readDouble(left)),
                                                        static_cast<float>(readDouble(top))};
        }
        std::string open;
        std::string message;
        words >> open >> message;
        std::string shownMessage = readText(message);  // read when closed too, to keep the order
        if (open == "1") {
            state.open = std::move(shownMessage);
        }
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
    if (!m_driver.ready() || m_closed || m_missed) {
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
        m_last.open.reset();
    } else {
        m_last = page.window;
    }
    m_last.closed = m_closed;
    m_last.messages = m_messages;
    return m_last;
}

// ---- Input -----------------------------------------------------------------------------------

void BrowserUser::input(const std::string& json) {
    if (m_driver.ready() && !m_closed) {
        std::istringstream words(m_driver.request(json));
        std::string ok;
        std::string shown;
        std::string text;
        words >> ok >> shown >> text;
        if (ok == "ok" && shown != "-" && !shown.empty() && shown != m_noted) {
            m_noted = shown;
            m_messages.push_back(fromHex(text));
        }
    }
}

BrowserUser::Rect BrowserUser::rect(std::string_view selector) {
    std::istringstream words(
        m_driver.request(R"({"op":"rect","selector":)" + quoted(selector) + "}"));
    std::string word;
    Rect found;
    words >> word;
    if (word == "rect") {
        std::string left;
        std::string top;
        std::string right;
        std::string bottom;
        std::string shown;
        std::string width;
        std::string height;
        words >> left >> top >> right >> bottom >> shown >> width >> height;
        found = {readDouble(left), readDouble(top),   readDouble(right), readDouble(bottom),
                 shown == "1",     readDouble(width), readDouble(height)};
    }
    return found;
}

std::optional<BrowserUser::Point> BrowserUser::pointOf(const Spot& spot, std::string_view action,
                                                       bool finger) {
    // Said as the other players say it, where they can miss too.
    const auto missed = [&](const std::string& why) {
        m_missed = "the " + std::string(action) + " reaches nothing: " + why;
        return std::nullopt;
    };
    const auto notDrawn = [&]() -> std::string {
        switch (spot.kind) {
            case Spot::Kind::ListEntry: return "Combo1's list is not open";
            case Spot::Kind::MenuItem: return "the item's menu is not open";
            case Spot::Kind::ContextItem: return "no context menu is open";
            case Spot::Kind::MessageOk: return "no message box is open";
            default: return describe(spot) + " is not drawn";
        }
    };
    Rect at;
    switch (spot.kind) {
        case Spot::Kind::EndOfText:
        case Spot::Kind::TopOfField: {
            // Text boxes are right-aligned and Combo1's field left-aligned; a click just
            // inside the right edge of either, near the bottom, lands after the last
            // character; near the top, away from it, a click starts a new series. The
            // page may show the window scaled down: 3 px of the window is what is drawn.
            at = rect(fieldSelector(spot.control));
            if (!at.shown) {
                return missed(notDrawn());
            }
            const double pixel = (at.bottom - at.top) / fieldHeight(spot.control);
            const double inset = std::max(3 * pixel, kLeastInset);
            // A finger is no point: the browser gives a touch near a small target beside it
            // (Combo1's arrow, right of its field) to that target. A finger on Combo1's field
            // stays this far from the arrow; the field's text runs from the left, so the end
            // of a short text is still left of it.
            const double across =
                finger && spot.control == Control::Combo1 ? kFingerClearance * pixel : inset;
            const Point point{at.right - across, spot.kind == Spot::Kind::EndOfText
                                                     ? at.bottom - inset
                                                     : at.top + inset};
            if (!at.inView(point)) {
                return missed(describe(spot) + " is outside the page's viewport");
            }
            return point;
        }
        case Spot::Kind::Button:
            at = rect("#" + std::string(window::controlName(spot.control)));
            break;
        case Spot::Kind::ListArrow: at = rect("#Combo1 .combo-arrow"); break;
        case Spot::Kind::ListEntry:
            at = rect("#Combo1-list > li:nth-child(" + std::to_string(spot.index + 1) + ")");
            break;
        case Spot::Kind::MenuTitle:
            if (spot.index >= layout::kMenuItems.size()) {
                return missed("there is no such item");
            }
            at = rect("#menu-" + std::string(layout::kMenuItems[spot.index].menu.name));
            break;
        case Spot::Kind::MenuItem:
            if (spot.index >= layout::kMenuItems.size()) {
                return missed("there is no such item");
            }
            at = rect("#" + std::string(layout::kMenuItems[spot.index].name));
            break;
        case Spot::Kind::ContextItem: {
            constexpr std::string_view kActions[] = {"Undo",  "Redo",   "Cut",      "Copy",
                                                     "Paste", "Delete", "SelectAll"};
            if (spot.index >= std::size(kActions)) {
                return missed("there is no such entry");
            }
            at = rect("#context-" + std::string(kActions[spot.index]));
            break;
        }
        case Spot::Kind::MessageOk: at = rect("#message-ok"); break;
    }
    if (!at.shown) {
        // A click on an entry of a list or a menu that is not open, or on the OK of a message
        // box that is not there, is one no person could make: the story stops there, as on
        // every player.
        const bool popupSpot =
            spot.kind == Spot::Kind::ListEntry || spot.kind == Spot::Kind::MenuItem ||
            spot.kind == Spot::Kind::ContextItem || spot.kind == Spot::Kind::MessageOk;
        const bool aClick = action == "click" || action == "triple click" || action == "tap";
        if (popupSpot && aClick) {
            throw scenario::Unreachable{spot};
        }
        return missed(notDrawn());
    }
    if (!at.inView(at.centre())) {
        return missed("the middle of " + describe(spot) + " is outside the page's viewport");
    }
    return at.centre();
}

void BrowserUser::key(bool down, const KeyStroke& stroke) {
    const BrowserKey key = browserKey(stroke);
    int modifiers = 0;
    if ((stroke.modifiers & scenario::kCtrl) != 0 && !(stroke.key == Key::Ctrl && !down)) {
        modifiers |= kControl;
    }
    if ((stroke.modifiers & scenario::kShift) != 0) {
        modifiers |= kShift;
    }
    if (stroke.key == Key::Alt && down) {
        modifiers |= kAlt;
    }
    std::string json = std::string(R"({"op":)") + (down ? "\"keyDown\"" : "\"keyUp\"") +
                       R"(,"keyHex":)" + quoted(toHex(key.key)) + R"(,"code":)" + quoted(key.code) +
                       R"(,"keyCode":)" + std::to_string(key.keyCode) + R"(,"modifiers":)" +
                       std::to_string(modifiers);
    if (down) {
        json += R"(,"hex":)" + quoted(toHex(key.text));
    }
    input(json + "}");
}

void BrowserUser::press(const KeyStroke& stroke) {
    if (!closed()) {
        key(true, stroke);
        if (stroke.key == Key::Character && stroke.text == "a" &&
            (stroke.modifiers & scenario::kCtrl) != 0) {
            noteWholeTextSelected();  // Ctrl+A selects from the keyboard
        }
    }
}

void BrowserUser::noteWholeTextSelected() {
    const scenario::WindowState shown = state();
    if (!shown.focus || shown.open) {
        return;
    }
    const window::Control focus = *shown.focus;
    const bool field = focus == window::Control::Text1 || focus == window::Control::Text2 ||
                       focus == window::Control::Text3 || focus == window::Control::Combo1;
    if (!field) {
        return;
    }
    const std::string& text = focus == window::Control::Combo1
                                  ? shown.combo1
                                  : shown.boxes[static_cast<std::size_t>(focus)].text;
    if (!text.empty()) {
        m_selected = text;
    }
}

void BrowserUser::release(const KeyStroke& stroke) {
    if (!closed()) {
        key(false, stroke);
    }
}

void BrowserUser::commit(std::string_view text) {
    // An input method that commits nothing tells the page nothing; the browser would take an
    // empty composition for one that replaces the selection.
    if (!closed() && !text.empty()) {
        input(R"({"op":"insertText","hex":)" + quoted(toHex(text)) + "}");
    }
}

void BrowserUser::mouse(std::string_view type, Point at, std::string_view button, int clickCount,
                        bool held) {
    input(R"({"op":"mouse","type":)" + quoted(type) + R"(,"x":)" + number(at.x) + R"(,"y":)" +
          number(at.y) + R"(,"button":)" + quoted(button) + R"(,"clickCount":)" +
          std::to_string(clickCount) + R"(,"held":)" + (held ? "true" : "false") + "}");
}

void BrowserUser::clicks(Point at, std::string_view button, int count) {
    mouse("move", at, button);
    for (int click = 1; click <= count; ++click) {
        mouse("press", at, button, click);
        mouse("release", at, button, click);
    }
}

bool BrowserUser::cursorAtTheEnd(Control box) {
    std::istringstream words(
        m_driver.request(R"({"op":"caret","selector":)" + quoted(fieldSelector(box)) + "}"));
    std::string word;
    std::string start;
    std::string end;
    std::string length;
    std::string focused;
    words >> word >> start >> end >> length >> focused;
    return word != "caret" || focused != "1" || (start == length && end == length);
}

void BrowserUser::clickAtTheEnd(Control box, Point first) {
    // Where the text runs right to left (a right-to-left mark in it, say), its end is not
    // drawn at the right edge: the user looks for it along the field and clicks again.
    const Rect field = rect(fieldSelector(box));
    constexpr int kSpots = 24;
    for (int spot = 0; spot <= kSpots && !cursorAtTheEnd(box); ++spot) {
        clicks({field.left + 3 + (field.right - field.left - 6) * spot / kSpots, first.y}, "left",
               1);
    }
    if (!cursorAtTheEnd(box)) {
        // A text longer than the field, scrolled away from its end: the user drags from the
        // field far past its right edge, which brings the end into view, and clicks there.
        mouse("press", first, "left");
        mouse("move", {field.right + 2000, first.y}, "left", 1, true);
        mouse("release", {field.right + 2000, first.y}, "left");
        clicks(first, "left", 1);
    }
    if (!cursorAtTheEnd(box)) {
        // A text that runs right to left inside one that runs left to right (in an isolate,
        // say) ends in its middle, where the spots along the field may all miss it: the user
        // looks where it is drawn, and clicks there.
        if (const auto end = endDrawn(box)) {
            clicks(*end, "left", 1);
        }
    }
    if (!cursorAtTheEnd(box)) {
        // No place of the pointer is the text's end (an embedding of right-to-left text
        // left open at it, say): the user's click is at the end, and the cursor is put there,
        // as the desktop players put it where their toolkit finds no place for it either.
        m_driver.request(R"({"op":"cursorToEnd","selector":)" + quoted(fieldSelector(box)) + "}");
    }
}

std::optional<BrowserUser::Point> BrowserUser::endDrawn(Control box) {
    std::istringstream words(
        m_driver.request(R"({"op":"endOfText","selector":)" + quoted(fieldSelector(box)) + "}"));
    std::string word;
    std::string x;
    std::string y;
    words >> word >> x >> y;
    if (word != "end" || x == "-") {
        return std::nullopt;
    }
    return Point{readDouble(x), readDouble(y)};
}

std::optional<BrowserUser::Point> BrowserUser::clearOfPopups(const Spot& spot, Point at) {
    std::string target;
    if (spot.kind == Spot::Kind::EndOfText || spot.kind == Spot::Kind::TopOfField) {
        target = fieldSelector(spot.control);
    } else if (spot.kind == Spot::Kind::Button) {
        target = "#" + std::string(window::controlName(spot.control));
    } else {
        return at;
    }
    // Whether the popup covers the point, or comes within a click's reach of it where the
    // window is drawn small.
    const auto covers = [](const Rect& popup, Point point) {
        return popup.shown && point.x >= popup.left - kLeastInset &&
               point.x < popup.right + kLeastInset && point.y >= popup.top - kLeastInset &&
               point.y < popup.bottom + kLeastInset;
    };
    // A message box on a screen too low for it beside the window covers the controls too.
    const Rect menu = rect("#context-menu");
    const Rect list = rect("#Combo1-list");
    const Rect message = rect("#message");
    const auto covered = [&](Point point) {
        return covers(menu, point) || covers(list, point) || covers(message, point);
    };
    if (!covered(at)) {
        return at;
    }
    // The user clicks the part of the control that the popup leaves in view, at the same
    // height, or higher up where the popup covers the whole of it there (a menu kept inside
    // a phone's narrow viewport): the click only closes the popup, wherever on the control it
    // lands, and a click beside an open message box does nothing.
    const Rect control = rect(target);
    constexpr int kSpots = 24;
    constexpr int kRows = 8;
    for (int row = 0; row <= kRows; ++row) {
        const double y = at.y - (at.y - control.top - 1) * row / kRows;
        for (int step = 0; step <= kSpots; ++step) {
            const Point point{control.left + 3 + (control.right - control.left - 6) * step / kSpots,
                              y};
            if (!covered(point)) {
                return point;
            }
        }
    }
    // A message box over the whole control leaves nothing of it to click: the click would
    // land on the box, whose title bar has the page's own close button. Nothing behind the
    // box takes input anyway.
    if (message.shown) {
        return std::nullopt;
    }
    // A popup over the whole control (a menu kept inside a screen too small for it): the user
    // clicks beside it, at a corner of the window's body that it leaves in view, which closes
    // it as the click on the control would, as on the desktop.
    const Rect body = rect("#client");
    const double inset = 2 + kLeastInset;
    for (const Point corner :
         {Point{body.left + inset, body.top + inset}, Point{body.right - inset, body.top + inset},
          Point{body.left + inset, body.bottom - inset},
          Point{body.right - inset, body.bottom - inset}}) {
        if (body.inView(corner) && !covered(corner)) {
            return corner;
        }
    }
    return at;
}

// Whether a popup holds the mouse: the field's menu, Combo1's list or a menu of the bar.
bool BrowserUser::popupOpen() {
    // An open menu of the bar comes before the field's menu on the page, which is always
    // there to be found, shown or not.
    return rect("#context-menu").shown || rect("#Combo1-list").shown ||
           rect(R"(#menubar [aria-expanded="true"] + *, #context-menu)").shown;
}

void BrowserUser::click(const Spot& spot) {
    if (closed()) {
        return;
    }
    auto at = pointOf(spot, "click");
    if (!at) {
        return;
    }
    // A click while a popup is open only closes it: the user has not clicked into the field,
    // and looks for no end of its text.
    const bool closesPopup = spot.kind == Spot::Kind::EndOfText && popupOpen();
    at = clearOfPopups(spot, *at);
    if (!at) {
        return;
    }
    clicks(*at, "left", 1);
    if (spot.kind == Spot::Kind::EndOfText && !closesPopup) {
        clickAtTheEnd(spot.control, *at);
    }
}

void BrowserUser::tripleClick(const Spot& spot) {
    if (closed()) {
        return;
    }
    const auto at = pointOf(spot, "triple click");
    if (const auto clear = at ? clearOfPopups(spot, *at) : std::nullopt) {
        clicks(*clear, "left", 3);
        noteWholeTextSelected();  // three clicks select the field's whole text
    }
}

void BrowserUser::middleClick(const Spot& spot) {
    if (closed()) {
        return;
    }
    if (spot.kind == Spot::Kind::EndOfText && popupOpen()) {
        click(spot);  // a press while a popup is open only closes it
        return;
    }
    // The page keeps no primary selection: the user clicks where the text goes and puts it
    // in without a key.
    click(spot);
    if (!m_selected.empty() && state().focus == spot.control) {
        commit(m_selected);
    }
}

void BrowserUser::rightClick(const Spot& spot) {
    if (closed()) {
        return;
    }
    // Where a popup covers the end of the field's text, the user right-clicks the part of
    // the field in view; the press only closes the popup.
    const auto at = pointOf(spot, "right click");
    if (const auto clear = at ? clearOfPopups(spot, *at) : std::nullopt) {
        clicks(*clear, "right", 1);
    }
}

void BrowserUser::wheel(const Spot& spot, scenario::Way way) {
    if (closed()) {
        return;
    }
    if (const auto at = pointOf(spot, "turn of the wheel")) {
        input(R"({"op":"wheel","x":)" + number(at->x) + R"(,"y":)" + number(at->y) +
              R"(,"deltaY":)" + (way == scenario::Way::Up ? "-120" : "120") + "}");
    }
}

void BrowserUser::drop(const Spot& spot, std::string_view text) {
    if (closed()) {
        return;
    }
    auto at = pointOf(spot, "drop");
    if (!at) {
        return;
    }
    if (spot.kind == Spot::Kind::EndOfText) {
        // The user drops where the end of the text is drawn, which in a text that runs right
        // to left in part is not at the field's right edge. Where the browser finds no place
        // of the pointer that end (a text laid out right to left that ends in a run of
        // another direction, say), the text goes in at the end, as the field's drop puts it
        // there, and as the desktop players put it where their toolkit finds none either.
        if (const auto end = endDrawn(spot.control)) {
            at->x = end->x;
        } else {
            input(R"({"op":"dropAtEnd","selector":)" + quoted(fieldSelector(spot.control)) +
                  R"(,"hex":)" + quoted(toHex(text)) + "}");
            return;
        }
    }
    input(R"({"op":"drop","x":)" + number(at->x) + R"(,"y":)" + number(at->y) + R"(,"hex":)" +
          quoted(toHex(text)) + "}");
}

void BrowserUser::touch(const Spot& spot, std::string_view op, std::string_view action) {
    if (closed()) {
        return;
    }
    if (const auto at = pointOf(spot, action, true)) {
        input(R"({"op":)" + quoted(op) + R"(,"x":)" + number(at->x) + R"(,"y":)" + number(at->y) +
              "}");
    }
}

void BrowserUser::tap(const Spot& spot) {
    touch(spot, "tap", "tap");
}

void BrowserUser::longPress(const Spot& spot) {
    touch(spot, "longPress", "long press");
}

void BrowserUser::setClipboard(std::string_view text) {
    if (!closed()) {
        input(R"({"op":"clipboard","hex":)" + quoted(toHex(text)) + "}");
    }
}

void BrowserUser::closeFrame(scenario::Frame frame) {
    if (closed()) {
        return;
    }
    // The frame's close button; while a message box is open, the page behind it takes no
    // click.
    const Rect button = rect(frame == scenario::Frame::Main ? "#close" : "#message-close");
    if (button.shown) {
        clicks(button.centre(), "left", 1);
    }
}

}  // namespace web_player
