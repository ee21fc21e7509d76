/*
 * Checks that a mask image is cut into the right window region, first as horizontal runs and then
 * as rectangles. Images are turned into runs through a pixel reader or from raw BGR bytes, and the
 * result is compared with values written out by hand or with a set of pixels. ByPixelRule builds
 * the reference set one pixel at a time, while ByRuns and ByRects expand the tested output and
 * report pixels covered twice. The random tests use fixed seeds, so a failing image can be
 * produced again.
 */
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
    // Pixels are stored row by row, so in an image 5 wide (2, 1) is element 1 * 5 + 2 = 7. There
    // is no bounds check: x must stay below width and y below height.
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

// A run covers left up to but not including right on row y. A pixel inserted twice fails the test,
// because comparing the finished sets alone would hide overlapping runs.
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
    // A pixel is light only when all three components are above 100: 101 in each takes it out of
    // the window, while a single 100 keeps it in.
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
            // rng() % 5 is 0 to 4, so red spans 98 to 102, both sides of the threshold. Green and
            // blue are often 255, which leaves the decision to the others.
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
    // Each row is 3 * 3 = 9 bytes of pixels plus 3 of padding, so row 1 starts at byte 12; a
    // reader that stepped by 9 would take the padding for pixels.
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

// Masks built from a few distinct rows repeated in stretches, as real masks
// are, including fully light rows between identical ones.
Image RepeatedRows(std::mt19937& rng, int32_t w, int32_t h) {
    std::vector<std::vector<MaskPixel>> patterns(3, std::vector<MaskPixel>(static_cast<size_t>(w)));
    for (auto& row : patterns)
        for (MaskPixel& p : row) p = rng() % 3 ? MaskPixel{0, 0, 0} : MaskPixel{255, 255, 255};
    patterns[2].assign(static_cast<size_t>(w), MaskPixel{255, 255, 255});
    Image image{w, h, {}};
    for (int32_t y = 0; y < h; ++y) {
        // The divisor, 1 to 4, is drawn anew for each row: for y = 6 the quotient is 6, 3, 2 or 1,
        // which picks pattern 0, 0, 2 or 1. Row 0 has pattern 0 whatever is drawn.
        const auto& row = patterns[(y / (1 + rng() % 4)) % 3];
        image.pixels.insert(image.pixels.end(), row.begin(), row.end());
    }
    return image;
}

PixelSet ByRects(const std::vector<MaskRect>& rects) {
    PixelSet set;
    for (const MaskRect& r : rects)
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x) EXPECT_TRUE(set.insert({x, y}).second) << "overlap";
    return set;
}

TEST(MaskBands, SamePixelsAsRunsAndBandedOrder) {
    std::mt19937 rng(11);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const Image image = RepeatedRows(rng, 1 + static_cast<int32_t>(rng() % 19), 1 + static_cast<int32_t>(rng() % 30));
        const std::vector<MaskRun> runs = RunsOf(image);
        const std::vector<MaskRect> bands = MaskBandsOf(runs);
        EXPECT_EQ(ByRects(bands), ByPixelRule(image));
        EXPECT_LE(bands.size(), runs.size());
        for (size_t i = 1; i < bands.size(); ++i) {
            const MaskRect& a = bands[i - 1];
            const MaskRect& b = bands[i];
            // Same band: same rows, left to right; otherwise strictly below.
            if (a.top == b.top)
                EXPECT_TRUE(a.bottom == b.bottom && a.right < b.left);
            else
                EXPECT_GE(b.top, a.bottom);
        }
    }
}

// Rows 0 to 2 share columns [1, 3) and become one rectangle with the exclusive bottom 3. Row 4 has
// the same columns, but row 3 is empty, so a new rectangle starts; row 5 touches row 4 but is
// wider and stays apart.
TEST(MaskBands, IdenticalRowsMergeGapsDoNot) {
    const std::vector<MaskRun> runs = {{0, 1, 3}, {1, 1, 3}, {2, 1, 3}, {4, 1, 3}, {5, 0, 3}};
    EXPECT_EQ(MaskBandsOf(runs), (std::vector<MaskRect>{{1, 0, 3, 3}, {1, 4, 3, 5}, {0, 5, 3, 6}}));
}

// The rows are packed here, so the stride is exactly width * 3, and both readers must give the
// same runs in the same order.
TEST(MaskRuns, BgrWithRepeatedRowsMatchesPixelReader) {
    std::mt19937 rng(5);
    for (int round = 0; round < 20; ++round) {
        const Image image = RepeatedRows(rng, 1 + static_cast<int32_t>(rng() % 19), 1 + static_cast<int32_t>(rng() % 30));
        std::vector<uint8_t> bytes;
        for (const MaskPixel& p : image.pixels) bytes.insert(bytes.end(), {p.b, p.g, p.r});
        EXPECT_EQ(MaskRunsOfBgr(image.width, image.height, bytes.data(), image.width * 3), RunsOf(image)) << round;
    }
}

}  // namespace
}  // namespace kdx
