/*
 * Looks up and changes keys in ini files by working on the whole text in memory. ReadValues takes
 * one snapshot of the file, decodes it, splits it into lines and answers all its lookups from
 * that. WriteMany does the same reading, applies the writes one after another to the text, and
 * replaces the file once, only if something changed. Both hold one process-wide mutex while they
 * touch the file; a write holds it from the read to the replacement. Lines are views into the
 * text, so they are split again for every write.
 */
#include "config/profile_file.h"

#include <climits>
#include <mutex>
#include <vector>

#include "base/utf8.h"
#include "config/file_replace.h"

namespace kdx {

namespace {

// The profile API serialises every call in the process; a write here is a
// read-modify-replace of the whole file, so it must not interleave with
// another write or with a read that could fall between two renames.
std::mutex& FileMutex() {
    // Made on first use, so it is ready even for a call from another file's static initialisation.
    static std::mutex mutex;
    return mutex;
}

using ReadResult = FileStorePort::ReadResult;

// ------------------------------------------------------------------ encoding

enum class Encoding { Bytes, Utf16Le };

// The encoding found on reading decides how the text goes back. The text does not include the
// two-byte UTF-16 mark.
struct Document {
    Encoding encoding = Encoding::Bytes;
    std::wstring text;
    std::string oddByte;  // a UTF-16 file of odd length keeps its last byte
};

// Only the bytes FF FE at the start mean UTF-16; everything else, an empty file included, goes
// through the codec.
Document Decode(const std::string& bytes, const ByteTextCodec& codec) {
    Document doc;
    const auto byteAt = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 2 && byteAt(0) == 0xFF && byteAt(1) == 0xFE) {
        doc.encoding = Encoding::Utf16Le;
        // With 7 bytes, end is 6: the units at 2 and 4 are decoded and byte 6 goes to oddByte,
        // which Encode puts back.
        const size_t end = bytes.size() - (bytes.size() % 2);
        doc.text.reserve(end / 2);
        for (size_t i = 2; i < end; i += 2) {
            uint32_t unit = byteAt(i) | (byteAt(i + 1) << 8);
            // Where wchar_t has 32 bits, a surrogate pair becomes one character: D83D DE00 gives
            // 0x10000 + 0xF400 + 0x200 = 0x1F600. A surrogate without its partner is kept as a
            // unit of its own.
            if (sizeof(wchar_t) == 4 && unit >= 0xD800 && unit < 0xDC00 && i + 3 < end) {
                const uint32_t low = byteAt(i + 2) | (byteAt(i + 3) << 8);
                if (low >= 0xDC00 && low < 0xE000) {
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    i += 2;
                }
            }
            doc.text.push_back(static_cast<wchar_t>(unit));
        }
        if (end != bytes.size()) doc.oddByte = bytes.substr(end);
        return doc;
    }
    doc.text = codec.Decode(bytes);
    return doc;
}

// A codec that gives up may leave out half filled; the UTF-16 branch overwrites it completely.
std::string Encode(const Document& doc, const ByteTextCodec& codec) {
    std::string out;
    // Text the file's code page cannot hold: the file becomes UTF-16.
    if (doc.encoding == Encoding::Utf16Le || !codec.Encode(doc.text, out))
        out = ToUtf16LeFile(doc.text) + doc.oddByte;
    return out;
}

// Byte and character have the same number, 0 to 255, so any byte sequence survives decoding and
// encoding unchanged. Encode stops at the first character above 0xFF, and its output is then not
// to be used.
class Latin1 : public ByteTextCodec {
public:
    std::wstring Decode(const std::string& bytes) const override {
        std::wstring text(bytes.size(), L'\0');
        for (size_t i = 0; i < bytes.size(); ++i) text[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]));
        return text;
    }
    bool Encode(const std::wstring& text, std::string& bytes) const override {
        bytes.assign(text.size(), '\0');
        for (size_t i = 0; i < text.size(); ++i) {
            const uint32_t c = static_cast<uint32_t>(text[i]);
            if (c > 0xFF) return false;
            bytes[i] = static_cast<char>(c);
        }
        return true;
    }
};

// ------------------------------------------------------------------- parsing

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f'; }

// ASCII letters only: accented letters that differ in case stay different names.
wchar_t FoldCase(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + (L'a' - L'A')) : c; }

std::wstring_view Trim(std::wstring_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool SameName(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    }
    return true;
}

enum class LineKind { Blank, Section, Key };

// Offsets and views refer to the text passed to SplitLines and are invalid once that text changes.
// next equals end only for a last line without a line break.
struct Line {
    size_t start = 0;  // first character
    size_t end = 0;    // end of the content, before the line break
    size_t next = 0;   // start of the following line
    LineKind kind = LineKind::Blank;
    std::wstring_view name;   // section or key name
    // Tells "key=" from a bare "key". Both read as empty, but writing an empty value changes only
    // the bare one, to "key=".
    bool hasValue = false;
    std::wstring_view value;  // blanks around it removed
};

std::vector<Line> SplitLines(const std::wstring& text) {
    std::vector<Line> lines;
    const std::wstring_view all(text);
    size_t pos = 0;
    while (pos < text.size()) {
        Line line;
        line.start = pos;
        while (pos < text.size() && text[pos] != L'\r' && text[pos] != L'\n') ++pos;
        line.end = pos;
        // CR LF is one break, a lone CR or LF is one too. "a=1\r\nb=2" gives a first line with
        // start 0, end 3, next 5, and a second with start 5, end and next 8.
        if (pos < text.size()) pos += (text[pos] == L'\r' && pos + 1 < text.size() && text[pos + 1] == L'\n') ? 2 : 1;
        line.next = pos;

        const std::wstring_view content = Trim(all.substr(line.start, line.end - line.start));
        if (!content.empty() && content.front() == L'[') {
            // The last bracket closes the name, so "[a]b]" is section "a]b" and text after the
            // bracket is ignored. Without a closing bracket the line falls through and counts as a
            // key.
            const size_t close = content.rfind(L']');
            if (close != std::wstring_view::npos) {
                line.kind = LineKind::Section;
                line.name = Trim(content.substr(1, close - 1));
                lines.push_back(line);
                continue;
            }
        }
        if (!content.empty()) {
            // Every other non-blank line is a key, also one that starts with a semicolon; its name
            // then includes the semicolon.
            line.kind = LineKind::Key;
            // The first equals sign divides the line: "a=b=c" is key "a" with value "b=c".
            const size_t eq = content.find(L'=');
            if (eq == std::wstring_view::npos) {
                line.name = content;
            } else {
                line.name = Trim(content.substr(0, eq));
                line.hasValue = true;
                line.value = Trim(content.substr(eq + 1));
            }
        }
        lines.push_back(line);
    }
    return lines;
}

// Where a section and a key of it are in the lines. Lines before the first
// header form a section without a name.
struct Location {
    bool sectionFound = false;
    bool hasHeader = false;
    size_t header = 0;       // index of the header line, when hasHeader
    size_t sectionEnd = 0;   // index of the next header, or lines.size()
    bool keyFound = false;
    size_t key = 0;
};

// The first section of that name and the first matching key in it win. A key that stands only in a
// second section of the same name is not found, and a write adds it to the first one.
Location Find(const std::vector<Line>& lines, std::wstring_view section, std::wstring_view key) {
    Location at;
    section = Trim(section);
    key = Trim(key);
    size_t begin = 0;
    bool hasHeader = false;
    while (begin <= lines.size()) {
        // A header must be stepped over, or the search for the next header would stop on it at
        // once.
        size_t end = begin + (hasHeader ? 1 : 0);
        while (end < lines.size() && lines[end].kind != LineKind::Section) ++end;
        // The nameless section is looked at first, even when the file is empty or begins with a
        // header. An empty section name therefore always finds it.
        const std::wstring_view name = hasHeader ? lines[begin].name : std::wstring_view();
        if (SameName(name, section)) {
            at.sectionFound = true;
            at.hasHeader = hasHeader;
            at.header = begin;
            at.sectionEnd = end;
            for (size_t i = begin + (hasHeader ? 1 : 0); i < end; ++i) {
                if (lines[i].kind == LineKind::Key && SameName(lines[i].name, key)) {
                    at.keyFound = true;
                    at.key = i;
                    break;
                }
            }
            return at;
        }
        // Going on from here would set begin to lines.size() with hasHeader true, and the next
        // round would read past the last line.
        if (end == lines.size()) break;
        begin = end;
        hasHeader = true;
    }
    return at;
}

// New lines follow the first break in the file; a text without one, such as a new file, gets CR
// LF.
std::wstring LineBreakOf(const std::wstring& text) {
    const size_t pos = text.find_first_of(L"\r\n");
    if (pos == std::wstring::npos) return L"\r\n";
    if (text[pos] == L'\n') return L"\n";
    return pos + 1 < text.size() && text[pos + 1] == L'\n' ? L"\r\n" : L"\r";
}

bool EndsWithLineBreak(const std::wstring& text) {
    return !text.empty() && (text.back() == L'\n' || text.back() == L'\r');
}

}  // namespace

// ------------------------------------------------------------ profile files

namespace {

#ifndef _WIN32
NativeFileStore& DefaultStore() {
    static NativeFileStore store;
    return store;
}
#endif

// bufferSize counts the terminating zero, as the Windows profile calls do: 5 returns at most 4
// characters. A missing key and a key without a value both give an empty string.
std::wstring ValueAt(const std::vector<Line>& lines, const std::wstring& section, const std::wstring& key,
                     size_t bufferSize, bool keepQuotes = false) {
    if (bufferSize == 0) return std::wstring();
    const Location at = Find(lines, section, key);
    if (!at.keyFound || !lines[at.key].hasValue) return std::wstring();
    std::wstring_view value = lines[at.key].value;
    value = value.substr(0, value.find(L'\0'));  // the API's copy stops there
    // Quotes come off before the cut to the buffer, so a quoted abcdef with size 5 gives abcd. The
    // length check keeps a single quote character from matching itself as a pair.
    if (!keepQuotes && value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::wstring(value.substr(0, bufferSize - 1));
}

// One write into the text, as the API makes it; false when the key already
// holds the value and nothing changes.
bool ApplyWrite(std::wstring& text, const ProfileWrite& w) {
    // Split for this write alone, since an earlier write may have moved every offset behind it.
    const std::vector<Line> lines = SplitLines(text);
    const Location at = Find(lines, w.section, w.key);
    const std::wstring eol = LineBreakOf(text);
    const std::wstring_view keyName = Trim(w.key);
    const std::wstring& value = w.value;

    if (at.keyFound) {
        const Line& line = lines[at.key];
        // Compared exactly, with case and quotes: a quoted 5 in the file and a plain 5 to write
        // count as different.
        if (line.hasValue && line.value == value) return false;
        // Built as a copy before the replace, because line.name points into the text being
        // changed. The name keeps the file's spelling, while blanks around it go: "  Key = 1"
        // becomes "Key=2".
        const std::wstring replacement = std::wstring(line.name) + L"=" + value;
        text.replace(line.start, line.end - line.start, replacement);
    } else if (at.sectionFound) {
        const std::wstring entry = std::wstring(keyName) + L"=" + value;
        size_t last = at.sectionEnd;  // last non-blank line of the section
        // Walks back over trailing blank lines so that the new key joins the others. For "[A]",
        // "k=1", a blank line and "[B]", sectionEnd is 3 and last becomes 1. In a section with a
        // header the walk stops at that header at the latest.
        for (size_t i = at.sectionEnd; i > at.header; --i) {
            if (lines[i - 1].kind != LineKind::Blank) {
                last = i - 1;
                break;
            }
        }
        if (last == at.sectionEnd) {
            text.insert(0, entry + eol);  // an empty nameless section: the top of the file
        } else if (lines[last].next == lines[last].end) {
            text.insert(lines[last].end, eol + entry + eol);  // the last line, without a line break
        } else {
            text.insert(lines[last].next, entry + eol);
        }
    } else {
        // A last line without a break is ended first, or the header would be glued to it. An empty
        // text gets no leading blank line.
        if (!text.empty() && !EndsWithLineBreak(text)) text += eol;
        text += L"[" + std::wstring(Trim(w.section)) + L"]" + eol;
        text += std::wstring(keyName) + L"=" + value + eol;
    }
    return true;
}

}  // namespace

const ByteTextCodec& Latin1Codec() {
    static const Latin1 codec;
    return codec;
}

#ifndef _WIN32
// Both defaults are function statics shared by all such objects, so the pointers own nothing and
// need no release.
PortableProfileFile::PortableProfileFile() : store_(&DefaultStore()), codec_(&Latin1Codec()) {}
#endif

std::wstring PortableProfileFile::Read(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                                       size_t bufferSize) {
    if (bufferSize == 0) return std::wstring();
    return ReadMany(file, {ProfileRead{section, key, bufferSize}}).front();
}

std::vector<std::wstring> PortableProfileFile::ReadMany(const std::wstring& file,
                                                        const std::vector<ProfileRead>& reads) {
    // A file that could not be read gives the same empty strings as a missing one; TryReadMany is
    // the call that tells them apart.
    return TryReadMany(file, reads).value_or(std::vector<std::wstring>(reads.size()));
}

std::wstring PortableProfileFile::ReadAsWritten(const std::wstring& file, const std::wstring& section,
                                               const std::wstring& key, size_t bufferSize) {
    const std::optional<std::vector<std::wstring>> values =
        ReadValues(file, {ProfileRead{section, key, bufferSize}}, true);
    return values ? values->front() : std::wstring();
}

std::optional<std::vector<std::wstring>> PortableProfileFile::TryReadMany(const std::wstring& file,
                                                                          const std::vector<ProfileRead>& reads) {
    return ReadValues(file, reads, false);
}

std::optional<std::vector<std::wstring>> PortableProfileFile::ReadValues(const std::wstring& file,
                                                                         const std::vector<ProfileRead>& reads,
                                                                         bool keepQuotes) {
    std::string bytes;
    ReadResult read;
    {
        // Reads take the lock too, since ReadWholeFile may move a leftover back into place. It is
        // released before parsing, which needs only the local copy.
        std::lock_guard<std::mutex> guard(FileMutex());
        BusyBudget budget;
        read = ReadWholeFile(*store_, file, bytes, budget);
    }
    if (read == ReadResult::Failed) return std::nullopt;
    std::vector<std::wstring> values(reads.size());
    // A missing file is no failure: one empty string for each read.
    if (read != ReadResult::Ok) return values;
    const Document doc = Decode(bytes, *codec_);
    const std::vector<Line> lines = SplitLines(doc.text);
    for (size_t i = 0; i < reads.size(); ++i)
        values[i] = ValueAt(lines, reads[i].section, reads[i].key, reads[i].bufferSize, keepQuotes);
    return values;
}

bool PortableProfileFile::Write(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                                const std::wstring& value) {
    // Unchanged counts as success, because the file already holds the value.
    return WriteMany(file, {ProfileWrite{section, key, value}}) != SaveOutcome::Refused;
}

SaveOutcome PortableProfileFile::WriteMany(const std::wstring& file, const std::vector<ProfileWrite>& writes) {
    std::lock_guard<std::mutex> guard(FileMutex());
    // One budget covers reading and replacing, so the pauses of the whole save stay within
    // BUSY_RETRY_BUDGET_MS.
    BusyBudget budget;
    std::string bytes;
    const ReadResult read = ReadWholeFile(*store_, file, bytes, budget);
    // Going on as if the file were empty would replace its other sections with just these writes.
    if (read == ReadResult::Failed) return SaveOutcome::Refused;

    // For a missing file bytes is empty, so the writes build a new text from nothing.
    Document doc = Decode(bytes, *codec_);
    bool changed = false;
    std::string scratch;
    for (const ProfileWrite& w : writes) {
        if (!ApplyWrite(doc.text, w)) continue;
        // As single writes would: the first write whose text the code page
        // cannot hold turns the file UTF-16, and it stays so for the writes
        // after it, even one that takes that text out again. The text held
        // before the first change is looked at whole; after it only what
        // each write adds.
        if (doc.encoding == Encoding::Bytes &&
            !codec_->Encode(changed ? w.section + w.key + w.value : doc.text, scratch))
            doc.encoding = Encoding::Utf16Le;
        // Set after the encoding test, which needs to know whether this is the first change.
        changed = true;
    }
    // Nothing is written and the file keeps its time; an empty list of writes does not create a
    // missing file.
    if (!changed) return SaveOutcome::Unchanged;
    return ReplaceWholeFile(*store_, file, Encode(doc, *codec_), read == ReadResult::Ok, budget);
}

bool PortableProfileFile::Exists(const std::wstring& file) { return store_->Exists(file); }

bool PortableProfileFile::IsReadable(const std::wstring& file) {
    // An empty list reads the file without looking anything up. A missing file passes that, hence
    // the second test; it comes after the read, which may have brought a moved-aside original
    // back.
    return TryReadMany(file, {}).has_value() && Exists(file);
}

}  // namespace kdx
