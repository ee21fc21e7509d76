// The generated program-data folder: what the program relies on in its skin
// description files, pictures, config.ini and macro files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include "macro/macro_model.h"

#ifdef KDX_PROGRAM_DATA_DIR

namespace {

namespace fs = std::filesystem;

const fs::path DATA = KDX_PROGRAM_DATA_DIR;
const fs::path SKINS = DATA / "skins";

std::string Lower(std::string s) {
    for (char& ch : s) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

// Sections and keys as the profile reader finds them: names without regard
// to case, the first of a name wins.
using Ini = std::map<std::string, std::map<std::string, std::string>>;

Ini ReadIni(const fs::path& path) {
    Ini ini;
    std::ifstream in(path, std::ios::binary);
    std::string line, section;
    std::set<std::string> seen;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty()) continue;
        if (line[0] == '[') {
            section = Lower(line.substr(1, line.find(']') - 1));
            if (!seen.insert(section).second) section = "\x01duplicate";
            continue;
        }
        const size_t eq = line.find('=');
        const std::string key = Lower(Trim(line.substr(0, eq)));
        const std::string value = eq == std::string::npos ? "" : Trim(line.substr(eq + 1));
        ini[section].emplace(key, value);
    }
    return ini;
}

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    std::string caption;
    bool Overlaps(const Rect& o) const {
        return w > 0 && h > 0 && o.w > 0 && o.h > 0 && x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
};

std::vector<std::string> SplitCommas(const std::string& v) {
    std::vector<std::string> fields;
    std::stringstream ss(v);
    std::string f;
    while (std::getline(ss, f, ',')) fields.push_back(f);
    if (!v.empty() && v.back() == ',') fields.push_back("");
    return fields;
}

// A BUTTONPOS-style value, strictly: seven fields, fields 1..4 plain decimals.
bool ParseArea(const std::string& value, Rect& r) {
    const std::vector<std::string> f = SplitCommas(value);
    if (f.size() != 7) return false;
    int* nums[] = {&r.x, &r.y, &r.w, &r.h};
    for (int i = 0; i < 4; ++i) {
        const std::string& t = f[i + 1];
        if (t.empty() || t.size() > 5 || !std::all_of(t.begin(), t.end(), [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); }))
            return false;
        *nums[i] = std::stoi(t);
    }
    r.caption = f[5];
    return true;
}

struct Image {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    bool Hole(int x, int y) const {
        const unsigned char* p = &rgb[(size_t(y) * w + x) * 3];
        return p[0] > 100 && p[1] > 100 && p[2] > 100;
    }
};

Image Load(const fs::path& path) {
    Image img;
    int channels = 0;
    unsigned char* data = stbi_load(path.string().c_str(), &img.w, &img.h, &channels, 3);
    if (data) {
        img.rgb.assign(data, data + size_t(img.w) * img.h * 3);
        stbi_image_free(data);
    }
    return img;
}

std::map<int, Rect> Areas(const std::string& file, const std::string& section, int from, int to) {
    const Ini ini = ReadIni(SKINS / file);
    std::map<int, Rect> out;
    for (int i = from; i <= to; ++i) {
        Rect r;
        auto sec = ini.find(Lower(section));
        if (sec == ini.end() || !sec->second.count(std::to_string(i)) || !ParseArea(sec->second.at(std::to_string(i)), r)) {
            ADD_FAILURE() << file << " [" << section << "] " << i << " missing or malformed";
            continue;
        }
        out[i] = r;
    }
    return out;
}

TEST(SkinData, EveryKeyTheProgramReadsIsPresentAndParseable) {
    const struct {
        const char* file;
        const char* section;
        int from, to;
    } tables[] = {{"skin_main_en.ini", "BUTTONPOS", 0, 79},   {"skin_color_en.ini", "BUTTONPOS", 0, 11},
                  {"skin_advance_en.ini", "BUTTONPOS", 0, 13}, {"LBWarning_en.ini", "BUTTONPOS", 0, 2},
                  {"skin_advance_en.ini", "EDIT", 3, 4},       {"skin_advance_en.ini", "MACRODISPLAY", 1, 2}};
    for (const auto& t : tables) {
        SCOPED_TRACE(std::string(t.file) + " " + t.section);
        EXPECT_EQ(Areas(t.file, t.section, t.from, t.to).size(), size_t(t.to - t.from + 1));
    }

    const Ini main = ReadIni(SKINS / "skin_main_en.ini");
    for (int code = 1; code <= 54; ++code) {
        const auto& names = main.at("fun_string");
        ASSERT_TRUE(names.count(std::to_string(code))) << "no label for code " << code;
        const std::string& name = names.at(std::to_string(code));
        EXPECT_FALSE(name.empty()) << code;
        EXPECT_EQ(name.find(','), std::string::npos) << "a comma would cut label " << code;
    }
    EXPECT_EQ(main.count("\x01duplicate"), 0u);

    // Captions are drawn centred in a 10-point font: about 7 pixels a
    // character for the pages, 8 for Consolas in the warning dialog, whose
    // message must fit in one line.
    for (const auto& t : tables) {
        if (std::string(t.section) != "BUTTONPOS") continue;
        const int perChar = std::string(t.file) == "LBWarning_en.ini" ? 8 : 7;
        for (const auto& [i, r] : Areas(t.file, t.section, t.from, t.to))
            EXPECT_LE(int(r.caption.size()) * perChar, r.w) << t.file << " " << i << " \"" << r.caption << "\"";
    }
    EXPECT_FALSE(Areas("LBWarning_en.ini", "BUTTONPOS", 2, 2).at(2).caption.empty());
}

TEST(SkinData, PicturesHaveTheSizesTheProgramAssumes) {
    const Image mask = Load(SKINS / "main_mask.jpg");
    ASSERT_GT(mask.w, 0) << "main_mask.jpg does not decode";
    for (const char* name : {"main_normal.jpg", "main_over.jpg", "main_down.jpg", "advanced_normal.jpg", "advanced_over.jpg",
                             "advanced_down.jpg", "color_normal_pink.jpg", "color_over_red.jpg", "color_down_purple.jpg",
                             "color_normal_gray.jpg", "color_over_blue.jpg"}) {
        const Image img = Load(SKINS / name);
        EXPECT_EQ(img.w, mask.w) << name;
        EXPECT_EQ(img.h, mask.h) << name;
    }

    // Menus: rows stacked from the top, all looks of a level the mask's
    // size, and the rows plus the closing line inside the fixed window size.
    const struct {
        const char* prefix;
        int rows, windowWidth, windowHeight;
    } menus[] = {{"menu", 10, 300, 300}, {"advanced menu", 12, 300, 400}};
    for (const auto& m : menus) {
        SCOPED_TRACE(m.prefix);
        const Image menuMask = Load(SKINS / (std::string(m.prefix) + "_mask.jpg"));
        ASSERT_GT(menuMask.w, 0);
        const int rowHeight = menuMask.h / m.rows;
        EXPECT_GE(rowHeight, 18);
        EXPECT_LE(menuMask.w, m.windowWidth);
        EXPECT_LE(m.rows * rowHeight + 1, std::min(menuMask.h, m.windowHeight));
        for (const char* look : {"_normal.jpg", "_over.jpg", "_down.jpg"}) {
            const Image img = Load(SKINS / (std::string(m.prefix) + look));
            EXPECT_EQ(img.w, menuMask.w) << look;
            EXPECT_EQ(img.h, menuMask.h) << look;
        }
    }

    const Image warningMask = Load(SKINS / "warning_mask.bmp");
    ASSERT_GT(warningMask.w, 0);
    for (const char* name : {"warning_normal.jpg", "warning_over.jpg"}) {
        const Image img = Load(SKINS / name);
        EXPECT_EQ(img.w, warningMask.w) << name;
        EXPECT_EQ(img.h, warningMask.h) << name;
    }

    // The knob is copied with the size of the selected stop.
    const Image knob = Load(SKINS / "dpi_slider.jpg");
    for (const auto& [i, stop] : Areas("skin_main_en.ini", "BUTTONPOS", 45, 64)) {
        EXPECT_LE(stop.w, knob.w) << "stop " << i;
        EXPECT_LE(stop.h, knob.h) << "stop " << i;
    }
}

// A hole is a pixel whose three components all exceed 100; the masks must
// say so unambiguously after compression, and must really shape the window.
TEST(SkinData, MasksAreCleanAndShaped) {
    for (const char* name : {"main_mask.jpg", "warning_mask.bmp"}) {
        SCOPED_TRACE(name);
        const Image m = Load(SKINS / name);
        ASSERT_GT(m.w, 0);
        int holes = 0, unclear = 0;
        for (int y = 0; y < m.h; ++y)
            for (int x = 0; x < m.w; ++x) {
                const unsigned char* p = &m.rgb[(size_t(y) * m.w + x) * 3];
                const int low = std::min({p[0], p[1], p[2]});
                if (low > 60 && low < 140) ++unclear;
                holes += m.Hole(x, y);
            }
        EXPECT_EQ(unclear, 0) << "pixels near the hole threshold";
        EXPECT_TRUE(m.Hole(0, 0) && m.Hole(m.w - 1, m.h - 1)) << "corners are not shaped";
        EXPECT_FALSE(m.Hole(m.w / 2, m.h / 2));
        EXPECT_LT(holes, m.w * m.h / 20);
    }
}

bool InsideWindow(const Image& mask, const Rect& r) {
    if (r.x < 0 || r.y < 0 || r.x + r.w > mask.w || r.y + r.h > mask.h) return false;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            if (mask.Hole(x, y)) return false;
    return true;
}

TEST(SkinData, EveryAreaLiesOnTheWindow) {
    const Image mask = Load(SKINS / "main_mask.jpg");
    const Image warningMask = Load(SKINS / "warning_mask.bmp");
    ASSERT_GT(mask.w, 0);
    ASSERT_GT(warningMask.w, 0);
    const struct {
        const char* file;
        const char* section;
        int from, to;
        const Image& mask;
    } tables[] = {{"skin_main_en.ini", "BUTTONPOS", 0, 79, mask},       {"skin_color_en.ini", "BUTTONPOS", 0, 11, mask},
                  {"skin_advance_en.ini", "BUTTONPOS", 0, 13, mask},     {"skin_advance_en.ini", "EDIT", 3, 4, mask},
                  {"skin_advance_en.ini", "MACRODISPLAY", 1, 2, mask},   {"LBWarning_en.ini", "BUTTONPOS", 0, 2, warningMask}};
    for (const auto& t : tables)
        for (const auto& [i, r] : Areas(t.file, t.section, t.from, t.to))
            EXPECT_TRUE(InsideWindow(t.mask, r)) << t.file << " [" << t.section << "] " << i;

    // The knob lands 7 pixels right of its stop and must stay on the window.
    for (const auto& [i, stop] : Areas("skin_main_en.ini", "BUTTONPOS", 45, 64)) {
        Rect knob = stop;
        knob.x += 7;
        EXPECT_TRUE(InsideWindow(mask, knob)) << "knob of stop " << i;
    }
}

// The first entry containing the pointer wins, so overlapping areas of one
// hit-test range would hide each other. The strip is tested on every page.
TEST(SkinData, HitTestedAreasOfAPageDoNotOverlap) {
    const auto main = Areas("skin_main_en.ini", "BUTTONPOS", 0, 64);
    const auto color = Areas("skin_color_en.ini", "BUTTONPOS", 0, 3);
    const auto advanced = Areas("skin_advance_en.ini", "BUTTONPOS", 0, 6);
    const auto controls = Areas("skin_advance_en.ini", "EDIT", 3, 4);
    const auto lists = Areas("skin_advance_en.ini", "MACRODISPLAY", 1, 2);

    std::vector<std::pair<std::string, Rect>> strip;
    for (int i = 0; i <= 16; ++i) strip.push_back({"main " + std::to_string(i), main.at(i)});
    auto pageSet = [&](const std::string& prefix, const std::map<int, Rect>& own, int from) {
        std::vector<std::pair<std::string, Rect>> set = strip;
        for (const auto& [i, r] : own)
            if (i >= from) set.push_back({prefix + " " + std::to_string(i), r});
        return set;
    };
    auto advancedSet = pageSet("advanced", advanced, 0);
    // The child controls lie over the page and would swallow clicks on areas under them.
    for (const auto& [i, r] : controls) advancedSet.push_back({"edit " + std::to_string(i), r});
    for (const auto& [i, r] : lists) advancedSet.push_back({"list " + std::to_string(i), r});

    const std::pair<const char*, std::vector<std::pair<std::string, Rect>>> pages[] = {
        {"main", pageSet("main", main, 17)}, {"lighting", pageSet("color", color, 0)}, {"advanced", advancedSet}};
    for (const auto& [page, set] : pages)
        for (size_t a = 0; a < set.size(); ++a)
            for (size_t b = a + 1; b < set.size(); ++b)
                EXPECT_FALSE(set[a].second.Overlaps(set[b].second)) << page << ": " << set[a].first << " / " << set[b].first;

    // Every role the pages need has a real area.
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 27, 28, 29, 30,
                  32, 33, 41, 42, 43, 44})
        EXPECT_GT(main.at(i).w * main.at(i).h, 0) << "main " << i;
    for (const auto& [i, r] : color) EXPECT_GT(r.w * r.h, 0) << "color " << i;
    for (const auto& [i, r] : advanced) EXPECT_GT(r.w * r.h, 0) << "advanced " << i;
}

int IniInt(const Ini& ini, const std::string& section, const std::string& key) {
    auto s = ini.find(Lower(section));
    if (s == ini.end() || !s->second.count(Lower(key))) {
        ADD_FAILURE() << section << "/" << key << " missing";
        return -1;
    }
    return std::stoi(s->second.at(Lower(key)));
}

struct Profile {
    int keys[8];
    int level, wheel, led;
    int dpi[4], enabled[4];
    bool operator==(const Profile& o) const {
        return std::equal(keys, keys + 8, o.keys) && level == o.level && wheel == o.wheel && led == o.led &&
               std::equal(dpi, dpi + 4, o.dpi) && std::equal(enabled, enabled + 4, o.enabled);
    }
};

Profile ReadProfile(const Ini& ini, const std::string& section) {
    Profile p{};
    for (int b = 0; b < 8; ++b) p.keys[b] = IniInt(ini, section, "K" + std::to_string(b + 1));
    p.level = IniInt(ini, section, "DPI_LEVEL");
    p.wheel = IniInt(ini, section, "WHEEL_STATUS");
    p.led = IniInt(ini, section, "LED_STATUS");
    for (int l = 0; l < 4; ++l) {
        p.dpi[l] = IniInt(ini, section, "DPI_SET" + std::to_string(l + 1));
        p.enabled[l] = IniInt(ini, section, "DPI_SET_EN" + std::to_string(l + 1));
    }
    return p;
}

struct MacroFile {
    int count = -1;
    std::vector<kdx::MacroRecord> records;
};

MacroFile ReadMacroFile(const fs::path& path) {
    MacroFile f;
    const Ini ini = ReadIni(path);
    f.count = IniInt(ini, "Macros", "macroNum");
    for (int i = 0; i < f.count; ++i) {
        const std::string digits = ini.at("macros").at(std::to_string(i));
        EXPECT_EQ(digits.size(), size_t(kdx::MACRO_RECORD_DIGITS)) << "record " << i;
        kdx::MacroBytes bytes{};
        for (size_t b = 0; b < bytes.size() && 3 * b + 3 <= digits.size(); ++b) bytes[b] = uint8_t(std::stoi(digits.substr(3 * b, 3)));
        f.records.push_back(kdx::DecodeMacroBytes(bytes));
    }
    return f;
}

TEST(SkinData, InitialProfilesAreUsable) {
    const Ini ini = ReadIni(DATA / "config.ini");
    EXPECT_EQ(IniInt(ini, "Init", "CurConfig"), 1);
    const int macroCount = ReadMacroFile(DATA / "Macro.dat").count;

    const Profile factory1 = {{1, 2, 3, 5, 4, 6, 13, 11}, 0, 0, 0, {1, 2, 4, 0}, {1, 1, 1, 1}};
    EXPECT_TRUE(ReadProfile(ini, "Config1") == factory1);
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE("profile " + std::to_string(n));
        const Profile p = ReadProfile(ini, "Config" + std::to_string(n));
        if (n >= 2) {
            EXPECT_TRUE(ReadProfile(ini, "CfgReset" + std::to_string(n)) == p);
        }
        // What the interface keeps true: a button on code 1, the active level enabled.
        EXPECT_NE(std::find(p.keys, p.keys + 8, 1), p.keys + 8);
        ASSERT_TRUE(p.level >= 0 && p.level <= 3);
        EXPECT_EQ(p.enabled[p.level], 1);
        EXPECT_TRUE(p.wheel == 0 || p.wheel == 1);
        EXPECT_TRUE(p.led >= 0 && p.led <= 3);
        for (int d : p.dpi) EXPECT_TRUE(d >= 0 && d <= 4) << d;
        for (int e : p.enabled) EXPECT_TRUE(e == 0 || e == 1) << e;
        // Only codes the menus offer, macros among those that exist.
        for (int k : p.keys)
            EXPECT_TRUE((k >= 1 && k <= 6) || (k >= 11 && k <= 18) || (k >= 21 && k <= 26) || (k >= 31 && k <= 40) ||
                        (k >= 41 && k < 41 + macroCount))
                << "code " << k;
    }
}

TEST(SkinData, FactoryMacrosLoadAndReleaseEveryKeyTheyPress) {
    const MacroFile working = ReadMacroFile(DATA / "Macro.dat");
    const MacroFile factory = ReadMacroFile(SKINS / "defMacro.dat");
    EXPECT_EQ(working.count, 4);
    EXPECT_EQ(factory.count, working.count);
    for (const kdx::MacroRecord& m : factory.records) {
        const std::wstring name = m.Name();
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        EXPECT_FALSE(name.empty());
        EXPECT_GT(m.eventCount, 0);
        EXPECT_GE(m.repeatCount, 1);
        std::map<int, int> held;
        for (int k = 0; k < m.eventCount; ++k) {
            const kdx::MacroEvent& e = m.events[k];
            ASSERT_TRUE(e.action == kdx::ACTION_DOWN || e.action == kdx::ACTION_UP) << "event " << k;
            held[e.virtualKey] += e.action == kdx::ACTION_DOWN ? 1 : -1;
            EXPECT_GE(held[e.virtualKey], 0) << "release before press at event " << k;
        }
        for (const auto& [key, n] : held) EXPECT_EQ(n, 0) << "key " << key << " left pressed";
    }
}

std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[fs::relative(entry.path(), root).string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

TEST(SkinData, GeneratorOutputIsReproducible) {
    const char* tmp = std::getenv("KDX_TEST_TMP");
    const fs::path base = fs::path(tmp ? tmp : fs::temp_directory_path().string()) / "skingen-repro";
    fs::remove_all(base);
    fs::create_directories(base);
    for (const char* run : {"a", "b"}) {
        const std::string command = std::string("\"") + KDX_SKINGEN_EXE + "\" \"" + KDX_SKIN_LAYOUT + "\" \"" +
                                    KDX_FACTORY_DATA + "\" \"" + (base / run).string() + "\"";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    const auto a = Snapshot(base / "a");
    EXPECT_GT(a.size(), 30u);
    EXPECT_TRUE(a == Snapshot(base / "b")) << "two runs differ";
    // The build's own folder is current with the sources.
    EXPECT_TRUE(a == Snapshot(DATA)) << "the build's program-data is stale";
    fs::remove_all(base);
}

}  // namespace

#endif  // KDX_PROGRAM_DATA_DIR
