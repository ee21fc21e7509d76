#include "ui/skin/mask_runs.h"

#include <cstring>

namespace kdx {

std::vector<MaskRun> MaskRunsOfBgr(int32_t width, int32_t height, const uint8_t* topRow, int64_t stride) {
    std::vector<MaskRun> runs;
    size_t previousBegin = 0;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = topRow + y * stride;
        const size_t rowBegin = runs.size();
        // A row identical to the one above has the same runs; most rows of a
        // mask are.
        if (y > 0 && width > 0 && std::memcmp(row, row - stride, static_cast<size_t>(width) * 3) == 0) {
            for (size_t i = previousBegin; i < rowBegin; ++i) runs.push_back(MaskRun{y, runs[i].left, runs[i].right});
        } else {
            const std::vector<MaskRun> own = MaskRunsOf(width, 1, [&](int32_t x, int32_t) {
                const uint8_t* p = row + 3 * static_cast<int64_t>(x);
                return MaskPixel{p[2], p[1], p[0]};
            });
            for (const MaskRun& run : own) runs.push_back(MaskRun{y, run.left, run.right});
        }
        previousBegin = rowBegin;
    }
    return runs;
}

std::vector<MaskRect> MaskBandsOf(const std::vector<MaskRun>& runs) {
    std::vector<MaskRect> rects;
    size_t bandBegin = 0;  // first rectangle of the band still open
    size_t i = 0;
    while (i < runs.size()) {
        const int32_t y = runs[i].y;
        size_t rowEnd = i;
        while (rowEnd < runs.size() && runs[rowEnd].y == y) ++rowEnd;
        // The open band continues when it ends on the row above with the same runs.
        bool same = bandBegin < rects.size() && rects[bandBegin].bottom == y && rects.size() - bandBegin == rowEnd - i;
        for (size_t k = 0; same && k < rowEnd - i; ++k)
            same = rects[bandBegin + k].left == runs[i + k].left && rects[bandBegin + k].right == runs[i + k].right;
        if (same) {
            for (size_t k = bandBegin; k < rects.size(); ++k) rects[k].bottom = y + 1;
        } else {
            bandBegin = rects.size();
            for (size_t k = i; k < rowEnd; ++k) rects.push_back(MaskRect{runs[k].left, y, runs[k].right, y + 1});
        }
        i = rowEnd;
    }
    return rects;
}

}  // namespace kdx
