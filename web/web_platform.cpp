#include "web/web_platform.h"

#include <string_view>

#include "web/css_pixels.h"
#include "window/build_settings.h"
#include "window/form_layout.h"

namespace web {

using emscripten::val;
using window::Background;
using window::Control;
namespace layout = window::layout;

namespace {

// The colour of the active input box; the other boxes keep the page's text-field colour.
constexpr std::string_view kInputGreenCss = "#c0ffc0";

val text(std::string_view value) {
    return val(std::string(value));
}

std::string px(int pixels) {
    return std::to_string(pixels) + "px";
}

std::size_t indexOf(Control control) {
    return static_cast<std::size_t>(control);
}

// The CSS font family for a face of the controls table: the page names its own copies of the
// faces by the same names, so each control asks for its face by the name the table gives.
std::string fontFamily(std::string_view face) {
    return "\"" + std::string(face) + "\"";
}

// Points as CSS points: the browser takes 96 pixels to the inch, as the desktop does.
std::string points(float size) {
    // Hundredths of a point are all that the table holds (21.75, 26.25, ...).
    const int hundredths = static_cast<int>(size * 100.0f + 0.5f);
    std::string shown = std::to_string(hundredths / 100) + "." +
                        std::to_string(hundredths % 100 / 10) + std::to_string(hundredths % 10);
    return shown + "pt";
}

val create(const val& document, const char* tag) {
    return document.call<val>("createElement", val(tag));
}

void place(val& element, const layout::ControlLayout& control) {
    const PixelBox box = toPixels(control);
    val style = element["style"];
    style.set("left", px(box.left));
    style.set("top", px(box.top));
    style.set("width", px(box.width));
    style.set("height", px(box.height));
    style.set("fontFamily", fontFamily(control.font.face));
    style.set("fontSize", points(control.font.points));
}

}  // namespace

WebPlatform::WebPlatform()
    : m_document(val::global("document")),
      m_frame(m_document.call<val>("getElementById", val("frame"))),
      m_elements(window::kControlCount, val::null()) {
    m_document.set("title", text(layout::kWindowCaption));
    m_document.call<val>("getElementById", val("caption"))
        .set("textContent", text(layout::kWindowCaption));
    buildMenus();
    buildControls();
}

void WebPlatform::buildControls() {
    val client = m_document.call<val>("getElementById", val("client"));
    for (const auto& control : layout::kControls) {
        const std::string name(window::controlName(control.control));
        val created = val::null();
        val focusable = val::null();
        switch (control.kind) {
            case layout::Kind::TextBox: {
                created = create(m_document, "input");
                created.set("type", val("text"));
                created.set("className", val("box"));
                created.set("value", text(control.text));
                created.set("spellcheck", val(false));
                created.call<void>("setAttribute", val("autocomplete"), val("off"));
                focusable = created;
                break;
            }
            case layout::Kind::ComboBox: {
                // An editable field, the arrow that opens the list, and the list of presets
                // in their order, not sorted; the page's script runs the list.
                created = create(m_document, "div");
                created.set("className", val("combo"));
                val input = create(m_document, "input");
                input.set("type", val("text"));
                input.set("id", val(name + "-field"));
                input.set("value", text(control.text));
                input.set("spellcheck", val(false));
                input.call<void>("setAttribute", val("autocomplete"), val("off"));
                input.call<void>("setAttribute", val("role"), val("combobox"));
                input.call<void>("setAttribute", val("aria-expanded"), val("false"));
                input.call<void>("setAttribute", val("aria-controls"), val(name + "-list"));
                val arrow = create(m_document, "button");
                arrow.set("type", val("button"));
                arrow.set("className", val("combo-arrow"));
                arrow.set("tabIndex", val(-1));
                arrow.call<void>("setAttribute", val("aria-hidden"), val("true"));
                val list = create(m_document, "ul");
                list.set("id", val(name + "-list"));
                list.set("className", val("combo-list"));
                list.set("hidden", val(true));
                list.call<void>("setAttribute", val("role"), val("listbox"));
                for (const std::string_view preset : layout::kDeductionPresets) {
                    val option = create(m_document, "li");
                    option.call<void>("setAttribute", val("role"), val("option"));
                    option.set("textContent", text(preset));
                    list.call<void>("appendChild", option);
                }
                created.call<void>("appendChild", input);
                created.call<void>("appendChild", arrow);
                created.call<void>("appendChild", list);
                focusable = input;
                break;
            }
            case layout::Kind::Label: {
                // Label3 names Combo1, as a label element for its field.
                created = create(m_document, control.control == Control::Label3 ? "label" : "div");
                created.set("className", val("label"));
                created.set("textContent", text(control.text));
                if (control.control == Control::Label3) {
                    created.set("htmlFor", val("Combo1-field"));
                }
                break;
            }
            case layout::Kind::Button: {
                created = create(m_document, "button");
                created.set("type", val("button"));
                created.set("className", val("button"));
                created.set("textContent", text(control.text));
                focusable = created;
                break;
            }
        }
        created.set("id", val(name));
        created.call<void>("setAttribute", val("data-control"), val(name));
        place(created, control);
        if (!focusable.isNull()) {
            // Positive tab indexes in the table's order: Tab goes round the controls first.
            focusable.set("tabIndex", val(control.tabIndex + 1));
            const std::string_view accessible = layout::accessibleName(control.control);
            if (!accessible.empty()) {
                focusable.call<void>("setAttribute", val("aria-label"), text(accessible));
            }
        }
        client.call<void>("appendChild", created);
        m_elements[indexOf(control.control)] = created;
    }
    for (const window::TextBox box : layout::kTextBoxes) {
        const bool active = box == layout::kFirstActiveBox;
        SetEnabled(box, active);
        SetBackground(box, active ? Background::InputGreen : Background::WindowBackground);
    }
}

void WebPlatform::buildMenus() {
    val bar = m_document.call<val>("getElementById", val("menubar"));
    val popup = val::null();
    std::string_view menuName;
    for (const auto& item : layout::kMenuItems) {
        if (popup.isNull() || item.menu.name != menuName) {
            menuName = item.menu.name;
            val menu = create(m_document, "div");
            menu.set("className", val("menu"));
            val title = create(m_document, "button");
            title.set("type", val("button"));
            title.set("className", val("menu-title"));
            title.set("id", val("menu-" + std::string(item.menu.name)));
            title.set("tabIndex", val(-1));
            title.set("textContent", text(item.menu.caption));
            title.call<void>("setAttribute", val("role"), val("menuitem"));
            title.call<void>("setAttribute", val("aria-haspopup"), val("menu"));
            title.call<void>("setAttribute", val("aria-expanded"), val("false"));
            popup = create(m_document, "div");
            popup.set("className", val("menu-popup"));
            popup.set("id", text(item.menu.name));
            popup.set("hidden", val(true));
            popup.call<void>("setAttribute", val("role"), val("menu"));
            menu.call<void>("appendChild", title);
            menu.call<void>("appendChild", popup);
            bar.call<void>("appendChild", menu);
        }
        val entry = create(m_document, "button");
        entry.set("type", val("button"));
        entry.set("className", val("menu-item"));
        entry.set("id", text(item.name));
        entry.set("tabIndex", val(-1));
        entry.set("textContent", text(item.caption));
        entry.call<void>("setAttribute", val("role"), val("menuitem"));
        entry.call<void>("setAttribute", val("data-menu-item"), text(item.name));
        popup.call<void>("appendChild", entry);
    }
}

val WebPlatform::element(Control control) const {
    return m_elements[indexOf(control)];
}

val WebPlatform::field(Control box) const {
    if (box == Control::Combo1) {
        return element(box)["firstChild"];
    }
    return element(box);
}

std::string WebPlatform::GetText(Control box) const {
    switch (box) {
        case Control::Text1:
        case Control::Text2:
        case Control::Text3:
        case Control::Combo1:
            // The page keeps the text as the user gave it: its field cannot hold a line break.
            return val::global("calculatorPage").call<std::string>("fieldText", field(box));
        default: return {};  // a label or a button holds no text of a box
    }
}

void WebPlatform::SetText(Control box, std::string_view value) {
    switch (box) {
        case Control::Text1:
        case Control::Text2:
        case Control::Text3:
        case Control::Combo1:
            val::global("calculatorPage").call<void>("setFieldText", field(box), text(value));
            break;
        default: break;
    }
}

Background WebPlatform::GetBackground(window::TextBox box) const {
    return m_backgrounds[static_cast<std::size_t>(box)];
}

void WebPlatform::SetBackground(window::TextBox box, Background background) {
    m_backgrounds[static_cast<std::size_t>(box)] = background;
    // The text-field colour is the page's own, left to the style sheet; green replaces it.
    element(window::toControl(box))["style"].set(
        "backgroundColor", background == Background::InputGreen ? text(kInputGreenCss) : val(""));
}

void WebPlatform::SetEnabled(window::TextBox box, bool enabled) {
    element(window::toControl(box)).set("disabled", val(!enabled));
}

void WebPlatform::SetLook(window::TextBox box, window::Look look) {
    element(window::toControl(box))["classList"].call<void>("toggle", val("flat"),
                                                            val(look == window::Look::Flat));
}

void WebPlatform::GiveFocus(window::TextBox box) {
    element(window::toControl(box)).call<void>("focus");
}

void WebPlatform::SetCaption(Control label, std::string_view caption) {
    if (label == Control::Label2 || label == Control::Label3) {
        element(label).set("textContent", text(caption));
    }
}

window::ScreenTwips WebPlatform::ScreenSize() const {
    const val page = val::global("window");
    return {static_cast<float>(page["innerWidth"].as<int>() * kTwipsPerPixel),
            static_cast<float>(page["innerHeight"].as<int>() * kTwipsPerPixel)};
}

void WebPlatform::PlaceWindow(float left, float top) {
    // The frame's outer corner on whole pixels of the page, as the desktop puts a window on
    // whole pixels of the screen; the place asked for is kept beside it, exact.
    val style = m_frame["style"];
    style.set("left", px(toPixels(left)));
    style.set("top", px(toPixels(top)));
    m_frame.call<void>("setAttribute", val("data-placed-left"), val(static_cast<double>(left)));
    m_frame.call<void>("setAttribute", val("data-placed-top"), val(static_cast<double>(top)));
}

void WebPlatform::CloseWindow() {
    if (m_closed) {
        return;
    }
    m_closed = true;
    val::global("calculatorPage").call<void>("closeFrame");
}

void WebPlatform::ShowMessage(std::string_view message) {
    // The page's modal dialog: the rest of the page takes no input until it is dismissed.
    // Every handler that shows a message ends with it, so nothing waits on the answer.
    val::global("calculatorPage")
        .call<void>("showMessage", text(window::ApplicationTitle), text(message));
}

void WebPlatform::show() {
    m_frame.set("hidden", val(false));
    GiveFocus(layout::kFirstActiveBox);
}

}  // namespace web
