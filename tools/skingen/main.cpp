// skingen LAYOUT FACTORY OUTDIR [--scales=100,125,...] [--languages=DIR]
//
// Writes the program-data folder: config.ini, Macro.dat, KDX_Lumo.ico and
// skins/ with the skin description files and every picture at 100 %, and
// skins/scale-NNN/ with the same files drawn for each further display scale.
// --scales limits the sets written (the default is all of them).
// skins/lang/ gets the English language file, made from the program's texts
// and the layout's captions, and every DIR/<tag>.ini (UTF-8; by default the
// folder "lang" beside LAYOUT) in the form the program reads; pseudo/ (outside the skins, never installed) the tests'
// pseudo-language.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "files.h"
#include "layout.h"
#include "skin_render.h"

namespace {

constexpr int JPEG_QUALITY = 92;

void Write(const std::filesystem::path& path, const skingen::Bytes& bytes) { skingen::WriteFile(path.string(), bytes); }

void Write(const std::filesystem::path& path, const std::string& text) {
    Write(path, skingen::Bytes(text.begin(), text.end()));
}

// One skin set: the four description files and every picture, at `percent`.
void WriteSkinSet(const skingen::Layout& layout, const std::filesystem::path& dir, int percent) {
    using namespace skingen;
    const float scale = percent / 100.0f;
    std::filesystem::create_directories(dir);
    for (const auto& [name, text] : SkinDescriptions(layout, scale)) Write(dir / name, text);

    const SkinPainter painter(layout, scale);
    auto jpg = [&](const std::string& name, const Canvas& c) { Write(dir / name, EncodeJpeg(c, JPEG_QUALITY)); };

    jpg("main_mask.jpg", painter.Mask("main"));
    Write(dir / "warning_mask.bmp", EncodeBmp24(painter.Mask("warning")));

    const struct {
        Page page;
        const char* prefix;
    } pages[] = {{Page::Main, "main"}, {Page::Advanced, "advanced"}};
    for (const auto& p : pages) {
        jpg(std::string(p.prefix) + "_normal.jpg", painter.PageImage(p.page, Look::Normal));
        jpg(std::string(p.prefix) + "_over.jpg", painter.PageImage(p.page, Look::Over));
        jpg(std::string(p.prefix) + "_down.jpg", painter.PageImage(p.page, Look::Down));
    }
    // The lighting page's three looks double as three preview colours; the
    // other two colours have pictures of their own.
    jpg("color_normal_pink.jpg", painter.PageImage(Page::Lighting, Look::Normal, {1, false}));
    jpg("color_over_red.jpg", painter.PageImage(Page::Lighting, Look::Over, {2, false}));
    jpg("color_down_purple.jpg", painter.PageImage(Page::Lighting, Look::Down, {3, false}));
    jpg("color_over_blue.jpg", painter.PageImage(Page::Lighting, Look::Over, {0, false}));
    jpg("color_normal_gray.jpg", painter.PageImage(Page::Lighting, Look::Normal, {0, true}));
    jpg("dpi_slider.jpg", painter.SliderKnob());

    for (const MenuSpec& m : layout.menus) {
        const MenuPixels px = MenuPixelsAt(m, scale);
        jpg(m.prefix + "_mask.jpg", Canvas(px.width, px.height, Color{}));
        jpg(m.prefix + "_normal.jpg", painter.Menu(m, Look::Normal));
        jpg(m.prefix + "_over.jpg", painter.Menu(m, Look::Over));
        jpg(m.prefix + "_down.jpg", painter.Menu(m, Look::Down));
    }

    jpg("warning_normal.jpg", painter.Warning(Look::Normal));
    jpg("warning_over.jpg", painter.Warning(Look::Over));
}

constexpr int SCALES[] = {100, 125, 150, 175, 200};

void WriteLanguages(const skingen::Layout& layout, const std::filesystem::path& out, const std::string& sources) {
    using namespace skingen;
    const std::filesystem::path lang = out / "skins" / "lang";
    std::filesystem::remove_all(lang);
    std::filesystem::create_directories(lang);
    Write(lang / "en.ini", EncodeUtf16File(EnglishLanguageFile(layout)));
    if (!sources.empty())
        for (const auto& entry : std::filesystem::directory_iterator(sources)) {
            if (entry.path().extension() != ".ini") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const std::string name = entry.path().filename().string();
            Write(lang / name, EncodeUtf16File(LanguageSourceText(bytes, name)));
        }
    std::filesystem::create_directories(out / "pseudo");
    Write(out / "pseudo" / "qps-ploc.ini", EncodeUtf16File(PseudoLanguageFile(layout)));
}

void Generate(const std::string& layoutPath, const std::string& factoryPath, const std::filesystem::path& out,
              const std::set<int>& scales, const std::string& languages) {
    using namespace skingen;
    const Layout layout = ReadLayout(layoutPath);
    const Factory factory = ReadFactory(factoryPath);
    CheckComplete(layout, factory);

    const std::filesystem::path skins = out / "skins";
    std::filesystem::create_directories(skins);
    Write(out / "config.ini", ConfigIni(factory));
    WriteLanguages(layout, out, languages);
    WriteMacroFile(factory, (out / "Macro.dat").string());
    WriteMacroFile(factory, (skins / "defMacro.dat").string());

    // Icons for the small and large icon sizes of every scale.
    const std::vector<int> iconSizes = {16, 20, 24, 28, 32, 40, 48, 56, 64};
    {
        const SkinPainter painter(layout);
        std::vector<std::vector<uint8_t>> icons;
        for (int s : iconSizes) icons.push_back(painter.IconRgba(s));
        Write(out / "KDX_Lumo.ico", EncodeIco(iconSizes, icons));
    }

    // The installer's pictures at every scale whatever the skin sets drawn
    // (they are small), and the palette for its script.
    {
        const std::filesystem::path dir = out / "installer";
        std::filesystem::create_directories(dir);
        for (int percent : SCALES) {
            const SkinPainter painter(layout, percent / 100.0f);
            const std::string suffix = "-" + std::to_string(percent) + ".bmp";
            Write(dir / ("wizard" + suffix), EncodeBmp24(painter.InstallerWizard()));
            Write(dir / ("header" + suffix), EncodeBmp24(painter.InstallerHeader()));
        }
        Write(dir / "colours.nsh", InstallerColours(layout));
    }

    // The sets are independent: drawn side by side, largest first.
    std::vector<std::thread> workers;
    std::vector<std::exception_ptr> errors(std::size(SCALES));
    const unsigned parallel = std::max(1u, std::thread::hardware_concurrency());
    size_t next = std::size(SCALES);
    auto work = [&](size_t k) {
        try {
            const int percent = SCALES[k];
            WriteSkinSet(layout, percent == 100 ? skins : skins / ("scale-" + std::to_string(percent)), percent);
        } catch (...) {
            errors[k] = std::current_exception();
        }
    };
    while (next > 0) {
        while (next > 0 && workers.size() < parallel) {
            --next;
            if (scales.count(SCALES[next]) != 0) workers.emplace_back(work, next);
        }
        for (std::thread& t : workers) t.join();
        workers.clear();
    }
    for (const std::exception_ptr& e : errors)
        if (e) std::rethrow_exception(e);
}

}  // namespace

int main(int argc, char** argv) {
    std::set<int> scales(std::begin(SCALES), std::end(SCALES));
    std::string languages;
    bool usage = argc < 4;
    for (int i = 4; i < argc; ++i) {
        const std::string option = argv[i];
        if (option.rfind("--scales=", 0) == 0) {
            scales.clear();
            std::string list = option.substr(9) + ",";
            for (size_t at = 0, comma; (comma = list.find(',', at)) != std::string::npos; at = comma + 1)
                if (comma > at) scales.insert(std::atoi(list.substr(at, comma - at).c_str()));
        } else if (option.rfind("--languages=", 0) == 0) {
            languages = option.substr(12);
        } else {
            usage = true;
        }
    }
    if (!usage && languages.empty()) {
        const std::filesystem::path beside = std::filesystem::path(argv[1]).parent_path() / "lang";
        if (std::filesystem::is_directory(beside)) languages = beside.string();
    }
    if (usage) {
        std::fprintf(stderr, "usage: skingen LAYOUT FACTORY OUTDIR [--scales=100,125,...] [--languages=DIR]\n");
        return 2;
    }
    try {
        Generate(argv[1], argv[2], argv[3], scales, languages);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "skingen: %s\n", e.what());
        return 1;
    }
    return 0;
}
