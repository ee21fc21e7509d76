/*
 * Carries out the single file steps that ReadWholeFile and ReplaceWholeFile put in order, and
 * turns errno into the few results they decide on. A replacement goes through MayWrite, WriteTemp
 * and ReplaceByTemp, with RemoveTemp after a failed step. The temporary file is named anew from
 * path and process id in each call, so nothing is carried between steps but the durable_ flag.
 * Writing, renaming and the leftover search work on the resolved target, so a symbolic link stays
 * a link and the temporary file lies in the real file's folder.
 */
#include "config/linux/file_store_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "base/utf8.h"
#include "config/file_replace.h"

namespace kdx {

namespace {

using Result = FileStorePort::Result;

// The program builds its paths with backslashes; on POSIX they mean folders.
std::string ToNativePath(const std::wstring& file) {
    std::wstring path = file;
    for (wchar_t& c : path)
        if (c == L'\\') c = L'/';
    return ToUtf8(path);
}

std::wstring FromNativePath(const std::string& path) { return FromUtf8(path).value_or(std::wstring()); }

// The file a replacement is for: what a symbolic link points at, not the link.
std::string TargetOf(const std::wstring& path) {
    // realpath fails for a file that does not exist yet; the converted path is then used as it is.
    std::string target = ToNativePath(path);
    if (char* real = realpath(target.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    return target;
}

// "/etc/a.ini" and process 123 give "/etc/a.ini.kdx123.tmp". Lying in the target's own folder
// keeps the rename within one directory.
std::string TempOf(const std::wstring& path) { return TargetOf(path) + ToUtf8(TempPathOf(L"", ::getpid())); }

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    // "a.ini" gives ".", "/a.ini" gives "/", and "/x/a.ini" gives "/x".
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

void SyncFolderOf(const std::string& path) {
    const int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Nothing on Linux holds a file against others; these come and go.
Result Failure(int error) { return error == EBUSY || error == ETXTBSY || error == EAGAIN || error == EINTR ? Result::Busy : Result::Failed; }

}  // namespace

Result NativeFileStore::ReadWhole(const std::wstring& path, std::string& bytes) {
    bytes.clear();
    FILE* f = std::fopen(ToNativePath(path).c_str(), "rb");
    // A folder missing on the way (ENOTDIR) counts as a missing file, so a save may still try to
    // create it.
    if (f == nullptr) return errno == ENOENT || errno == ENOTDIR ? Result::Missing : Failure(errno);
    char chunk[16384];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
    const bool failed = std::ferror(f) != 0;
    // Kept before fclose, which may set errno itself.
    const int error = errno;
    std::fclose(f);
    if (failed) bytes.clear();
    return failed ? Failure(error) : Result::Ok;
}

bool NativeFileStore::Exists(const std::wstring& path) {
    struct stat st;
    return stat(ToNativePath(path).c_str(), &st) == 0;
}

Result NativeFileStore::MayWrite(const std::wstring& path) {
    if (access(TargetOf(path).c_str(), W_OK) == 0) return Result::Ok;
    // Missing does not stop a replacement: ReplaceWholeFile goes on with it as with Ok.
    return errno == ENOENT ? Result::Missing : errno == EACCES || errno == EROFS ? Result::Failed : Failure(errno);
}

Result NativeFileStore::WriteTemp(const std::wstring& path, const std::string& bytes) {
    const std::string target = TargetOf(path);
    // "wb" empties a temporary file left by an earlier try, so a retry starts from nothing.
    FILE* f = std::fopen(TempOf(path).c_str(), "wb");
    if (f == nullptr) return Failure(errno);
    struct stat st {};
    // The rename puts a new file in place of the old one, so the old permission bits must be
    // copied or they would be lost.
    if (stat(target.c_str(), &st) == 0) fchmod(fileno(f), st.st_mode & 07777);
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fflush hands the C buffer to the system and only then can fsync put it on the disk. Both
    // must come before the rename, or a power cut could leave the new name with incomplete
    // content.
    const bool flushed = std::fflush(f) == 0 && (!durable_ || fsync(fileno(f)) == 0);
    const bool closed = std::fclose(f) == 0;
    return written && flushed && closed ? Result::Ok : Result::Failed;
}

Result NativeFileStore::ReplaceByTemp(const std::wstring& path) {
    const std::string target = TargetOf(path);
    if (std::rename(TempOf(path).c_str(), target.c_str()) != 0) return Failure(errno);
    // The rename itself reaches the disk with the folder; the file has been
    // replaced either way.
    if (durable_) SyncFolderOf(target);
    return Result::Ok;
}

void NativeFileStore::RemoveTemp(const std::wstring& path) { std::remove(TempOf(path).c_str()); }

void NativeFileStore::Pause(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::vector<FileStorePort::Leftover> NativeFileStore::Leftovers(const std::wstring& path) {
    std::vector<Leftover> found;
    const std::string target = TargetOf(path);
    const std::string folder = FolderOf(target);
    // Only a coarse filter by prefix; ParseLeftoverName checks the digits and the ending
    // afterwards.
    const std::string prefix = target.substr(target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1) + ".kdx";
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return found;
    const auto now = std::chrono::system_clock::now();
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string full = folder + "/" + name;
        struct stat st;
        if (stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        const auto written = std::chrono::system_clock::from_time_t(st.st_mtime);
        const auto age = std::chrono::duration_cast<std::chrono::milliseconds>(now - written).count();
        // A file time in the future gives age 0: a negative age cast to unsigned would be huge and
        // make the file look stale.
        found.push_back({FromNativePath(full), static_cast<uint64_t>(age < 0 ? 0 : age)});
    }
    closedir(dir);
    return found;
}

void NativeFileStore::RemoveLeftover(const std::wstring& leftover) { std::remove(ToNativePath(leftover).c_str()); }

Result NativeFileStore::RemoveFile(const std::wstring& path) {
    const std::string native = ToNativePath(path);
    // A file that is already gone counts as removed. The path is not resolved here, so a symbolic
    // link is removed itself.
    if (std::remove(native.c_str()) != 0 && errno != ENOENT) return Failure(errno);
    if (durable_) SyncFolderOf(native);
    return Result::Ok;
}

bool NativeFileStore::RestoreLeftover(const std::wstring& leftover, const std::wstring& path) {
    const std::string target = TargetOf(path);
    // A hard link fails when the name is taken: never over a file that came back.
    if (link(ToNativePath(leftover).c_str(), target.c_str()) != 0) return false;
    // Between link and remove both names lead to the same file, so an interruption here loses
    // nothing.
    std::remove(ToNativePath(leftover).c_str());
    if (durable_) SyncFolderOf(target);
    return true;
}

uint32_t NativeFileStore::ProcessId() { return static_cast<uint32_t>(::getpid()); }

bool NativeFileStore::ProcessRunning(uint32_t processId) {
    // Signal 0 delivers nothing and only checks the process; EPERM means it exists but belongs to
    // another user.
    return ::kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
}

}  // namespace kdx
