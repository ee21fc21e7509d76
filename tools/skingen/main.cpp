// skingen LAYOUT FACTORY OUTDIR
//
// Writes the program-data folder: config.ini, Macro.dat, KDX_Lumo.ico and
// skins/ with the skin description files and every picture.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "files.h"
#include "layout.h"
#include "skin_render.h"

namespace {

constexpr int JPEG_QUALITY = 92;

void Write(const std::filesystem::path& path, const skingen::Bytes& bytes) { skingen::WriteFile(path.string(), bytes); }

void Write(const std::filesystem::path& path, const std::string& text) {
    Write(path, skingen::Bytes(text.begin(), text.end()));
}

void Generate(const std::string& layoutPath, const std::string& factoryPath, const std::filesystem::path& out) {
    using namespace skingen;
    const Layout layout = ReadLayout(layoutPath);
    const Factory factory = ReadFactory(factoryPath);
    CheckComplete(layout, factory);

    const std::filesystem::path skins = out / "skins";
    std::filesystem::create_directories(skins);

    for (const auto& [name, text] : SkinDescriptions(layout)) Write(skins / name, text);
    Write(out / "config.ini", ConfigIni(factory));
    WriteMacroFile(factory, (out / "Macro.dat").string());
    WriteMacroFile(factory, (skins / "defMacro.dat").string());

    const SkinPainter painter(layout);
    auto jpg = [&](const std::string& name, const Canvas& c) { Write(skins / name, EncodeJpeg(c, JPEG_QUALITY)); };

    jpg("main_mask.jpg", painter.Mask("main"));
    Write(skins / "warning_mask.bmp", EncodeBmp24(painter.Mask("warning")));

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
        jpg(m.prefix + "_mask.jpg", Canvas(m.width, m.rows * m.rowHeight + 1, Color{}));
        jpg(m.prefix + "_normal.jpg", painter.Menu(m, Look::Normal));
        jpg(m.prefix + "_over.jpg", painter.Menu(m, Look::Over));
        jpg(m.prefix + "_down.jpg", painter.Menu(m, Look::Down));
    }

    jpg("warning_normal.jpg", painter.Warning(Look::Normal));
    jpg("warning_over.jpg", painter.Warning(Look::Over));

    const std::vector<int> iconSizes = {16, 32, 48};
    std::vector<std::vector<uint8_t>> icons;
    for (int s : iconSizes) icons.push_back(painter.IconRgba(s));
    Write(out / "KDX_Lumo.ico", EncodeIco(iconSizes, icons));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: skingen LAYOUT FACTORY OUTDIR\n");
        return 2;
    }
    try {
        Generate(argv[1], argv[2], argv[3]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "skingen: %s\n", e.what());
        return 1;
    }
    return 0;
}
