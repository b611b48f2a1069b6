#pragma once

#include "window/pixels.h"

// The layout's twips as CSS pixels, which the browser maps to device pixels itself: the
// window's one conversion (window/pixels.h), so that the page and the desktop window put every
// edge on the same pixel.
namespace web {

using window::layout::kTwipsPerPixel;
using window::layout::PixelBox;
using window::layout::toPixels;

inline PixelBox toPixels(const window::layout::ControlLayout& control) {
    return window::layout::pixelBox(control);
}

}  // namespace web
