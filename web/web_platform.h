#pragma once

#include <emscripten/val.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "window/window_platform.h"

// The calculator window drawn in the page: a WindowPlatform on the page's own elements.
namespace web {

// Builds the controls and the menus of the window from the controls table into the page's
// frame (the elements #frame, #client and #menubar of the page), and acts on them for the
// form. The page's script delivers the controls' events; this side only shows.
class WebPlatform final : public window::WindowPlatform {
public:
    WebPlatform();

    std::string GetText(window::Control box) const override;
    void SetText(window::Control box, std::string_view text) override;
    window::Background GetBackground(window::TextBox box) const override;
    void SetBackground(window::TextBox box, window::Background background) override;
    void SetEnabled(window::TextBox box, bool enabled) override;
    void SetLook(window::TextBox box, window::Look look) override;
    void GiveFocus(window::TextBox box) override;
    void SetCaption(window::Control label, std::string_view caption) override;
    // The page's viewport, in twips.
    window::ScreenTwips ScreenSize() const override;
    void PlaceWindow(float left, float top) override;
    void CloseWindow() override;
    void ShowMessage(std::string_view text) override;

    // The focus in the first active box, once the window is placed.
    void show();
    bool closed() const { return m_closed; }

private:
    void buildControls();
    void buildMenus();
    // The element the user types into: a text box, or Combo1's field.
    emscripten::val field(window::Control box) const;
    emscripten::val element(window::Control control) const;

    emscripten::val m_document;
    emscripten::val m_frame;
    std::vector<emscripten::val> m_elements;  // by control
    std::array<window::Background, 3> m_backgrounds{};
    bool m_closed = false;
};

}  // namespace web
