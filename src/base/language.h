// The language the program speaks: its texts (base/texts.inc), the texts of
// the skin's areas and function labels it replaces, and the font its window
// draws them in. English is built in; other languages come from files
// (ui/language_file.h). Every thread reads the language through the holder,
// which the window's thread may switch at any time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace kdx {

enum class TextId : uint16_t {
#define KDX_TEXT(key, english) key,
#include "base/texts.inc"
#undef KDX_TEXT
};

constexpr size_t TEXT_COUNT = 0
#define KDX_TEXT(key, english) +1
#include "base/texts.inc"
#undef KDX_TEXT
    ;

// The key of a text in a language file, and its English wording.
const wchar_t* TextKey(TextId id);
const wchar_t* EnglishText(TextId id);

// The tables whose captions a language replaces: the skin files' areas (by
// BUTTONPOS number) and the function labels (by code).
enum class CaptionTable : uint8_t { Main, Lighting, Macros, Warning, Functions };

// `pattern` with %1..%9 replaced by the arguments in order and %% by one %;
// a placeholder without an argument stays as it is.
std::wstring FormatText(std::wstring_view pattern, std::initializer_list<std::wstring_view> args);

// The placeholders a text holds (%1 once and %2 twice: "122"), sorted.
std::wstring PlaceholdersOf(std::wstring_view text);

constexpr int32_t FONT_TENTHS_DEFAULT = 100;
constexpr int32_t MENU_CHAR_WIDTH_DEFAULT = 8;

struct Language {
    std::wstring tag = L"en";     // file name without ".ini"
    std::wstring name = L"English";  // the language's own name
    // Faces: the window's texts (pages, function menus, the macro page's
    // controls, the dialogs), the warning dialog's, and the one for texts the
    // system would draw in its own font (menus, the about box), empty for
    // the system's own. The fallback stands in for a face that is not
    // installed (an older Windows).
    std::wstring font = L"\u5b8b\u4f53";  // 宋体
    std::wstring warningFont = L"Consolas";
    std::wstring systemFont;
    std::wstring fontFallback = L"\u5b8b\u4f53";
    int32_t fontTenths = FONT_TENTHS_DEFAULT;  // tenths of a point
    // Width of one character of an owner-drawn menu item at 100 %.
    int32_t menuCharWidth = MENU_CHAR_WIDTH_DEFAULT;

    std::array<std::wstring, TEXT_COUNT> texts;
    // Replacements of the skin's captions; what is not here keeps the skin's.
    std::map<std::pair<CaptionTable, int32_t>, std::wstring> captions;

    const std::wstring& operator[](TextId id) const { return texts[static_cast<size_t>(id)]; }
    std::wstring Format(TextId id, std::initializer_list<std::wstring_view> args) const {
        return FormatText((*this)[id], args);
    }
};

// English as the program carries it: every text, no caption replaced.
const Language& BuiltInEnglish();
std::shared_ptr<const Language> BuiltInEnglishShared();

// The language in use. Readers on any thread take it whole; the window's
// thread switches it.
class LanguageHolder {
public:
    std::shared_ptr<const Language> Get() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return current_;
    }
    void Set(std::shared_ptr<const Language> language) {
        std::lock_guard<std::mutex> guard(mutex_);
        current_ = language ? std::move(language) : BuiltInEnglishShared();
    }
    std::wstring Text(TextId id) const { return (*Get())[id]; }
    std::wstring Format(TextId id, std::initializer_list<std::wstring_view> args) const {
        return Get()->Format(id, args);
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const Language> current_ = BuiltInEnglishShared();
};

}  // namespace kdx
