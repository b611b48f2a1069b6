#pragma once

#include <QFont>

#include "window/form_layout.h"

namespace app {

// Maps the faces the window asks for by name to faces found on Linux desktops (on Windows,
// first to the faces' English names). Qt uses them only where the face itself is missing.
// Must run before the first widget exists.
void installFontSubstitutes();

// The menus and the message boxes are drawn in the desktop's own font; where that font lacks
// Chinese, Qt would take the first installed face that has it, which may be the brush face
// of 隶书. This makes their Chinese fall back to a plain face instead: the Song face of 宋体,
// which the controls already use, or where none is installed a sans-serif Chinese face. The
// window's controls keep their own faces.
// Must run after installFontSubstitutes and before the first widget exists.
void usePlainFaceForDesktopChinese();

// The plain face that usePlainFaceForDesktopChinese chose, or empty if none is installed.
QString plainChineseFace();

// The font of a control, by face name and point size.
QFont fontFor(const window::layout::Font& font);

}  // namespace app
