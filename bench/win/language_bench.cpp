// What the language costs start-up: from reading the language to the first
// frame of the main page, with the shipped skins and language files, against
// the same start without any language (the built-in English, what the
// program did before it spoke others). Rounds alternate the variants; the
// medians are printed and the difference, which must stay under 5 ms.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/language_choice.h"
#include "base/program.h"
#include "bench_support.h"
#include "bench_registry.h"
#include "config/profile_file.h"
#include "config/win32/code_page_codec_win32.h"
#include "config/win32/file_store_win32.h"
#include "ui/skin/skin_reader.h"
#include "ui/win32/image_decode.h"
#include "ui/win32/main_renderer.h"

namespace kdx::bench {
namespace {

constexpr int ROUNDS = 15;
constexpr double LIMIT_MS = 5.0;

struct Variant {
    const char* label;
    const wchar_t* tag;  // nullptr: no language read at all
    std::vector<double> ms;        // start-up to first frame
    std::vector<double> readingMs;  // of that, reading the language
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One start-up's language, skin tables and first frame, in milliseconds.
void StartToFirstFrame(Variant& variant, const std::wstring& config, HDC target) {
    win::Win32FileStore store;
    PortableProfileFile files(store, win::SystemAnsiCodec());
    QuietUi ui;
    auto program = std::make_unique<Program>();
    program->ports.files = &files;
    program->ports.ui = &ui;
    program->paths.skinsDir = std::wstring(KDX_PROGRAM_DATA_W) + L"\\skins";
    program->paths.configPath = config;
    if (variant.tag != nullptr)
        files.Write(config, LANGUAGE_CONFIG_SECTION, LANGUAGE_CONFIG_KEY, variant.tag);

    using Ms = std::chrono::duration<double, std::milli>;
    const auto start = std::chrono::steady_clock::now();
    if (variant.tag != nullptr) LoadStartupLanguage(*program);
    const auto read = std::chrono::steady_clock::now();
    LoadSkinTables(*program);
    program->skin.maskWidth = 800;
    program->skin.maskHeight = 600;
    win::MainRenderer renderer(*program);
    renderer.DrawFrame(target, 800, 600);
    const auto end = std::chrono::steady_clock::now();
    variant.ms.push_back(Ms(end - start).count());
    variant.readingMs.push_back(Ms(read - start).count());
}

void LanguageStartup() {
    win::GdiplusSession gdiplus;
    wchar_t folder[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, folder);
    const std::wstring config = std::wstring(folder) + L"kdx_language_bench.ini";
    HDC screen = ::GetDC(nullptr);
    HDC target = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 800, 600);
    HGDIOBJ previous = ::SelectObject(target, bitmap);

    std::vector<Variant> variants = {{"no language (built-in English)", nullptr, {}},
                                     {"English (en.ini)", L"en", {}},
                                     {"German (de.ini)", L"de", {}},
                                     {"Japanese (ja.ini)", L"ja", {}}};
    // The first start decodes, measures and loads what later ones find cached
    // by the system: not counted.
    StartToFirstFrame(variants[0], config, target);
    variants[0].ms.clear();
    variants[0].readingMs.clear();
    for (int round = 0; round < ROUNDS; ++round)
        for (Variant& v : variants) StartToFirstFrame(v, config, target);

    const double base = Median(variants[0].ms);
    double worst = 0;
    for (const Variant& v : variants) {
        const double median = Median(v.ms);
        std::printf("language: start-up to first frame, %-32s %8.2f ms, reading the language %5.2f ms (medians of %d)\n",
                    v.label, median, Median(v.readingMs), ROUNDS);
        if (v.tag != nullptr) worst = std::max({worst, median - base, Median(v.readingMs)});
    }
    std::printf("language: the language adds %.2f ms to start-up to first frame at most (limit %.0f ms; the larger of "
                "the difference and the reading alone): %s\n",
                worst, LIMIT_MS, worst < LIMIT_MS ? "ok" : "TOO SLOW");

    ::SelectObject(target, previous);
    ::DeleteObject(bitmap);
    ::DeleteDC(target);
    ::ReleaseDC(nullptr, screen);
    ::DeleteFileW(config.c_str());
}

const Registrar languageCase("language_startup", LanguageStartup);

}  // namespace
}  // namespace kdx::bench
