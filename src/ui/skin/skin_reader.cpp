#include "ui/skin/skin_reader.h"

#include <algorithm>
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

std::optional<SkinEntry> ReadSkinEntry(Program& program, const std::wstring& file, const std::wstring& section,
                                       int index) {
    ProfileFilePort& files = *program.ports.files;
    if (!files.Exists(file)) {
        program.ports.ui->MessageBox(program.language.Text(TextId::FileMissing));
        return std::nullopt;
    }
    const std::wstring value = files.Read(file, section, std::to_wstring(index), SKIN_VALUE_BUFFER);
    bool tooManyCommas = false;
    SkinEntry entry = SplitSkinValue(value, &tooManyCommas);
    if (tooManyCommas) program.ports.ui->MessageBox(program.language.Text(TextId::SkinValueBad));
    return entry;
}

SkinButton SkinButtonFrom(const SkinEntry& entry) {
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

Rect RectFrom(const SkinEntry& entry) { return SkinButtonFrom(entry).AsRect(); }

int32_t ParseSkinAccent(const std::wstring& value) {
    int32_t rgb = 0;
    size_t start = 0;
    for (int part = 0; part < 3; ++part) {
        const size_t comma = value.find(L',', start);
        // Exactly three numbers, each read by the decimal-prefix rule.
        if ((part < 2) != (comma != std::wstring::npos)) return -1;
        const std::wstring_view number =
            std::wstring_view(value).substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start);
        if (number.find_first_of(L"0123456789") == std::wstring_view::npos) return -1;
        const int32_t v = ReadDecimalPrefix(number);
        if (v < 0 || v > 255) return -1;
        rgb = rgb << 8 | v;
        start = comma + 1;
    }
    return rgb;
}

namespace {

template <size_t N>
bool ReadButtons(Program& program, const std::wstring& file, std::array<SkinButton, N>& table) {
    for (size_t i = 0; i < N; ++i) {
        const std::optional<SkinEntry> entry = ReadSkinEntry(program, file, L"BUTTONPOS", static_cast<int>(i));
        if (!entry) return false;
        table[i] = SkinButtonFrom(*entry);
    }
    return true;
}

bool ReadRect(Program& program, const std::wstring& file, const std::wstring& section, int index, Rect& rect) {
    const std::optional<SkinEntry> entry = ReadSkinEntry(program, file, section, index);
    if (!entry) return false;
    rect = RectFrom(*entry);
    return true;
}

}  // namespace

bool LoadSkinTables(Program& program) {
    SkinTables& skin = program.skin;
    std::vector<int32_t> available;
    // At 96 DPI the 100 % set is the one: the folders need not be looked at.
    if (skin.dpi != BASE_DPI && skin.dpi > 0)
        for (int32_t percent : SKIN_SET_SCALES)
            if (percent != 100 &&
                program.ports.files->Exists(SkinSetFolder(program.paths.skinsDir, percent) + L"\\" + SKIN_MAIN_FILE))
                available.push_back(percent);
    const SkinSetChoice choice = ChooseSkinSet(skin.dpi, available);
    skin.setDir = SkinSetFolder(program.paths.skinsDir, choice.setPercent);
    skin.setPercent = choice.setPercent;
    skin.scaleNum = choice.num;
    skin.scaleDen = choice.den;
    const std::wstring dir = skin.setDir + L"\\";

    const std::wstring mainFile = dir + SKIN_MAIN_FILE;
    if (!ReadButtons(program, mainFile, skin.mainButtons)) return false;
    for (int code = 1; code < FUNCTION_LABEL_COUNT; ++code) {
        const std::optional<SkinEntry> entry = ReadSkinEntry(program, mainFile, L"FUN_STRING", code);
        if (!entry) return false;
        skin.functionNames[code] = entry->fields[0];
    }

    skin.accent = ParseSkinAccent(program.ports.files->Read(mainFile, L"ACCENT", L"0", SKIN_VALUE_BUFFER));

    if (!ReadButtons(program, dir + SKIN_COLOR_FILE, skin.colorButtons)) return false;

    const std::wstring advancedFile = dir + SKIN_ADVANCED_FILE;
    if (!ReadButtons(program, advancedFile, skin.advancedButtons)) return false;
    if (!ReadRect(program, advancedFile, L"EDIT", 3, skin.countEditRect)) return false;
    if (!ReadRect(program, advancedFile, L"EDIT", 4, skin.nameEditRect)) return false;
    if (!ReadRect(program, advancedFile, L"MACRODISPLAY", 1, skin.macroListRect)) return false;
    if (!ReadRect(program, advancedFile, L"MACRODISPLAY", 2, skin.eventListRect)) return false;
    if (!ReadRect(program, advancedFile, L"EDIT", 5, skin.fixedDelayEditRect)) return false;
    if (!ReadRect(program, advancedFile, L"EDIT", 6, skin.variationEditRect)) return false;

    if (!ReadButtons(program, dir + SKIN_WARNING_FILE, skin.warningButtons)) return false;
    ScaleSkinTables(skin, choice.num, choice.den);
    // The skin's own texts are English; the language in use may replace them.
    ApplyLanguageToSkin(skin, *program.language.Get());
    return true;
}

}  // namespace kdx
