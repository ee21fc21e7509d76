// Initialisation files held in memory as bytes, read and written by the
// portable profile-file layer itself (PortableProfileFile over a file store
// in memory): the real parser and transactions without a disk, for the
// fuzzing harnesses and for tests that start from a file's text.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "config/profile_file.h"

namespace kdx::fakes {

class MemoryFileStore : public FileStorePort {
public:
    ReadResult ReadWhole(const std::wstring& path, std::string& bytes) override {
        std::lock_guard<std::mutex> guard(mutex_);
        const auto f = files_.find(path);
        if (f == files_.end()) return ReadResult::Missing;
        bytes = f->second;
        return ReadResult::Ok;
    }
    bool Exists(const std::wstring& path) override {
        std::lock_guard<std::mutex> guard(mutex_);
        return files_.count(path) != 0;
    }
    bool MayWrite(const std::wstring&) override { return true; }
    bool WriteTemp(const std::wstring& path, const std::string& bytes) override {
        std::lock_guard<std::mutex> guard(mutex_);
        temps_[path] = bytes;
        return true;
    }
    bool ReplaceByTemp(const std::wstring& path) override {
        std::lock_guard<std::mutex> guard(mutex_);
        const auto t = temps_.find(path);
        if (t == temps_.end()) return false;
        files_[path] = std::move(t->second);
        temps_.erase(t);
        return true;
    }
    void RemoveTemp(const std::wstring& path) override {
        std::lock_guard<std::mutex> guard(mutex_);
        temps_.erase(path);
    }

    void Put(const std::wstring& path, std::string bytes) {
        std::lock_guard<std::mutex> guard(mutex_);
        files_[path] = std::move(bytes);
    }
    std::optional<std::string> Bytes(const std::wstring& path) {
        std::lock_guard<std::mutex> guard(mutex_);
        const auto f = files_.find(path);
        return f == files_.end() ? std::nullopt : std::optional<std::string>(f->second);
    }

private:
    std::mutex mutex_;
    std::map<std::wstring, std::string> files_, temps_;
};

// The program's profile-file layer on files in memory.
class TextProfileFile : public PortableProfileFile {
public:
    TextProfileFile() : PortableProfileFile(store_) {}
    void Put(const std::wstring& file, std::string bytes) { store_.Put(file, std::move(bytes)); }
    std::optional<std::string> Bytes(const std::wstring& file) { return store_.Bytes(file); }

private:
    MemoryFileStore store_;
};

}  // namespace kdx::fakes
