#pragma once

#include <cmath>

#include "window/form_layout.h"

// The layout's twips in whole pixels: 15 to a pixel, whatever the screen's density, since the
// toolkit (Qt's device-independent pixels, the browser's CSS pixels) maps them to the screen's
// own. One rounding for every window, so that each puts every edge on the same pixel.
namespace window::layout {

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

// A control's box in whole pixels.
struct PixelBox {
    int left;
    int top;
    int width;
    int height;
};

// The edges are rounded first and the size taken between them, so that controls that touch
// in twips still touch in pixels.
inline PixelBox pixelBox(const ControlLayout& control) {
    const int left = toPixels(control.left);
    const int top = toPixels(control.top);
    return {left, top, toPixels(control.left + control.width) - left,
            toPixels(control.top + control.height) - top};
}

}  // namespace window::layout
