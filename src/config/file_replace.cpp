#include "config/file_replace.h"

#include <vector>

namespace kdx {

namespace {

using Result = FileStorePort::Result;

const std::wstring LEFTOVER_MARK = L".kdx";

std::wstring NameOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

wchar_t Lower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + (L'a' - L'A')) : c; }

// File names compare without regard to ASCII case, as on Windows.
bool SameText(const std::wstring& a, size_t at, const std::wstring& b) {
    if (a.size() < at + b.size()) return false;
    for (size_t i = 0; i < b.size(); ++i)
        if (Lower(a[at + i]) != Lower(b[i])) return false;
    return true;
}

struct Found {
    FileStorePort::Leftover file;
    LeftoverName name;
};

std::vector<Found> LeftoversOf(FileStorePort& store, const std::wstring& path) {
    std::vector<Found> found;
    for (const FileStorePort::Leftover& l : store.Leftovers(path))
        if (const std::optional<LeftoverName> name = ParseLeftoverName(path, l.path)) found.push_back({l, *name});
    return found;
}

// Nobody is working on it any more: ours (this process's replacements of a
// file never overlap), too old, or its process is gone.
bool Abandoned(FileStorePort& store, const Found& f) {
    return f.name.processId == store.ProcessId() || f.file.ageMs >= LEFTOVER_STALE_MS ||
           !store.ProcessRunning(f.name.processId);
}

void RemoveAbandoned(FileStorePort& store, const std::wstring& path) {
    for (const Found& f : LeftoversOf(store, path))
        if (Abandoned(store, f)) store.RemoveLeftover(f.file.path);
}

}  // namespace

std::wstring TempPathOf(const std::wstring& path, uint32_t processId) {
    return path + LEFTOVER_MARK + std::to_wstring(processId) + L".tmp";
}

std::optional<LeftoverName> ParseLeftoverName(const std::wstring& path, const std::wstring& leftover) {
    const std::wstring file = NameOf(path) + LEFTOVER_MARK;
    const std::wstring name = NameOf(leftover);
    if (!SameText(name, 0, file)) return std::nullopt;
    size_t i = file.size();
    uint64_t id = 0;
    const size_t digits = i;
    while (i < name.size() && name[i] >= L'0' && name[i] <= L'9' && i - digits < 10) id = id * 10 + (name[i++] - L'0');
    if (i == digits || id > UINT32_MAX || name.size() != i + 4) return std::nullopt;
    LeftoverName parsed;
    parsed.processId = static_cast<uint32_t>(id);
    if (SameText(name, i, L".old"))
        parsed.old = true;
    else if (!SameText(name, i, L".tmp"))
        return std::nullopt;
    return parsed;
}

Result ReadWholeFile(FileStorePort& store, const std::wstring& path, std::string& bytes, BusyBudget& budget) {
    bool restored = false;
    for (;;) {
        const Result read = budget.Run(store, [&] { return store.ReadWhole(path, bytes); });
        if (read == Result::Ok) return read;
        if (read != Result::Missing) {
            bytes.clear();
            return Result::Failed;
        }
        // Missing: is an original waiting beside it?
        const Found* newest = nullptr;
        bool inProgress = false;
        const std::vector<Found> found = LeftoversOf(store, path);
        for (const Found& f : found) {
            if (!f.name.old) continue;
            if (!Abandoned(store, f)) inProgress = true;
            if (newest == nullptr || f.file.ageMs < newest->file.ageMs) newest = &f;
        }
        if (newest == nullptr) return Result::Missing;
        // Its writer is between moving the file aside and renaming the new
        // one in: the file is back in a moment.
        if (inProgress) {
            if (budget.Wait(store)) continue;
            return Result::Failed;
        }
        // Once: a restore that does not bring the file back means something
        // else is wrong, and a save must not go on as if the file were new.
        if (restored) return Result::Failed;
        restored = true;
        store.RestoreLeftover(newest->file.path, path);
    }
}

SaveOutcome ReplaceWholeFile(FileStorePort& store, const std::wstring& path, const std::string& bytes, bool existed,
                             BusyBudget& budget) {
    if (existed) {
        const Result may = budget.Run(store, [&] { return store.MayWrite(path); });
        if (may != Result::Ok && may != Result::Missing) return SaveOutcome::Refused;
    }
    RemoveAbandoned(store, path);
    Result step = budget.Run(store, [&] { return store.WriteTemp(path, bytes); });
    if (step == Result::Ok) step = budget.Run(store, [&] { return store.ReplaceByTemp(path); });
    if (step == Result::Ok) return SaveOutcome::Written;
    store.RemoveTemp(path);
    return SaveOutcome::Refused;
}

}  // namespace kdx
