/*
 * Checks how a mask picture becomes a window region. Each test writes its pictures into a
 * temporary folder and has BuildMaskRegionFromFile read them back, so decoding is covered along
 * with the region. The noisy picture is compared with a region built pixel by pixel from the same
 * colours; the others cover a solid picture and files that give no picture.
 */
#include <gtest/gtest.h>

#include <random>

#include "render_fixtures.h"
#include "ui/skin/win32/mask_region.h"
#include "ui/win32/image_decode.h"

namespace kdx::win {
namespace {

using test::Rgb;

class MaskRegion : public ::testing::Test {
protected:
    GdiplusSession gdiplus;
    test::TempFolder folder;
};

TEST_F(MaskRegion, SamePixelsAsPixelByPixelRule) {
    // The fixed seed gives the same picture on every run.
    std::mt19937 rng(3);
    const int32_t w = 57, h = 41;
    std::vector<Rgb> pixels(static_cast<size_t>(w * h));
    for (Rgb& p : pixels) {
        // Red is 255 or 99 to 102, so values land on both sides of the step from 100 to 101.
        p.r = static_cast<uint8_t>(rng() % 4 ? 255 : 99 + rng() % 4);
        p.g = static_cast<uint8_t>(rng() % 4 ? 101 : 100);
        p.b = static_cast<uint8_t>(rng() % 3 ? 240 : 0);
    }
    // Corners and edges: a hole at each corner, window along one edge.
    pixels[0] = pixels[w - 1] = pixels[static_cast<size_t>((h - 1) * w)] = Rgb{101, 101, 101};
    // Blue at 100 keeps this corner in the region, while 101 in all three channels cuts out pixel
    // 0.
    pixels[static_cast<size_t>(h * w - 1)] = Rgb{255, 255, 100};
    for (int32_t y = 1; y < h - 1; ++y) pixels[static_cast<size_t>(y * w)] = Rgb{0, 0, 0};
    const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y * w + x)]; };
    ASSERT_TRUE(test::WriteBmp(folder.File(L"mask.bmp"), w, h, at));

    int width = 0, height = 0;
    HRGN region = BuildMaskRegionFromFile(folder.File(L"mask.bmp"), &width, &height);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(width, w);
    EXPECT_EQ(height, h);
    HRGN reference = test::PixelByPixelRegion(w, h, at);
    EXPECT_TRUE(::EqualRgn(region, reference));
    EXPECT_FALSE(::PtInRegion(region, 0, 0));
    EXPECT_TRUE(::PtInRegion(region, w - 1, h - 1));
    ::DeleteObject(reference);
    ::DeleteObject(region);
}

TEST_F(MaskRegion, AllBlackIsTheRectangle) {
    ASSERT_TRUE(test::WriteSolid(folder.File(L"black.jpg"), 30, 20, Rgb{0, 0, 0}));
    HRGN region = BuildMaskRegionFromFile(folder.File(L"black.jpg"), nullptr, nullptr);
    ASSERT_NE(region, nullptr);
    RECT box{};
    // SIMPLEREGION means one single rectangle, so a hole would fail here.
    EXPECT_EQ(::GetRgnBox(region, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 30);
    EXPECT_EQ(box.bottom, 20);
    ::DeleteObject(region);
}

TEST_F(MaskRegion, MissingOrUndecodableGivesNoRegion) {
    ASSERT_TRUE(test::WriteBytes(folder.File(L"junk.jpg"), "not an image at all"));
    for (const wchar_t* name : {L"absent.jpg", L"junk.jpg"}) {
        // The -1 shows that a failure leaves the caller's sizes untouched.
        int width = -1, height = -1;
        EXPECT_EQ(BuildMaskRegionFromFile(folder.File(name), &width, &height), nullptr);
        EXPECT_EQ(width, -1);
        EXPECT_EQ(height, -1);
    }
}

}  // namespace
}  // namespace kdx::win
