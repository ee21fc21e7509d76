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
#include <memory>
#include <optional>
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

#include "base/program.h"
#include "fakes/memory_profile_file.h"
#include "macro/macro_model.h"
#include "macro/macro_store.h"
#include "ui/interaction.h"
#include "ui/skin/skin_reader.h"
#include "ui/skin/skin_scale.h"

#ifdef KDX_PROGRAM_DATA_DIR

namespace {

namespace fs = std::filesystem;

// The build passes the generated folder as a macro, and without that macro none of these tests are
// compiled. Text files from this folder are copied into in-memory profile files and read through
// the program's loaders, while pictures are decoded straight from disk. SKINS_100 is built from
// DATA, so DATA has to stay above it: constants at namespace scope are initialised in the order
// they are written.
const fs::path DATA = KDX_PROGRAM_DATA_DIR;
const fs::path SKINS_100 = DATA / "skins";

// The display scales this build has the generator draw a set for (every one
// of the program's, or only 100 % in the sanitizer builds); the 100 % set is
// the skins folder itself.
std::vector<int> GeneratedScales() {
    std::vector<int> scales;
    const std::string list = KDX_PROGRAM_DATA_SCALES;
    // With "100,125" the first pass finds the comma at 3, stores 100 and moves to 4. The second
    // finds no comma, so min turns npos into the length 7, 125 is stored and at becomes 8, which
    // ends the loop. An empty list gives no scales.
    for (size_t at = 0; at < list.size();) {
        const size_t comma = std::min(list.find(',', at), list.size());
        scales.push_back(std::atoi(list.substr(at, comma - at).c_str()));
        at = comma + 1;
    }
    return scales;
}
const std::vector<int> SCALES = GeneratedScales();

fs::path SetFolder(int percent) {
    // For 125 this is the folder scale-125 inside the skins folder, so walking the skins folder
    // also reaches the scaled sets.
    return percent == 100 ? SKINS_100 : SKINS_100 / ("scale-" + std::to_string(percent));
}

// A layout coordinate at a scale: the generator rounds every edge this way.
int Scaled(int v, int percent) {
    // The product is formed in long long so that a large coordinate cannot overflow before the
    // division.
    const long long n = static_cast<long long>(v) * percent;
    // Halves round away from zero: 10 at 125 % is 12.5, computed as (2500 + 100) / 200 = 13, and
    // -10 gives -13. Integer division cuts towards zero, so negative values are negated first and
    // the result negated back.
    return static_cast<int>(n >= 0 ? (2 * n + 100) / 200 : -((-2 * n + 100) / 200));
}

std::string Lower(std::string s) {
    // The cast matters because std::tolower is undefined for negative values other than EOF, which
    // a plain char can hold.
    for (char& ch : s) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    // The last position cannot be npos here, because the line above has already found a character
    // that is not blank.
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

// Each byte becomes one wide character without any decoding. That is right for ASCII text, but
// UTF-8 sequences would not turn into the characters they stand for.
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }
std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

class RecordingUi : public kdx::UiPort {
public:
    // Messages are collected instead of shown, so a test can require that loading raised none, and
    // no dialog can hold up the run. Both file questions answer with no file.
    std::vector<std::wstring> messages;
    void MessageBox(const std::wstring& text) override { messages.push_back(text); }
    void RequestRepaint() override {}
    std::optional<std::wstring> AskOpenFile(const kdx::FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::wstring> AskSaveFile(const kdx::FileDialogRequest&) override { return std::nullopt; }
};

// The generated folder as the program sees it: every file's keys in the
// in-memory profile files under the program's own paths, read by the
// program's loaders. The first section and key of a name win, as in the
// profile reader.
struct InstalledProgram {
    kdx::fakes::MemoryProfileFile files;
    RecordingUi ui;
    // The program holds pointers to files and ui of this same object, so an InstalledProgram must
    // not be moved once built. Being declared last, the program is destroyed first, while both are
    // still alive.
    std::unique_ptr<kdx::Program> program = std::make_unique<kdx::Program>();

    InstalledProgram() {
        program->ports.files = &files;
        program->ports.ui = &ui;
        // The paths must be set before the loop, because the names of the installed files start
        // with appDir.
        program->paths = kdx::BuildPaths(L"C:\\KDX_Lumo");
        for (const auto& entry : fs::recursive_directory_iterator(DATA)) {
            const fs::path rel = fs::relative(entry.path(), DATA);
            const std::string ext = rel.extension().string();
            // Pictures stay out of the profile files; tests that need them load them from disk.
            // The extensions are compared in lower case as written, so a file ending in .INI would
            // be left out.
            if (!entry.is_regular_file() || (ext != ".ini" && ext != ".dat")) continue;
            std::wstring name = program->paths.appDir;
            // The relative path is rebuilt part by part with backslashes, whatever separator the
            // host uses. For example, skins/scale-125/skin_main_en.ini becomes appDir followed by
            // \skins\scale-125\skin_main_en.ini, in the form the program's own paths have.
            for (const auto& part : rel) name += L"\\" + Wide(part.string());
            Install(entry.path(), name);
        }
    }

    // A file of the set the tables were read from.
    std::wstring Skin(const std::string& file) const {
        // While setDir is empty the name falls back to the skins folder, so tests of a scaled set
        // have to load the skin tables before asking for a file here.
        const std::wstring dir = program->skin.setDir.empty() ? program->paths.skinsDir : program->skin.setDir;
        return dir + L"\\" + Wide(file);
    }

    // The value as written in the file, or nothing.
    std::optional<std::string> Raw(const std::wstring& file, const std::string& section, const std::string& key) {
        const auto v = files.Raw(file, Wide(section), Wide(key));
        // An absent key gives nullopt while a key with no text gives an empty string, and callers
        // can report the two differently.
        return v ? std::optional<std::string>(Narrow(*v)) : std::nullopt;
    }

    int Int(const std::wstring& file, const std::string& section, const std::string& key) {
        const auto v = Raw(file, section, key);
        if (!v || v->empty()) {
            // A missing or empty value is recorded as a failure but does not stop the test. The -1
            // lets the caller go on, and the range checks on profile values reject it as well.
            // Text that does not start with a number makes std::stoi throw.
            ADD_FAILURE() << Narrow(file) << " " << section << "/" << key << " missing";
            return -1;
        }
        return std::stoi(*v);
    }

private:
    void Install(const fs::path& path, const std::wstring& name) {
        // The file is created before any key is set, so that one without keys still exists for the
        // loaders.
        files.CreateEmpty(name);
        std::ifstream in(path, std::ios::binary);
        std::string line, section;
        std::set<std::string> sections, keys;
        bool skip = false;
        while (std::getline(in, line)) {
            // Trimming also removes the carriage return that std::getline leaves in a binary
            // stream with CRLF line ends.
            line = Trim(line);
            if (line.empty()) continue;
            if (line[0] == '[') {
                // The count is the bracket's position minus one: in "[EDIT]" the bracket is at 5,
                // so four characters from index 1 give EDIT.
                section = line.substr(1, line.find(']') - 1);
                // Names are compared in lower case, so [Edit] after [EDIT] counts as a repeat. It
                // fails the test, and its keys are skipped until the next new section.
                skip = !sections.insert(Lower(section)).second;
                EXPECT_FALSE(skip) << path << ": section " << section << " twice";
                continue;
            }
            const size_t eq = line.find('=');
            const std::string key = Trim(line.substr(0, eq));
            // The set holds section and key together, so the same key may occur in different
            // sections. A repeat within one section is dropped and the first value stays.
            if (skip || !keys.insert(Lower(section) + "/" + Lower(key)).second) continue;
            // A line without an equals sign is stored as a key with an empty value; substr up to
            // npos has already taken the whole line as the key.
            files.SetRaw(name, Wide(section), Wide(key), Wide(eq == std::string::npos ? "" : Trim(line.substr(eq + 1))));
        }
    }
};

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    std::string caption;
    Rect() = default;
    // This and the constructor below are implicit on purpose of use: tables of buttons and plain
    // control rectangles can be handed directly to code that takes a Rect. Here the size is given,
    // below it comes from the edges.
    Rect(const kdx::SkinButton& b) : x(b.x), y(b.y), w(b.width), h(b.height), caption(Narrow(b.caption)) {}
    Rect(const kdx::Rect& r) : x(r.left), y(r.top), w(r.right - r.left), h(r.bottom - r.top) {}
    bool Overlaps(const Rect& o) const {
        // The comparisons are strict, so areas that merely touch do not overlap: one from 0 with
        // width 10 and one starting at 10 fail 10 < 0 + 10. An area without width or height
        // overlaps nothing.
        return w > 0 && h > 0 && o.w > 0 && o.h > 0 && x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
};

// Strictly what the files should hold: six commas (seven fields) and plain
// decimals in fields 1..4, so that nothing depends on the reader's leniency.
bool WellFormed(const std::string& value) {
    if (std::count(value.begin(), value.end(), ',') != 6) return false;
    // Splitting is left to the program's own function so that fields are counted as the loader
    // counts them. Fields 0, 5 and 6 have to exist, but their text is not examined.
    const kdx::SkinEntry e = kdx::SplitSkinValue(Wide(value));
    for (int i = 1; i <= 4; ++i) {
        const std::wstring& t = e.fields[i];
        // One to five digits and nothing else, so a sign, a blank or an empty field is rejected.
        // The length limit also keeps the number far below the range of an int.
        if (t.empty() || t.size() > 5 || !std::all_of(t.begin(), t.end(), [](wchar_t ch) { return ch >= L'0' && ch <= L'9'; }))
            return false;
    }
    return true;
}

struct Image {
    int w = 0, h = 0;
    // Pixels are stored row by row from the top, three bytes each, so pixel (x, y) starts at (y *
    // w + x) * 3.
    std::vector<unsigned char> rgb;
    // There is no range check, so x and y must lie inside a decoded picture. All three components
    // must exceed 100: (101, 101, 101) is a hole and (255, 255, 100) is not.
    bool Hole(int x, int y) const {
        const unsigned char* p = &rgb[(size_t(y) * w + x) * 3];
        return p[0] > 100 && p[1] > 100 && p[2] > 100;
    }
};

Image Load(const fs::path& path) {
    Image img;
    int channels = 0;
    // The final 3 asks for RGB output whatever the file holds, which is why the buffer size below
    // uses 3 and not channels. A null result leaves rgb empty; tests look at the width before they
    // touch pixels.
    unsigned char* data = stbi_load(path.string().c_str(), &img.w, &img.h, &channels, 3);
    if (data) {
        img.rgb.assign(data, data + size_t(img.w) * img.h * 3);
        stbi_image_free(data);
    }
    return img;
}

bool InsideWindow(const Image& mask, const Rect& r) {
    // The bounds must be settled before the loop, because Hole indexes the pixels unchecked. An
    // area ending exactly at the picture's width or height still fits.
    if (r.x < 0 || r.y < 0 || r.x + r.w > mask.w || r.y + r.h > mask.h) return false;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            if (mask.Hole(x, y)) return false;
    // An area without pixels gets here as well, so callers that need a real area have to check its
    // size separately.
    return true;
}

// Every check runs on each set: the 100 % set and the scaled ones.
class SkinData : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        percent = GetParam();
        SKINS = SetFolder(percent);
        // A fatal failure in SetUp keeps the test body from running, so the tests may rely on a
        // complete set being loaded.
        ASSERT_TRUE(fs::exists(SKINS / "skin_main_en.ini")) << "the build generates " << SKINS << ", but it is not there";
        // The program picks the set drawn for the display's DPI, unscaled.
        app.program->skin.dpi = percent * kdx::BASE_DPI / 100;
        ASSERT_TRUE(kdx::LoadSkinTables(*app.program)) << "a skin description file is missing";
        // The loader must have chosen this very set and not another one. Equal scaleNum and
        // scaleDen on the next line mean a factor of one, so the coordinates in the tables are
        // those written in the files.
        ASSERT_EQ(app.program->skin.setPercent, percent);
        ASSERT_EQ(app.program->skin.scaleNum, app.program->skin.scaleDen);
        // GoogleTest evaluates the streamed text only when the check fails, so front() is not
        // called on an empty list.
        EXPECT_TRUE(app.ui.messages.empty()) << "the skin reader complained: " << Narrow(app.ui.messages.front());
    }
    const kdx::SkinTables& Skin() const { return app.program->skin; }
    int Px(int v) const { return Scaled(v, percent); }

    int percent = 100;
    fs::path SKINS;
    InstalledProgram app;
};

// The suffix makes the scale part of the test name, such as at125, which can be used in a filter.
// GoogleTest requires these names to be unique, so a scale may stand only once in the list.
INSTANTIATE_TEST_SUITE_P(Scales, SkinData, ::testing::ValuesIn(SCALES),
                         [](const ::testing::TestParamInfo<int>& p) { return "at" + std::to_string(p.param); });

TEST_P(SkinData, EveryKeyTheProgramReadsIsPresentAndWellFormed) {
    const struct {
        const char* file;
        const char* section;
        // Both ends are included: 0 to 79 means eighty entries.
        int from, to;
    } keys[] = {{"skin_main_en.ini", "BUTTONPOS", 0, 79},   {"skin_color_en.ini", "BUTTONPOS", 0, 11},
                {"skin_advance_en.ini", "BUTTONPOS", 0, 13}, {"LBWarning_en.ini", "BUTTONPOS", 0, 2},
                {"skin_advance_en.ini", "EDIT", 3, 4},       {"skin_advance_en.ini", "MACRODISPLAY", 1, 2}};
    for (const auto& k : keys)
        for (int i = k.from; i <= k.to; ++i) {
            const auto v = app.Raw(app.Skin(k.file), k.section, std::to_string(i));
            EXPECT_TRUE(v && WellFormed(*v)) << k.file << " [" << k.section << "] " << i << ": " << v.value_or("(missing)");
        }
    for (int code = 1; code <= 54; ++code) {
        const auto v = app.Raw(app.Skin("skin_main_en.ini"), "FUN_STRING", std::to_string(code));
        // This one is fatal because the lines below dereference v.
        ASSERT_TRUE(v.has_value()) << "no label for code " << code;
        EXPECT_FALSE(v->empty()) << code;
        EXPECT_EQ(v->find(','), std::string::npos) << "a comma cuts label " << code;
        // The loaded table is indexed by the code itself, so code 1 is at index 1, and the loader
        // must keep the text unchanged.
        EXPECT_EQ(Narrow(Skin().functionNames[code]), *v);
    }
    // The focus ring is drawn in the accent the pictures are drawn with.
    EXPECT_EQ(Skin().accent, 0x00E5FF);

    // Captions are drawn centred in a 10-point font: about 7 pixels a
    // character on the pages, 8 for Consolas in the warning dialog, whose
    // message must fit in one line.
    auto fits = [&](const auto& table, int perChar, const char* what) {
        // The width is worked out at 100 % and then scaled: ten characters at 7 pixels are 70, and
        // at 125 % that is 87.5, rounded to 88. An entry without a caption needs no width and
        // passes.
        for (size_t i = 0; i < table.size(); ++i)
            EXPECT_LE(Px(int(table[i].caption.size()) * perChar), table[i].width) << what << " " << i;
    };
    fits(Skin().mainButtons, 7, "main");
    fits(Skin().colorButtons, 7, "color");
    fits(Skin().advancedButtons, 7, "advanced");
    fits(Skin().warningButtons, 8, "warning");
    // An empty text would pass the width check above, so the message is required to be there.
    EXPECT_FALSE(Skin().warningButtons[2].caption.empty());
}

TEST_P(SkinData, PicturesHaveTheSizesTheProgramAssumes) {
    const Image mask = Load(SKINS / "main_mask.jpg");
    // The mask is the yardstick for the pictures below. Without this stop, pictures that all
    // failed to decode could compare equal at zero size.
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
    } menus[] = {{"menu", 10, Px(300), Px(300)}, {"advanced menu", 12, Px(300), Px(400)}};
    for (const auto& m : menus) {
        SCOPED_TRACE(m.prefix);
        const Image menuMask = Load(SKINS / (std::string(m.prefix) + "_mask.jpg"));
        ASSERT_GT(menuMask.w, 0);
        // The division drops any remainder, and the equality below catches it: a mask 251 high
        // with 10 rows gives rows of 25 and 10 * 25 + 1 = 251, while a height of 255 also gives 25
        // and fails.
        const int rowHeight = menuMask.h / m.rows;
        EXPECT_GE(rowHeight, Px(18));
        // Rows of whole pixels: the program's row height is exact.
        EXPECT_EQ(menuMask.h, m.rows * rowHeight + 1);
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
    for (int i = 45; i <= 64; ++i) {
        // A stop larger than the picture would ask for pixels the knob does not have; a smaller
        // one just leaves part of it unused.
        EXPECT_LE(Skin().mainButtons[i].width, knob.w) << "stop " << i;
        EXPECT_LE(Skin().mainButtons[i].height, knob.h) << "stop " << i;
    }
}

// A hole is a pixel whose three components all exceed 100; the masks must
// say so unambiguously after compression, and must really shape the window.
TEST_P(SkinData, MasksAreCleanAndShaped) {
    for (const char* name : {"main_mask.jpg", "warning_mask.bmp"}) {
        SCOPED_TRACE(name);
        const Image m = Load(SKINS / name);
        ASSERT_GT(m.w, 0);
        int holes = 0, unclear = 0;
        for (int y = 0; y < m.h; ++y)
            for (int x = 0; x < m.w; ++x) {
                const unsigned char* p = &m.rgb[(size_t(y) * m.w + x) * 3];
                // The smallest component decides, since a hole needs all three above 100. Values
                // from 61 to 139 count as unclear, which leaves a margin of about 40 on both sides
                // of the threshold.
                const int low = std::min({p[0], p[1], p[2]});
                if (low > 60 && low < 140) ++unclear;
                holes += m.Hole(x, y);
            }
        EXPECT_EQ(unclear, 0) << "pixels near the hole threshold";
        EXPECT_TRUE(m.Hole(0, 0) && m.Hole(m.w - 1, m.h - 1)) << "corners are not shaped";
        // The middle must belong to the window, so a mask that is bright all over cannot pass by
        // its corners alone.
        EXPECT_FALSE(m.Hole(m.w / 2, m.h / 2));
        // Holes must stay below a twentieth of the picture: at 800 by 500 that is fewer than 20000
        // pixels.
        EXPECT_LT(holes, m.w * m.h / 20);
    }
}

TEST_P(SkinData, EveryAreaLiesOnTheWindow) {
    const Image mask = Load(SKINS / "main_mask.jpg");
    const Image warningMask = Load(SKINS / "warning_mask.bmp");
    ASSERT_GT(mask.w, 0);
    ASSERT_GT(warningMask.w, 0);
    auto check = [](const Image& m, const auto& table, const char* what) {
        // Table entries are converted to Rect on the way in, so one lambda serves tables of
        // different lengths.
        for (size_t i = 0; i < table.size(); ++i) EXPECT_TRUE(InsideWindow(m, table[i])) << what << " " << i;
    };
    check(mask, Skin().mainButtons, "main");
    check(mask, Skin().colorButtons, "color");
    check(mask, Skin().advancedButtons, "advanced");
    check(warningMask, Skin().warningButtons, "warning");
    for (const kdx::Rect& r : {Skin().countEditRect, Skin().nameEditRect, Skin().macroListRect, Skin().eventListRect,
                               Skin().fixedDelayEditRect, Skin().variationEditRect})
        EXPECT_TRUE(InsideWindow(mask, r) && r.right > r.left && r.bottom > r.top) << r.left << "," << r.top;

    // The knob lands 7 pixels right of its stop and must stay on the window.
    for (int i = 45; i <= 64; ++i) {
        Rect knob = Skin().mainButtons[i];
        knob.x += 7;
        EXPECT_TRUE(InsideWindow(mask, knob)) << "knob of stop " << i;
    }
}

// The first entry containing the pointer wins, so overlapping areas of one
// hit-test range would hide each other. The strip is tested on every page.
TEST_P(SkinData, HitTestedAreasOfAPageDoNotOverlap) {
    using Named = std::vector<std::pair<std::string, Rect>>;
    auto range = [](const auto& table, int from, int to, const std::string& what) {
        Named out;
        // The label travels with the rectangle so that a failure can name both areas of a clashing
        // pair.
        for (int i = from; i <= to; ++i) out.push_back({what + " " + std::to_string(i), table[i]});
        return out;
    };
    auto join = [](Named a, const Named& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // These 17 entries are joined to the lighting and advanced pages. The main page's range of 0
    // to 64 already contains them, and joining them there would make each overlap with its own
    // copy.
    const Named strip = range(Skin().mainButtons, 0, 16, "main");
    // The child controls lie over the advanced page and would swallow clicks on areas under them.
    Named advanced = join(strip, range(Skin().advancedButtons, 0, 6, "advanced"));
    advanced = join(advanced, range(Skin().advancedButtons, kdx::ADVANCED_UNTIL_STOPPED, kdx::ADVANCED_DELAYS_LAST, "advanced"));
    advanced.push_back({"fixed pause box", Skin().fixedDelayEditRect});
    advanced.push_back({"variation box", Skin().variationEditRect});
    advanced.push_back({"count box", Skin().countEditRect});
    advanced.push_back({"name box", Skin().nameEditRect});
    advanced.push_back({"macro list", Skin().macroListRect});
    advanced.push_back({"event list", Skin().eventListRect});

    const std::pair<const char*, Named> pages[] = {{"main", range(Skin().mainButtons, 0, 64, "main")},
                                                   {"lighting", join(strip, range(Skin().colorButtons, 0, 3, "color"))},
                                                   {"advanced", advanced}};
    for (const auto& [page, set] : pages)
        for (size_t a = 0; a < set.size(); ++a)
            for (size_t b = a + 1; b < set.size(); ++b)
                EXPECT_FALSE(set[a].second.Overlaps(set[b].second)) << page << ": " << set[a].first << " / " << set[b].first;

    // Every area with a role is really there.
    const auto& m = Skin().mainButtons;
    for (int i = 0; i <= 76; ++i)
        if (i < 37 || i > 40) {
            // Overlaps ignores areas without a size, so an entry that had vanished would pass the
            // loops above unnoticed. Entries 37 to 40 are exempt from this check.
            EXPECT_GT(m[i].width * m[i].height, 0) << "main " << i;
        }
    for (const auto& b : Skin().colorButtons) EXPECT_GT(b.width * b.height, 0);
    for (const auto& b : Skin().advancedButtons) EXPECT_GT(b.width * b.height, 0);
}

// A set drawn for a scale is the 100 % set with every edge rounded to that
// scale: nothing moves relative to its neighbours, so no overlap or gap
// appears that the 100 % set does not have.
TEST_P(SkinData, ScaledSetIsTheHundredPercentSetRounded) {
    if (percent == 100) GTEST_SKIP() << "the reference itself";
    InstalledProgram base;
    // The dpi of this second program is left as constructed, and its tables serve as the 100 %
    // reference.
    ASSERT_TRUE(kdx::LoadSkinTables(*base.program));
    const kdx::SkinTables& b = base.program->skin;
    auto same = [&](const kdx::SkinButton& s, const kdx::SkinButton& o, const std::string& what) {
        EXPECT_EQ(s.x, Px(o.x)) << what;
        EXPECT_EQ(s.y, Px(o.y)) << what;
        // The far edge is compared, not the width, because rounding applies to edges. An entry at
        // 10 with width 10 has edges 10 and 20; at 125 % they become 13 and 25, a width of 12,
        // although the width alone would round to 13. Neighbours that share an edge therefore
        // still share it.
        EXPECT_EQ(s.x + s.width, Px(o.x + o.width)) << what;
        EXPECT_EQ(s.y + s.height, Px(o.y + o.height)) << what;
        EXPECT_TRUE(s.caption == o.caption) << what;
    };
    for (int i = 0; i < kdx::MAIN_BUTTON_COUNT; ++i) same(Skin().mainButtons[i], b.mainButtons[i], "main " + std::to_string(i));
    for (int i = 0; i < kdx::COLOR_BUTTON_COUNT; ++i) same(Skin().colorButtons[i], b.colorButtons[i], "color " + std::to_string(i));
    for (int i = 0; i < kdx::ADVANCED_BUTTON_COUNT; ++i)
        same(Skin().advancedButtons[i], b.advancedButtons[i], "advanced " + std::to_string(i));
    for (int i = 0; i < kdx::WARNING_BUTTON_COUNT; ++i)
        same(Skin().warningButtons[i], b.warningButtons[i], "warning " + std::to_string(i));
    const kdx::Rect rects[] = {Skin().countEditRect,      Skin().nameEditRect,      Skin().macroListRect,
                               Skin().eventListRect,      Skin().fixedDelayEditRect, Skin().variationEditRect};
    // Both lists must name the controls in the same order, since they are compared by index.
    const kdx::Rect baseRects[] = {b.countEditRect,  b.nameEditRect,       b.macroListRect,
                                   b.eventListRect,  b.fixedDelayEditRect, b.variationEditRect};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(rects[i].left, Px(baseRects[i].left)) << "control " << i;
        EXPECT_EQ(rects[i].top, Px(baseRects[i].top)) << "control " << i;
        EXPECT_EQ(rects[i].right, Px(baseRects[i].right)) << "control " << i;
        EXPECT_EQ(rects[i].bottom, Px(baseRects[i].bottom)) << "control " << i;
    }
    EXPECT_TRUE(Skin().functionNames == b.functionNames);

    // Every picture at the scale's size.
    for (const char* name : {"main_mask.jpg", "warning_mask.bmp", "main_normal.jpg", "advanced_down.jpg",
                             "color_normal_gray.jpg", "menu_normal.jpg", "advanced menu_over.jpg", "warning_over.jpg"}) {
        const Image at = Load(SKINS / name), ref = Load(SKINS_100 / name);
        // The product is zero if either width is zero, so one check covers both pictures.
        ASSERT_GT(at.w * ref.w, 0) << name;
        EXPECT_EQ(at.w, Px(ref.w)) << name;
        // Menu heights are whole rows plus the closing line.
        if (std::string(name).find("menu") == std::string::npos) {
            // Menus are left out because their rows are whole pixels: 10 rows of 25 plus the line
            // are 251 high, and rounding that at 125 % gives 314, which is not a multiple of 10
            // plus 1.
            EXPECT_EQ(at.h, Px(ref.h)) << name;
        }
    }
}

// The hover look of every area lies on the area the description files give
// it at this scale, and nothing else differs between the looks: the
// pictures are drawn for the scaled rectangles, not resized.
TEST_P(SkinData, LooksLieOnTheirAreas) {
    const struct {
        const char* normal;
        const char* over;
        const char* file;
    } pages[] = {{"main_normal.jpg", "main_over.jpg", "skin_main_en.ini"},
                 {"advanced_normal.jpg", "advanced_over.jpg", "skin_advance_en.ini"},
                 {"color_normal_pink.jpg", "color_over_red.jpg", "skin_color_en.ini"}};
    for (const auto& page : pages) {
        SCOPED_TRACE(page.over);
        const Image normal = Load(SKINS / page.normal), over = Load(SKINS / page.over);
        // Equal sizes are needed before the pixel loops, as diff uses the width of the normal
        // picture to index both.
        ASSERT_TRUE(normal.w == over.w && normal.h == over.h && normal.w > 0);
        std::vector<std::pair<Rect, std::string>> areas;  // with their style
        auto add = [&](const std::wstring& file, int count) {
            for (int i = 0; i < count; ++i) {
                // The areas are read from the file again because the style is taken from field 6
                // of the raw value.
                const std::string v = app.Raw(file, "BUTTONPOS", std::to_string(i)).value_or("");
                const kdx::SkinEntry e = kdx::SplitSkinValue(Wide(v));
                areas.push_back({kdx::SkinButtonFrom(e), Narrow(e.fields[6])});
            }
        };
        // The main page takes all 80 entries of its file. The other two pages take the first 17,
        // which are the shared strip, and then add the entries of their own file.
        add(app.Skin("skin_main_en.ini"), std::string(page.file) == "skin_main_en.ini" ? 80 : 17);
        if (std::string(page.file) == "skin_advance_en.ini") add(app.Skin(page.file), kdx::ADVANCED_BUTTON_COUNT);
        if (std::string(page.file) == "skin_color_en.ini") add(app.Skin(page.file), 12);

        auto diff = [&](int x, int y) {
            const unsigned char* a = &normal.rgb[(size_t(y) * normal.w + x) * 3];
            const unsigned char* c = &over.rgb[(size_t(y) * normal.w + x) * 3];
            // The three differences are summed without sign, giving 0 for equal pixels and at most
            // 765. Bytes are promoted to int first, so the subtraction may go negative.
            return std::abs(a[0] - c[0]) + std::abs(a[1] - c[1]) + std::abs(a[2] - c[2]);
        };
        std::vector<char> inArea(size_t(normal.w) * normal.h, 0);
        for (const auto& [r, style] : areas) {
            // Compression smears an edge over a couple of pixels.
            for (int y = std::max(r.y - 3, 0); y < std::min(r.y + r.h + 3, normal.h); ++y)
                for (int x = std::max(r.x - 3, 0); x < std::min(r.x + r.w + 3, normal.w); ++x) inArea[size_t(y) * normal.w + x] = 1;
            static const std::set<std::string> plain = {"heading", "hint", "caption", "message", "none", "preview", "well", "dot", "status", "chip", "display"};
            // These areas need no hover look, yet they were marked above and so do not count as
            // outside. A width of zero has to leave here too, because the average below divides by
            // the area.
            if (plain.count(style) != 0 || r.w <= 0) continue;
            long sum = 0;
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x) sum += diff(x, y);
            // Integer division means the average must reach 3: over 1000 pixels a sum of 2999
            // gives 2 and fails, while 3000 passes.
            EXPECT_GT(sum / (r.w * r.h), 2) << "no hover look at " << r.x << "," << r.y << " (" << style << ")";
        }
        long outside = 0, count = 0;
        for (int y = 0; y < normal.h; ++y)
            for (int x = 0; x < normal.w; ++x)
                if (!inArea[size_t(y) * normal.w + x]) {
                    outside += diff(x, y);
                    ++count;
                }
        // An average is used rather than equality because JPEG compression can leave small
        // differences in pixels that were drawn alike.
        EXPECT_LT(double(outside) / double(count), 1.0) << "the looks differ outside the areas";
    }
}

class ProgramData : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so macros loaded in one test do not reach the
    // next.
    InstalledProgram app;
};

struct Profile {
    int keys[8];
    int level, wheel, led;
    int dpi[4], enabled[4];
    // InitialProfilesAreUsable compares whole profiles with this, so a field added to Profile has
    // to be added here as well, or differences in it go unnoticed.
    bool operator==(const Profile& o) const {
        return std::equal(keys, keys + 8, o.keys) && level == o.level && wheel == o.wheel && led == o.led &&
               std::equal(dpi, dpi + 4, o.dpi) && std::equal(enabled, enabled + 4, o.enabled);
    }
};

Profile ReadProfile(InstalledProgram& app, const std::string& section) {
    const std::wstring file = app.program->paths.configPath;
    Profile p{};
    // Names in the file count from 1 and the array from 0, so K1 lands in keys[0]; DPI_SET1 and
    // DPI_SET_EN1 below follow the same pattern. A missing key fails inside Int and leaves -1.
    for (int b = 0; b < 8; ++b) p.keys[b] = app.Int(file, section, "K" + std::to_string(b + 1));
    p.level = app.Int(file, section, "DPI_LEVEL");
    p.wheel = app.Int(file, section, "WHEEL_STATUS");
    p.led = app.Int(file, section, "LED_STATUS");
    for (int l = 0; l < 4; ++l) {
        p.dpi[l] = app.Int(file, section, "DPI_SET" + std::to_string(l + 1));
        p.enabled[l] = app.Int(file, section, "DPI_SET_EN" + std::to_string(l + 1));
    }
    return p;
}

TEST_F(ProgramData, InitialProfilesAreUsable) {
    EXPECT_EQ(app.Int(app.program->paths.configPath, "Init", "CurConfig"), 1);
    kdx::LoadMacros(*app.program, app.program->paths.macroPath);
    // The count sets the upper limit for macro codes in the loop below, so the macros have to be
    // loaded first.
    const int macroCount = app.program->macros.macroCount;

    // In the order of the fields: eight button codes, then level, wheel and led at 0, then four
    // dpi values and four enabled flags.
    const Profile factory1 = {{1, 2, 3, 5, 4, 6, 13, 11}, 0, 0, 0, {1, 2, 4, 0}, {1, 1, 1, 1}};
    EXPECT_TRUE(ReadProfile(app, "Config1") == factory1);
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE("profile " + std::to_string(n));
        const Profile p = ReadProfile(app, "Config" + std::to_string(n));
        if (n >= 2) {
            // Profiles 2 to 5 must equal their reset sections, so resetting and a first start give
            // the same settings. Profile 1 is held against the fixed values above instead.
            EXPECT_TRUE(ReadProfile(app, "CfgReset" + std::to_string(n)) == p);
        }
        // What the interface keeps true: a button on code 1, the active level enabled.
        EXPECT_NE(std::find(p.keys, p.keys + 8, 1), p.keys + 8);
        // This is fatal because the next line uses the level as an index into the four flags.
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

TEST_F(ProgramData, FactoryMacrosLoadAndReleaseEveryKeyTheyPress) {
    kdx::LoadMacros(*app.program, app.program->paths.skinsDir + L"\\defMacro.dat");
    // The table is copied because the next load goes into the same program->macros.
    const kdx::MacroTable factory = app.program->macros;
    kdx::LoadMacros(*app.program, app.program->paths.macroPath);
    EXPECT_TRUE(app.ui.messages.empty());
    EXPECT_EQ(app.program->macros.macroCount, 4);
    // Equal counts are required before the loop, which uses one index for both tables.
    ASSERT_EQ(factory.macroCount, app.program->macros.macroCount);
    for (int i = 0; i < factory.macroCount; ++i) {
        const kdx::MacroRecord& m = factory.macros[i];
        const std::wstring name = m.Name();
        SCOPED_TRACE(Narrow(name));
        // Comparing the encoded bytes covers what the encoding holds in one step, without listing
        // the fields here.
        EXPECT_EQ(kdx::EncodeMacroBytes(m), kdx::EncodeMacroBytes(app.program->macros.macros[i]));
        EXPECT_FALSE(name.empty());
        EXPECT_GT(m.eventCount, 0);
        EXPECT_GE(m.repeatCount, 1);
        std::map<int, int> held;
        for (int k = 0; k < m.eventCount; ++k) {
            const kdx::MacroEvent& e = m.events[k];
            ASSERT_TRUE(e.action == kdx::ACTION_DOWN || e.action == kdx::ACTION_UP) << "event " << k;
            // A press adds one and a release takes one away. Down A, down B, up B, up A takes each
            // key to 1 and back to 0; a release that comes first gives -1 and fails at once.
            held[e.virtualKey] += e.action == kdx::ACTION_DOWN ? 1 : -1;
            EXPECT_GE(held[e.virtualKey], 0) << "release before press at event " << k;
        }
        // A count above zero at the end means a key would still be down after the macro has
        // played.
        for (const auto& [key, n] : held) EXPECT_EQ(n, 0) << "key " << key << " left pressed";
    }
}

std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // The key is the path relative to the root, so two trees in different places can be
        // compared. Binary mode keeps line ends as they are, which makes the comparison exact to
        // the byte.
        files[fs::relative(entry.path(), root).string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

TEST(SkinDataGenerator, OutputIsReproducible) {
    const char* tmp = std::getenv("KDX_TEST_TMP");
    const fs::path base = fs::path(tmp ? tmp : fs::temp_directory_path().string()) / "skingen-repro";
    // Leftovers of an earlier run that stopped early would otherwise end up in the snapshots.
    // Removing a folder that does not exist is not an error.
    fs::remove_all(base);
    fs::create_directories(base);
    for (const char* run : {"a", "b"}) {
        // Each path is quoted so that blanks in it do not split the argument.
        const std::string command = std::string("\"") + KDX_SKINGEN_EXE + "\" \"" + KDX_SKIN_LAYOUT + "\" \"" +
                                    KDX_FACTORY_DATA + "\" \"" + (base / run).string() + "\" --scales=100,125";
        // A non-zero result stops the test before the final clean-up, so the output stays on disk
        // for inspection.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    const auto a = Snapshot(base / "a");
    // Two empty folders would also compare equal, so a minimum number of files is required first.
    EXPECT_GT(a.size(), 30u);
    EXPECT_TRUE(a == Snapshot(base / "b")) << "two runs differ";
    // The build's own folder is current with the sources (as far as the runs
    // here drew it: two sets keep this test short).
    auto built = Snapshot(DATA);
    auto a2 = a;
    // A file is dropped when the other side lacks it and its path contains "scale-". If the build
    // drew scale-150 and the runs did not, those files go; a picture missing from the 100 % set
    // stays in the map and makes the comparison fail.
    const auto dropUnshared = [](auto& from, const auto& other) {
        for (auto it = from.begin(); it != from.end();)
            it = other.count(it->first) == 0 && it->first.find("scale-") != std::string::npos ? from.erase(it) : std::next(it);
    };
    dropUnshared(built, a2);
    // The second direction is for builds that drew fewer sets: with 100 % alone, the scale-125
    // files of the runs have no counterpart and must go too.
    dropUnshared(a2, built);
    EXPECT_TRUE(a2 == built) << "the build's program-data is stale";
    fs::remove_all(base);
}

}  // namespace

#endif  // KDX_PROGRAM_DATA_DIR
