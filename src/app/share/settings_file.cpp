/*
 * Writes and reads the text files that carry one shared profile or a backup of all settings.
 * Reading has two stages: Parse splits the bytes into sections and keys with their line numbers,
 * then Reader takes typed, range-checked values from that document and marks what it used. The
 * first fault refuses the whole file with a message; otherwise Skipped, called after the last
 * read, lists what nobody asked for. Writer produces the same layout, taking key names from the
 * same store functions and constants. KindOfSettingsFile works apart from this and looks only for
 * the header.
 */
#include "app/share/settings_file.h"

#include <cstdint>
#include <string_view>

#include "base/utf8.h"
#include "config/config_store.h"
#include "kdx_version.h"
#include "macro/macro_store.h"

namespace kdx {

namespace {

const std::wstring HEADER_SECTION = L"KDX_Lumo";
const std::wstring KIND_KEY = L"File";
const std::wstring SHARE_KIND = L"profile";
const std::wstring BACKUP_KIND = L"backup";
const std::wstring INIT_SECTION = L"Init";
const std::wstring CURRENT_KEY = L"CurConfig";
constexpr size_t HEADER_TEXT_CHARS = 64;  // a date or a name shown in a question

// What the store can hold for each key of a profile section, in the order
// of ProfileEntries: a button code, the level and the wheel read with four
// characters, the DPI codes and the lighting mode as bytes, the flags 0 or 1.
struct Range {
    // Both bounds are allowed values.
    int64_t lowest, highest;
};
constexpr Range NARROW = {-999, 9999};
constexpr Range BYTE = {0, 255};
constexpr Range FLAG = {0, 1};
// Reader::Profile pairs range i with entry i: ten narrow values, four pairs of a byte and a flag,
// and a last byte. A change in the order or number of ProfileEntries needs the same change here.
constexpr Range PROFILE_RANGES[] = {NARROW, NARROW, NARROW, NARROW, NARROW, NARROW, NARROW, NARROW,
                                    NARROW, NARROW, BYTE,   FLAG,   BYTE,   FLAG,   BYTE,   FLAG,
                                    BYTE,   FLAG,   BYTE};

// ------------------------------------------------------------------ text

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\v' || c == L'\f'; }

// Blanks include the carriage return, which takes the rest of a CRLF line end off after a split at
// the line feed.
std::wstring Trim(std::wstring_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return std::wstring(s);
}

// Only A to Z are folded, so the result does not depend on the locale; other letters have to match
// exactly.
wchar_t Fold(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + (L'a' - L'A')) : c; }

bool SameName(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i])) return false;
    return true;
}

// The bytes as UTF-8: a UTF-16LE file (Notepad's "Unicode") is turned into
// it, a UTF-8 byte-order mark dropped.
std::string AsUtf8(const std::string& bytes) {
    // char may be signed, and 0xFF would then compare as -1; the cast keeps the byte's value from
    // 0 to 255.
    const auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 2 && at(0) == 0xFF && at(1) == 0xFE) {
        std::wstring text;
        // Starts behind the byte-order mark. An odd byte at the end makes no unit and is dropped.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            uint32_t unit = at(i) | (at(i + 1) << 8);
            // A pair is one character where wchar_t holds whole code points;
            // ToUtf8 makes half a pair U+FFFD.
            if (sizeof(wchar_t) == 4 && unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
                const uint32_t low = at(i + 2) | (at(i + 3) << 8);
                if (low >= 0xDC00 && low < 0xE000) {
                    // The units 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    // Together with the loop's own step this passes both units of the pair.
                    i += 2;
                }
            }
            text.push_back(static_cast<wchar_t>(unit));
        }
        return ToUtf8(text);
    }
    if (bytes.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) return bytes.substr(3);
    // These bytes are not checked here; decoding line by line afterwards finds what is not UTF-8.
    return bytes;
}

// ------------------------------------------------------------- document

struct DocEntry {
    // Both are stored trimmed, and the value may be empty. The line number is kept for fault
    // messages.
    std::wstring key, value;
    int line = 0;
    bool used = false;
};

// The used flag tells Skipped whether to name the section as a whole or to look at its keys one by
// one.
struct DocSection {
    std::wstring name;
    int line = 0;
    std::vector<DocEntry> entries;
    bool used = false;
};

struct Document {
    std::vector<DocSection> sections;
};

// Letter case of A to Z does not count. The pointer goes into doc.sections, so it is good only
// until a section is added; null means there is none.
DocSection* SectionNamed(Document& doc, const std::wstring& name) {
    for (DocSection& s : doc.sections)
        if (SameName(s.name, name)) return &s;
    return nullptr;
}

DocEntry* KeyNamed(DocSection& section, const std::wstring& key) {
    for (DocEntry& e : section.entries)
        if (SameName(e.key, key)) return &e;
    return nullptr;
}

std::wstring Num(int64_t n) { return std::to_wstring(n); }

// Each line a section, a key or a comment; the first that is not, or that
// repeats a section or a key, is the problem.
bool Parse(const std::string& bytes, Document& doc, std::wstring& problem, const Language& t) {
    // The limit is on the raw bytes and comes first, so that an oversized file is neither
    // converted nor split.
    if (bytes.size() > SETTINGS_FILE_MAX_BYTES) {
        problem = t.Format(TextId::FaultTooLarge, {Num(SETTINGS_FILE_MAX_BYTES / 1024)});
        return false;
    }
    const std::string text = AsUtf8(bytes);
    size_t pos = 0;
    int number = 0;
    while (pos < text.size()) {
        // Blank lines and comments are counted too, so the number is the one an editor shows.
        ++number;
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        // Decoding one line at a time lets the message name the line that is not text.
        const std::optional<std::wstring> decoded = FromUtf8(std::string_view(text).substr(pos, end - pos));
        // Passes the line feed. After a last line without one, pos is size() + 1, which ends the
        // loop as well.
        pos = end + 1;
        if (!decoded) {
            problem = t.Format(TextId::FaultNotText, {Num(number)});
            return false;
        }
        const std::wstring line = Trim(*decoded);
        if (line.empty() || line[0] == L';' || line[0] == L'#') continue;
        if (line[0] == L'[') {
            // A lone "[" does not end in "]", so size() - 2 is taken only of two characters or
            // more. "[]" gives an empty name and is refused.
            const std::wstring name = line.back() == L']' ? Trim(std::wstring_view(line).substr(1, line.size() - 2)) : L"";
            if (name.empty()) {
                problem = t.Format(TextId::FaultNotALine, {Num(number)});
                return false;
            }
            // The lookup ignores case, so [config1] after [Config1] counts as a repeat.
            if (SectionNamed(doc, name) != nullptr) {
                problem = t.Format(TextId::FaultSectionTwice, {Num(number), name});
                return false;
            }
            doc.sections.push_back({name, number, {}, false});
            continue;
        }
        // The first "=" divides the line; later ones belong to the value, so "Name=a=b" has the
        // value "a=b".
        const size_t eq = line.find(L'=');
        const std::wstring key = eq == std::wstring::npos ? L"" : Trim(std::wstring_view(line).substr(0, eq));
        if (key.empty()) {
            problem = t.Format(TextId::FaultNotALine, {Num(number)});
            return false;
        }
        if (doc.sections.empty()) {
            problem = t.Format(TextId::FaultKeyBeforeSection, {Num(number)});
            return false;
        }
        DocSection& section = doc.sections.back();
        // Only the current section is searched: the same key may stand in several sections, as the
        // profile keys do.
        if (KeyNamed(section, key) != nullptr) {
            problem = t.Format(TextId::FaultKeyTwice, {Num(number), key, section.name});
            return false;
        }
        section.entries.push_back({key, Trim(std::wstring_view(line).substr(eq + 1)), number, false});
    }
    return true;
}

// Decimal digits with an optional minus, all of the text.
std::optional<int64_t> StrictNumber(const std::wstring& text) {
    size_t i = text.size() > 0 && text[0] == L'-' ? 1 : 0;
    // Refuses an empty text and a minus alone. Ten digits at most keep the value far inside 64
    // bits, so the sum below cannot overflow.
    if (i == text.size() || text.size() - i > 10) return std::nullopt;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < L'0' || text[i] > L'9') return std::nullopt;
        value = value * 10 + (text[i] - L'0');
    }
    return text[0] == L'-' ? -value : value;
}

// The typed reading of a document: the first problem wins, and what was
// read marks itself used so that the rest can be listed as left out.
class Reader {
public:
    // The document is taken over, but the language is held by reference and must outlive the
    // reader.
    Reader(Document doc, const Language& language) : doc_(std::move(doc)), t_(language) {}

    // Returns false so that a caller can report and leave in one statement. Later problems do not
    // replace the first.
    bool Fail(std::wstring problem) {
        if (problem_.empty()) problem_ = std::move(problem);
        return false;
    }
    const std::wstring& Problem() const { return problem_; }

    // A section that is not required gives null without a problem, and the caller decides what its
    // absence means. Finding it marks it used, whether or not its keys are then read well.
    DocSection* Section(const std::wstring& name, bool required = true) {
        DocSection* s = SectionNamed(doc_, name);
        if (s == nullptr) {
            if (required) Fail(t_.Format(TextId::FaultNoSection, {name}));
            return nullptr;
        }
        s->used = true;
        return s;
    }

    DocEntry* Key(DocSection& section, const std::wstring& key, bool required = true) {
        DocEntry* e = KeyNamed(section, key);
        if (e == nullptr) {
            if (required) Fail(t_.Format(TextId::FaultNoKey, {section.name, key}));
            return nullptr;
        }
        e->used = true;
        return e;
    }

    // On a fault out keeps its value, and the message names the line and the allowed range.
    bool Number(const DocEntry& e, Range range, int64_t& out) {
        const std::optional<int64_t> n = StrictNumber(e.value);
        if (!n || *n < range.lowest || *n > range.highest)
            return Fail(t_.Format(TextId::FaultNotANumber,
                                  {Num(e.line), e.key, e.value, Num(range.lowest), Num(range.highest)}));
        out = *n;
        return true;
    }

    // For keys that must be there: a missing key and a bad number both give false with the problem
    // recorded.
    bool NumberAt(DocSection& section, const std::wstring& key, Range range, int64_t& out) {
        DocEntry* e = Key(section, key);
        return e != nullptr && Number(*e, range, out);
    }

    // The header: File= as wanted, a version; date, name and profile when given.
    bool Header(const std::wstring& kind, SettingsFileHeader& header) {
        // Asked for as not required, so that a missing header gets its own message and not the
        // general one for a missing section.
        DocSection* s = Section(HEADER_SECTION, false);
        if (s == nullptr) return Fail(t_[TextId::FaultNoHeader]);
        DocEntry* k = Key(*s, KIND_KEY, false);
        // A header without File= is reported as the wrong kind, with "?" in place of the one
        // found.
        const std::wstring found = k != nullptr ? k->value : L"";
        if (!SameName(found, kind))
            return Fail(t_.Format(TextId::FaultWrongKind, {found.empty() ? L"?" : found, kind}));
        DocEntry* version = Key(*s, L"Version", false);
        if (version == nullptr) return Fail(t_[TextId::FaultNoVersion]);
        if (!IsVersionText(version->value))
            return Fail(t_.Format(TextId::FaultBadVersion, {Num(version->line), version->value}));
        header.version = version->value;
        // A newer version does not refuse the file; it is only noted for the caller.
        header.newer = IsNewerVersion(version->value);
        if (DocEntry* date = Key(*s, L"Date", false)) header.date = Shown(date->value);
        if (DocEntry* name = Key(*s, L"Name", false)) header.name = Shown(name->value);
        // The number may be absent, but one that is present and out of range refuses the file.
        if (DocEntry* from = Key(*s, L"Profile", false)) {
            int64_t n = 0;
            if (!Number(*from, {1, PROFILE_COUNT}, n)) return false;
            header.fromProfile = static_cast<int>(n);
        }
        return true;
    }

    // The pointers put in keys go into this reader's document and are good only as long as the
    // reader lives. They follow the order of ProfileEntries.
    bool Profile(const std::wstring& name, ProfileSettings& out, std::vector<const DocEntry*>* keys = nullptr) {
        DocSection* s = Section(name);
        if (s == nullptr) return false;
        // Only the key names matter here, so the entries of a default profile will do.
        // Writer::Profile takes its keys from the same function.
        const std::vector<ProfileEntry> entries = ProfileEntries(ProfileSettings{});
        // All values are collected first, so a fault in a later key leaves out unchanged.
        int64_t v[sizeof PROFILE_RANGES / sizeof PROFILE_RANGES[0]] = {};
        for (size_t i = 0; i < entries.size() && i < sizeof v / sizeof v[0]; ++i) {
            DocEntry* e = Key(*s, entries[i].key);
            if (e == nullptr || !Number(*e, PROFILE_RANGES[i], v[i])) return false;
            if (keys != nullptr) keys->push_back(e);
        }
        // In the order of the entries (config/config_store.h).
        size_t i = 0;
        // i runs through v in the order of PROFILE_RANGES. The values have passed those ranges, so
        // the narrowing casts below lose nothing.
        for (int b = 0; b < BUTTON_COUNT; ++b) out.keyFunction[b] = static_cast<int32_t>(v[i++]);
        out.dpiLevel = static_cast<int32_t>(v[i++]);
        out.wheelStatus = static_cast<int32_t>(v[i++]);
        for (int l = 0; l < DPI_LEVEL_COUNT; ++l) {
            out.dpiSet[l] = static_cast<uint8_t>(v[i++]);
            out.dpiSetEnabled[l] = static_cast<uint8_t>(v[i++]);
        }
        out.ledStatus = static_cast<uint8_t>(v[i++]);
        return true;
    }

    // The records of [Macros]; an absent section is no macros when not required.
    bool Macros(std::vector<MacroRecord>& out, bool required) {
        DocSection* s = Section(MACRO_SECTION, required);
        // For a required section the problem is already recorded by now; otherwise an empty list
        // is a good result.
        if (s == nullptr) return !required;
        int64_t count = 0;
        // The count decides how many records are read: with 2, the keys "0" and "1" must be there,
        // and a key "2" ends up in the list of what was left out.
        if (!NumberAt(*s, MACRO_COUNT_KEY, {0, MAX_MACROS}, count)) return false;
        for (int64_t i = 0; i < count; ++i) {
            DocEntry* record = Key(*s, Num(i));
            if (record == nullptr) return false;
            MacroBytes bytes{};
            if (!RecordBytes(record->value, bytes))
                return Fail(t_.Format(TextId::FaultNotARecord, {Num(record->line), Num(i)}));
            MacroRecord r = DecodeMacroBytes(bytes);
            // The variation has a key of its own beside the record. Without that key, variationMs
            // stays as DecodeMacroBytes set it.
            if (DocEntry* variation = Key(*s, MACRO_VARIATION_KEY + Num(i), false)) {
                int64_t ms = 0;
                if (!Number(*variation, {0, 65535}, ms)) return false;
                r.variationMs = static_cast<uint16_t>(ms);
            }
            out.push_back(r);
        }
        return true;
    }

    // Rule1, Rule2, ... up to the first that is missing or empty.
    bool AppProfiles(AppProfileSettings& out) {
        DocSection* s = Section(APP_PROFILES_SECTION);
        if (s == nullptr) return false;
        int64_t enabled = 0, fallback = 0;
        if (!NumberAt(*s, L"Enabled", FLAG, enabled) || !NumberAt(*s, L"Default", {0, PROFILE_COUNT}, fallback))
            return false;
        out.enabled = enabled != 0;
        out.defaultProfile = static_cast<int>(fallback);
        // The numbering must have no gap: with Rule1 and Rule3 only Rule1 is read, and Rule3,
        // never marked used, is listed as left out.
        for (int n = 1;; ++n) {
            DocEntry* e = Key(*s, L"Rule" + Num(n), false);
            if (e == nullptr || e->value.empty()) return true;
            AppRule rule;
            if (!ParseAppRule(e->value, rule)) return Fail(t_.Format(TextId::FaultNotARule, {Num(e->line), e->key}));
            out.rules.push_back(rule);
        }
    }

    bool Recording(RecordingDelays& out) {
        DocSection* s = Section(RECORDING_DELAYS_SECTION);
        if (s == nullptr) return false;
        int64_t mode = 0, fixed = 0;
        if (!NumberAt(*s, RECORDING_DELAYS_MODE_KEY, {RECORD_DELAYS_AS_RECORDED, RECORD_DELAYS_NONE}, mode) ||
            !NumberAt(*s, RECORDING_DELAYS_FIXED_KEY, {0, 65535}, fixed))
            return false;
        out.mode = static_cast<uint8_t>(mode);
        out.fixedMs = static_cast<uint16_t>(fixed);
        // Backups made before the choice of keys sent by programs have no
        // such key: they leave those keys out, as the program then did.
        int64_t injected = 0;
        // A missing key leaves injected at 0, while a key with a bad value refuses the file.
        if (DocEntry* e = Key(*s, RECORDING_DELAYS_INJECTED_KEY, false); e != nullptr && !Number(*e, FLAG, injected))
            return false;
        out.includeInjected = injected != 0;
        return true;
    }

    // What nothing read: whole sections, and keys of the sections read (the
    // header's own keys are no settings).
    std::vector<std::wstring> Skipped() const {
        // Relies on the used flags, so it gives the right answer only after all the reading is
        // done.
        std::vector<std::wstring> skipped;
        for (const DocSection& s : doc_.sections) {
            if (!s.used) {
                skipped.push_back(t_.Format(TextId::LeftOutSection, {s.name}));
                continue;
            }
            if (SameName(s.name, HEADER_SECTION)) continue;
            for (const DocEntry& e : s.entries)
                if (!e.used) skipped.push_back(t_.Format(TextId::LeftOutKey, {e.key, s.name}));
        }
        return skipped;
    }

private:
    static bool IsVersionText(const std::wstring& text) {
        int parts = 0;
        size_t digits = 0;
        for (wchar_t c : text) {
            if (c >= L'0' && c <= L'9') {
                // The limit also keeps the numbers small that IsNewerVersion adds up.
                if (++digits > 5) return false;
            } else if (c == L'.' && digits > 0) {
                ++parts;
                digits = 0;
            } else {
                return false;
            }
        }
        return digits > 0 && parts < 3;
    }

    // At most HEADER_TEXT_CHARS characters, no control characters.
    static std::wstring Shown(const std::wstring& text) {
        std::wstring out;
        for (wchar_t c : text) {
            // Counts the characters kept, so control characters dropped on the way do not use up
            // the limit.
            if (out.size() == HEADER_TEXT_CHARS) break;
            if (static_cast<uint32_t>(c) >= 0x20 && c != 0x7F) out.push_back(c);
        }
        return out;
    }

    // Exactly 1064 groups of three digits, each 000..255.
    static bool RecordBytes(const std::wstring& digits, MacroBytes& bytes) {
        // The exact length comes first, because the loop below reads three digits for each byte
        // without looking at the end again.
        if (digits.size() != static_cast<size_t>(MACRO_RECORD_DIGITS)) return false;
        for (size_t b = 0; b < bytes.size(); ++b) {
            int value = 0;
            for (size_t k = 0; k < 3; ++k) {
                const wchar_t c = digits[3 * b + k];
                if (c < L'0' || c > L'9') return false;
                // "007" becomes 7. Three digits can reach 999, hence the check against 255 before
                // the value is stored as a byte.
                value = value * 10 + (c - L'0');
            }
            if (value > 255) return false;
            bytes[b] = static_cast<uint8_t>(value);
        }
        return true;
    }

    // Section and Key hand out pointers into this document, so nothing may be added to it or
    // removed from it while they are in use.
    Document doc_;
    const Language& t_;
    // Empty as long as nothing has failed; Fail relies on that to keep the first problem.
    std::wstring problem_;
};

// ------------------------------------------------------------- writing

class Writer {
public:
    void Comment(const std::wstring& text) { Line(L"; " + text); }
    void Section(const std::wstring& name) {
        // An empty line sets sections apart, except at the top of the file. Parse skips it.
        if (!out_.empty()) Line(L"");
        Line(L"[" + name + L"]");
    }
    void Key(const std::wstring& key, const std::wstring& value) { Line(key + L"=" + value); }
    void Header(const std::wstring& kind) {
        Section(HEADER_SECTION);
        Key(KIND_KEY, kind);
        Key(L"Version", VersionText());
    }
    void Profile(const std::wstring& section, const ProfileSettings& settings) {
        Section(section);
        for (const ProfileEntry& e : ProfileEntries(settings)) Key(e.key, Num(e.value));
    }
    void Macros(const std::vector<MacroRecord>& macros) {
        // MacroFileEntries takes a table, so the list is first laid out as one, with at most as
        // many records as the table has places.
        MacroTable table;
        for (size_t i = 0; i < macros.size() && i < table.macros.size(); ++i) table.macros[i] = macros[i];
        table.macroCount = static_cast<int16_t>(macros.size() < table.macros.size() ? macros.size() : table.macros.size());
        Section(MACRO_SECTION);
        for (const MacroFileEntry& e : MacroFileEntries(table)) Key(e.key, e.value);
    }
    std::string Bytes() const { return out_; }

private:
    // The fallback "0" is still a version that Reader::Header accepts.
    static std::wstring VersionText() { return FromUtf8(KDX_VERSION_TEXT).value_or(L"0"); }
    void Line(const std::wstring& text) {
        out_ += ToUtf8(text);
        out_ += "\r\n";
    }
    std::string out_;
};

// The result of a reading that failed: only the problem is filled in.
template <typename File>
SettingsFileRead<File> Refused(const std::wstring& problem) {
    SettingsFileRead<File> read;
    read.problem = problem;
    return read;
}

}  // namespace

std::string FormatShareFile(const ShareFile& file) {
    Writer w;
    w.Comment(L"KDX_Lumo: a profile with the macros its buttons play");
    w.Header(SHARE_KIND);
    // A number outside the range is left out, since Reader::Header would refuse the whole file for
    // it.
    if (file.header.fromProfile >= 1 && file.header.fromProfile <= PROFILE_COUNT)
        w.Key(L"Profile", Num(file.header.fromProfile));
    if (!file.header.name.empty()) w.Key(L"Name", file.header.name);
    // The section has this fixed name whichever profile was shared, and ReadShareFile asks for the
    // same one. The profile's own number stands in the header only.
    w.Profile(L"Config" + Num(EXCHANGE_PROFILE), file.profile);
    // Without macros there is no such section, which ReadShareFile accepts.
    if (!file.macros.empty()) w.Macros(file.macros);
    return w.Bytes();
}

std::string FormatBackupFile(const BackupFile& file) {
    Writer w;
    w.Comment(L"KDX_Lumo: a backup of every setting");
    w.Header(BACKUP_KIND);
    w.Key(L"Date", file.header.date);
    w.Section(INIT_SECTION);
    w.Key(CURRENT_KEY, Num(file.currentProfile));
    for (int n = 1; n <= PROFILE_COUNT; ++n) w.Profile(L"Config" + Num(n), file.profiles[n - 1]);
    // The factory settings begin with profile 2, so CfgReset2 is factory[0].
    for (int n = 2; n <= PROFILE_COUNT; ++n) w.Profile(L"CfgReset" + Num(n), file.factory[n - 2]);
    w.Section(APP_PROFILES_SECTION);
    for (const AppProfileEntry& e : AppProfileEntries(file.appProfiles, 0)) w.Key(e.key, e.value);
    w.Section(RECORDING_DELAYS_SECTION);
    w.Key(RECORDING_DELAYS_MODE_KEY, Num(file.recording.mode));
    w.Key(RECORDING_DELAYS_FIXED_KEY, Num(file.recording.fixedMs));
    w.Key(RECORDING_DELAYS_INJECTED_KEY, file.recording.includeInjected ? L"1" : L"0");
    // Written even for an empty list, because ReadBackupFile requires the section.
    w.Macros(file.macros);
    return w.Bytes();
}

// Does not go through Parse, so a malformed line or a repeated key elsewhere does not keep a file
// from being recognized. A line that does not decode counts as empty.
SettingsFileKind KindOfSettingsFile(const std::string& bytes) {
    const std::string text = AsUtf8(bytes);
    bool inHeader = false, found = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        const std::wstring line = Trim(FromUtf8(std::string_view(text).substr(pos, end - pos)).value_or(L""));
        pos = end + 1;
        if (!line.empty() && line[0] == L'[') {
            inHeader = SameName(line, L"[" + HEADER_SECTION + L"]");
            found = found || inHeader;
            continue;
        }
        const size_t eq = line.find(L'=');
        // File= counts only inside the header; a key of that name in another section is passed
        // over.
        if (!inHeader || eq == std::wstring::npos || !SameName(Trim(std::wstring_view(line).substr(0, eq)), KIND_KEY))
            continue;
        const std::wstring kind = Trim(std::wstring_view(line).substr(eq + 1));
        if (SameName(kind, SHARE_KIND)) return SettingsFileKind::Share;
        if (SameName(kind, BACKUP_KIND)) return SettingsFileKind::Backup;
        // The header is there but names another kind. The first File= in it decides, and the rest
        // is not looked at.
        return SettingsFileKind::UnknownOurs;
    }
    // A header without File= still marks the file as one of this program's.
    return found ? SettingsFileKind::UnknownOurs : SettingsFileKind::NotOurs;
}

SettingsFileRead<ShareFile> ReadShareFile(const std::string& bytes, const Language& t) {
    Document doc;
    std::wstring problem;
    if (!Parse(bytes, doc, problem, t)) return Refused<ShareFile>(problem);
    Reader r(std::move(doc), t);
    ShareFile file;
    std::vector<const DocEntry*> keys;
    // The order decides which fault is reported: a file of the wrong kind is refused for that
    // before a missing profile section is noticed.
    if (!r.Header(SHARE_KIND, file.header) || !r.Profile(L"Config" + Num(EXCHANGE_PROFILE), file.profile, &keys) ||
        !r.Macros(file.macros, false))
        return Refused<ShareFile>(r.Problem());
    // Every macro a button plays is in the file.
    for (int b = 0; b < BUTTON_COUNT; ++b) {
        // The button codes come first among the entries, so keys[b] is the key of button b.
        const int32_t code = file.profile.keyFunction[b];
        if (code < FN_MACRO_BASE || code > FN_MACRO_LAST) continue;
        const size_t macro = static_cast<size_t>(code - FN_MACRO_BASE);
        // Code 43 stands for macro 2 and so needs at least three records in the file.
        if (macro >= file.macros.size())
            return Refused<ShareFile>(
                t.Format(TextId::FaultMissingMacro, {Num(keys[b]->line), keys[b]->key, keys[b]->value, Num(macro)}));
    }
    file.skipped = r.Skipped();
    SettingsFileRead<ShareFile> read;
    read.file = std::move(file);
    return read;
}

SettingsFileRead<BackupFile> ReadBackupFile(const std::string& bytes, const Language& t) {
    Document doc;
    std::wstring problem;
    if (!Parse(bytes, doc, problem, t)) return Refused<BackupFile>(problem);
    Reader r(std::move(doc), t);
    BackupFile file;
    if (!r.Header(BACKUP_KIND, file.header)) return Refused<BackupFile>(r.Problem());
    DocSection* init = r.Section(INIT_SECTION);
    int64_t current = 0;
    // Either the section or the key can be the cause; the reader has recorded which.
    if (init == nullptr || !r.NumberAt(*init, CURRENT_KEY, NARROW, current)) return Refused<BackupFile>(r.Problem());
    file.currentProfile = static_cast<int>(current);
    // All profiles have to be there and readable: one fault refuses the whole backup, so the
    // caller never gets half of one.
    for (int n = 1; n <= PROFILE_COUNT; ++n)
        if (!r.Profile(L"Config" + Num(n), file.profiles[n - 1])) return Refused<BackupFile>(r.Problem());
    for (int n = 2; n <= PROFILE_COUNT; ++n)
        if (!r.Profile(L"CfgReset" + Num(n), file.factory[n - 2])) return Refused<BackupFile>(r.Problem());
    // The macro section is required here, unlike in a shared profile.
    if (!r.AppProfiles(file.appProfiles) || !r.Recording(file.recording) || !r.Macros(file.macros, true))
        return Refused<BackupFile>(r.Problem());
    file.skipped = r.Skipped();
    SettingsFileRead<BackupFile> read;
    read.file = std::move(file);
    return read;
}

bool IsNewerVersion(const std::wstring& version) {
    const auto parts = [](const std::wstring& text) {
        // Parts not given stay 0, so "1.2" equals "1.2.0".
        std::array<int64_t, 3> p{};
        size_t k = 0;
        for (wchar_t c : text) {
            if (c == L'.') {
                // Whatever follows a third dot is ignored, which also keeps k inside the array.
                if (++k == p.size()) break;
            } else if (c >= L'0' && c <= L'9') {
                p[k] = p[k] * 10 + (c - L'0');
            }
        }
        return p;
    };
    // Arrays compare from the first part on and as numbers, so 1.10.0 is newer than 1.9.5. An
    // equal version is not newer.
    return parts(version) > parts(FromUtf8(KDX_VERSION_TEXT).value_or(L"0"));
}

std::wstring SkippedList(const std::vector<std::wstring>& skipped, const Language& t) {
    std::wstring list;
    // The list grows by one item at a time through the language's own joining text, so the
    // separator is the translation's. Nothing skipped gives an empty text.
    for (const std::wstring& item : skipped) list = list.empty() ? item : t.Format(TextId::LeftOutJoined, {list, item});
    return list;
}

}  // namespace kdx
