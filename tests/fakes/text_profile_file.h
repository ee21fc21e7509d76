// Initialisation files held in memory as bytes, read and written by the
// portable profile-file layer itself (PortableProfileFile over a file store
// in memory): the real parser and transactions without a disk, for the
// fuzzing harnesses and for tests that start from a file's text.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "config/profile_file.h"

namespace kdx::fakes {

class MemoryFileStore : public FileStorePort {
public:
    ReadResult ReadWhole(const std::wstring& path, std::string& bytes) override {
        std::lock_guard<std::mutex> guard(mutex_);
        ++reads_[path];
        const auto f = files_.find(path);
        if (f == files_.end()) return ReadResult::Missing;
        if (unreadable_.count(path)) return ReadResult::Failed;
        bytes = f->second;
        return ReadResult::Ok;
    }
    bool Exists(const std::wstring& path) override {
        std::lock_guard<std::mutex> guard(mutex_);
        return files_.count(path) != 0;
    }
    Result MayWrite(const std::wstring& path) override {
        std::lock_guard<std::mutex> guard(mutex_);
        return readOnly_.count(path) ? Result::Failed : Result::Ok;
    }
    Result WriteTemp(const std::wstring& path, const std::string& bytes) override {
        std::lock_guard<std::mutex> guard(mutex_);
        temps_[path] = bytes;
        return Result::Ok;
    }
    Result ReplaceByTemp(const std::wstring& path) override {
        std::lock_guard<std::mutex> guard(mutex_);
        const auto t = temps_.find(path);
        if (t == temps_.end()) return Result::Failed;
        files_[path] = std::move(t->second);
        temps_.erase(t);
        return Result::Ok;
    }
    void Pause(uint32_t) override {}
    void RemoveTemp(const std::wstring& path) override {
        std::lock_guard<std::mutex> guard(mutex_);
        temps_.erase(path);
    }
    Result RemoveFile(const std::wstring& path) override {
        std::lock_guard<std::mutex> guard(mutex_);
        files_.erase(path);
        return Result::Ok;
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
    // How often the file was read whole.
    int Reads(const std::wstring& path) {
        std::lock_guard<std::mutex> guard(mutex_);
        const auto r = reads_.find(path);
        return r == reads_.end() ? 0 : r->second;
    }
    // The file is there and cannot be read (another program holds it).
    void FailReads(const std::wstring& path, bool fail = true) { Mark(unreadable_, path, fail); }
    // The file may not be written (read-only).
    void MakeReadOnly(const std::wstring& path, bool readOnly = true) { Mark(readOnly_, path, readOnly); }

private:
    void Mark(std::set<std::wstring>& set, const std::wstring& path, bool on) {
        std::lock_guard<std::mutex> guard(mutex_);
        if (on)
            set.insert(path);
        else
            set.erase(path);
    }

    std::mutex mutex_;
    std::map<std::wstring, std::string> files_, temps_;
    std::map<std::wstring, int> reads_;
    std::set<std::wstring> unreadable_, readOnly_;
};

// The program's profile-file layer on files in memory.
class TextProfileFile : public PortableProfileFile {
public:
    TextProfileFile() : PortableProfileFile(store_) {}
    void Put(const std::wstring& file, std::string bytes) { store_.Put(file, std::move(bytes)); }
    std::optional<std::string> Bytes(const std::wstring& file) { return store_.Bytes(file); }
    MemoryFileStore& Store() { return store_; }

private:
    MemoryFileStore store_;
};

}  // namespace kdx::fakes
