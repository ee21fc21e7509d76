/*
 * Turns a language file into a Language and back, lays its captions over the skin, and derives the
 * test language from the English one. ReadLanguageFile asks for every value in one batch and takes
 * the answers purely by position, so the order of requests and the order of use must change
 * together. CaptionSections supplies the section order to both halves of the reader and to
 * LanguageFileText. Captions stay keyed by table and number, which lets ApplyLanguageToSkin
 * replace the ones a file gives and leave the rest of the skin alone.
 */
#include "ui/language_file.h"

#include <algorithm>
#include <cmath>

#include "config/decimal.h"

namespace kdx {

namespace {

constexpr int32_t MIN_FONT_TENTHS = 60, MAX_FONT_TENTHS = 200;
constexpr int32_t MIN_MENU_CHAR_WIDTH = 4, MAX_MENU_CHAR_WIDTH = 32;

const wchar_t* const NAME_KEY = L"Name";
const wchar_t* const FONT_KEY = L"Font";
const wchar_t* const FALLBACK_KEY = L"FontFallback";
const wchar_t* const SIZE_KEY = L"FontSize";
const wchar_t* const WARNING_FONT_KEY = L"WarningFont";
const wchar_t* const SYSTEM_FONT_KEY = L"SystemFont";
const wchar_t* const MENU_WIDTH_KEY = L"MenuCharWidth";

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f'; }

// "10" or "9.5" (points) in tenths; -1 when it is not such a number.
int32_t ParseTenths(const std::wstring& value) {
    int64_t tenths = 0;
    size_t i = 0, digits = 0;
    for (; i < value.size() && value[i] >= L'0' && value[i] <= L'9' && digits < 4; ++i, ++digits)
        tenths = tenths * 10 + (value[i] - L'0');
    if (digits == 0) return -1;
    tenths *= 10;
    if (i < value.size() && value[i] == L'.') {
        if (i + 1 < value.size() && value[i + 1] >= L'0' && value[i + 1] <= L'9') tenths += value[i + 1] - L'0';
        i += 2;
    }
    return i >= value.size() ? static_cast<int32_t>(tenths) : -1;
}

// Drops a zero decimal, so 95 becomes "9.5" and 100 becomes "10"; ParseTenths reads both back to
// the same number.
std::wstring TenthsText(int32_t tenths) {
    std::wstring text = std::to_wstring(tenths / 10);
    if (tenths % 10 != 0) text += L"." + std::to_wstring(tenths % 10);
    return text;
}

// What the profile reader gives back unchanged: blanks at either end, or a
// pair of quotes around it, are kept by quotes of its own.
std::wstring Quoted(const std::wstring& value) {
    // Must come first: front() and back() below are undefined on an empty string.
    if (value.empty()) return value;
    const bool blankEnds = IsBlank(value.front()) || IsBlank(value.back());
    const bool quotedEnds =
        value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') && value.back() == value.front();
    return blankEnds || quotedEnds ? L"\"" + value + L"\"" : value;
}

// Letters with an accent that the fonts of every script's UI carry (those of
// Latin-1: a Chinese face has few others); the others stay.
wchar_t Accented(wchar_t c) {
    // The two strings are parallel: the letter at position i of one becomes the letter at position
    // i of the other, so they must stay equally long.
    static const wchar_t* const plain = L"acdeinouyACDEINOUY";
    static const wchar_t* const accented =
        L"\u00e1\u00e7\u00f0\u00e9\u00ed\u00f1\u00f6\u00fc\u00fd\u00c5\u00c7\u00d0\u00c9\u00cd\u00d1\u00d6\u00dc\u00dd";
    for (size_t i = 0; plain[i] != L'\0'; ++i)
        if (plain[i] == c) return accented[i];
    return c;
}

}  // namespace

const std::vector<CaptionSection>& CaptionSections() {
    static const std::vector<CaptionSection> sections = {
        {CaptionTable::Main, L"Main", MAIN_BUTTON_COUNT},
        {CaptionTable::Lighting, L"Lighting", COLOR_BUTTON_COUNT},
        {CaptionTable::Macros, L"Macros", ADVANCED_BUTTON_COUNT},
        {CaptionTable::Warning, L"Warning", WARNING_BUTTON_COUNT},
        {CaptionTable::Functions, L"Functions", FUNCTION_LABEL_COUNT},
    };
    return sections;
}

std::wstring LanguageFilePath(const std::wstring& skinsDir, const std::wstring& tag) {
    return skinsDir + L"\\" + LANGUAGE_FOLDER + L"\\" + tag + L".ini";
}

std::optional<Language> ReadLanguageFile(ProfileFilePort& files, const std::wstring& path, const std::wstring& tag) {
    if (!files.Exists(path)) return std::nullopt;
    std::vector<ProfileRead> reads;
    for (const wchar_t* key :
         {NAME_KEY, FONT_KEY, FALLBACK_KEY, SIZE_KEY, WARNING_FONT_KEY, SYSTEM_FONT_KEY, MENU_WIDTH_KEY})
        reads.push_back({LANGUAGE_SECTION, key, LANGUAGE_VALUE_CHARS});
    // TextId values are taken as running from 0 to TEXT_COUNT - 1; the same index later picks the
    // slot in l.texts.
    for (size_t i = 0; i < TEXT_COUNT; ++i)
        reads.push_back({TEXTS_SECTION, TextKey(static_cast<TextId>(i)), LANGUAGE_VALUE_CHARS});
    for (const CaptionSection& s : CaptionSections())
        for (int32_t n = 0; n < s.count; ++n) reads.push_back({s.section, std::to_wstring(n), LANGUAGE_VALUE_CHARS});
    const std::optional<std::vector<std::wstring>> values = files.TryReadMany(path, reads);
    // The first request was the name, so an empty first value rejects the whole file. The size
    // check is what lets next() index without a check of its own.
    if (!values || values->size() != reads.size() || (*values)[0].empty()) return std::nullopt;

    const Language& english = BuiltInEnglish();
    Language l;
    size_t at = 0;
    // Hands out references into `values`, which lives to the end of the function, so the ones kept
    // below stay valid. Each request needs exactly one call; a skipped call would shift every
    // later value by one.
    const auto next = [&]() -> const std::wstring& { return (*values)[at++]; };
    l.tag = tag;
    l.name = next();
    // An empty value leaves the font that Language starts with. This comes before the fallback and
    // the warning font because both take l.font when their own value is empty.
    if (const std::wstring& font = next(); !font.empty()) l.font = font;
    const std::wstring& fallback = next();
    l.fontFallback = fallback.empty() ? l.font : fallback;
    const int32_t tenths = ParseTenths(next());
    // Text that is not a number arrives as -1 and fails the lower bound, so it keeps the default
    // just as 5 or 30 points would.
    if (tenths >= MIN_FONT_TENTHS && tenths <= MAX_FONT_TENTHS) l.fontTenths = tenths;
    const std::wstring& warningFont = next();
    l.warningFont = warningFont.empty() ? l.font : warningFont;
    l.systemFont = next();
    const std::wstring& width = next();
    const int32_t charWidth = ReadDecimalPrefix(width);
    if (charWidth >= MIN_MENU_CHAR_WIDTH && charWidth <= MAX_MENU_CHAR_WIDTH) l.menuCharWidth = charWidth;

    for (size_t i = 0; i < TEXT_COUNT; ++i) {
        const std::wstring& text = next();
        // The value has been taken by now even if it is rejected, which keeps the position right
        // for the next text.
        const std::wstring& fallbackText = english.texts[i];
        // A translation that lost its number or name would say something else.
        const bool usable = !text.empty() && PlaceholdersOf(text) == PlaceholdersOf(fallbackText);
        l.texts[i] = usable ? text : fallbackText;
    }
    for (const CaptionSection& s : CaptionSections())
        for (int32_t n = 0; n < s.count; ++n)
            if (const std::wstring& caption = next(); !caption.empty()) l.captions[{s.table, n}] = caption;
    return l;
}

std::wstring LanguageFileText(const Language& l) {
    std::wstring out;
    const auto section = [&](const std::wstring& name) { out += L"[" + name + L"]\r\n"; };
    const auto key = [&](const std::wstring& k, const std::wstring& v) { out += k + L"=" + Quoted(v) + L"\r\n"; };
    section(LANGUAGE_SECTION);
    key(NAME_KEY, l.name);
    key(FONT_KEY, l.font);
    key(FALLBACK_KEY, l.fontFallback);
    key(SIZE_KEY, TenthsText(l.fontTenths));
    key(WARNING_FONT_KEY, l.warningFont);
    key(SYSTEM_FONT_KEY, l.systemFont);
    key(MENU_WIDTH_KEY, std::to_wstring(l.menuCharWidth));
    section(TEXTS_SECTION);
    for (size_t i = 0; i < TEXT_COUNT; ++i) key(TextKey(static_cast<TextId>(i)), l.texts[i]);
    for (const CaptionSection& s : CaptionSections()) {
        section(s.section);
        // Goes through the whole map once per section and writes the matching entries, so a
        // section without captions still gets its heading.
        for (const auto& [where, caption] : l.captions)
            if (where.first == s.table) key(std::to_wstring(where.second), caption);
    }
    return out;
}

void ApplyLanguageToSkin(SkinTables& skin, const Language& language) {
    for (const auto& entry : language.captions) {
        const CaptionTable table = entry.first.first;
        const int32_t n = entry.first.second;
        const std::wstring& caption = entry.second;
        const auto put = [n, &caption](auto& areas) {
            // The skin may have fewer areas than the file has captions; the surplus ones are
            // dropped.
            if (n >= 0 && static_cast<size_t>(n) < areas.size()) areas[static_cast<size_t>(n)].caption = caption;
        };
        switch (table) {
            case CaptionTable::Main: put(skin.mainButtons); break;
            case CaptionTable::Lighting: put(skin.colorButtons); break;
            case CaptionTable::Macros: put(skin.advancedButtons); break;
            case CaptionTable::Warning: put(skin.warningButtons); break;
            case CaptionTable::Functions:
                // Entry 0 is the empty label of code 0.
                if (n > 0 && n < FUNCTION_LABEL_COUNT) skin.functionNames[static_cast<size_t>(n)] = caption;
                break;
        }
    }
}

std::wstring PseudoText(const std::wstring& text) {
    if (text.empty()) return text;
    std::wstring out = L"[";
    size_t letters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        // "%%" and "%1" to "%9" are copied whole and not counted as letters, so the placeholders
        // still match those of the English text. A lone % is treated as an ordinary character.
        if (c == L'%' && i + 1 < text.size() && (text[i + 1] == L'%' || (text[i + 1] >= L'1' && text[i + 1] <= L'9'))) {
            out += text.substr(i, 2);
            ++i;
            continue;
        }
        out.push_back(Accented(c));
        ++letters;
    }
    // 40 % more, at least one: what a longer language needs on average.
    const size_t extra = std::max<size_t>(1, static_cast<size_t>(std::ceil(static_cast<double>(letters) * 0.4)));
    out.append(extra, L'~');
    out.push_back(L']');
    return out;
}

Language PseudoLanguage(const Language& english) {
    // Starting from a copy keeps the fonts and sizes of `english`; only the tag, the name, the
    // texts and the caption wording change.
    Language l = english;
    l.tag = PSEUDO_LANGUAGE_TAG;
    l.name = L"[Ps\u00e9\u00fc\u00f0\u00f6]";
    for (std::wstring& text : l.texts) text = PseudoText(text);
    for (auto& [where, caption] : l.captions) caption = PseudoText(caption);
    return l;
}

}  // namespace kdx
