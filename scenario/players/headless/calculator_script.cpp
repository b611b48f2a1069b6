// calculator-script [--screen WIDTH HEIGHT]
//
// Reads a scenario from standard input and plays it on the calculator window with no
// toolkit, as a user at the real window would, one command a line:
//
//   type BOX TEXT           click into BOX, type TEXT a character at a time (a release each)
//   set BOX TEXT            click into BOX, select its whole text, paste TEXT over it (Ctrl+V)
//   paste BOX TEXT          click into BOX, paste TEXT at the end of its text (Ctrl+V)
//   backspace BOX [N]       click into BOX, press Backspace N times (default 1)
//   key BOX                 click into BOX, press a key that changes no text
//   enter BOX               click into BOX, press Return
//   focus BOX               click into BOX: the focus moves, no key
//   tab                     press Tab: the focus moves on, the release comes where it lands
//   choose ITEM             choose ITEM from Combo1's list with the mouse
//   arrow Combo1 up|down    click into Combo1's field, press the arrow key
//   wheel Combo1 up|down    turn the mouse wheel one step over Combo1
//   click NAME              Command1..3, or the menu items quit, How, about, download (a
//                           message box that the item opens is dismissed with Return)
//   open ITEM               choose the menu item with the mouse, leave its message box open
//   click OK                click the open message box's OK button
//   close message           the open message box's close button
//   press KEY               press and release KEY where the focus is: Return, Escape, Space,
//                           Tab, shift+Tab, Backspace, Delete, Home, End, Left, Right, Up,
//                           Down, PageUp, PageDown, Ctrl, ctrl+a, ctrl+c, ctrl+v, ctrl+x,
//                           or one character, the key that types it
//   down KEY, up KEY        only the press, or only the release, of KEY
//   menu BOX ACTION [TEXT]  right-click BOX and choose Cut, Copy, Paste (of TEXT, put on the
//                           clipboard first), Delete or SelectAll from its context menu
//   commit BOX TEXT         click into BOX; an input method commits TEXT there
//   drop BOX TEXT           TEXT dragged from another program and dropped at BOX's end
//   close                   the frame's close command
//   print                   the window's state as one line of JSON
//   expect KEY VALUE        the state's KEY (a key of print's JSON, or values.gain, ...)
//                           is VALUE: its JSON, or for a text the text itself
//
// BOX is Text1, Text2, Text3 or Combo1; TEXT is the rest of the line after the space that
// follows BOX. "@U+XXXX@" in a line stands for that character, so that no invisible one
// stands raw in a file, and "@repeat COUNT TEXT@" for TEXT written COUNT times. A first
// line "# args: ..." gives the arguments where the command line gives none; a line "# real
// window differs in KEY,...: REASON" names keys that the real window's player leaves out
// of what it prints (`--left-out` prints them, one a line, and plays nothing). A click into a
// disabled box does nothing, and neither does the rest of its command. Blank lines and lines
// starting with "#" are skipped; a trailing carriage return is dropped. The screen is WIDTH ×
// HEIGHT twips (default 28800 × 16200, at least 3000 × 3000). A malformed line (one that is not
// UTF-8 text, too), a click that reaches nothing (an entry of a list or a menu that is not open,
// OK where no message box is) and, on line 1, too small a screen stop the run with the line's
// number on standard error and exit status 2; an expect that does not hold is reported there
// too, and the run ends with exit status 1. An open popup holds the keys (Escape closes it), and
// a click anywhere while one is open only closes it.
//
// real-window-script (scenario/players/qt) plays the same language on the real window.

#include <iostream>

#include "scenario/headless_platform.h"
#include "scenario/headless_user.h"
#include "scenario/language.h"
#include "window/calculator_form.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
    // Scenarios and their output are UTF-8 text with "\n" line ends on every system: in text
    // mode Windows would write "\r\n" and stop reading at a pasted Ctrl+Z.
    for (FILE* stream : {stdin, stdout, stderr}) {
        _setmode(_fileno(stream), _O_BINARY);
    }
#endif
    constexpr std::string_view kProgram = "calculator-script";
    const std::string story = scenario::readStory(std::cin);
    const scenario::Directives directives = scenario::readDirectives(story);
    if (argc == 2 && std::string_view(argv[1]) == "--left-out") {
        return 0;  // the headless window shows every key
    }
    const auto screen = scenario::readArguments(kProgram, argc, argv, directives, std::cerr);
    if (!screen) {
        return 2;
    }
    scenario::HeadlessPlatform platform(*screen);
    window::CalculatorForm form(platform);
    scenario::HeadlessUser user(platform, form);
    form.FormLoad();
    return scenario::play(kProgram, story, std::cout, std::cerr, user);
}
