// Profile files without a byte-order mark in a Windows code page, as the
// profile API reads and writes them: the system's ANSI code page, so that a
// skin or config.ini written on a Chinese or Japanese system reads the same
// here as it does through GetPrivateProfileStringW.
#pragma once

#include <windows.h>

#include "config/profile_file.h"

namespace kdx::win {

class CodePageCodec : public ByteTextCodec {
public:
    explicit CodePageCodec(UINT codePage);
    std::wstring Decode(const std::string& bytes) const override;
    // No best-fit substitutes: a character without exact bytes fails it.
    bool Encode(const std::wstring& text, std::string& bytes) const override;

private:
    UINT m_codePage;
};

// The system's ANSI code page (GetACP), as the profile API uses.
const ByteTextCodec& SystemAnsiCodec();

}  // namespace kdx::win
