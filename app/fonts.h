#pragma once

#include <QFont>

#include "window/form_layout.h"

namespace app {

// Maps the faces the window asks for by name to faces found on Linux desktops (on Windows,
// first to the faces' English names). Qt uses them only where the face itself is missing.
// Must run before the first widget exists.
void installFontSubstitutes();

// The font of a control, by face name and point size.
QFont fontFor(const window::layout::Font& font);

}  // namespace app
