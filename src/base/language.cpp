#include "base/language.h"

#include <algorithm>

namespace kdx {

namespace {

struct TextEntry {
    const wchar_t* key;
    const wchar_t* english;
};

// Constant-initialised, so that texts can be read while other files'
// constants are being made.
constexpr TextEntry TEXTS[] = {
#define KDX_TEXT(key, english) {L## #key, english},
#include "base/texts.inc"
#undef KDX_TEXT
};
static_assert(sizeof TEXTS / sizeof TEXTS[0] == TEXT_COUNT);

bool IsPlaceholderDigit(wchar_t c) { return c >= L'1' && c <= L'9'; }

}  // namespace

const wchar_t* TextKey(TextId id) { return TEXTS[static_cast<size_t>(id)].key; }
const wchar_t* EnglishText(TextId id) { return TEXTS[static_cast<size_t>(id)].english; }

std::wstring FormatText(std::wstring_view pattern, std::initializer_list<std::wstring_view> args) {
    std::wstring out;
    out.reserve(pattern.size() + 16);
    for (size_t i = 0; i < pattern.size(); ++i) {
        const wchar_t c = pattern[i];
        if (c == L'%' && i + 1 < pattern.size()) {
            const wchar_t next = pattern[i + 1];
            if (next == L'%') {
                out.push_back(L'%');
                ++i;
                continue;
            }
            const size_t n = static_cast<size_t>(next - L'1');
            if (IsPlaceholderDigit(next) && n < args.size()) {
                out.append(*(args.begin() + n));
                ++i;
                continue;
            }
        }
        out.push_back(c);
    }
    return out;
}

std::wstring PlaceholdersOf(std::wstring_view text) {
    std::wstring found;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != L'%') continue;
        if (text[i + 1] == L'%') {
            ++i;
        } else if (IsPlaceholderDigit(text[i + 1])) {
            found.push_back(text[i + 1]);
            ++i;
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

const Language& BuiltInEnglish() { return *BuiltInEnglishShared(); }

std::shared_ptr<const Language> BuiltInEnglishShared() {
    static const std::shared_ptr<const Language> english = [] {
        auto l = std::make_shared<Language>();
        for (size_t i = 0; i < TEXT_COUNT; ++i) l->texts[i] = TEXTS[i].english;
        return l;
    }();
    return english;
}

}  // namespace kdx
