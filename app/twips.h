#pragma once

#include <QRect>

#include "window/pixels.h"

// The layout's twips as Qt's device-independent pixels, which Qt scales itself: the window's
// one conversion (window/pixels.h), and a control's box as a QRect. Used by the window and by
// the benchmarks' reference window alike.
namespace app {

using window::layout::kTwipsPerPixel;
using window::layout::toPixels;
using window::layout::toTwips;

inline QRect toPixels(const window::layout::ControlLayout& control) {
    const window::layout::PixelBox box = window::layout::pixelBox(control);
    return QRect(box.left, box.top, box.width, box.height);
}

}  // namespace app
