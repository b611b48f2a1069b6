#include "window/headless_user.h"

#include <string>

namespace window {
namespace {

bool isContinuationByte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The length of the UTF-8 character at the start of `text`; a stray byte counts as one.
std::size_t characterLength(std::string_view text) {
    std::size_t length = 1;
    while (length < text.size() && length < 4 && isContinuationByte(text[length])) {
        ++length;
    }
    return length;
}

}  // namespace

bool HeadlessUser::clickInto(Control box) {
    if (m_platform.closed() || !m_platform.state(box).enabled) {
        return false;
    }
    m_platform.moveFocus(box);
    return true;
}

void HeadlessUser::keyUp(Control box) {
    switch (box) {
        case Control::Text1: m_form.Text1KeyUp(); break;
        case Control::Text2: m_form.Text2KeyUp(); break;
        case Control::Text3: m_form.Text3KeyUp(); break;
        case Control::Combo1: m_form.Combo1KeyUp(); break;
        default: break;
    }
}

void HeadlessUser::type(Control box, std::string_view text) {
    if (!clickInto(box)) {
        return;
    }
    while (!text.empty()) {
        const std::size_t length = characterLength(text);
        m_platform.SetText(box, m_platform.GetText(box).append(text.substr(0, length)));
        keyUp(box);
        text.remove_prefix(length);
    }
}

void HeadlessUser::paste(Control box, std::string_view text) {
    if (!clickInto(box)) {
        return;
    }
    m_platform.SetText(box, text);
    keyUp(box);
}

void HeadlessUser::backspace(Control box, int times) {
    if (!clickInto(box)) {
        return;
    }
    for (int i = 0; i < times; ++i) {
        std::string text = m_platform.GetText(box);
        std::size_t end = text.size();
        while (end > 0 && isContinuationByte(text[end - 1])) {
            --end;
        }
        text.resize(end > 0 ? end - 1 : 0);
        m_platform.SetText(box, text);
        keyUp(box);
    }
}

void HeadlessUser::pressKeyWithoutText(Control box) {
    if (clickInto(box)) {
        keyUp(box);
    }
}

void HeadlessUser::choose(std::string_view preset) {
    if (!clickInto(Control::Combo1)) {
        return;
    }
    m_platform.SetText(Control::Combo1, preset);
    m_form.Combo1Click();
}

void HeadlessUser::click(Control button) {
    if (m_platform.closed()) {
        return;
    }
    m_platform.moveFocus(button);  // a push button takes the focus as it is pressed
    switch (button) {
        case Control::Command1: m_form.Command1Click(); break;
        case Control::Command2: m_form.Command2Click(); break;
        case Control::Command3: m_form.Command3Click(); break;
        default: break;
    }
}

void HeadlessUser::click(layout::MenuItem item) {
    if (m_platform.closed()) {
        return;
    }
    clickMenuItem(m_form, item);
}

}  // namespace window
