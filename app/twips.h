#pragma once

#include <QRect>
#include <cmath>

#include "window/form_layout.h"

// Twips to device-independent pixels: 15 to a pixel, whatever the screen's density, since
// Qt scales device-independent pixels itself. Used by the window and by the benchmarks'
// reference window alike.
namespace app {

inline constexpr int kTwipsPerPixel = 15;

// Rounded to the nearest pixel.
inline int toPixels(int twips) {
    return static_cast<int>(std::lround(static_cast<double>(twips) / kTwipsPerPixel));
}

// A place on the screen, given in single-precision twips (half twips and negative places
// included), to the nearest pixel.
inline int toPixels(float twips) {
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

// Whole pixels back to twips.
inline float toTwips(int pixels) {
    return static_cast<float>(pixels * kTwipsPerPixel);
}

// The edges are rounded first and the size taken between them, so that controls that touch
// in twips still touch in pixels.
inline QRect toPixels(const window::layout::ControlLayout& control) {
    const int left = toPixels(control.left);
    const int top = toPixels(control.top);
    return QRect(left, top, toPixels(control.left + control.width) - left,
                 toPixels(control.top + control.height) - top);
}

}  // namespace app
