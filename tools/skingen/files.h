// Encoders for the files of the program-data folder. Every output depends only
// on its input: no dates, no random numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "layout.h"
#include "raster.h"

namespace skingen {

using Bytes = std::vector<uint8_t>;

Bytes EncodeJpeg(const Canvas& c, int quality);
// 24-bit uncompressed, bottom-up rows padded to four bytes.
Bytes EncodeBmp24(const Canvas& c);
// Icon file with one 32-bit image per size; rgba[i] is sizes[i] x sizes[i].
Bytes EncodeIco(const std::vector<int>& sizes, const std::vector<std::vector<uint8_t>>& rgba);

// Initialisation-file text, ASCII with CR LF line ends.
class IniText {
public:
    void Section(const std::string& name);
    void Key(const std::string& key, const std::string& value);
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

// The skin description files, keyed by file name, with every rectangle's
// edges rounded to the pixel edges of `scale`.
std::vector<std::pair<std::string, std::string>> SkinDescriptions(const Layout& layout, float scale = 1.0f);
std::string ConfigIni(const Factory& factory);
// The installer script's colours as NSIS defines: its pages' background is
// the window's, its text white as the window's.
std::string InstallerColours(const Layout& layout);
// A macro file: section "Macros", "macroNum" and one 3192-digit record per macro.
void WriteMacroFile(const Factory& factory, const std::string& path);

// Throws std::runtime_error when an entry the program reads is missing or a
// value could not be read back as written.
void CheckComplete(const Layout& layout, const Factory& factory);

void WriteFile(const std::string& path, const Bytes& bytes);

// The English language file's text: the program's own English texts and the
// layout's captions and function labels.
std::wstring EnglishLanguageFile(const Layout& layout);
// The test-only pseudo-language made from the same texts.
std::wstring PseudoLanguageFile(const Layout& layout);
// A UTF-8 language file as written by hand (LF or CR LF) in the form the
// program reads: CR LF lines. Throws on text that is not UTF-8.
std::wstring LanguageSourceText(const std::string& bytes, const std::string& name);
// UTF-16LE with the byte-order mark, what the profile reader takes for any script.
Bytes EncodeUtf16File(const std::wstring& text);

}  // namespace skingen
