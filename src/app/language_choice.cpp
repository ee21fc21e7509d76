#include "app/language_choice.h"

#include "base/program.h"
#include "config/profile_transaction.h"
#include "ui/language_file.h"
#include "ui/skin/skin_reader.h"

namespace kdx {

namespace {

constexpr size_t TAG_CHARS = 16;

// Primary languages of a LANGID (its low ten bits) and Chinese's sublanguages.
constexpr uint16_t PRIMARY_MASK = 0x3FF;
constexpr uint16_t LANG_CHINESE = 0x04, LANG_GERMAN = 0x07, LANG_SPANISH = 0x0A, LANG_FRENCH = 0x0C,
                   LANG_JAPANESE = 0x11, LANG_KOREAN = 0x12, LANG_PORTUGUESE = 0x16;
constexpr uint16_t ZH_TAIWAN = 0x0404, ZH_HONG_KONG = 0x0C04, ZH_MACAU = 0x1404, ZH_TRADITIONAL = 0x7C04;

wchar_t Lower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool SameTag(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

std::wstring ReadConfigValue(Program& program) {
    return program.ports.files->Read(program.paths.configPath, LANGUAGE_CONFIG_SECTION, LANGUAGE_CONFIG_KEY,
                                     TAG_CHARS + 2);
}

}  // namespace

const std::vector<std::wstring>& KnownLanguageTags() {
    static const std::vector<std::wstring> tags = {L"en", L"zh-Hans", L"zh-Hant", L"ja", L"ko",
                                                   L"de", L"fr",      L"es",      L"pt-BR"};
    return tags;
}

std::wstring LanguageTagForDisplayLanguage(uint16_t langId) {
    switch (langId & PRIMARY_MASK) {
        case LANG_CHINESE:
            return langId == ZH_TAIWAN || langId == ZH_HONG_KONG || langId == ZH_MACAU || langId == ZH_TRADITIONAL
                       ? L"zh-Hant"
                       : L"zh-Hans";
        case LANG_JAPANESE: return L"ja";
        case LANG_KOREAN: return L"ko";
        case LANG_GERMAN: return L"de";
        case LANG_FRENCH: return L"fr";
        case LANG_SPANISH: return L"es";
        case LANG_PORTUGUESE: return L"pt-BR";
        default: return L"en";
    }
}

std::optional<std::wstring> ConfiguredLanguageTag(const std::wstring& value) {
    if (value.empty() || value.size() > TAG_CHARS || SameTag(value, LANGUAGE_AUTO)) return std::nullopt;
    for (wchar_t c : value) {
        const bool plain =
            (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'-';
        if (!plain) return std::nullopt;
    }
    for (const std::wstring& known : KnownLanguageTags())
        if (SameTag(value, known)) return known;
    return value;
}

std::wstring ChosenLanguageTag(const std::wstring& configValue, uint16_t displayLanguage) {
    if (const std::optional<std::wstring> tag = ConfiguredLanguageTag(configValue)) return *tag;
    return LanguageTagForDisplayLanguage(displayLanguage);
}

std::shared_ptr<const Language> LoadLanguage(Program& program, const std::wstring& tag) {
    ProfileFilePort& files = *program.ports.files;
    const std::wstring& skins = program.paths.skinsDir;
    if (std::optional<Language> l = ReadLanguageFile(files, LanguageFilePath(skins, tag), tag))
        return std::make_shared<const Language>(std::move(*l));
    if (tag != L"en")
        if (std::optional<Language> l = ReadLanguageFile(files, LanguageFilePath(skins, L"en"), L"en"))
            return std::make_shared<const Language>(std::move(*l));
    return BuiltInEnglishShared();
}

void LoadStartupLanguage(Program& program) {
    const std::wstring value = ReadConfigValue(program);
    const uint16_t display = ConfiguredLanguageTag(value) || program.ports.ui == nullptr
                                 ? uint16_t{0x0409}
                                 : program.ports.ui->DisplayLanguage();
    program.language.Set(LoadLanguage(program, ChosenLanguageTag(value, display)));
}

std::optional<std::wstring> ConfiguredLanguage(Program& program) {
    SettleSealed(*program.ports.files, program.paths.configPath);
    return ConfiguredLanguageTag(ReadConfigValue(program));
}

std::vector<InstalledLanguage> InstalledLanguages(Program& program) {
    std::vector<InstalledLanguage> found;
    ProfileFilePort& files = *program.ports.files;
    for (const std::wstring& tag : KnownLanguageTags()) {
        const std::wstring path = LanguageFilePath(program.paths.skinsDir, tag);
        if (!files.Exists(path)) continue;
        std::wstring name = files.Read(path, LANGUAGE_SECTION, L"Name", LANGUAGE_VALUE_CHARS);
        if (!name.empty()) found.push_back({tag, std::move(name)});
    }
    return found;
}

void ChooseLanguage(Program& program, const std::optional<std::wstring>& tag) {
    const uint16_t display =
        tag || program.ports.ui == nullptr ? uint16_t{0x0409} : program.ports.ui->DisplayLanguage();
    program.language.Set(LoadLanguage(program, tag ? *tag : LanguageTagForDisplayLanguage(display)));

    // The skin's own captions come back where the new language has none. A
    // skin that cannot be read again keeps what it showed, in the new texts.
    const SkinTables shown = program.skin;
    if (!LoadSkinTables(program)) {
        program.skin = shown;
        ApplyLanguageToSkin(program.skin, *program.language.Get());
    }

    ProfileTransaction save(*program.ports.files, program.paths.configPath);
    save.Set(LANGUAGE_CONFIG_SECTION, LANGUAGE_CONFIG_KEY, tag ? *tag : LANGUAGE_AUTO);
    SubmitSave(program, std::move(save));
}

}  // namespace kdx
