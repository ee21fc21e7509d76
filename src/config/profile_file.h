// Initialisation files without the Windows profile API: the same reading and
// writing rules as GetPrivateProfileStringW / WritePrivateProfileStringW, so
// that the store, kdxctl and the tests behave natively as the program does on
// Windows.
//
// Reading: a line is split at CR LF, LF or a lone CR; blanks (space, tab, CR,
// LF, VT, FF) around a line, a key name and a value do not count. "[name]"
// opens a section (text after the last ']' is ignored; blanks inside the
// brackets do not count). Any other non-blank line is a key: the name
// up to the first '=' and the value after it; a line without '=' is a key
// without a value and reads as empty. Only the first section of a name is
// searched, and in it the first key of a name wins; names match without
// regard to ASCII case. One pair of matching quotes ('' or "") around a value
// is dropped, then the value is cut to bufferSize - 1 characters.
//
// Writing: an existing key's line is rewritten as name=value (the file's
// spelling of the name); a new key goes after the last non-blank line of the
// first section of that name; a new section goes at the end of the file.
// Every other byte of the file stays as it was, and added lines take the
// file's own line ending (CR LF for a new file). Writing the value a key
// already holds leaves the file untouched.
//
// Encoding: a file starting with the UTF-16LE byte-order mark is UTF-16LE and
// stays so; any other file is read through a ByteTextCodec and new files are
// written that way, as the profile API does in the system's ANSI code page.
// The portable codec maps bytes 0x80..0xFF to U+0080..U+00FF (the system code
// page is not knowable portably), so they survive a rewrite unchanged; the
// Windows program passes the ANSI code page's. A write whose text the codec
// cannot hold turns the whole file into UTF-16LE with the byte-order mark
// (which the profile API reads and keeps) rather than writing '?'. A UTF-8
// byte-order mark is not special: as on Windows, it makes the first line
// unrecognisable.
//
// A section header's name is taken without the blanks inside its brackets
// ("[ EDIT ]" is section EDIT), as the profile API finds it.
//
// A write replaces the whole file through a FileStorePort, as
// config/file_replace.h decides: a temporary file beside it, flushed to the
// disk, then moved over it in one step, a busy file tried again for a short
// while; a refused, failed or interrupted write leaves the old file whole and
// is refused. A file without write permission is refused even though
// replacing it by renaming would work. WriteMany applies all its writes to one
// reading of the file and replaces it once (not at all when nothing changes:
// Unchanged); the bytes are those the same Write calls in order would leave,
// the encoding too: a batch in which one write turns the file UTF-16 leaves
// it UTF-16 even when a later write of the batch takes that text out again.
// ReadMany parses the file once. Calls are serialised process-wide, as the
// profile API does.
//
// Paths are UTF-8 on POSIX systems, where '\' is taken as '/' so that the
// program's Windows-style paths work unchanged.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ports.h"
#ifndef _WIN32
#include "config/linux/file_store_posix.h"
#endif

namespace kdx {

// How the bytes of a file without a byte-order mark map to text.
class ByteTextCodec {
public:
    virtual ~ByteTextCodec() = default;
    virtual std::wstring Decode(const std::string& bytes) const = 0;
    // False when the text holds a character that has no bytes here.
    virtual bool Encode(const std::wstring& text, std::string& bytes) const = 0;
};

// Each byte is the character of its value (Latin-1): every byte survives a
// rewrite; characters above U+00FF have no bytes.
const ByteTextCodec& Latin1Codec();

class PortableProfileFile : public ProfileFilePort {
public:
#ifndef _WIN32
    PortableProfileFile();  // on the NativeFileStore, Latin-1
#endif
    explicit PortableProfileFile(FileStorePort& store, const ByteTextCodec& codec = Latin1Codec())
        : store_(&store), codec_(&codec) {}

    std::wstring Read(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                      size_t bufferSize) override;
    bool Write(const std::wstring& file, const std::wstring& section, const std::wstring& key,
               const std::wstring& value) override;
    bool Exists(const std::wstring& file) override;
    std::wstring ReadAsWritten(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                               size_t bufferSize) override;
    std::vector<std::wstring> ReadMany(const std::wstring& file, const std::vector<ProfileRead>& reads) override;
    std::optional<std::vector<std::wstring>> TryReadMany(const std::wstring& file,
                                                         const std::vector<ProfileRead>& reads) override;
    SaveOutcome WriteMany(const std::wstring& file, const std::vector<ProfileWrite>& writes) override;

    // The file exists and can be read.
    bool IsReadable(const std::wstring& file);

private:
    std::optional<std::vector<std::wstring>> ReadValues(const std::wstring& file, const std::vector<ProfileRead>& reads,
                                                        bool keepQuotes);

    FileStorePort* store_;
    const ByteTextCodec* codec_;
};

}  // namespace kdx
