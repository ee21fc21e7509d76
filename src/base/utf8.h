// UTF-8 to and from wide text, for the whole program: wide text is UTF-16 where
// wchar_t has 16 bits (Windows) and whole code points where it has 32 (Linux).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kdx {

// A surrogate pair of UTF-16 text becomes one code point. What UTF-8 cannot
// carry (a lone surrogate, a value above U+10FFFF) becomes U+FFFD, so the
// result is always valid UTF-8.
std::string ToUtf8(std::wstring_view text);

// Strict: an overlong form ("C0 AF" is not '/'), an encoded surrogate, a value
// above U+10FFFF, a stray or missing continuation byte or a byte that never
// starts a sequence (F5..FF) makes the whole text invalid, and gives nothing.
std::optional<std::wstring> FromUtf8(std::string_view bytes);

// A file's bytes in UTF-16LE with its byte-order mark first, what the profile
// functions read as Unicode: a code point above U+FFFF (32-bit wchar_t) as a
// surrogate pair, every other unit as it is.
std::string ToUtf16LeFile(std::wstring_view text);

}  // namespace kdx
