// Frame composition and window-shape figures of the main window renderer.
// The skin images are generated here (800 x 600 JPEGs with gradients and
// shapes, like the installed skins), so the figures do not depend on a skin
// folder being present.
#include <windows.h>

#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/program.h"
#include "bench_registry.h"
#include "ui/frame.h"
#include "ui/skin/mask_runs.h"
#include "ui/skin/win32/mask_region.h"
#include "ui/win32/image_cache.h"
#include "ui/win32/image_decode.h"
#include "ui/win32/main_renderer.h"

namespace kdx::bench {
namespace {

constexpr int W = 800, H = 600;

bool JpegEncoder(CLSID* clsid) {
    UINT count = 0, bytes = 0;
    Gdiplus::GetImageEncodersSize(&count, &bytes);
    if (bytes == 0) return false;
    std::vector<BYTE> buffer(bytes);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    Gdiplus::GetImageEncoders(count, bytes, codecs);
    for (UINT i = 0; i < count; ++i)
        if (std::wstring(codecs[i].MimeType) == L"image/jpeg") {
            *clsid = codecs[i].Clsid;
            return true;
        }
    return false;
}

// Window pixels inside a rounded outline with a notch at the top.
bool InsideOutline(int x, int y) {
    const int r = 48;
    const int cx = x < r ? r : (x >= W - r ? W - 1 - r : x);
    const int cy = y < r ? r : (y >= H - r ? H - 1 - r : y);
    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > r * r) return false;
    if (y < 24 && x > 300 && x < 500) return false;
    return true;
}

void WriteImage(const std::wstring& path, int tone, bool mask) {
    Gdiplus::Bitmap image(W, H, PixelFormat24bppRGB);
    Gdiplus::BitmapData data{};
    Gdiplus::Rect all(0, 0, W, H);
    image.LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat24bppRGB, &data);
    for (int y = 0; y < H; ++y) {
        auto* row = static_cast<BYTE*>(data.Scan0) + y * data.Stride;
        for (int x = 0; x < W; ++x) {
            BYTE* p = row + 3 * x;
            if (mask) {
                const BYTE v = InsideOutline(x, y) ? 0 : 255;
                p[0] = p[1] = p[2] = v;
                continue;
            }
            // Panels and gradients: enough detail for a realistic decode cost.
            const bool panel = (x / 100 + y / 75) % 2 == 0;
            p[0] = static_cast<BYTE>((tone + x / 4 + (panel ? 40 : 0)) & 0xFF);
            p[1] = static_cast<BYTE>((tone / 2 + y / 3) & 0xFF);
            p[2] = static_cast<BYTE>((tone + static_cast<int>(30 * std::sin((x + y) / 17.0))) & 0xFF);
        }
    }
    image.UnlockBits(&data);
    CLSID jpeg;
    if (JpegEncoder(&jpeg)) image.Save(path.c_str(), &jpeg, nullptr);
}

struct Fixture {
    std::wstring folder;
    Program program;

    Fixture() {
        wchar_t base[MAX_PATH];
        ::GetTempPathW(MAX_PATH, base);
        folder = std::wstring(base) + L"kdx_render_bench";
        ::CreateDirectoryW(folder.c_str(), nullptr);
        int tone = 20;
        for (uint8_t page : {PAGE_MAIN, PAGE_ADVANCED, PAGE_LIGHTING}) {
            const PageImageNames names = PageImagesOf(page);
            for (const wchar_t* name : {names.normal, names.over, names.down})
                WriteImage(folder + L"\\" + name, tone += 40, false);
        }
        for (const wchar_t* name : {KNOB_IMAGE, PREVIEW_BLUE_IMAGE, PREVIEW_GRAY_IMAGE})
            WriteImage(folder + L"\\" + name, tone += 40, false);
        WriteImage(folder + L"\\" + MAIN_MASK_IMAGE, 0, true);

        program.paths.skinsDir = folder;
        SkinTables& skin = program.skin;
        for (int i = 0; i < MAIN_BUTTON_COUNT; ++i)
            skin.mainButtons[i] = {20 + (i % 10) * 76, 40 + (i / 10) * 68, 70, 26, L"Caption " + std::to_wstring(i)};
        for (int c = 1; c < FUNCTION_LABEL_COUNT; ++c) skin.functionNames[c] = L"Function " + std::to_wstring(c);
        skin.maskWidth = W;
        skin.maskHeight = H;
        program.config.settings = FactoryProfile1();
        for (int i = 0; i < DPI_LEVEL_COUNT; ++i)
            program.config.dpiSliderArea[i] = SliderAreaOf(i, program.config.settings.dpiSet[i]);
        program.config.currentProfile = 1;
        program.config.activation.driverActive = 0;
        program.config.activation.activationButton = 6;
        program.page.mainHover = 20;
    }
};

// An off-screen surface like the window's.
struct Surface {
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, W, H);
    HGDIOBJ previous = ::SelectObject(dc, bitmap);
    ~Surface() {
        ::SelectObject(dc, previous);
        ::DeleteObject(bitmap);
        ::DeleteDC(dc);
        ::ReleaseDC(nullptr, screen);
    }
};

void FrameComposition() {
    win::GdiplusSession gdiplus;
    Fixture fixture;
    Surface target;
    HFONT font = win::CreateFrameFont(target.dc);

    win::MainRenderer renderer(fixture.program);
    renderer.DrawFrame(target.dc, W, H);  // first frame decodes
    const double cached = TimePerOp("render: main page frame, images cached", 200,
                                    [&] { renderer.DrawFrame(target.dc, W, H); });

    // The naive way: every frame decodes the page's images (and the knob) again.
    const double naive = TimePerOp("render: main page frame, decoding per frame", 10, [&] {
        win::ImageCache fresh;
        const FramePlan plan = ComposeFrame(TakeFrameSnapshot(fixture.program));
        win::DrawFramePlan(target.dc, W, H, plan, fixture.folder, fresh, font);
    });
    std::printf("render: cached frame %.3f ms (target well under 2 ms), %.0fx faster than decoding per frame\n",
                cached / 1000.0, naive / cached);

    const double compose = TimePerOp("render: frame decision only (snapshot + plan)", 2000, [&] {
        const FramePlan plan = ComposeFrame(TakeFrameSnapshot(fixture.program));
        if (plan.texts.empty()) std::printf("?");
    });
    (void)compose;
    ::DeleteObject(font);
}

void RegionBuild() {
    win::GdiplusSession gdiplus;
    Fixture fixture;
    const std::wstring mask = fixture.folder + L"\\" + MAIN_MASK_IMAGE;

    // Decoded once; both ways start from the same decoded image.
    Gdiplus::Bitmap image(mask.c_str());
    HBITMAP bitmap = nullptr;
    image.GetHBITMAP(Gdiplus::Color(255, 0, 0, 0), &bitmap);
    HDC surface = ::CreateCompatibleDC(nullptr);
    HGDIOBJ previous = ::SelectObject(surface, bitmap);

    std::vector<uint8_t> pixels(static_cast<size_t>(W) * H * 3);
    const auto readPixels = [&] {
        Gdiplus::Rect all(0, 0, W, H);
        Gdiplus::BitmapData data{};
        data.Width = W;
        data.Height = H;
        data.Stride = W * 3;
        data.PixelFormat = PixelFormat24bppRGB;
        data.Scan0 = pixels.data();
        image.LockBits(&all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf, PixelFormat24bppRGB,
                       &data);
        image.UnlockBits(&data);
    };
    readPixels();
    size_t light = 0;
    for (size_t i = 0; i < pixels.size(); i += 3)
        if (!IsWindowPixel(pixels[i + 2], pixels[i + 1], pixels[i])) ++light;
    std::printf("render: mask %dx%d with %zu light pixels\n", W, H, light);

    const double runs = TimePerOp("render: region from runs (pixels, runs, one call)", 50, [&] {
        readPixels();
        const std::vector<MaskRun> r = MaskRunsOfBgr(W, H, pixels.data(), W * 3);
        ::DeleteObject(win::RegionFromRuns(r, W, H));
    });
    // The one-pixel-at-a-time way: GetPixel on a memory surface for every
    // pixel, one exclusive-or per light pixel.
    const double naive = TimePerOp("render: region pixel by pixel (GetPixel, CombineRgn)", 2, [&] {
        HRGN region = ::CreateRectRgn(0, 0, W, H);
        for (int x = 0; x < W; ++x)
            for (int y = 0; y < H; ++y) {
                const COLORREF c = ::GetPixel(surface, x, y);
                if (IsWindowPixel(GetRValue(c), GetGValue(c), GetBValue(c))) continue;
                HRGN dot = ::CreateRectRgn(x, y, x + 1, y + 1);
                ::CombineRgn(region, region, dot, RGN_XOR);
                ::DeleteObject(dot);
            }
        ::DeleteObject(region);
    });
    std::printf("render: region build %.0fx faster from runs (target at least 50x)\n", naive / runs);

    // The same split without the per-pixel reads, to show where the time goes.
    TimePerOp("render:   runs and one ExtCreateRegion only", 50, [&] {
        ::DeleteObject(win::RegionFromRuns(MaskRunsOfBgr(W, H, pixels.data(), W * 3), W, H));
    });
    std::vector<MaskRun> extracted;
    TimePerOp("render:   runs only", 50, [&] { extracted = MaskRunsOfBgr(W, H, pixels.data(), W * 3); });
    std::printf("render:   %zu runs\n", extracted.size());
    TimePerOp("render:   one ExtCreateRegion only", 50, [&] { ::DeleteObject(win::RegionFromRuns(extracted, W, H)); });
    TimePerOp("render:   one CombineRgn per light pixel only", 5, [&] {
        HRGN region = ::CreateRectRgn(0, 0, W, H);
        for (int x = 0; x < W; ++x)
            for (int y = 0; y < H; ++y) {
                const uint8_t* p = &pixels[(static_cast<size_t>(y) * W + x) * 3];
                if (IsWindowPixel(p[2], p[1], p[0])) continue;
                HRGN dot = ::CreateRectRgn(x, y, x + 1, y + 1);
                ::CombineRgn(region, region, dot, RGN_XOR);
                ::DeleteObject(dot);
            }
        ::DeleteObject(region);
    });
    TimePerOp("render: main_mask.jpg to region, decoding included", 20, [&] {
        ::DeleteObject(win::BuildMaskRegionFromFile(mask, nullptr, nullptr));
    });
    ::SelectObject(surface, previous);
    ::DeleteDC(surface);
    ::DeleteObject(bitmap);
}

const Registrar frameCase("render_frame", FrameComposition);
const Registrar regionCase("render_region", RegionBuild);

}  // namespace
}  // namespace kdx::bench
