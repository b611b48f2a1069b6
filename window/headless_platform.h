#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "window/window_platform.h"

namespace window {

// A WindowPlatform with no window: it stores every control's state, reports a fixed screen
// size, records each message shown (as dismissed at once) and whether the window closed.
class HeadlessPlatform final : public WindowPlatform {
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
    const ControlState& state(TextBox box) const { return state(toControl(box)); }
    Control focus() const { return m_focus; }
    // The user moves the focus, by a click or by Tab.
    void moveFocus(Control control) { m_focus = control; }
    const std::vector<std::string>& messages() const { return m_messages; }
    bool closed() const { return m_closed; }
    std::optional<Place> placed() const { return m_placed; }

private:
    ScreenTwips m_screen;
    std::array<ControlState, kControlCount> m_controls;
    Control m_focus;
    std::vector<std::string> m_messages;
    bool m_closed = false;
    std::optional<Place> m_placed;
};

}  // namespace window
