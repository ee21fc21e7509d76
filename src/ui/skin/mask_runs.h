// Which pixels of a mask image belong to the window, as horizontal runs: a
// region built from the runs in one call has exactly the pixel set of the
// one-pixel-at-a-time rule, at a fraction of the cost.
#pragma once

#include <cstdint>
#include <vector>

namespace kdx {

// Light pixels (every component above 100) are holes; a pixel with any
// component of 100 or less belongs to the window.
constexpr int MASK_LIGHT_THRESHOLD = 100;
inline bool IsWindowPixel(uint8_t r, uint8_t g, uint8_t b) {
    return r <= MASK_LIGHT_THRESHOLD || g <= MASK_LIGHT_THRESHOLD || b <= MASK_LIGHT_THRESHOLD;
}

// Window pixels [left, right) of row y.
struct MaskRun {
    int32_t y = 0, left = 0, right = 0;
    bool operator==(const MaskRun& o) const { return y == o.y && left == o.left && right == o.right; }
};

struct MaskPixel {
    uint8_t r = 0, g = 0, b = 0;
};

// Runs in row order, left to right within a row; adjacent window pixels of a
// row always form one run. `pixelAt(x, y)` returns a MaskPixel.
template <class PixelAt>
std::vector<MaskRun> MaskRunsOf(int32_t width, int32_t height, PixelAt&& pixelAt) {
    std::vector<MaskRun> runs;
    for (int32_t y = 0; y < height; ++y) {
        int32_t x = 0;
        while (x < width) {
            while (x < width) {
                const MaskPixel p = pixelAt(x, y);
                if (IsWindowPixel(p.r, p.g, p.b)) break;
                ++x;
            }
            if (x == width) break;
            const int32_t left = x;
            while (x < width) {
                const MaskPixel p = pixelAt(x, y);
                if (!IsWindowPixel(p.r, p.g, p.b)) break;
                ++x;
            }
            runs.push_back(MaskRun{y, left, x});
        }
    }
    return runs;
}

// Rectangles [left, right) x [top, bottom) holding exactly the pixels of the
// runs: consecutive rows with the same runs share one band of rectangles, in
// the top-to-bottom, left-to-right order a region keeps. A typical mask has
// long stretches of identical rows, so this is far fewer rectangles than runs.
struct MaskRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const MaskRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};
std::vector<MaskRect> MaskBandsOf(const std::vector<MaskRun>& runs);

// Runs of a packed 24-bit image whose rows hold blue, green, red per pixel
// (the layout of a bottom-up or top-down DIB row; `stride` in bytes, rows
// from the top).
std::vector<MaskRun> MaskRunsOfBgr(int32_t width, int32_t height, const uint8_t* topRow, int64_t stride);

}  // namespace kdx
