/*
 * Draws frames of the skinned window into a bitmap in memory and checks the pixels, so no window
 * has to be visible. The fixture fills a temporary skin folder with single-colour images and lays
 * the buttons out on a simple grid; the colour found at a button then tells which image it was
 * drawn from. Each test changes the page or configuration state in the program first, then builds
 * a renderer on it and draws. Further tests cover image caching, decoding ahead and releasing
 * memory, and a second fixture adds a real popup window to check the region cut from the mask
 * image.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/program.h"
#include "render_fixtures.h"
#include "ui/frame.h"
#include "ui/win32/image_cache.h"
#include "ui/win32/image_decode.h"
#include "ui/win32/image_prefetch.h"
#include "ui/win32/main_renderer.h"

namespace kdx::win {
namespace {

using test::Rgb;

// The surface, the skin images and the fixture's mask size all share these dimensions, so images
// map onto the surface one to one.
constexpr int W = 200, H = 120;
// The colours differ from each other, so one pixel is enough to tell the images apart.
constexpr Rgb NORMAL{10, 20, 30}, OVER{0, 200, 0}, DOWN{200, 0, 0}, KNOB{0, 0, 250};
constexpr Rgb PREVIEW_BLUE{0, 128, 255}, PREVIEW_GRAY{90, 90, 90};

// A bitmap surface standing in for the window.
class Surface {
public:
    Surface() {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = W;
        // A negative height makes the rows run from the top down, so the first value in m_bits is
        // the top left pixel.
        info.bmiHeader.biHeight = -H;
        info.bmiHeader.biPlanes = 1;
        // With four bytes per pixel the rows need no padding, which lets Pixels() copy W * H
        // values in one run.
        info.bmiHeader.biBitCount = 32;
        m_dc = ::CreateCompatibleDC(nullptr);
        m_bitmap = ::CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &m_bits, nullptr, 0);
        m_previous = ::SelectObject(m_dc, m_bitmap);
    }
    // A bitmap can't be deleted properly while it is selected into a device context, so the
    // previous one is put back first.
    ~Surface() {
        ::SelectObject(m_dc, m_previous);
        ::DeleteObject(m_bitmap);
        ::DeleteDC(m_dc);
    }
    HDC Dc() const { return m_dc; }
    Rgb At(int x, int y) const {
        const COLORREF c = ::GetPixel(m_dc, x, y);
        return Rgb{GetRValue(c), GetGValue(c), GetBValue(c)};
    }
    // GDI may batch drawing calls. The flush makes sure they have reached the memory before it is
    // read directly.
    std::vector<uint32_t> Pixels() const {
        ::GdiFlush();
        const auto* p = static_cast<const uint32_t*>(m_bits);
        return std::vector<uint32_t>(p, p + W * H);
    }
    // The colour in the middle of an area.
    Rgb Centre(const SkinButton& b) const { return At(b.x + b.width / 2, b.y + b.height / 2); }
    // Looks for an exact match anywhere in the area, for content such as text whose pixel
    // positions are not known in advance.
    bool AnyIn(const SkinButton& b, Rgb colour) const {
        for (int y = b.y; y < b.y + b.height; ++y)
            for (int x = b.x; x < b.x + b.width; ++x) {
                const Rgb c = At(x, y);
                if (c.r == colour.r && c.g == colour.g && c.b == colour.b) return true;
            }
        return false;
    }

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_previous = nullptr;
    void* m_bits = nullptr;
};

::testing::AssertionResult Same(Rgb got, Rgb want) {
    if (got.r == want.r && got.g == want.g && got.b == want.b) return ::testing::AssertionSuccess();
    // The casts make the stream print numbers; a uint8_t would come out as a character.
    return ::testing::AssertionFailure() << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b)
                                         << ") want (" << int(want.r) << "," << int(want.g) << "," << int(want.b)
                                         << ")";
}

// Sets up a complete skin and configuration before each test. A test may still change the program
// or delete images, as long as it does so before the renderer first needs them.
class RenderFrame : public ::testing::Test {
protected:
    RenderFrame() {
        program.paths.skinsDir = folder.Path();
        // The colour page images reuse the main page colours, except the blue and gray ones, which
        // need their own so that the preview can be recognised.
        for (const auto& [name, colour] : std::initializer_list<std::pair<const wchar_t*, Rgb>>{
                 {L"main_normal.jpg", NORMAL}, {L"main_over.jpg", OVER}, {L"main_down.jpg", DOWN},
                 {L"color_normal_pink.jpg", NORMAL}, {L"color_over_red.jpg", OVER},
                 {L"color_down_purple.jpg", DOWN}, {L"color_over_blue.jpg", PREVIEW_BLUE},
                 {L"color_normal_gray.jpg", PREVIEW_GRAY}, {L"dpi_slider.jpg", KNOB}})
            test::WriteSolid(folder.File(name), W, H, colour);
        SkinTables& skin = program.skin;
        // The first 17 buttons form the top row, 10 pixels apart and 8 wide, so neighbours don't
        // touch.
        for (int i = 0; i < 17; ++i) skin.mainButtons[i] = {i * 10, 0, 8, 8, L""};
        // Button 1 leaves the top row for a wide strip at the bottom, which gives the status line
        // room for its text.
        skin.mainButtons[1] = {0, 90, 200, 30, L""};
        // The rest fill rows of 20 from y = 20 down. Button 46 is the 30th of them: 29 % 20 * 10
        // gives x = 90 and 20 + 29 / 20 * 10 gives y = 30.
        for (int i = 17; i < MAIN_BUTTON_COUNT; ++i)
            skin.mainButtons[i] = {(i - 17) % 20 * 10, 20 + (i - 17) / 20 * 10, 8, 8, L""};
        // These share coordinates with the main buttons from 17 on: colour button 11 and main
        // button 28 are both at (110, 20).
        for (int i = 0; i < COLOR_BUTTON_COUNT; ++i) skin.colorButtons[i] = {i * 10, 20, 8, 8, L""};
        skin.maskWidth = W;
        skin.maskHeight = H;
        program.config.currentProfile = 2;
        program.config.settings = FactoryProfile1();
        // The slider areas are derived from the DPI settings, so they have to be computed after
        // the settings are loaded.
        for (int i = 0; i < DPI_LEVEL_COUNT; ++i)
            program.config.dpiSliderArea[i] = SliderAreaOf(i, program.config.settings.dpiSet[i]);
    }
    const SkinButton& Main(int i) const { return program.skin.mainButtons[i]; }

    // Members are built in this order and destroyed in reverse, so the GDI+ session outlasts the
    // folder, the program and the surface.
    GdiplusSession gdiplus;
    test::TempFolder folder;
    Program program;
    Surface surface;
};

TEST_F(RenderFrame, MainPageShowsPlanFromTheRightImages) {
    program.page.mainHover = 12;
    MainRenderer renderer(program);
    renderer.DrawFrame(surface.Dc(), W, H);
    // Profile buttons sit three places after their number: profile 2 is button 5 and profile 4 is
    // button 7.
    EXPECT_TRUE(Same(surface.Centre(Main(5)), DOWN)) << "active profile 2";
    EXPECT_TRUE(Same(surface.Centre(Main(9)), DOWN)) << "main tab";
    EXPECT_TRUE(Same(surface.Centre(Main(12)), OVER)) << "hovered minimise";
    EXPECT_TRUE(Same(surface.Centre(Main(7)), NORMAL)) << "plain profile 4";
    EXPECT_TRUE(Same(surface.Centre(Main(65)), DOWN)) << "active level mark";
    EXPECT_TRUE(Same(surface.Centre(Main(66)), NORMAL));
    // The knob of level 0 (code 1, stop 46) sits 7 pixels right of its stop.
    EXPECT_TRUE(Same(surface.At(Main(46).x + 8, Main(46).y + 1), KNOB));
    // Button 46 starts at x = 90, so the knob starts at 97. The check above reads x = 98, on the
    // knob; this one reads x = 91, left of it, where the normal image must still show.
    EXPECT_TRUE(Same(surface.At(Main(46).x + 1, Main(46).y + 1), NORMAL));
    // The status line is drawn in yellow.
    EXPECT_TRUE(surface.AnyIn(Main(1), Rgb{255, 255, 0}));
}

TEST_F(RenderFrame, WhileHiddenItHoldsNothingAndDrawsTheSameFrameAfterwards) {
    program.page.mainHover = 12;
    MainRenderer renderer(program);
    renderer.DrawFrame(surface.Dc(), W, H);
    const std::vector<uint32_t> before = surface.Pixels();
    // Without these two checks the test could pass with a renderer that had nothing to release.
    ASSERT_GT(renderer.ImageBytes(), 0u);
    ASSERT_TRUE(renderer.HoldsCanvas());

    renderer.ReleaseWhileHidden();
    EXPECT_EQ(renderer.ImageBytes(), 0u) << "no decoded image";
    EXPECT_FALSE(renderer.HoldsCanvas()) << "no back buffer, no font";

    // A fresh surface, so that pixels left from the first frame can't make the comparison succeed.
    Surface again;
    renderer.DrawFrame(again.Dc(), W, H);
    EXPECT_EQ(again.Pixels(), before) << "rebuilt on the next paint";
    EXPECT_GT(renderer.ImageBytes(), 0u);
}

TEST_F(RenderFrame, LightingPreviewAndHoverPressed) {
    program.page.page = PAGE_LIGHTING;
    program.page.previewColour = 0;
    program.page.colorHover = 2;
    program.page.buttonDown = 1;
    program.config.settings.ledStatus = 1;
    MainRenderer renderer(program);
    renderer.DrawFrame(surface.Dc(), W, H);
    EXPECT_TRUE(Same(surface.Centre(program.skin.colorButtons[11]), PREVIEW_BLUE));
    EXPECT_TRUE(Same(surface.Centre(program.skin.colorButtons[1]), DOWN));
    // Button 2 is the hovered one, yet it must show the down image and not the hover image.
    EXPECT_TRUE(Same(surface.Centre(program.skin.colorButtons[2]), DOWN));
    EXPECT_TRUE(Same(surface.Centre(program.skin.colorButtons[3]), NORMAL));
    EXPECT_TRUE(Same(surface.Centre(Main(11)), DOWN)) << "lighting tab";

    // The same renderer draws again, so it has to pick up a change made to the program after the
    // first frame.
    program.page.previewDark = 1;
    renderer.DrawFrame(surface.Dc(), W, H);
    EXPECT_TRUE(Same(surface.Centre(program.skin.colorButtons[11]), PREVIEW_GRAY));
}

TEST_F(RenderFrame, MissingImagesLeaveTheirLayerEmpty) {
    ::DeleteFileW(folder.File(L"main_over.jpg").c_str());
    ::DeleteFileW(folder.File(L"dpi_slider.jpg").c_str());
    // Hovering button 12 calls for the deleted hover image. The button must then show the normal
    // image beneath, and the spot of the missing knob likewise.
    program.page.mainHover = 12;
    MainRenderer renderer(program);
    renderer.DrawFrame(surface.Dc(), W, H);
    EXPECT_TRUE(Same(surface.Centre(Main(12)), NORMAL));
    EXPECT_TRUE(Same(surface.At(Main(46).x + 8, Main(46).y + 1), NORMAL));
    EXPECT_TRUE(Same(surface.Centre(Main(5)), DOWN));

    ::DeleteFileW(folder.File(L"main_normal.jpg").c_str());
    // A new renderer is needed because the first one has already loaded the normal image and could
    // go on drawing it from memory.
    MainRenderer bare(program);
    bare.DrawFrame(surface.Dc(), W, H);
    // The surface still holds the previous frame, so black here also shows that old pixels are
    // painted over when the background image is missing.
    EXPECT_TRUE(Same(surface.Centre(Main(7)), Rgb{0, 0, 0}));
    EXPECT_TRUE(Same(surface.Centre(Main(5)), DOWN));
}

TEST_F(RenderFrame, ImagesAreDecodedOncePerFile) {
    ImageCache cache;
    HFONT font = CreateFrameFont(surface.Dc());
    const FrameSnapshot snapshot = TakeFrameSnapshot(program);
    // The frame is composed anew each time but the cache is shared. Decoding per frame would give
    // 5 * 3 = 15 instead of 3.
    for (int frame = 0; frame < 5; ++frame)
        DrawFramePlan(surface.Dc(), W, H, ComposeFrame(snapshot), folder.Path(), cache, font);
    EXPECT_EQ(cache.DecodedCount(), 3);  // normal, down, knob: no hover yet
    ::DeleteObject(font);
}

TEST_F(RenderFrame, PicturesDecodedAheadDrawTheSameFrame) {
    program.page.mainHover = 12;
    MainRenderer direct(program);
    direct.DrawFrame(surface.Dc(), W, H);
    // The reference frame comes from a renderer that decoded nothing ahead.
    const std::vector<uint32_t> want = surface.Pixels();

    // Ahead for the folder drawn from, and for another set: only the first counts.
    test::TempFolder other;
    // No image in the real set is magenta, so a picture taken from the wrong folder would change
    // the frame.
    for (const wchar_t* name : {L"main_normal.jpg", L"main_over.jpg", L"main_down.jpg", L"dpi_slider.jpg"})
        test::WriteSolid(other.File(name), W, H, Rgb{255, 0, 255});
    // The program's skin folder stays the same in both passes. The second pass prepares the other
    // set, which must be ignored in favour of the images the program points to.
    for (const std::wstring& setDir : {folder.Path(), other.Path()}) {
        MainRenderer ahead(program);
        ahead.DecodeAhead(setDir, 1, 1);
        Surface drawn;
        ahead.DrawFrame(drawn.Dc(), W, H);
        EXPECT_EQ(drawn.Pixels(), want) << ::testing::PrintToString(setDir);
    }
}

// A request is matched by its path, scale and kind, and can be taken once. Taking hands the bitmap
// over, so the test deletes the two it receives.
TEST_F(RenderFrame, APrefetchGivesEachRequestOnceAsDecodedAndNothingElse) {
    const std::wstring normal = folder.File(L"main_normal.jpg"), missing = folder.File(L"none.jpg");
    // The normal image is listed at two scales, which count as separate requests.
    ImagePrefetch prefetch({{normal, 1, 1, 0, false},
                            {missing, 1, 1, 0, false},
                            {normal, 2, 1, 0, false},
                            {folder.File(L"main_down.jpg"), 1, 1, 0, false}});
    // These two refused calls must not use anything up: the same file is still taken successfully
    // below.
    EXPECT_FALSE(prefetch.TakeImage(normal, 3, 1, 0)) << "a scale not asked for";
    EXPECT_FALSE(prefetch.TakeMask(normal, 1, 1)) << "asked for as a picture";

    const std::optional<DecodedBitmap> doubled = prefetch.TakeImage(normal, 2, 1, 0);
    ASSERT_TRUE(doubled && doubled->bitmap != nullptr);
    // The scale is given as a fraction, so 2 over 1 turns a width of 200 into 400.
    EXPECT_EQ(doubled->width, 2 * W);
    const std::optional<DecodedBitmap> plain = prefetch.TakeImage(normal, 1, 1, 0);
    ASSERT_TRUE(plain && plain->bitmap != nullptr);
    EXPECT_EQ(plain->width, W);
    EXPECT_EQ(plain->height, H);
    // The bitmap has to be selected into a device context for GetPixel to read it, and out again
    // before it is deleted.
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ previous = ::SelectObject(dc, plain->bitmap);
    const COLORREF c = ::GetPixel(dc, W / 2, H / 2);
    ::SelectObject(dc, previous);
    ::DeleteDC(dc);
    EXPECT_TRUE(Same(Rgb{GetRValue(c), GetGValue(c), GetBValue(c)}, NORMAL));
    EXPECT_FALSE(prefetch.TakeImage(normal, 1, 1, 0)) << "taken already";

    // An empty optional means the request is unknown or already taken. A value with a null bitmap
    // means decoding was tried and gave no picture.
    const std::optional<DecodedBitmap> none = prefetch.TakeImage(missing, 1, 1, 0);
    ASSERT_TRUE(none.has_value()) << "a missing file is an answer too";
    EXPECT_EQ(none->bitmap, nullptr);
    ::DeleteObject(plain->bitmap);
    ::DeleteObject(doubled->bitmap);
    // main_down.jpg is never taken: the prefetch frees it.
}

// Adds a real 80 by 60 popup that is never shown; a window region can be set and read back without
// that.
class ShapedWindow : public RenderFrame {
protected:
    ShapedWindow() {
        window = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 80, 60, nullptr, nullptr, nullptr, nullptr);
        // Cleared so that the sizes checked later must have been set by ShapeWindow and not left
        // over from the base fixture.
        program.skin.maskWidth = 0;
        program.skin.maskHeight = 0;
        // Four small boxes that don't overlap. The tests probe each one pixel in from its left and
        // top edge, at (3, 3), (11, 3), (3, 11) and (11, 11).
        program.skin.nameEditRect = {2, 2, 6, 6};
        program.skin.countEditRect = {10, 2, 14, 6};
        program.skin.eventListRect = {2, 10, 6, 14};
        program.skin.macroListRect = {10, 10, 14, 14};
    }
    // Runs before the base fixture is torn down, so the window goes while the program and GDI+
    // session still exist.
    ~ShapedWindow() override { ::DestroyWindow(window); }
    HWND window = nullptr;
};

TEST_F(ShapedWindow, MaskGivesWindowAndRepaintRegions) {
    // A light block 10 wide and 5 high in the top right corner of the 40 by 30 mask, which becomes
    // the hole.
    const auto at = [](int x, int y) { return x >= 30 && y < 5 ? Rgb{255, 255, 255} : Rgb{0, 0, 0}; };
    ASSERT_TRUE(test::WriteBmp(folder.File(L"main_mask.jpg"), 40, 30, at));
    MainRenderer renderer(program);
    renderer.ShapeWindow(window);
    // The size comes from the mask, not from the 80 by 60 window.
    EXPECT_EQ(program.skin.maskWidth, 40);
    EXPECT_EQ(program.skin.maskHeight, 30);
    // GetWindowRgn copies into a region that must already exist, so an empty one is made first.
    HRGN applied = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(::GetWindowRgn(window, applied), ERROR);
    HRGN expected = test::PixelByPixelRegion(40, 30, at);
    // The slow pixel rule serves as the reference; the two regions must cover exactly the same
    // pixels.
    EXPECT_TRUE(::EqualRgn(applied, expected));

    HRGN repaint = renderer.RepaintRegion();
    ASSERT_NE(repaint, nullptr);
    EXPECT_FALSE(::PtInRegion(repaint, 3, 3)) << "name box";
    EXPECT_FALSE(::PtInRegion(repaint, 3, 11)) << "event list";
    EXPECT_FALSE(::PtInRegion(repaint, 11, 11)) << "macro list";
    EXPECT_TRUE(::PtInRegion(repaint, 11, 3)) << "repeat-count box stays";
    EXPECT_FALSE(::PtInRegion(repaint, 35, 1)) << "hole";
    // Same column as the hole but below its five rows, so it must still be repainted.
    EXPECT_TRUE(::PtInRegion(repaint, 35, 20));
    ::DeleteObject(applied);
    ::DeleteObject(expected);
}

TEST_F(ShapedWindow, AMaskDecodedAheadShapesTheWindowOnlyForItsOwnSet) {
    // The hole is in the bottom left corner here, 5 wide and 10 high.
    const auto at = [](int x, int y) { return x < 5 && y >= 20 ? Rgb{255, 255, 255} : Rgb{0, 0, 0}; };
    ASSERT_TRUE(test::WriteBmp(folder.File(L"main_mask.jpg"), 40, 30, at));
    test::TempFolder other;
    // Differs in size and has no light pixels, so using it by mistake would show up both as 50 by
    // 50 and as a region without the hole.
    ASSERT_TRUE(test::WriteSolid(other.File(L"main_mask.jpg"), 50, 50, Rgb{0, 0, 0}));
    HRGN expected = test::PixelByPixelRegion(40, 30, at);
    for (const std::wstring& setDir : {folder.Path(), other.Path()}) {
        SCOPED_TRACE(::testing::PrintToString(setDir));
        MainRenderer renderer(program);
        renderer.DecodeAhead(setDir, 1, 1);
        // The window is reused, so the second pass replaces the region set by the first.
        renderer.ShapeWindow(window);
        EXPECT_EQ(program.skin.maskWidth, 40);
        EXPECT_EQ(program.skin.maskHeight, 30);
        HRGN applied = ::CreateRectRgn(0, 0, 0, 0);
        ASSERT_NE(::GetWindowRgn(window, applied), ERROR);
        EXPECT_TRUE(::EqualRgn(applied, expected));
        ::DeleteObject(applied);
    }
    ::DeleteObject(expected);
}

TEST_F(ShapedWindow, MissingMaskLeavesUnshapedUsableWindow) {
    MainRenderer renderer(program);
    renderer.ShapeWindow(window);
    HRGN applied = ::CreateRectRgn(0, 0, 0, 0);
    // ERROR is what GetWindowRgn returns for a window without a region. The base fixture writes no
    // mask image, so none may be set here.
    EXPECT_EQ(::GetWindowRgn(window, applied), ERROR);
    ::DeleteObject(applied);
    // With no mask to measure, the size falls back to that of the window.
    EXPECT_EQ(program.skin.maskWidth, 80);
    EXPECT_EQ(program.skin.maskHeight, 60);
    HRGN repaint = renderer.RepaintRegion();
    ASSERT_NE(repaint, nullptr);
    // The last pixel of the 80 by 60 area, which shows that the region reaches the full window
    // size. The name box is still cut out.
    EXPECT_TRUE(::PtInRegion(repaint, 79, 59));
    EXPECT_FALSE(::PtInRegion(repaint, 3, 3));
}

}  // namespace
}  // namespace kdx::win
