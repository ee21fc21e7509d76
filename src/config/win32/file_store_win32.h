// Whole files through the Win32 file functions: the temporary file is flushed
// with FlushFileBuffers and takes the original's place with MoveFileExW
// (replace existing, write through), which is one step on NTFS. The store of
// every Windows writer: KDX_Lumo.exe and kdxctl.exe.
#pragma once

#include "platform/ports.h"

namespace kdx::win {

class Win32FileStore : public FileStorePort {
public:
    Result ReadWhole(const std::wstring& path, std::string& bytes) override;
    bool Exists(const std::wstring& path) override;
    Result MayWrite(const std::wstring& path) override;
    Result WriteTemp(const std::wstring& path, const std::string& bytes) override;
    Result ReplaceByTemp(const std::wstring& path) override;
    void RemoveTemp(const std::wstring& path) override;
    Result RemoveFile(const std::wstring& path) override;
    void Pause(uint32_t ms) override;
    std::vector<Leftover> Leftovers(const std::wstring& path) override;
    void RemoveLeftover(const std::wstring& leftover) override;
    bool RestoreLeftover(const std::wstring& leftover, const std::wstring& path) override;
    uint32_t ProcessId() override;
    bool ProcessRunning(uint32_t processId) override;
};

}  // namespace kdx::win
