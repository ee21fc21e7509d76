// Initialisation files through the Windows profile API itself.
#pragma once

#include "platform/ports.h"

namespace kdx::win {

class Win32ProfileFile : public ProfileFilePort {
public:
    std::wstring Read(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                      size_t bufferSize) override;
    bool Write(const std::wstring& file, const std::wstring& section, const std::wstring& key,
               const std::wstring& value) override;
    bool Exists(const std::wstring& file) override;
};

}  // namespace kdx::win
