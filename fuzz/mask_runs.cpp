// A mask image as it is decoded (24-bit rows, any stride), turned into runs
// and bands: both hold exactly the pixels of the one-pixel-at-a-time rule.
#include <fuzzer/FuzzedDataProvider.h>

#include <set>
#include <tuple>

#include "harness.h"
#include "ui/skin/mask_runs.h"

using namespace kdx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const int32_t width = in.ConsumeIntegralInRange(0, 64);
    const int32_t height = in.ConsumeIntegralInRange(0, 64);
    // The padding of 0 to 5 bytes need not round a row up to four: width 5 gives strides of 15 to
    // 20.
    const int64_t stride = 3 * int64_t{width} + in.ConsumeIntegralInRange(0, 5);
    // Few colours, so that rows repeat as they do in a real mask.
    const std::vector<uint8_t> palette = in.ConsumeBytes<uint8_t>(6);
    std::vector<uint8_t> image(static_cast<size_t>(stride * height));
    // Once the input is used up each pick is 0, so the remaining bytes repeat the first palette
    // entry; with no palette left either, they are zero. Padding is filled too, so a reader that
    // strays into it meets plausible colours.
    for (uint8_t& byte : image) {
        const uint8_t pick = in.ConsumeIntegral<uint8_t>();
        byte = palette.empty() ? pick : palette[pick % palette.size()];
    }

    const auto pixel = [&](int32_t x, int32_t y) {
        // The 64-bit stride makes the offset 64-bit. Bytes lie blue, green, red, hence the
        // reversed indices.
        const uint8_t* p = image.data() + y * stride + 3 * x;
        return MaskPixel{p[2], p[1], p[0]};
    };
    const std::vector<MaskRun> runs = MaskRunsOfBgr(width, height, image.data(), stride);
    fuzz::Check(runs == MaskRunsOf(width, height, pixel), "runs of the packed rows match the pixel rule");

    std::set<std::pair<int32_t, int32_t>> fromRuns, fromBands;
    for (const MaskRun& r : runs) {
        // Runs are half-open: left 2, right 5 covers x = 2, 3 and 4.
        fuzz::Check(r.left < r.right, "no empty run");
        for (int32_t x = r.left; x < r.right; ++x) fromRuns.insert({x, r.y});
    }
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const MaskPixel p = pixel(x, y);
            fuzz::Check(fromRuns.count({x, y}) == (IsWindowPixel(p.r, p.g, p.b) ? 1u : 0u), "run pixels are window pixels");
        }
    for (const MaskRect& r : MaskBandsOf(runs)) {
        fuzz::Check(r.left < r.right && r.top < r.bottom, "no empty band");
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x)
                fuzz::Check(fromBands.insert({x, y}).second, "bands do not overlap");
    }
    fuzz::Check(fromBands == fromRuns, "bands hold exactly the run pixels");
    return 0;
}
