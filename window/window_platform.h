#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace window {

// Every control of the calculator window. The toolkit side uses these names as the
// widgets' object names.
enum class Control { Text1, Text2, Text3, Combo1, Label2, Label3, Command1, Command2, Command3 };
inline constexpr std::size_t kControlCount = 9;

// The three text boxes: what the operations on a text box's colour, state, look and focus
// take, so that no call can name another kind of control.
enum class TextBox { Text1, Text2, Text3 };

// The text box as a control: the three come first among the controls, in the same order.
constexpr Control toControl(TextBox box) {
    return static_cast<Control>(static_cast<int>(box));
}
static_assert(toControl(TextBox::Text3) == Control::Text3);

// A text box's background as a named value: the green of the active input box, or the
// system's text-box colour. Compared by value, never by the colour drawn on screen.
enum class Background { InputGreen, WindowBackground };

// 3-D draws a text box with a sunken border, flat with a plain one.
enum class Look { ThreeD, Flat };

// The whole screen's size in twips, single precision as the centring works in it.
struct ScreenTwips {
    float width;
    float height;
};

// Everything the calculator's handlers may do to their window. Texts are UTF-8.
class WindowPlatform {
public:
    virtual ~WindowPlatform() = default;

    // The text now in a text box, or in the text field of Combo1.
    virtual std::string GetText(Control box) const = 0;
    // Replaces a text box's whole text, disabled or not. Raises no key release.
    virtual void SetText(Control box, std::string_view text) = 0;
    // The background last set on a text box, or its initial one.
    virtual Background GetBackground(TextBox box) const = 0;
    virtual void SetBackground(TextBox box, Background background) = 0;
    // A disabled box still shows its text but takes no focus, typing or key events.
    virtual void SetEnabled(TextBox box, bool enabled) = 0;
    virtual void SetLook(TextBox box, Look look) = 0;
    // Moves the keyboard focus to an enabled text box.
    virtual void GiveFocus(TextBox box) = 0;
    virtual void SetCaption(Control label, std::string_view caption) = 0;
    virtual ScreenTwips ScreenSize() const = 0;
    // Puts the window's outer top-left corner at this screen position, in twips, as given:
    // negative values and half twips included.
    virtual void PlaceWindow(float left, float top) = 0;
    // Closes and destroys the window; the program ends once it is gone.
    virtual void CloseWindow() = 0;
    // A message box modal to the program: the text, one OK button, no icon, the
    // application's title. Returns once the user has dismissed it, whichever way.
    virtual void ShowMessage(std::string_view text) = 0;
};

// The control's name as the code and the scenario files spell it: "Text1", "Combo1", ...
std::string_view controlName(Control control);
inline std::string_view controlName(TextBox box) {
    return controlName(toControl(box));
}

}  // namespace window
