#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>
#include <vector>

#include "ui/skin/mask_runs.h"

namespace kdx {
namespace {

struct Image {
    int32_t width, height;
    std::vector<MaskPixel> pixels;
    MaskPixel At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

using PixelSet = std::set<std::pair<int32_t, int32_t>>;

// The window's pixels by the one-pixel-at-a-time rule: the full rectangle,
// with each light pixel taken out by exclusive-or.
PixelSet ByPixelRule(const Image& image) {
    PixelSet set;
    for (int32_t x = 0; x < image.width; ++x)
        for (int32_t y = 0; y < image.height; ++y) set.insert({x, y});
    for (int32_t x = 0; x < image.width; ++x)
        for (int32_t y = 0; y < image.height; ++y) {
            const MaskPixel p = image.At(x, y);
            if (p.r > 100 && p.g > 100 && p.b > 100) {
                const auto it = set.find({x, y});
                if (it != set.end())
                    set.erase(it);
                else
                    set.insert({x, y});
            }
        }
    return set;
}

PixelSet ByRuns(const std::vector<MaskRun>& runs) {
    PixelSet set;
    for (const MaskRun& run : runs)
        for (int32_t x = run.left; x < run.right; ++x) EXPECT_TRUE(set.insert({x, run.y}).second) << "overlap";
    return set;
}

std::vector<MaskRun> RunsOf(const Image& image) {
    return MaskRunsOf(image.width, image.height, [&](int32_t x, int32_t y) { return image.At(x, y); });
}

Image Filled(int32_t w, int32_t h, MaskPixel p) { return Image{w, h, std::vector<MaskPixel>(size_t(w * h), p)}; }

TEST(MaskRuns, AllBlackIsOneRunPerRow) {
    const Image image = Filled(5, 3, {0, 0, 0});
    EXPECT_EQ(RunsOf(image), (std::vector<MaskRun>{{0, 0, 5}, {1, 0, 5}, {2, 0, 5}}));
}

TEST(MaskRuns, ThresholdColours) {
    struct Case {
        MaskPixel pixel;
        bool window;
    };
    const Case cases[] = {
        {{101, 101, 101}, false}, {{255, 255, 255}, false}, {{255, 255, 100}, true},
        {{100, 255, 255}, true},  {{255, 100, 255}, true},  {{100, 100, 100}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.pixel.r) << "," << int(c.pixel.g) << "," << int(c.pixel.b));
        Image image = Filled(3, 1, {0, 0, 0});
        image.pixels[1] = c.pixel;
        const std::vector<MaskRun> expected =
            c.window ? std::vector<MaskRun>{{0, 0, 3}} : std::vector<MaskRun>{{0, 0, 1}, {0, 2, 3}};
        EXPECT_EQ(RunsOf(image), expected);
    }
}

TEST(MaskRuns, AllLightGivesNoRuns) { EXPECT_TRUE(RunsOf(Filled(4, 4, {200, 200, 200})).empty()); }

TEST(MaskRuns, SamePixelsAsPixelRuleOnRandomMasks) {
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        const int32_t w = 1 + static_cast<int32_t>(rng() % 23), h = 1 + static_cast<int32_t>(rng() % 17);
        Image image = Filled(w, h, {});
        // Values cluster around the threshold so that each component decides.
        for (MaskPixel& p : image.pixels) {
            p.r = static_cast<uint8_t>(98 + rng() % 5);
            p.g = static_cast<uint8_t>(rng() % 2 ? 255 : 98 + rng() % 5);
            p.b = static_cast<uint8_t>(rng() % 3 ? 255 : 98 + rng() % 5);
        }
        SCOPED_TRACE(round);
        EXPECT_EQ(ByRuns(RunsOf(image)), ByPixelRule(image));
    }
}

TEST(MaskRuns, BgrRowsWithStrideAndEdges) {
    // Rows of 3 pixels with 3 padding bytes; window pixels touch both edges.
    const int32_t w = 3, h = 2;
    const int64_t stride = 12;
    std::vector<uint8_t> bytes(static_cast<size_t>(stride * h), 0xEE);
    const MaskPixel rows[2][3] = {{{0, 0, 0}, {200, 200, 200}, {10, 250, 250}},
                                  {{250, 250, 250}, {250, 250, 40}, {250, 250, 250}}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &bytes[static_cast<size_t>(y * stride + 3 * x)];
            p[0] = rows[y][x].b;
            p[1] = rows[y][x].g;
            p[2] = rows[y][x].r;
        }
    EXPECT_EQ(MaskRunsOfBgr(w, h, bytes.data(), stride), (std::vector<MaskRun>{{0, 0, 1}, {0, 2, 3}, {1, 1, 2}}));
}

}  // namespace
}  // namespace kdx
