// Which language the program speaks: the user's choice in config.ini
// ([Language] Name=<tag>; absent or "auto": Windows' display language), the
// file of that language, and English when there is none. Choosing another
// one takes effect at once and is saved through the saver thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/language.h"

namespace kdx {

struct Program;

inline const std::wstring LANGUAGE_CONFIG_SECTION = L"Language";
inline const std::wstring LANGUAGE_CONFIG_KEY = L"Name";
inline const std::wstring LANGUAGE_AUTO = L"auto";

// The languages the program ships, in the order the tray menu lists them.
const std::vector<std::wstring>& KnownLanguageTags();

// The file for a Windows display language (a LANGID): by its primary
// language; Chinese by script, Taiwan, Hong Kong and Macau (and the
// traditional script itself) being Traditional; Portuguese of any country
// Brazilian; a language without a file English.
std::wstring LanguageTagForDisplayLanguage(uint16_t langId);

// The tag a config value names, or nothing to follow Windows (empty,
// "auto", or not a plain name: letters, digits and '-', at most 16, so
// that it stays a file name in the language folder).
std::optional<std::wstring> ConfiguredLanguageTag(const std::wstring& value);

// The tag to load: the configured one, or Windows' display language's.
std::wstring ChosenLanguageTag(const std::wstring& configValue, uint16_t displayLanguage);

// The language of `tag`'s file; when it is missing or broken, English's
// file; without that, the built-in English. Nothing is told the user.
std::shared_ptr<const Language> LoadLanguage(Program& program, const std::wstring& tag);

// Start-up: reads [Language] Name of config.ini, asks for Windows' display
// language when it says auto, and makes the result program.language.
void LoadStartupLanguage(Program& program);

// What config.ini says now: a tag, or nothing for Windows' language.
std::optional<std::wstring> ConfiguredLanguage(Program& program);

struct InstalledLanguage {
    std::wstring tag;
    std::wstring name;  // in the language itself
};
// The known languages whose files are there and can be read.
std::vector<InstalledLanguage> InstalledLanguages(Program& program);

// The user chose `tag`, or Windows' language (nothing): the language and the
// skin tables' texts change now (the window then redraws), and the choice
// goes to config.ini through the saver thread.
void ChooseLanguage(Program& program, const std::optional<std::wstring>& tag);

}  // namespace kdx
