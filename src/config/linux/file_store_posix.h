// Whole files through POSIX: the temporary file is fsynced, renamed over the
// original, and the folder fsynced so that the rename itself is on the disk.
// Used by the native build (kdxctl on Linux, the tests); the Windows programs
// use the Win32 store.
#pragma once

#include "platform/ports.h"

namespace kdx {

class NativeFileStore : public FileStorePort {
public:
    // durable = false skips the flushes to the disk (benchmarks of the old path).
    explicit NativeFileStore(bool durable = true) : durable_(durable) {}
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

private:
    bool durable_;
};

}  // namespace kdx
