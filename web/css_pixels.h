#pragma once

#include <cmath>

#include "window/form_layout.h"

// Twips to CSS pixels: 15 to a pixel, whatever the screen's density, since the browser maps
// CSS pixels to device pixels itself. The same rounding as the desktop window's, so that both
// put every edge on the same pixel.
namespace web {

inline constexpr int kTwipsPerPixel = 15;

// Rounded to the nearest pixel.
inline int toPixels(int twips) {
    return static_cast<int>(std::lround(static_cast<double>(twips) / kTwipsPerPixel));
}

// A place on the page, given in single-precision twips (half twips and negative places
// included), to the nearest pixel.
inline int toPixels(float twips) {
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

// A control's box in whole pixels. The edges are rounded first and the size taken between
// them, so that controls that touch in twips still touch in pixels.
struct PixelBox {
    int left;
    int top;
    int width;
    int height;
};

inline PixelBox toPixels(const window::layout::ControlLayout& control) {
    const int left = toPixels(control.left);
    const int top = toPixels(control.top);
    return {left, top, toPixels(control.left + control.width) - left,
            toPixels(control.top + control.height) - top};
}

}  // namespace web
