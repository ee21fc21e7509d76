#include "config/win32/code_page_codec_win32.h"

#include <climits>

namespace kdx::win {

CodePageCodec::CodePageCodec(UINT codePage) : m_codePage(codePage == CP_ACP ? ::GetACP() : codePage) {}

std::wstring CodePageCodec::Decode(const std::string& bytes) const {
    if (bytes.empty()) return std::wstring();
    // Far beyond any settings file: byte for byte rather than not at all.
    if (bytes.size() > INT_MAX / 2) return Latin1Codec().Decode(bytes);
    const int length = static_cast<int>(bytes.size());
    const int needed = ::MultiByteToWideChar(m_codePage, 0, bytes.data(), length, nullptr, 0);
    if (needed <= 0) return Latin1Codec().Decode(bytes);
    std::wstring text(static_cast<size_t>(needed), L'\0');
    ::MultiByteToWideChar(m_codePage, 0, bytes.data(), length, &text[0], needed);
    return text;
}

bool CodePageCodec::Encode(const std::wstring& text, std::string& bytes) const {
    bytes.clear();
    if (text.empty()) return true;
    if (text.size() > INT_MAX / 4) return false;
    const int length = static_cast<int>(text.size());
    // UTF-8 (the system's code page when the "UTF-8 for worldwide language
    // support" option is on) holds everything but a lone surrogate; the
    // others tell whether they had to substitute.
    const bool utf8 = m_codePage == CP_UTF8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL substituted = FALSE;
    BOOL* substitutedOut = utf8 ? nullptr : &substituted;
    const int needed = ::WideCharToMultiByte(m_codePage, flags, text.data(), length, nullptr, 0, nullptr, substitutedOut);
    if (needed <= 0 || substituted) return false;
    bytes.assign(static_cast<size_t>(needed), '\0');
    const int written =
        ::WideCharToMultiByte(m_codePage, flags, text.data(), length, &bytes[0], needed, nullptr, substitutedOut);
    if (written != needed || substituted) {
        bytes.clear();
        return false;
    }
    return true;
}

const ByteTextCodec& SystemAnsiCodec() {
    static const CodePageCodec codec(CP_ACP);
    return codec;
}

}  // namespace kdx::win
