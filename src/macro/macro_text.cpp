#include "macro/macro_text.h"

#include <array>
#include <cctype>
#include <vector>

#include "base/utf8.h"
#include "macro/key_names.h"

namespace kdx {
namespace {

struct Word {
    uint8_t value;
    const char* text;
};
constexpr Word MODE_WORDS[] = {{REPEAT_ONCE, "once"}, {REPEAT_TIMES, "times"}, {REPEAT_UNTIL_STOPPED, "until-stopped"}};
constexpr Word ACTION_WORDS[] = {{ACTION_DOWN, "down"}, {ACTION_UP, "up"}};

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool SameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// Decimal digits only, up to `max`.
std::optional<uint32_t> Number(std::string_view s, uint32_t max) {
    if (s.empty() || s.size() > 10) return std::nullopt;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    if (v > max) return std::nullopt;
    return static_cast<uint32_t>(v);
}

std::string WordOrNumber(const Word* words, size_t count, uint8_t value) {
    for (size_t i = 0; i < count; ++i)
        if (words[i].value == value) return words[i].text;
    return std::to_string(value);
}

std::optional<uint8_t> ReadWordOrNumber(const Word* words, size_t count, std::string_view s) {
    for (size_t i = 0; i < count; ++i)
        if (SameWord(s, words[i].text)) return words[i].value;
    if (const std::optional<uint32_t> n = Number(s, 255)) return static_cast<uint8_t>(*n);
    return std::nullopt;
}

// The trimmed name of every code that has one of its own; empty otherwise.
const std::array<std::string, 256>& KeyWords() {
    static const std::array<std::string, 256> words = [] {
        std::array<std::string, 256> w{};
        for (int code = 0; code < 256; ++code) {
            const std::wstring name = KeyNameOf(static_cast<uint8_t>(code));
            if (name == TEXT_KEY_NOT_AVAILABLE) continue;
            w[code] = std::string(Trim(ToUtf8(name)));
        }
        return w;
    }();
    return words;
}

constexpr const char* NAME_KEY = "name";
constexpr const char* ESCAPED_NAME_KEY = "name-escaped";
const char HEX_DIGITS[] = "0123456789ABCDEF";

// Units a character takes in the name field (a wide character above U+FFFF
// is a surrogate pair there).
size_t Utf16Units(uint32_t c) { return c > 0xFFFF ? 2 : 1; }

bool IsHigh(uint32_t u) { return u >= 0xD800 && u < 0xDC00; }
bool IsLow(uint32_t u) { return u >= 0xDC00 && u < 0xE000; }

// The name's UTF-16 units up to the terminator.
std::vector<uint16_t> NameUnits(const MacroRecord& r) {
    std::vector<uint16_t> units;
    for (uint16_t u : r.name) {
        if (u == 0) break;
        units.push_back(u);
    }
    return units;
}

// A unit a line cannot hold as text: a control character or half of a
// surrogate pair standing alone.
bool NeedsEscape(const std::vector<uint16_t>& units, size_t i) {
    const uint32_t u = units[i];
    if (IsNameControlCharacter(u)) return true;
    if (IsHigh(u)) return !(i + 1 < units.size() && IsLow(units[i + 1]));
    if (IsLow(u)) return !(i > 0 && IsHigh(units[i - 1]));
    return false;
}

// name-escaped=: the name with \\ for a backslash and \uHHHH for each unit
// that needs it; everything else as UTF-8.
std::string EscapedName(const std::vector<uint16_t>& units) {
    std::string out;
    std::wstring plain;
    const auto flush = [&] {
        out += ToUtf8(plain);
        plain.clear();
    };
    for (size_t i = 0; i < units.size(); ++i) {
        const uint32_t u = units[i];
        if (NeedsEscape(units, i)) {
            flush();
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) out += HEX_DIGITS[(u >> shift) & 0xF];
        } else if (u == '\\') {
            flush();
            out += "\\\\";
        } else if (IsHigh(u) && sizeof(wchar_t) == 4) {
            plain.push_back(static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (units[++i] - 0xDC00)));
        } else {
            plain.push_back(static_cast<wchar_t>(u));
        }
    }
    flush();
    return out;
}

// The units of an escaped name, or nothing when an escape is malformed.
std::optional<std::wstring> UnescapedName(const std::wstring& text) {
    std::wstring units;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'\\') {
            units.push_back(text[i]);  // a code point above U+FFFF is split by SetName
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == L'\\') {
            units.push_back(L'\\');
            ++i;
            continue;
        }
        if (i + 6 > text.size() || text[i + 1] != L'u') return std::nullopt;
        uint32_t unit = 0;
        for (size_t k = i + 2; k < i + 6; ++k) {
            const wchar_t c = text[k];
            const int d = (c >= L'0' && c <= L'9') ? c - L'0'
                          : (c >= L'a' && c <= L'f') ? c - L'a' + 10
                          : (c >= L'A' && c <= L'F') ? c - L'A' + 10
                                                     : -1;
            if (d < 0) return std::nullopt;
            unit = unit * 16 + static_cast<uint32_t>(d);
        }
        if (unit == 0) return std::nullopt;  // the name's terminator
        units.push_back(static_cast<wchar_t>(unit));
        i += 5;
    }
    return units;
}

class Reader {
public:
    MacroTextRead Read(std::string_view text) {
        if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // Notepad's byte-order mark
        int number = 0;
        bool first = true;
        while (!text.empty() || first) {
            const size_t end = text.find('\n');
            const std::string_view raw = text.substr(0, end);
            text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
            ++number;
            if (first) {
                first = false;
                if (Trim(raw) != MACRO_TEXT_FIRST_LINE) return Refuse(number, "not a KDX_Lumo macro text");
                continue;
            }
            const std::string_view line = Trim(raw);
            if (line.empty() || line.front() == '#') continue;
            if (!(line.find('=') != std::string_view::npos ? Header(raw, number) : Event(line, number))) return result_;
        }
        if (!haveName_) return Refuse(1, "the text has no name= line");
        record_.eventCount = static_cast<uint8_t>(events_);
        result_.record = record_;
        return result_;
    }

private:
    bool Fail(int line, std::string message) {
        result_.error = {line, std::move(message)};
        return false;
    }
    MacroTextRead Refuse(int line, const char* message) {
        Fail(line, std::string(message));
        return result_;
    }

    bool Header(std::string_view raw, int line) {
        // The value is taken as written (a name may start or end with blanks);
        // only the line ending goes.
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        const size_t eq = raw.find('=');
        const std::string_view key = Trim(raw.substr(0, eq));
        const std::string_view value = raw.substr(eq + 1);
        if (events_ > 0) return Fail(line, "a header line after the events");
        auto once = [&](bool& seen) {
            if (seen) return Fail(line, "a second " + std::string(key) + "= line");
            seen = true;
            return true;
        };
        const bool escaped = SameWord(key, ESCAPED_NAME_KEY);
        if (escaped || SameWord(key, NAME_KEY)) {
            if (haveName_) return Fail(line, "a second name= line");
            haveName_ = true;
            const std::optional<std::wstring> text = FromUtf8(value);
            if (!text) return Fail(line, "the name is not UTF-8");
            // A line holds no line end, and a name no control character:
            // one that an older file holds is written as \uHHHH under
            // name-escaped=.
            if (HoldsControlCharacter(*text))
                return Fail(line, "the name holds a control character (write it as \\uHHHH in name-escaped=)");
            const std::optional<std::wstring> name = escaped ? UnescapedName(*text) : text;
            if (!name) return Fail(line, "a backslash in name-escaped= stands for \\\\ or \\uHHHH (not 0000)");
            if (name->empty()) return Fail(line, "the name is empty");
            // The field holds 19 UTF-16 units and its terminator.
            size_t units = 0;
            for (wchar_t c : *name) units += Utf16Units(static_cast<uint32_t>(c));
            if (units >= static_cast<size_t>(MACRO_NAME_UNITS)) return Fail(line, "the name is longer than 19 characters");
            record_.SetName(*name);
        } else if (SameWord(key, "mode")) {
            if (!once(haveMode_)) return false;
            const std::optional<uint8_t> mode = ReadWordOrNumber(MODE_WORDS, std::size(MODE_WORDS), Trim(value));
            if (!mode) return Fail(line, "mode must be once, times or until-stopped");
            record_.repeatMode = *mode;
        } else if (SameWord(key, "count")) {
            if (!once(haveCount_)) return false;
            const std::optional<uint32_t> count = Number(Trim(value), 65535);
            if (!count) return Fail(line, "count must be 0..65535");
            record_.repeatCount = static_cast<uint16_t>(*count);
        } else if (SameWord(key, "variation")) {
            if (!once(haveVariation_)) return false;
            const std::optional<uint32_t> variation = Number(Trim(value), 65535);
            if (!variation) return Fail(line, "variation must be 0..65535 ms");
            record_.variationMs = static_cast<uint16_t>(*variation);
        } else {
            return Fail(line, "unknown header " + std::string(key) + "=");
        }
        return true;
    }

    bool Event(std::string_view line, int number) {
        // From the right: the pause, the action, and the key (which may hold blanks).
        const size_t delayAt = line.find_last_of(" \t");
        if (delayAt == std::string_view::npos) return Fail(number, "an event is: key down|up delay");
        const std::string_view delayText = line.substr(delayAt + 1);
        const std::string_view rest = Trim(line.substr(0, delayAt));
        const size_t actionAt = rest.find_last_of(" \t");
        if (actionAt == std::string_view::npos) return Fail(number, "an event is: key down|up delay");
        const std::string_view actionText = rest.substr(actionAt + 1);
        const std::string_view keyText = Trim(rest.substr(0, actionAt));
        const std::optional<uint8_t> key = KeyOfWord(keyText);
        if (!key) return Fail(number, "unknown key " + std::string(keyText));
        const std::optional<uint8_t> action = ReadWordOrNumber(ACTION_WORDS, std::size(ACTION_WORDS), actionText);
        if (!action) return Fail(number, "the action must be down or up");
        const std::optional<uint32_t> delay = Number(delayText, 65535);
        if (!delay) return Fail(number, "the delay must be 0..65535 ms");
        if (events_ >= MAX_MACRO_EVENTS) return Fail(number, "more than 255 events");
        record_.events[static_cast<size_t>(events_++)] = {*key, *action, static_cast<uint16_t>(*delay)};
        return true;
    }

    MacroTextRead result_;
    MacroRecord record_ = [] {
        MacroRecord r;
        r.repeatCount = 1;
        return r;
    }();
    int events_ = 0;
    bool haveName_ = false, haveMode_ = false, haveCount_ = false, haveVariation_ = false;
};

}  // namespace

std::string KeyWordOf(uint8_t virtualKey) {
    const std::string& word = KeyWords()[virtualKey];
    if (!word.empty()) return word;
    static const char HEX[] = "0123456789ABCDEF";
    return std::string("0x") + HEX[virtualKey >> 4] + HEX[virtualKey & 0xF];
}

std::optional<uint8_t> KeyOfWord(std::string_view word) {
    if (word.size() == 4 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        uint32_t v = 0;
        for (char c : word.substr(2)) {
            const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                          : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                          : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                                      : -1;
            if (d < 0) return std::nullopt;
            v = v * 16 + static_cast<uint32_t>(d);
        }
        return static_cast<uint8_t>(v);
    }
    if (word.empty()) return std::nullopt;
    const std::array<std::string, 256>& words = KeyWords();
    for (int code = 0; code < 256; ++code)
        if (!words[code].empty() && SameWord(words[code], word)) return static_cast<uint8_t>(code);
    return std::nullopt;
}

std::string FormatMacroText(const MacroRecord& r) {
    std::string text(MACRO_TEXT_FIRST_LINE);
    text += "\n";
    const std::vector<uint16_t> units = NameUnits(r);
    bool plain = true;
    for (size_t i = 0; i < units.size(); ++i) plain = plain && !NeedsEscape(units, i);
    // A name as older files may hold it, with a control character or half a
    // surrogate pair, goes escaped so that it reads back the same.
    text += plain ? std::string(NAME_KEY) + "=" + ToUtf8(r.Name()) : std::string(ESCAPED_NAME_KEY) + "=" + EscapedName(units);
    text += "\n";
    text += "mode=" + WordOrNumber(MODE_WORDS, std::size(MODE_WORDS), r.repeatMode) + "\n";
    text += "count=" + std::to_string(r.repeatCount) + "\n";
    text += "variation=" + std::to_string(r.variationMs) + "\n";
    for (int k = 0; k < r.eventCount && k < MAX_MACRO_EVENTS; ++k) {
        const MacroEvent& e = r.events[static_cast<size_t>(k)];
        text += KeyWordOf(e.virtualKey) + " " + WordOrNumber(ACTION_WORDS, std::size(ACTION_WORDS), e.action) + " " +
                std::to_string(e.delayMs) + "\n";
    }
    return text;
}

MacroTextRead ParseMacroText(std::string_view text) { return Reader().Read(text); }

}  // namespace kdx
