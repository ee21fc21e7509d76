// Resampling a skin picture to another scale, for a skin that has no set
// drawn for the display's scale: a separable Catmull-Rom filter, widened when
// shrinking so that fine lines average instead of breaking up.
#pragma once

#include <cstdint>
#include <vector>

namespace kdx {

// Four bytes a pixel (any channel order, all treated alike), rows top down.
struct PixelImage {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

// The picture at num / den of its size (each side rounded like a skin
// coordinate). Destination column u shows source column
// (u + shiftX) * den / num - shiftX: a picture that is drawn `shiftX` pixels
// right of its anchor at every scale keeps its content on the anchor.
PixelImage ResampleImage(const PixelImage& source, int32_t num, int32_t den, int32_t shiftX = 0);

}  // namespace kdx
