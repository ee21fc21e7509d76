// Initialisation files kept in memory, with the behaviour of the Win32 profile
// functions that the program relies on: section and key names match without
// regard to case, a read trims blanks and one pair of enclosing quotes and
// keeps at most bufferSize - 1 characters, a missing file, section or key
// reads as empty, and a write creates what it needs. Writes to a file can be
// refused to stand for a read-only folder.
#pragma once

#include <algorithm>
#include <cwctype>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/ports.h"

namespace kdx::fakes {

// Holds files as ordered lists of sections, each an ordered list of key and value pairs, in a map
// guarded by one mutex. Values are stored untouched and shaped only on the way out, so Raw shows
// the stored text while Read and ReadAsWritten trim and cut a copy of it. Write and SetRaw both
// end in Store, and lookups go through Find and FindSection. These private helpers take no lock:
// the public method calling them must hold it, and since the mutex is not recursive, no public
// method may call another.
class MemoryProfileFile : public ProfileFilePort {
public:
    std::wstring Read(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                      size_t bufferSize) override {
        std::lock_guard<std::mutex> guard(mutex_);
        ++reads_;
        const std::wstring* raw = Find(file, section, key);
        // A zero size has to leave here, because bufferSize - 1 below would wrap round to a huge
        // limit.
        if (raw == nullptr || bufferSize == 0) return std::wstring();
        std::wstring value = Trim(*raw);
        // The length test stops a lone quote from serving as both ends of a pair. Blanks inside
        // the quotes survive, since trimming came first: `" a "` reads as a with a blank on each
        // side.
        if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        // Cutting comes after unquoting, so the quotes use up no room: with bufferSize 4,
        // `"abcdef"` reads as abc here but as `"ab` from ReadAsWritten.
        if (value.size() > bufferSize - 1) value.resize(bufferSize - 1);
        return value;
    }

    std::wstring ReadAsWritten(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                               size_t bufferSize) override {
        std::lock_guard<std::mutex> guard(mutex_);
        ++reads_;
        const std::wstring* raw = Find(file, section, key);
        if (raw == nullptr || bufferSize == 0) return std::wstring();
        const std::wstring value = Trim(*raw);
        return value.substr(0, bufferSize - 1);
    }

    bool Write(const std::wstring& file, const std::wstring& section, const std::wstring& key,
               const std::wstring& value) override {
        std::lock_guard<std::mutex> guard(mutex_);
        ++writes_;
        // A refused attempt has already been counted, and it neither changes nor creates the file.
        if (refused_.count(file)) return false;
        Store(file, section, key, value);
        return true;
    }

    bool Exists(const std::wstring& file) override {
        std::lock_guard<std::mutex> guard(mutex_);
        return files_.count(file) != 0;
    }

    // Test set-up and inspection; these bypass refusal.
    void SetRaw(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                const std::wstring& value) {
        std::lock_guard<std::mutex> guard(mutex_);
        Store(file, section, key, value);
    }
    // An existing file without any section.
    void CreateEmpty(const std::wstring& file) {
        std::lock_guard<std::mutex> guard(mutex_);
        // The lookup alone creates the entry; a file that already exists keeps its sections.
        files_[file];
    }
    void Remove(const std::wstring& file) {
        std::lock_guard<std::mutex> guard(mutex_);
        // A refusal set for this name is kept apart and outlives the file.
        files_.erase(file);
    }
    // The value exactly as written, or nothing when the key is absent.
    std::optional<std::wstring> Raw(const std::wstring& file, const std::wstring& section,
                                    const std::wstring& key) {
        std::lock_guard<std::mutex> guard(mutex_);
        const std::wstring* raw = Find(file, section, key);
        // Copied while the lock is held, as the pointer leads into the stored entry.
        return raw ? std::optional<std::wstring>(*raw) : std::nullopt;
    }
    // Key names of a section in file order.
    std::vector<std::wstring> Keys(const std::wstring& file, const std::wstring& section) {
        std::lock_guard<std::mutex> guard(mutex_);
        std::vector<std::wstring> keys;
        if (Section* s = FindSection(file, section))
            for (const auto& entry : s->entries) keys.push_back(entry.first);
        return keys;
    }
    void RefuseWrites(const std::wstring& file, bool refuse = true) {
        std::lock_guard<std::mutex> guard(mutex_);
        if (refuse)
            refused_.insert(file);
        else
            refused_.erase(file);
    }
    int ReadCount() {
        std::lock_guard<std::mutex> guard(mutex_);
        return reads_;
    }
    int WriteCount() {
        std::lock_guard<std::mutex> guard(mutex_);
        return writes_;
    }

private:
    struct Section {
        std::wstring name;
        std::vector<std::pair<std::wstring, std::wstring>> entries;
    };
    using File = std::vector<Section>;

    static bool SameName(const std::wstring& a, const std::wstring& b) {
        // Sizes are compared first because this form of std::equal reads as many characters from b
        // as a has.
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
                   return std::towlower(x) == std::towlower(y);
               });
    }
    static std::wstring Trim(const std::wstring& text) {
        static const wchar_t* const BLANKS = L" \t\r\n\v\f";
        const size_t first = text.find_first_not_of(BLANKS);
        // Without this exit, text of blanks alone would make substr throw for a start past the
        // end.
        if (first == std::wstring::npos) return std::wstring();
        const size_t last = text.find_last_not_of(BLANKS);
        return text.substr(first, last - first + 1);
    }

    Section* FindSection(const std::wstring& file, const std::wstring& section) {
        // File names must match exactly, case included, unlike section and key names.
        auto f = files_.find(file);
        if (f == files_.end()) return nullptr;
        for (Section& s : f->second)
            if (SameName(s.name, section)) return &s;
        return nullptr;
    }
    const std::wstring* Find(const std::wstring& file, const std::wstring& section, const std::wstring& key) {
        Section* s = FindSection(file, section);
        if (s == nullptr) return nullptr;
        for (const auto& entry : s->entries)
            if (SameName(entry.first, key)) return &entry.second;
        return nullptr;
    }
    void Store(const std::wstring& file, const std::wstring& section, const std::wstring& key,
               const std::wstring& value) {
        // Creates a missing file before FindSection looks for it; the reference stays good because
        // that search inserts nothing.
        File& f = files_[file];
        Section* s = FindSection(file, section);
        if (s == nullptr) {
            f.push_back(Section{section, {}});
            // Taken after the push, which may move the sections to new memory.
            s = &f.back();
        }
        for (auto& entry : s->entries) {
            if (SameName(entry.first, key)) {
                // Only the value changes: storing KEY over an existing Key keeps its place and the
                // spelling Key.
                entry.second = value;
                return;
            }
        }
        s->entries.emplace_back(key, value);
    }

    std::mutex mutex_;
    std::map<std::wstring, File> files_;
    std::set<std::wstring> refused_;
    int reads_ = 0;
    int writes_ = 0;
};

}  // namespace kdx::fakes
