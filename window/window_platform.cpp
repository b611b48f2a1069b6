/*
 * Maps each control to a string literal, so the returned view never dangles; text boxes arrive
 * here through toControl.
 */
#include "window/window_platform.h"

namespace window {

std::string_view controlName(Control control) {
    switch (control) {
        case Control::Text1: return "Text1";
        case Control::Text2: return "Text2";
        case Control::Text3: return "Text3";
        case Control::Combo1: return "Combo1";
        case Control::Label2: return "Label2";
        case Control::Label3: return "Label3";
        case Control::Command1: return "Command1";
        case Control::Command2: return "Command2";
        case Control::Command3: return "Command3";
    }
    // Reached only by a value outside the enumerators, which yields an empty view.
    return {};
}

}  // namespace window
