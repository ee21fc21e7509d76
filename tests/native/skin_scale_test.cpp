// Skins at display scales: the set chosen for a DPI, the coordinates of a set
// drawn for another scale, and the resampling of its pictures.
#include <gtest/gtest.h>

#include "base/program.h"
#include "fakes/fake_ui.h"
#include "fakes/memory_profile_file.h"
#include "ui/skin/resample.h"
#include "ui/skin/skin_reader.h"
#include "ui/skin/skin_scale.h"

namespace kdx {
namespace {

struct ChoiceCase {
    const char* name;
    int32_t dpi;
    std::vector<int32_t> available;
    SkinSetChoice want;
};

class SkinSetChoosing : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(SkinSetChoosing, PicksSetAndFactor) {
    const ChoiceCase& c = GetParam();
    EXPECT_TRUE(ChooseSkinSet(c.dpi, c.available) == c.want) << ChooseSkinSet(c.dpi, c.available).setPercent << " "
                                                              << ChooseSkinSet(c.dpi, c.available).num << "/"
                                                              << ChooseSkinSet(c.dpi, c.available).den;
}

const std::vector<int32_t> ALL = {125, 150, 175, 200};

INSTANTIATE_TEST_SUITE_P(
    Cases, SkinSetChoosing,
    ::testing::Values(ChoiceCase{"At96TheBaseSet", 96, ALL, {100, 1, 1}},
                      ChoiceCase{"At120Exact", 120, ALL, {125, 1, 1}},
                      ChoiceCase{"At144Exact", 144, ALL, {150, 1, 1}},
                      ChoiceCase{"At168Exact", 168, ALL, {175, 1, 1}},
                      ChoiceCase{"At192Exact", 192, ALL, {200, 1, 1}},
                      // 110 DPI is 114.6 %: the 125 % set drawn at 110/120.
                      ChoiceCase{"BetweenTakesNextLargerScaledDown", 110, ALL, {125, 11, 12}},
                      ChoiceCase{"MissingExactTakesNextLarger", 144, {125, 175, 200}, {175, 6, 7}},
                      ChoiceCase{"ThirdPartySkinAt144ScalesBaseUp", 144, {}, {100, 3, 2}},
                      ChoiceCase{"ThirdPartySkinAt192", 192, {}, {100, 2, 1}},
                      ChoiceCase{"AboveEverySetScalesLargestUp", 240, ALL, {200, 5, 4}},
                      ChoiceCase{"BelowBaseScalesBaseDown", 72, ALL, {100, 3, 4}},
                      ChoiceCase{"UnknownDpiIsBase", 0, ALL, {100, 1, 1}}),
    [](const ::testing::TestParamInfo<ChoiceCase>& p) { return std::string(p.param.name); });

// A scale message from anyone: beyond 50 % .. 1000 % the nearest.
TEST(SkinSetChoosing, DpiOfAScaleMessageIsKeptInRange) {
    const struct {
        int32_t dpi, kept;
    } cases[] = {{1, 48}, {47, 48}, {48, 48}, {96, 96}, {960, 960}, {961, 960}, {65535, 960}};
    for (const auto& c : cases) EXPECT_EQ(ClampDpi(c.dpi), c.kept) << c.dpi;
}

TEST(SkinCoordinates, RoundHalvesAwayFromZero) {
    EXPECT_EQ(ScaleCoordinate(10, 5, 4), 13);  // 12.5
    EXPECT_EQ(ScaleCoordinate(-10, 5, 4), -13);
    EXPECT_EQ(ScaleCoordinate(7, 3, 2), 11);  // 10.5
    EXPECT_EQ(ScaleCoordinate(100, 3, 4), 75);
    EXPECT_EQ(ScaleCoordinate(0, 7, 4), 0);
}

class ScaledSkinReading : public ::testing::Test {
protected:
    ScaledSkinReading() {
        program.ports.files = &files;
        program.ports.ui = &ui;
        program.paths.skinsDir = L"C:\\app\\skins";
    }

    // A set whose main areas are a row of touching 7-pixel cells, so any
    // rounding that is not edge by edge shows as an overlap or a gap. `tag`
    // marks the captions with the set they came from.
    void WriteSet(const std::wstring& dir, int cell, const std::wstring& tag) {
        const std::wstring p = dir + L"\\";
        auto v = [](int x, int y, int w, int h, const std::wstring& cap) {
            return L"b," + std::to_wstring(x) + L"," + std::to_wstring(y) + L"," + std::to_wstring(w) + L"," +
                   std::to_wstring(h) + L"," + cap + L",";
        };
        for (int i = 0; i < MAIN_BUTTON_COUNT; ++i)
            files.SetRaw(p + SKIN_MAIN_FILE, L"BUTTONPOS", std::to_wstring(i), v(cell * i, 3, cell, cell, tag));
        for (int c = 1; c < FUNCTION_LABEL_COUNT; ++c)
            files.SetRaw(p + SKIN_MAIN_FILE, L"FUN_STRING", std::to_wstring(c), L"F" + std::to_wstring(c));
        for (int i = 0; i < COLOR_BUTTON_COUNT; ++i)
            files.SetRaw(p + SKIN_COLOR_FILE, L"BUTTONPOS", std::to_wstring(i), v(cell * i, 0, cell, 1, tag));
        for (int i = 0; i < ADVANCED_BUTTON_COUNT; ++i)
            files.SetRaw(p + SKIN_ADVANCED_FILE, L"BUTTONPOS", std::to_wstring(i), v(cell * i, 0, cell, 1, tag));
        files.SetRaw(p + SKIN_ADVANCED_FILE, L"EDIT", L"3", v(5, 9, 11, 3, L""));
        files.SetRaw(p + SKIN_ADVANCED_FILE, L"EDIT", L"4", v(16, 9, 11, 3, L""));
        files.SetRaw(p + SKIN_ADVANCED_FILE, L"MACRODISPLAY", L"1", v(1, 1, 1, 1, L""));
        files.SetRaw(p + SKIN_ADVANCED_FILE, L"MACRODISPLAY", L"2", v(1, 1, 1, 1, L""));
        for (int i = 0; i < WARNING_BUTTON_COUNT; ++i)
            files.SetRaw(p + SKIN_WARNING_FILE, L"BUTTONPOS", std::to_wstring(i), v(cell * i, 0, cell, 1, tag));
    }

    fakes::MemoryProfileFile files;
    test::FakeUi ui;
    Program program;
};

TEST_F(ScaledSkinReading, BaseOnlySkinIsScaledEdgeByEdge) {
    WriteSet(program.paths.skinsDir, 7, L"base");
    for (int32_t dpi : {120, 144, 168}) {
        SCOPED_TRACE(dpi);
        program.skin.dpi = dpi;
        ASSERT_TRUE(LoadSkinTables(program));
        const SkinTables& s = program.skin;
        EXPECT_EQ(s.setDir, program.paths.skinsDir);
        for (int i = 0; i < MAIN_BUTTON_COUNT; ++i) {
            EXPECT_EQ(s.mainButtons[i].x, ScaleCoordinate(7 * i, dpi, 96));
            EXPECT_EQ(s.mainButtons[i].x + s.mainButtons[i].width, ScaleCoordinate(7 * i + 7, dpi, 96));
            if (i > 0) {  // still touching: no gap, no overlap
                EXPECT_EQ(s.mainButtons[i - 1].x + s.mainButtons[i - 1].width, s.mainButtons[i].x);
            }
            EXPECT_EQ(s.mainButtons[i].caption, L"base");
        }
        // The count box and the name box touched at 16 and still do.
        EXPECT_EQ(s.countEditRect.right, s.nameEditRect.left);
        EXPECT_EQ(s.nameEditRect.right, ScaleCoordinate(27, dpi, 96));
        EXPECT_EQ(s.functionNames[54], L"F54");
    }
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(ScaledSkinReading, ADrawnSetIsReadAsIsAndANearerLargerOneScaledDown) {
    WriteSet(program.paths.skinsDir, 7, L"base");
    WriteSet(program.paths.skinsDir + L"\\scale-150", 11, L"150");
    WriteSet(program.paths.skinsDir + L"\\scale-200", 14, L"200");

    program.skin.dpi = 144;
    ASSERT_TRUE(LoadSkinTables(program));
    EXPECT_EQ(program.skin.mainButtons[3].caption, L"150");
    EXPECT_EQ(program.skin.mainButtons[3].x, 33);
    EXPECT_EQ(program.skin.setDir, L"C:\\app\\skins\\scale-150");

    // 175 %: no set of its own, the 200 % one scaled by 7/8.
    program.skin.dpi = 168;
    ASSERT_TRUE(LoadSkinTables(program));
    EXPECT_EQ(program.skin.mainButtons[3].caption, L"200");
    EXPECT_EQ(program.skin.mainButtons[3].x, ScaleCoordinate(42, 7, 8));
    EXPECT_EQ(program.skin.scaleNum * 8, program.skin.scaleDen * 7);

    // Back at 96 DPI the base set, unscaled.
    program.skin.dpi = 96;
    ASSERT_TRUE(LoadSkinTables(program));
    EXPECT_EQ(program.skin.mainButtons[3].caption, L"base");
    EXPECT_EQ(program.skin.mainButtons[3].x, 21);
}

PixelImage Flat(int32_t w, int32_t h, uint8_t v) { return {w, h, std::vector<uint8_t>(size_t(w) * h * 4, v)}; }
uint8_t At(const PixelImage& img, int32_t x, int32_t y) { return img.pixels[(size_t(y) * img.width + x) * 4]; }

TEST(SkinResampling, SizesRoundLikeCoordinatesAndFlatStaysFlat) {
    for (const auto& [num, den] : {std::pair<int, int>{3, 2}, {5, 4}, {2, 1}, {3, 4}, {7, 8}}) {
        const PixelImage out = ResampleImage(Flat(81, 13, 200), num, den);
        EXPECT_EQ(out.width, ScaleCoordinate(81, num, den));
        EXPECT_EQ(out.height, ScaleCoordinate(13, num, den));
        for (size_t i = 0; i < out.pixels.size(); ++i) ASSERT_EQ(out.pixels[i], 200) << num << "/" << den;
    }
}

TEST(SkinResampling, EdgesLandWhereTheScaledCoordinatesSay) {
    // Columns 10..19 white on black: at 2x, 20..39.
    PixelImage img = Flat(40, 4, 0);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 10; x < 20; ++x)
            for (int c = 0; c < 4; ++c) img.pixels[(size_t(y) * 40 + x) * 4 + c] = 255;
    const PixelImage up = ResampleImage(img, 2, 1);
    EXPECT_LT(At(up, 18, 1), 40);
    EXPECT_GT(At(up, 21, 1), 215);
    EXPECT_GT(At(up, 38, 1), 215);
    EXPECT_LT(At(up, 41, 1), 40);
    // Shifted by the knob offset: content at x stays at (x + 7) * 2 - 7.
    const PixelImage shifted = ResampleImage(img, 2, 1, 7);
    EXPECT_LT(At(shifted, 25, 1), 40);
    EXPECT_GT(At(shifted, 28, 1), 215);
    EXPECT_GT(At(shifted, 45, 1), 215);
    EXPECT_LT(At(shifted, 48, 1), 40);
    // Shrinking a one-pixel line averages it instead of dropping it.
    PixelImage line = Flat(40, 4, 0);
    for (int32_t y = 0; y < 4; ++y) line.pixels[(size_t(y) * 40 + 21) * 4] = 255;
    const PixelImage down = ResampleImage(line, 1, 2);
    EXPECT_GT(At(down, 10, 1), 60);
}

}  // namespace
}  // namespace kdx
