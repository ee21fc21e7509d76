#include "config/profile_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "base/utf8.h"

namespace kdx {

namespace {

// The profile API serialises every call in the process; a write here is a
// read-modify-replace of the whole file, so it must not interleave with
// another write or with a read that could fall between two renames.
std::mutex& FileMutex() {
    static std::mutex mutex;
    return mutex;
}

// ---------------------------------------------------------------- paths, I/O

#ifdef _WIN32
using NativePath = std::wstring;

NativePath ToNativePath(const std::wstring& file) { return file; }

FILE* OpenFile(const NativePath& path, bool write) { return _wfopen(path.c_str(), write ? L"wb" : L"rb"); }

NativePath TempPathFor(const NativePath& path, const wchar_t* suffix) {
    return path + L".kdx" + std::to_wstring(_getpid()) + suffix;
}
#else
using NativePath = std::string;

// The program builds its paths with backslashes; on POSIX they mean folders.
NativePath ToNativePath(const std::wstring& file) {
    std::wstring path = file;
    for (wchar_t& c : path)
        if (c == L'\\') c = L'/';
    return ToUtf8(path);
}

FILE* OpenFile(const NativePath& path, bool write) { return std::fopen(path.c_str(), write ? "wb" : "rb"); }

NativePath TempPathFor(const NativePath& path, const char* suffix) {
    return path + ".kdx" + std::to_string(getpid()) + suffix;
}
#endif

using ReadResult = FileStorePort::ReadResult;

ReadResult ReadBytes(const NativePath& path, std::string& bytes) {
    bytes.clear();
    FILE* f = OpenFile(path, false);
    if (f == nullptr) return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;
    char chunk[16384];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    return failed ? ReadResult::Failed : ReadResult::Ok;
}

bool FileExists(const NativePath& path) {
#ifdef _WIN32
    struct _stat64 st;
    return _wstat64(path.c_str(), &st) == 0;
#else
    struct stat st;
    return stat(path.c_str(), &st) == 0;
#endif
}

#ifndef _WIN32
// The file a replacement is for: what a symbolic link points at, not the link.
NativePath TargetOf(const NativePath& path) {
    NativePath target = path;
    if (char* real = realpath(path.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    return target;
}

void SyncFolderOf(const NativePath& path) {
    const size_t slash = path.rfind('/');
    const NativePath folder = slash == NativePath::npos ? NativePath(".") : slash == 0 ? NativePath("/") : path.substr(0, slash);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}
#endif

// ------------------------------------------------------------------ encoding

enum class Encoding { Bytes, Utf16Le };

struct Document {
    Encoding encoding = Encoding::Bytes;
    std::wstring text;
    std::string oddByte;  // a UTF-16 file of odd length keeps its last byte
};

Document Decode(const std::string& bytes, const ByteTextCodec& codec) {
    Document doc;
    const auto byteAt = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 2 && byteAt(0) == 0xFF && byteAt(1) == 0xFE) {
        doc.encoding = Encoding::Utf16Le;
        const size_t end = bytes.size() - (bytes.size() % 2);
        doc.text.reserve(end / 2);
        for (size_t i = 2; i < end; i += 2) {
            uint32_t unit = byteAt(i) | (byteAt(i + 1) << 8);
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

std::string Encode(const Document& doc, const ByteTextCodec& codec) {
    std::string out;
    // Text the file's code page cannot hold: the file becomes UTF-16.
    if (doc.encoding == Encoding::Utf16Le || !codec.Encode(doc.text, out)) {
        out.clear();
        out.reserve(2 + doc.text.size() * 2 + doc.oddByte.size());
        out += "\xFF\xFE";
        const auto put = [&](uint32_t unit) {
            out.push_back(static_cast<char>(unit & 0xFF));
            out.push_back(static_cast<char>((unit >> 8) & 0xFF));
        };
        for (wchar_t ch : doc.text) {
            const uint32_t c = static_cast<uint32_t>(ch);
            if (c >= 0x10000) {
                put(0xD800 + ((c - 0x10000) >> 10));
                put(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                put(c);
            }
        }
        out += doc.oddByte;
    }
    return out;
}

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

struct Line {
    size_t start = 0;  // first character
    size_t end = 0;    // end of the content, before the line break
    size_t next = 0;   // start of the following line
    LineKind kind = LineKind::Blank;
    std::wstring_view name;   // section or key name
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
        if (pos < text.size()) pos += (text[pos] == L'\r' && pos + 1 < text.size() && text[pos + 1] == L'\n') ? 2 : 1;
        line.next = pos;

        const std::wstring_view content = Trim(all.substr(line.start, line.end - line.start));
        if (!content.empty() && content.front() == L'[') {
            const size_t close = content.rfind(L']');
            if (close != std::wstring_view::npos) {
                line.kind = LineKind::Section;
                line.name = Trim(content.substr(1, close - 1));
                lines.push_back(line);
                continue;
            }
        }
        if (!content.empty()) {
            line.kind = LineKind::Key;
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

Location Find(const std::vector<Line>& lines, std::wstring_view section, std::wstring_view key) {
    Location at;
    section = Trim(section);
    key = Trim(key);
    size_t begin = 0;
    bool hasHeader = false;
    while (begin <= lines.size()) {
        size_t end = begin + (hasHeader ? 1 : 0);
        while (end < lines.size() && lines[end].kind != LineKind::Section) ++end;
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
        if (end == lines.size()) break;
        begin = end;
        hasHeader = true;
    }
    return at;
}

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

// ------------------------------------------------------------- native store

ReadResult NativeFileStore::ReadWhole(const std::wstring& path, std::string& bytes) {
    return ReadBytes(ToNativePath(path), bytes);
}

bool NativeFileStore::Exists(const std::wstring& path) { return FileExists(ToNativePath(path)); }

#ifdef _WIN32
bool NativeFileStore::MayWrite(const std::wstring& path) { return _waccess(path.c_str(), 2) == 0; }

bool NativeFileStore::WriteTemp(const std::wstring& path, const std::string& bytes) {
    FILE* f = OpenFile(TempPathFor(path, L".tmp"), true);
    if (f == nullptr) return false;
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const bool flushed = std::fflush(f) == 0 && (!durable_ || _commit(_fileno(f)) == 0);
    const bool closed = std::fclose(f) == 0;
    return written && flushed && closed;
}

// _wrename does not replace an existing file: the old one is moved aside
// first and put back if the new one cannot take its place.
bool NativeFileStore::ReplaceByTemp(const std::wstring& path) {
    const NativePath temp = TempPathFor(path, L".tmp");
    const NativePath old = TempPathFor(path, L".old");
    const bool existed = FileExists(path);
    if (existed) {
        _wremove(old.c_str());
        if (_wrename(path.c_str(), old.c_str()) != 0) return false;
    }
    if (_wrename(temp.c_str(), path.c_str()) != 0) {
        if (existed) _wrename(old.c_str(), path.c_str());
        return false;
    }
    if (existed) _wremove(old.c_str());
    return true;
}

void NativeFileStore::RemoveTemp(const std::wstring& path) { _wremove(TempPathFor(path, L".tmp").c_str()); }
#else
bool NativeFileStore::MayWrite(const std::wstring& path) { return access(TargetOf(ToNativePath(path)).c_str(), W_OK) == 0; }

bool NativeFileStore::WriteTemp(const std::wstring& path, const std::string& bytes) {
    const NativePath target = TargetOf(ToNativePath(path));
    FILE* f = OpenFile(TempPathFor(target, ".tmp"), true);
    if (f == nullptr) return false;
    struct stat st {};
    if (stat(target.c_str(), &st) == 0) fchmod(fileno(f), st.st_mode & 07777);
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const bool flushed = std::fflush(f) == 0 && (!durable_ || fsync(fileno(f)) == 0);
    const bool closed = std::fclose(f) == 0;
    return written && flushed && closed;
}

bool NativeFileStore::ReplaceByTemp(const std::wstring& path) {
    const NativePath target = TargetOf(ToNativePath(path));
    if (std::rename(TempPathFor(target, ".tmp").c_str(), target.c_str()) != 0) return false;
    // The rename itself reaches the disk with the folder; the file has been
    // replaced either way.
    if (durable_) SyncFolderOf(target);
    return true;
}

void NativeFileStore::RemoveTemp(const std::wstring& path) {
    std::remove(TempPathFor(TargetOf(ToNativePath(path)), ".tmp").c_str());
}
#endif

// ------------------------------------------------------------ profile files

namespace {

NativeFileStore& DefaultStore() {
    static NativeFileStore store;
    return store;
}

std::wstring ValueAt(const std::vector<Line>& lines, const std::wstring& section, const std::wstring& key,
                     size_t bufferSize) {
    if (bufferSize == 0) return std::wstring();
    const Location at = Find(lines, section, key);
    if (!at.keyFound || !lines[at.key].hasValue) return std::wstring();
    std::wstring_view value = lines[at.key].value;
    value = value.substr(0, value.find(L'\0'));  // the API's copy stops there
    if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::wstring(value.substr(0, bufferSize - 1));
}

// One write into the text, as the API makes it; false when the key already
// holds the value and nothing changes.
bool ApplyWrite(std::wstring& text, const ProfileWrite& w) {
    const std::vector<Line> lines = SplitLines(text);
    const Location at = Find(lines, w.section, w.key);
    const std::wstring eol = LineBreakOf(text);
    const std::wstring_view keyName = Trim(w.key);
    const std::wstring& value = w.value;

    if (at.keyFound) {
        const Line& line = lines[at.key];
        if (line.hasValue && line.value == value) return false;
        const std::wstring replacement = std::wstring(line.name) + L"=" + value;
        text.replace(line.start, line.end - line.start, replacement);
    } else if (at.sectionFound) {
        const std::wstring entry = std::wstring(keyName) + L"=" + value;
        size_t last = at.sectionEnd;  // last non-blank line of the section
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

PortableProfileFile::PortableProfileFile() : store_(&DefaultStore()), codec_(&Latin1Codec()) {}

std::wstring PortableProfileFile::Read(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                                       size_t bufferSize) {
    if (bufferSize == 0) return std::wstring();
    return ReadMany(file, {ProfileRead{section, key, bufferSize}}).front();
}

std::vector<std::wstring> PortableProfileFile::ReadMany(const std::wstring& file,
                                                        const std::vector<ProfileRead>& reads) {
    std::string bytes;
    ReadResult read;
    {
        std::lock_guard<std::mutex> guard(FileMutex());
        read = store_->ReadWhole(file, bytes);
    }
    std::vector<std::wstring> values(reads.size());
    if (read != ReadResult::Ok) return values;
    const Document doc = Decode(bytes, *codec_);
    const std::vector<Line> lines = SplitLines(doc.text);
    for (size_t i = 0; i < reads.size(); ++i) values[i] = ValueAt(lines, reads[i].section, reads[i].key, reads[i].bufferSize);
    return values;
}

bool PortableProfileFile::Write(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                                const std::wstring& value) {
    return WriteMany(file, {ProfileWrite{section, key, value}});
}

bool PortableProfileFile::WriteMany(const std::wstring& file, const std::vector<ProfileWrite>& writes) {
    std::lock_guard<std::mutex> guard(FileMutex());
    std::string bytes;
    const ReadResult read = store_->ReadWhole(file, bytes);
    if (read == ReadResult::Failed) return false;

    Document doc = Decode(bytes, *codec_);
    bool changed = false;
    for (const ProfileWrite& w : writes) changed = ApplyWrite(doc.text, w) || changed;
    if (!changed) return true;

    if (read == ReadResult::Ok && !store_->MayWrite(file)) return false;
    if (!store_->WriteTemp(file, Encode(doc, *codec_)) || !store_->ReplaceByTemp(file)) {
        store_->RemoveTemp(file);
        return false;
    }
    return true;
}

bool PortableProfileFile::Exists(const std::wstring& file) { return store_->Exists(file); }

bool PortableProfileFile::IsReadable(const std::wstring& file) {
    std::string bytes;
    return ReadBytes(ToNativePath(file), bytes) == ReadResult::Ok;
}

}  // namespace kdx
