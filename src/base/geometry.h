// Rectangles in window pixels, shared by the skin tables and every layer that
// places something on the window.
#pragma once

#include <cstdint>

namespace kdx {

// Left and top edges inside, right and bottom outside.
struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool Contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
};

}  // namespace kdx
