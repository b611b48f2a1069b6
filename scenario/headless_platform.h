#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "window/window_platform.h"

namespace scenario {

using window::Background;
using window::Control;
using window::Look;
using window::ScreenTwips;
using window::TextBox;

// A WindowPlatform with no window: it stores every control's state, reports a fixed screen
// size, records each message shown and whether the window closed. A message box stays open
// until the user dismisses it; the handler that showed it has returned by then, since after
// the box it does nothing more.
class HeadlessPlatform final : public window::WindowPlatform {
public:
    // 1920 × 1080 pixels, in twips.
    static constexpr ScreenTwips kDefaultScreen{28800.0f, 16200.0f};

    struct ControlState {
        std::string text;  // a box's text, or a label's caption
        Background background = Background::WindowBackground;
        bool enabled = true;
        Look look = Look::ThreeD;
    };

    struct Place {
        float left;
        float top;
    };

    // The controls in their initial state, the focus in the first active box.
    explicit HeadlessPlatform(ScreenTwips screen = kDefaultScreen);

    std::string GetText(Control box) const override;
    void SetText(Control box, std::string_view text) override;
    Background GetBackground(TextBox box) const override;
    void SetBackground(TextBox box, Background background) override;
    void SetEnabled(TextBox box, bool enabled) override;
    void SetLook(TextBox box, Look look) override;
    void GiveFocus(TextBox box) override;
    void SetCaption(Control label, std::string_view caption) override;
    ScreenTwips ScreenSize() const override;
    void PlaceWindow(float left, float top) override;
    void CloseWindow() override;
    void ShowMessage(std::string_view text) override;

    const ControlState& state(Control control) const;
    const ControlState& state(TextBox box) const { return state(window::toControl(box)); }
    Control focus() const { return m_focus; }
    // The user moves the focus, by a click or by Tab.
    void moveFocus(Control control) { m_focus = control; }
    const std::vector<std::string>& messages() const { return m_messages; }
    // The message box open now, if one is.
    const std::optional<std::string>& openMessage() const { return m_open; }
    void dismissMessage() { m_open.reset(); }
    bool closed() const { return m_closed; }
    std::optional<Place> placed() const { return m_placed; }

private:
    ScreenTwips m_screen;
    std::array<ControlState, window::kControlCount> m_controls;
    Control m_focus;
    std::vector<std::string> m_messages;
    std::optional<std::string> m_open;
    bool m_closed = false;
    std::optional<Place> m_placed;
};

}  // namespace scenario
