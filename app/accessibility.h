#pragma once

// What the window tells assistive technology (a screen reader) beyond Qt's own.
namespace app {

// An editable list that carries an accessible name is named by it, on every platform: Qt names
// an editable list by its text on Linux, so that a screen reader says "60000" where the user
// needs to hear what the list is for. The list's text stays its value, and its entries and its
// text field stay its children. Must run before the first list is asked for its name; running
// it again does nothing.
void nameEditableListsByTheirLabel();

}  // namespace app
