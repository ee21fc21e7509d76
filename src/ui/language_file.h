// Language files: skins\lang\<tag>.ini, read through the profile layer
// (UTF-16 with a byte-order mark, so any script), one per language.
//
//   [Language]  Name (the language's own name), Font, FontFallback, FontSize
//               (points, one decimal), WarningFont, SystemFont (empty: the
//               system's own), MenuCharWidth (pixels at 100 %)
//   [Texts]     one key per text of base/texts.inc
//   [Main] [Lighting] [Macros] [Warning]
//               captions of the skin files' areas by BUTTONPOS number
//   [Functions] function labels by code (the skin's FUN_STRING)
//
// A value with blanks at either end is written in double quotes, which the
// reader drops.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/language.h"
#include "platform/ports.h"
#include "ui/skin/skin_tables.h"

namespace kdx {

inline const std::wstring LANGUAGE_FOLDER = L"lang";
inline const std::wstring LANGUAGE_SECTION = L"Language";
inline const std::wstring TEXTS_SECTION = L"Texts";
// Values are read up to this many characters.
constexpr size_t LANGUAGE_VALUE_CHARS = 1024;

struct CaptionSection {
    CaptionTable table;
    const wchar_t* section;
    int32_t count;  // numbers 0 .. count - 1 are read
};
// In the order the files hold them.
const std::vector<CaptionSection>& CaptionSections();

// skinsDir\lang\<tag>.ini
std::wstring LanguageFilePath(const std::wstring& skinsDir, const std::wstring& tag);

// The language of a file, or nothing when the file is missing, cannot be
// read or names no language. A text missing from the file, or whose
// placeholders (%1...) differ from the English ones, is the English text;
// a caption missing from it keeps the skin's. Font values out of reason
// are the defaults.
std::optional<Language> ReadLanguageFile(ProfileFilePort& files, const std::wstring& path, const std::wstring& tag);

// The file's text (lines ending in CR LF) for a language: the header, every
// text, then the captions it replaces, by section.
std::wstring LanguageFileText(const Language& language);

// The language's captions and labels in place of the skin's.
void ApplyLanguageToSkin(SkinTables& skin, const Language& language);

// A language for tests only: every text and caption of `english` with its
// letters accented, 40 % longer and in brackets, so that a text the program
// does not take from its language, and a layout that cannot take a longer
// text, show at a glance. Placeholders and & keys stay.
inline const std::wstring PSEUDO_LANGUAGE_TAG = L"qps-ploc";
Language PseudoLanguage(const Language& english);
std::wstring PseudoText(const std::wstring& text);

}  // namespace kdx
