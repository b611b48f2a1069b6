#pragma once

#include <array>
#include <string_view>

#include "window/build_settings.h"
#include "window/window_platform.h"

// The calculator window as it stands at start: sizes, places, fonts and texts. Positions and
// sizes are in twips (15 to a pixel at 96 dots per inch), relative to the client area.
namespace window::layout {

// The caption is set by the build, which writes it into the menu entry and the metadata too.
using window::kWindowCaption;

// The client area, and the outer size that centring assumes: 60 twips of frame at the
// left, right and bottom, 630 above for the frame, title bar and menu bar.
inline constexpr int kClientWidth = 9435;
inline constexpr int kClientHeight = 4860;
inline constexpr int kOuterWidth = 9555;
inline constexpr int kOuterHeight = 5550;

enum class Kind { TextBox, ComboBox, Label, Button };

// A face by name and a size; the face brings its own script, so no character set is named.
struct Font {
    std::string_view face;
    float points;
};

struct ControlLayout {
    Control control;
    Kind kind;
    std::string_view text;  // caption, or initial text
    int left;
    int top;
    int width;
    int height;
    Font font;
    int tabIndex;
};

inline constexpr Font kLiShu21{"隶书", 21.75f};
inline constexpr Font kSong15{"宋体", 15.75f};
inline constexpr Font kSong18{"宋体", 18.0f};
inline constexpr Font kSong26{"宋体", 26.25f};
inline constexpr Font kTimes26{"Times New Roman", 26.25f};

// From top to bottom as they stand in the window.
// clang-format off
inline constexpr std::array<ControlLayout, kControlCount> kControls{{
    //                                                              left   top width height       tab
    {Control::Label3,   Kind::Label,    "年减除费用标准：",          3360,  360, 4095, 495, kLiShu21, 4},
    {Control::Combo1,   Kind::ComboBox, "60000",                    7560,  360, 1335, 435, kSong15,  5},
    {Control::Command1, Kind::Button,   "全年计税工资",                0, 1320, 2415, 580, kSong15,  6},
    {Control::Text1,    Kind::TextBox,  "",                         2520, 1200, 6700, 735, kSong26,  2},
    {Control::Command2, Kind::Button,   "全年个税",                    0, 2280, 2415, 580, kSong15,  7},
    {Control::Text2,    Kind::TextBox,  "0",                        2520, 2160, 6700, 735, kTimes26, 0},
    {Control::Command3, Kind::Button,   "全年税后收入",                0, 3240, 2415, 580, kSong15,  8},
    {Control::Text3,    Kind::TextBox,  "0",                        2520, 3120, 6700, 735, kTimes26, 1},
    {Control::Label2,   Kind::Label,    "注：全年计税工资=全年应发工资-全年社保金与公积金。",
                                                                     120, 4200, 8775, 495, kSong18,  3},
}};
// clang-format on

// Every control stands in the table exactly once, so that a table indexed by the control
// (the Qt window's widgets, the headless platform's states) has each of its places filled.
constexpr bool holdsEveryControlOnce() {
    std::array<int, kControlCount> seen{};
    for (const ControlLayout& entry : kControls) {
        ++seen[static_cast<std::size_t>(entry.control)];
    }
    for (const int times : seen) {
        if (times != 1) {
            return false;
        }
    }
    return true;
}
static_assert(holdsEveryControlOnce());

// The controls that the Tab key visits, in the order of their tab indexes (0 and up, one a
// control): every control but the two labels. The disabled boxes are skipped as Tab goes round.
inline constexpr auto kTabOrder = [] {
    std::array<Control, kControlCount - 2> order{};
    std::size_t filled = 0;
    for (int index = 0; index < static_cast<int>(kControlCount); ++index) {
        for (const ControlLayout& entry : kControls) {
            if (entry.tabIndex == index && entry.kind != Kind::Label) {
                order.at(filled++) = entry.control;
            }
        }
    }
    // A control left out, or one too many, is no compile-time constant: the build stops.
    return filled == order.size() ? order : throw "every control but the labels, once each";
}();

// The three text boxes, in the order in which every handler visits them.
inline constexpr std::array<TextBox, 3> kTextBoxes{TextBox::Text1, TextBox::Text2, TextBox::Text3};

// The box that is active, green and enabled at start; the others are disabled. All three
// are drawn 3-D at start.
inline constexpr TextBox kFirstActiveBox = TextBox::Text1;

// The deduction standard's list, in this order and not sorted.
inline constexpr std::array<std::string_view, 3> kDeductionPresets{"0", "60000", "70500"};

// The note in Label2 once a direction button has made its box the active one.
inline constexpr std::string_view kTaxableWageNote = "注：已知计税工资求其他两项。";
inline constexpr std::string_view kTaxNote = "注：已知个税求其他两项。";
inline constexpr std::string_view kAfterTaxNote = "注：已知税后收入求其他两项。";

// The name beside each box, which a screen reader says for it.
constexpr std::string_view accessibleName(Control box) {
    switch (box) {
        case Control::Text1: return "全年计税工资";
        case Control::Text2: return "全年个税";
        case Control::Text3: return "全年税后收入";
        case Control::Combo1: return "年减除费用标准";
        default: return {};
    }
}

enum class MenuItem { Quit, How, About, Download };

struct Menu {
    std::string_view name;  // as the code spells it
    std::string_view caption;
};
inline constexpr Menu kFileMenu{"file", "文件"};
inline constexpr Menu kHelpMenu{"help", "帮助"};

struct MenuItemLayout {
    MenuItem item;
    Menu menu;
    std::string_view name;  // as the code and the scenario files spell it
    std::string_view caption;
};

// In menu order; every item enabled, with no access keys, shortcuts or separators.
inline constexpr std::array<MenuItemLayout, 4> kMenuItems{{
    {MenuItem::Quit, kFileMenu, "quit", "退出"},
    {MenuItem::How, kHelpMenu, "How", "如何使用本程序？"},
    {MenuItem::About, kHelpMenu, "about", "关于本程序"},
    {MenuItem::Download, kHelpMenu, "download", "下载地址"},
}};

// The messages of the Help menu; the download message ends with DownloadAddress.
inline constexpr std::string_view kHowText =
    "点选左边按钮选择求取方向，然后在绿框中输入数字，出结果。";
inline constexpr std::string_view kAboutText = "谨以此程序献给老妈“青禾”，愿天下的母亲都平安喜乐！";
inline constexpr std::string_view kDownloadPrefix = "更多精彩尽在 ";

}  // namespace window::layout
