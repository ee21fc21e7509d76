// Whole files through the Win32 file functions: the temporary file is flushed
// with FlushFileBuffers and takes the original's place with MoveFileExW
// (replace existing, write through), which is one step on NTFS.
#pragma once

#include "platform/ports.h"

namespace kdx::win {

class Win32FileStore : public FileStorePort {
public:
    ReadResult ReadWhole(const std::wstring& path, std::string& bytes) override;
    bool Exists(const std::wstring& path) override;
    bool MayWrite(const std::wstring& path) override;
    bool WriteTemp(const std::wstring& path, const std::string& bytes) override;
    bool ReplaceByTemp(const std::wstring& path) override;
    void RemoveTemp(const std::wstring& path) override;
};

}  // namespace kdx::win
