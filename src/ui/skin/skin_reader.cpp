/*
 * Fills the program's layout tables from a skin's description files. A SkinFile first queues keys,
 * each with a callback, then Read fetches them all together and hands every value to its callback.
 * The layout callbacks split a value at its commas and turn the fields into buttons, rectangles or
 * names. LoadSkinTables picks the skin set first, reads four files in a fixed order, and only then
 * scales the coordinates and applies the language.
 */
#include "ui/skin/skin_reader.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <vector>

#include "base/program.h"
#include "config/decimal.h"
#include "ui/language_file.h"
#include "ui/skin/skin_scale.h"

namespace kdx {

SkinEntry SplitSkinValue(const std::wstring& value, bool* tooManyCommas) {
    SkinEntry entry;
    const size_t commas = static_cast<size_t>(std::count(value.begin(), value.end(), L','));
    if (tooManyCommas != nullptr) *tooManyCommas = commas > SKIN_FIELD_COUNT - 1;
    size_t start = 0;
    for (int field = 0; field < SKIN_FIELD_COUNT - 1; ++field) {
        const size_t comma = value.find(L',', start);
        // Fewer than six commas end here and leave the later fields empty: "0,10,20,30,40,OK"
        // fills fields 0 to 5, and field 6 stays blank.
        if (comma == std::wstring::npos) {
            entry.fields[field] = value.substr(start);
            return entry;
        }
        entry.fields[field] = value.substr(start, comma - start);
        start = comma + 1;
    }
    entry.fields[SKIN_FIELD_COUNT - 1] = value.substr(start);
    return entry;
}

namespace {

// The keys of one description file, all taken from one reading of it, and
// what each fills. The values are used in the order they were asked for: the
// messages about values with too many commas come in the tables' order.
class SkinFile {
public:
    SkinFile(Program& program, std::wstring path) : program_(program), path_(std::move(path)) {}

    template <size_t N>
    void Buttons(std::array<SkinButton, N>& table) {
        for (size_t i = 0; i < N; ++i)
            Entry(L"BUTTONPOS", static_cast<int>(i), [&table, i](const SkinEntry& e) { table[i] = SkinButtonFrom(e); });
    }
    void Rectangle(const wchar_t* section, int index, Rect& rect) {
        Entry(section, index, [&rect](const SkinEntry& e) { rect = RectFrom(e); });
    }
    // Key `index` of `section`, split into its fields.
    void Entry(const wchar_t* section, int index, std::function<void(const SkinEntry&)> use) {
        // The queued callback keeps `this` and whatever `use` refers to, so the SkinFile must stay
        // in place and the targets alive until Read has run.
        Value(section, std::to_wstring(index), [this, use = std::move(use)](const std::wstring& value) {
            bool tooManyCommas = false;
            const SkinEntry entry = SplitSkinValue(value, &tooManyCommas);
            if (tooManyCommas) program_.ports.ui->MessageBox(program_.language.Text(TextId::SkinValueBad));
            use(entry);
        });
    }
    // A key's value as it is.
    void Value(const wchar_t* section, std::wstring key, std::function<void(const std::wstring&)> use) {
        // reads_ and uses_ grow together: entry i of one belongs to entry i of the other, which is
        // how Read pairs values with callbacks.
        reads_.push_back(ProfileRead{section, std::move(key), SKIN_VALUE_BUFFER});
        uses_.push_back(std::move(use));
    }

    // False, with the message shown, when the file does not exist.
    bool Read() {
        ProfileFilePort& files = *program_.ports.files;
        // Checked before anything is fetched, so with a missing file no callback runs and the
        // targets keep what they held.
        if (!files.Exists(path_)) {
            program_.ports.ui->MessageBox(program_.language.Text(TextId::FileMissing));
            return false;
        }
        const std::vector<std::wstring> values = files.ReadMany(path_, reads_);
        for (size_t i = 0; i < uses_.size(); ++i) uses_[i](values[i]);
        return true;
    }

private:
    Program& program_;
    std::wstring path_;
    std::vector<ProfileRead> reads_;
    std::vector<std::function<void(const std::wstring&)>> uses_;
};

}  // namespace

std::optional<SkinEntry> ReadSkinEntry(Program& program, const std::wstring& file, const std::wstring& section,
                                       int index) {
    SkinFile reader(program, file);
    SkinEntry entry;
    // Only queues the key; `entry` is filled while Read runs.
    reader.Entry(section.c_str(), index, [&entry](const SkinEntry& e) { entry = e; });
    if (!reader.Read()) return std::nullopt;
    return entry;
}

SkinButton SkinButtonFrom(const SkinEntry& entry) {
    // Clamping to 16777216 either way keeps x + width within 33554432, far inside 32 bits. Field 0
    // is not used for a button.
    const auto number = [&entry](int field) {
        return std::clamp(ReadDecimalPrefix(entry.fields[field]), -SKIN_COORDINATE_LIMIT, SKIN_COORDINATE_LIMIT);
    };
    SkinButton button;
    button.x = number(1);
    button.y = number(2);
    button.width = number(3);
    button.height = number(4);
    button.caption = entry.fields[5];
    return button;
}

// Goes through the button so that the same clamping applies: fields 1 to 4 of 10, 20, 30, 40 give
// left 10, top 20, right 40, bottom 60.
Rect RectFrom(const SkinEntry& entry) { return SkinButtonFrom(entry).AsRect(); }

// Each part shifts the earlier ones up by eight bits: "255,128,0" goes 0xFF, 0xFF80, 0xFF8000. Any
// failure returns -1, which no valid colour can equal.
int32_t ParseSkinAccent(const std::wstring& value) {
    int32_t rgb = 0;
    size_t start = 0;
    for (int part = 0; part < 3; ++part) {
        // The first two parts must be followed by a comma and the third must not, so "1,2" fails
        // at the second part and "1,2,3,4" at the third.
        const size_t comma = value.find(L',', start);
        // Exactly three numbers, each read by the decimal-prefix rule.
        if ((part < 2) != (comma != std::wstring::npos)) return -1;
        const std::wstring_view number =
            std::wstring_view(value).substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start);
        // A part without a digit, as in "1,,3", is refused here, so it cannot pass as a number.
        if (number.find_first_of(L"0123456789") == std::wstring_view::npos) return -1;
        const int32_t v = ReadDecimalPrefix(number);
        if (v < 0 || v > 255) return -1;
        rgb = rgb << 8 | v;
        // After the third part comma is npos and this wraps to 0, but the loop ends before start
        // is used again.
        start = comma + 1;
    }
    return rgb;
}

SkinSetChoice ChooseInstalledSkinSet(ProfileFilePort& files, const std::wstring& skinsDir, int32_t dpi) {
    std::vector<int32_t> available;
    // At 96 DPI the 100 % set is the one: the folders need not be looked at.
    if (dpi != BASE_DPI && dpi > 0)
        for (int32_t percent : SKIN_SET_SCALES)
            if (percent != 100 && files.Exists(SkinSetFolder(skinsDir, percent) + L"\\" + SKIN_MAIN_FILE))
                available.push_back(percent);
    return ChooseSkinSet(dpi, available);
}

bool LoadSkinTables(Program& program) {
    SkinTables& skin = program.skin;
    // skin.dpi must be set before this call, as it decides which folder all four files are read
    // from.
    const SkinSetChoice choice = ChooseInstalledSkinSet(*program.ports.files, program.paths.skinsDir, skin.dpi);
    skin.setDir = SkinSetFolder(program.paths.skinsDir, choice.setPercent);
    skin.setPercent = choice.setPercent;
    skin.scaleNum = choice.num;
    skin.scaleDen = choice.den;
    const std::wstring dir = skin.setDir + L"\\";

    // One reading per file: a read of the profile layer takes in the whole
    // file, and these are some two hundred keys.
    SkinFile main(program, dir + SKIN_MAIN_FILE);
    main.Buttons(skin.mainButtons);
    // Codes start at 1, so functionNames[0] is left as it was.
    for (int code = 1; code < FUNCTION_LABEL_COUNT; ++code)
        main.Entry(L"FUN_STRING", code, [&skin, code](const SkinEntry& e) { skin.functionNames[code] = e.fields[0]; });
    main.Value(L"ACCENT", L"0", [&skin](const std::wstring& value) { skin.accent = ParseSkinAccent(value); });
    // Stopping here or at a later file leaves the tables read so far filled but still in the set's
    // own coordinates, because scaling comes last.
    if (!main.Read()) return false;

    SkinFile color(program, dir + SKIN_COLOR_FILE);
    color.Buttons(skin.colorButtons);
    if (!color.Read()) return false;

    SkinFile advanced(program, dir + SKIN_ADVANCED_FILE);
    advanced.Buttons(skin.advancedButtons);
    advanced.Rectangle(L"EDIT", 3, skin.countEditRect);
    advanced.Rectangle(L"EDIT", 4, skin.nameEditRect);
    advanced.Rectangle(L"MACRODISPLAY", 1, skin.macroListRect);
    advanced.Rectangle(L"MACRODISPLAY", 2, skin.eventListRect);
    advanced.Rectangle(L"EDIT", 5, skin.fixedDelayEditRect);
    advanced.Rectangle(L"EDIT", 6, skin.variationEditRect);
    if (!advanced.Read()) return false;

    SkinFile warning(program, dir + SKIN_WARNING_FILE);
    warning.Buttons(skin.warningButtons);
    if (!warning.Read()) return false;

    // Runs once, after every area has been read in the set's own units; an area scaled twice would
    // end up with the factor squared.
    ScaleSkinTables(skin, choice.num, choice.den);
    // The skin's own texts are English; the language in use may replace them.
    ApplyLanguageToSkin(skin, *program.language.Get());
    return true;
}

}  // namespace kdx
