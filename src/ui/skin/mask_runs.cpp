#include "ui/skin/mask_runs.h"

namespace kdx {

std::vector<MaskRun> MaskRunsOfBgr(int32_t width, int32_t height, const uint8_t* topRow, int64_t stride) {
    return MaskRunsOf(width, height, [&](int32_t x, int32_t y) {
        const uint8_t* p = topRow + y * stride + 3 * static_cast<int64_t>(x);
        return MaskPixel{p[2], p[1], p[0]};
    });
}

}  // namespace kdx
