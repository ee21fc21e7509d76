// The main window at 100 % and at 200 %: start-up to the first frame (reading
// the skin set, shaping the window, decoding and composing), the time of a
// frame once the page's images are decoded, and the memory the images take.
// Uses the generated skins folder of the native build (or KDX_BENCH_SKINS).
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "base/program.h"
#include "bench_registry.h"
#include "bench_support.h"
#include "config/win32/profile_file_win32.h"
#include "ui/skin/skin_reader.h"
#include "ui/win32/image_decode.h"
#include "ui/win32/main_renderer.h"

namespace kdx::bench {
namespace {

std::wstring SkinsFolder() {
    wchar_t value[MAX_PATH] = {};
    if (::GetEnvironmentVariableW(L"KDX_BENCH_SKINS", value, MAX_PATH) > 0) return value;
    wchar_t full[MAX_PATH] = {};
    ::GetFullPathNameW(L"..\\native\\program-data\\skins", MAX_PATH, full, nullptr);
    return full;
}

// The process's working set in MB (K32GetProcessMemoryInfo, looked up: it
// moved between libraries over the versions).
double WorkingSetMb() {
    struct Counters {
        DWORD cb;
        DWORD pageFaultCount;
        SIZE_T peakWorkingSetSize, workingSetSize, quotaPeakPagedPoolUsage, quotaPagedPoolUsage,
            quotaPeakNonPagedPoolUsage, quotaNonPagedPoolUsage, pagefileUsage, peakPagefileUsage;
    } c{};
    c.cb = sizeof c;
    using Get = BOOL(WINAPI*)(HANDLE, Counters*, DWORD);
    auto get = reinterpret_cast<Get>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "K32GetProcessMemoryInfo")));
    if (get == nullptr || !get(::GetCurrentProcess(), &c, sizeof c)) return 0;
    return c.workingSetSize / (1024.0 * 1024.0);
}

void AtScale(int percent) {
    const std::wstring skins = SkinsFolder();
    if (::GetFileAttributesW((skins + L"\\skin_main_en.ini").c_str()) == INVALID_FILE_ATTRIBUTES) {
        std::printf("scale: no skins folder at %ls, skipped\n", skins.c_str());
        return;
    }
    win::GdiplusSession gdiplus;
    QuietUi ui;
    win::Win32ProfileFile files;
    auto program = std::make_unique<Program>();
    program->ports.ui = &ui;
    program->ports.files = &files;
    program->paths.skinsDir = skins;
    program->skin.dpi = percent * 96 / 100;
    program->config.settings = FactoryProfile1();
    for (int i = 0; i < DPI_LEVEL_COUNT; ++i)
        program->config.dpiSliderArea[i] = SliderAreaOf(i, program->config.settings.dpiSet[i]);
    program->config.currentProfile = 1;
    HWND window = ::CreateWindowExW(0, L"STATIC", L"bench", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    HDC screen = ::GetDC(nullptr);
    const double before = WorkingSetMb();

    win::MainRenderer renderer(*program);
    HDC target = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = nullptr;
    const auto start = std::chrono::steady_clock::now();
    LoadSkinTables(*program);
    renderer.ShapeWindow(window);
    const int w = program->skin.maskWidth, h = program->skin.maskHeight;
    bitmap = ::CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ previous = ::SelectObject(target, bitmap);
    renderer.DrawFrame(target, w, h);
    const std::chrono::duration<double, std::milli> first = std::chrono::steady_clock::now() - start;
    std::printf("scale %d%%: window %dx%d, start-up to first frame %.1f ms (skin tables, shape, decode, frame)\n",
                percent, w, h, first.count());

    char label[96];
    std::snprintf(label, sizeof label, "scale %d%%: main page frame, images decoded", percent);
    const double frame = TimePerOp(label, 100, [&] { renderer.DrawFrame(target, w, h); });
    const double mainPage = WorkingSetMb();
    // Visiting the other pages: only the page shown keeps its images. The
    // sum of each page's images is what keeping every page decoded would hold.
    const double mb = 1024.0 * 1024.0;
    double everyPage = renderer.ImageBytes() / mb;
    for (uint8_t page : {PAGE_ADVANCED, PAGE_LIGHTING}) {
        program->page.page = page;
        renderer.DrawFrame(target, w, h);
        everyPage += renderer.ImageBytes() / mb;
    }
    program->page.page = PAGE_MAIN;
    renderer.DrawFrame(target, w, h);
    const double held = renderer.ImageBytes() / mb;
    std::printf("scale %d%%: frame %.2f ms; images held %.1f MB (the page shown) against %.1f MB with every page kept "
                "decoded (%.2fx less); working set %.1f MB after the first page, %.1f MB after all three (%.1f MB "
                "before the window)\n",
                percent, frame / 1000.0, held, everyPage, held > 0 ? everyPage / held : 0.0, mainPage, WorkingSetMb(),
                before);
    ::SelectObject(target, previous);
    ::DeleteObject(bitmap);
    ::DeleteDC(target);
    ::ReleaseDC(nullptr, screen);
    ::DestroyWindow(window);
}

void Scales() {
    AtScale(100);
    AtScale(200);
    std::printf("scale: a 200 %% frame has four times the pixels of a 100 %% one; the figures above say what it costs\n");
}

const Registrar scaleCase("scale", Scales);

}  // namespace
}  // namespace kdx::bench
