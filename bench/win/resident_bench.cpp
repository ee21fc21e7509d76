// What the program costs while it lives in the tray: the anonymous resident
// memory (RssAnon of the Wine process, from /proc/PID/status through Z:) of
// KDX_Lumo.exe with its window shown and hidden, beside a trivial Win32
// window started the same way (this program, run again with --trivial-window),
// and the wake-ups per second of each. And how long a start takes until the
// window is shown, against the trivial window's ("launch"). KDX_Lumo runs from
// a copy of the program folder with the simulated mouse (on port
// KDX_BENCH_PORT, 27391 by default). KDX_BENCH_PROGRAM names KDX_Lumo.exe
// (default: the laid-out folder of this build's architecture beside this
// build, ..\..\out\KDX_Lumo-i686 or ..\..\out\KDX_Lumo); KDX_RESIDENT_SECONDS
// the length of each wake-up measurement (5 s by default), KDX_LAUNCH_STARTS
// the starts of each program the launch figures take the median of (20: on
// a shared machine one start varies by some 20 ms either way),
// KDX_BENCH_BEFORE an earlier build's KDX_Lumo.exe to start beside it.
//
// A wake-up is a thread running again after at least WAKE_GAP_MS without a
// context switch, sampled every millisecond or so. Context switches alone
// overstate them under Wine: every request a thread makes to the wineserver
// blocks it once, so one repaint is a burst of some twenty switches.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_registry.h"
#include "program_under_test.h"

namespace kdx {
namespace {

constexpr wchar_t TRIVIAL_TITLE[] = L"KDX trivial window";
constexpr double WAKE_GAP_MS = 5.0;

using bench::CopyFolder;
using bench::ModuleFolder;
using bench::RemoveFolder;
using bench::WaitForWindow;

// A whole file of /proc (its size reads as 0, so read until the end).
std::string ReadProcFile(const std::wstring& path) {
    HANDLE f = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                             nullptr);
    if (f == INVALID_HANDLE_VALUE) return {};
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(f, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
    ::CloseHandle(f);
    return text;
}

long FieldOf(const std::string& status, const char* name) {
    const size_t at = status.find(name);
    if (at == std::string::npos) return -1;
    return std::strtol(status.c_str() + at + std::strlen(name), nullptr, 10);
}

// The Linux process whose command line holds `marker` (Wine puts the
// Windows command line there).
long UnixPidWith(const std::string& marker) {
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW(L"Z:\\proc\\*", &found);
    if (search == INVALID_HANDLE_VALUE) return -1;
    long pid = -1;
    do {
        const wchar_t* name = found.cFileName;
        if (name[0] < L'0' || name[0] > L'9') continue;
        std::string cmdline = ReadProcFile(std::wstring(L"Z:\\proc\\") + name + L"\\cmdline");
        for (char& c : cmdline)
            if (c == '\0') c = ' ';
        if (cmdline.find(marker) != std::string::npos) {
            pid = std::wcstol(name, nullptr, 10);
            break;
        }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return pid;
}

double RssAnonMb(long pid) {
    const long kb = FieldOf(ReadProcFile(L"Z:\\proc\\" + std::to_wstring(pid) + L"\\status"), "RssAnon:");
    return kb < 0 ? -1.0 : kb / 1024.0;
}

double NowMs() {
    LARGE_INTEGER now, frequency;
    ::QueryPerformanceCounter(&now);
    ::QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// One thread's /proc status, kept open and read again from its start: a read
// through a handle Wine already knows asks nothing of the wineserver, so the
// sampling hardly touches what it measures.
class ThreadSwitches {
public:
    explicit ThreadSwitches(const std::wstring& path)
        : file_(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr)) {}
    ThreadSwitches(const ThreadSwitches&) = delete;
    ThreadSwitches& operator=(const ThreadSwitches&) = delete;
    ~ThreadSwitches() {
        if (file_ != INVALID_HANDLE_VALUE) ::CloseHandle(file_);
    }
    // Voluntary and involuntary switches so far; -1 once the thread is gone.
    long long Read() {
        if (file_ == INVALID_HANDLE_VALUE) return -1;
        char buffer[4096];
        DWORD got = 0;
        ::SetFilePointer(file_, 0, nullptr, FILE_BEGIN);
        if (!::ReadFile(file_, buffer, sizeof buffer - 1, &got, nullptr) || got == 0) return -1;
        const std::string status(buffer, got);
        return FieldOf(status, "voluntary_ctxt_switches:") + FieldOf(status, "nonvoluntary_ctxt_switches:");
    }

private:
    HANDLE file_;
};

struct Activity {
    double wakeups = -1;   // per second
    double switches = -1;  // per second
};

// The wake-ups and context switches per second of every thread the process
// has when the measurement starts.
Activity ActivityPerSecond(long pid, DWORD seconds) {
    const std::wstring tasks = L"Z:\\proc\\" + std::to_wstring(pid) + L"\\task\\";
    std::vector<std::unique_ptr<ThreadSwitches>> threads;
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW((tasks + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return {};
    do {
        if (found.cFileName[0] >= L'0' && found.cFileName[0] <= L'9')
            threads.push_back(std::make_unique<ThreadSwitches>(tasks + found.cFileName + L"\\status"));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);

    struct Counter {
        long long first = -1, last = -1;
        double lastChangeMs = -1e9;
    };
    std::vector<Counter> counters(threads.size());
    long long wakeups = 0;
    const double start = NowMs(), end = start + seconds * 1000.0;
    for (double now = start; now < end; now = NowMs()) {
        for (size_t i = 0; i < threads.size(); ++i) {
            const long long switches = threads[i]->Read();
            Counter& c = counters[i];
            if (switches < 0) continue;
            if (c.first < 0) {
                c.first = c.last = switches;
                continue;
            }
            if (switches == c.last) continue;
            if (now - c.lastChangeMs > WAKE_GAP_MS) ++wakeups;
            c.last = switches;
            c.lastChangeMs = now;
        }
        ::Sleep(1);
    }
    long long switches = 0;
    for (const Counter& c : counters) switches += c.last - c.first;
    const double elapsed = (NowMs() - start) / 1000.0;
    return {wakeups / elapsed, switches / elapsed};
}

struct Child {
    PROCESS_INFORMATION process{};
    long unixPid = -1;
    HWND window = nullptr;
    bool Started() const { return process.hProcess != nullptr && unixPid > 0 && window != nullptr; }
    void End() {
        if (process.hProcess == nullptr) return;
        ::TerminateProcess(process.hProcess, 0);
        ::WaitForSingleObject(process.hProcess, 10000);
        ::CloseHandle(process.hProcess);
        ::CloseHandle(process.hThread);
        process = {};
    }
};

Child Start(const std::wstring& exe, const std::wstring& arguments, const std::wstring& folder,
            const std::string& marker, const wchar_t* title) {
    Child child;
    std::wstring commandLine = L"\"" + exe + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!::CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          folder.empty() ? nullptr : folder.c_str(), &startup, &child.process))
        return child;
    child.window = WaitForWindow(title, 30000);
    for (int i = 0; i < 50 && child.unixPid < 0; ++i, ::Sleep(100)) child.unixPid = UnixPidWith(marker);
    return child;
}

// Milliseconds from the start of a process to its window shown; a negative
// figure when it did not come up within 30 s. The process is ended again,
// and its window gone, before this returns.
double LaunchMs(const std::wstring& exe, const std::wstring& arguments, const std::wstring& folder,
                const wchar_t* title) {
    std::wstring commandLine = L"\"" + exe + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    Child child;
    const double start = NowMs();
    if (!::CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          folder.empty() ? nullptr : folder.c_str(), &startup, &child.process))
        return -1;
    double shown = -1;
    while (NowMs() - start < 30000) {
        HWND window = ::FindWindowW(nullptr, title);
        if (window != nullptr && ::IsWindowVisible(window)) {
            shown = NowMs() - start;
            break;
        }
        ::Sleep(1);
    }
    child.End();
    for (int i = 0; i < 100 && ::FindWindowW(nullptr, title) != nullptr; ++i) ::Sleep(50);
    return shown;
}

double Median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The calls of the program's own hide to the tray (its tray icon aside).
void Hide(HWND window) {
    ::ShowWindow(window, SW_MINIMIZE);
    ::ShowWindow(window, SW_HIDE);
}

void Print(const char* label, double value, const char* unit) {
    std::printf("%-66s %10.1f %s\n", label, value, unit);
    std::fflush(stdout);
}

// A copy of the program folder to start KDX_Lumo from, with the simulated
// mouse, so that it runs its whole link and leaves the laid-out folder as it
// was. Ready() is false (with a message printed) when it could not be made.
// With `otherExe`, that KDX_Lumo.exe replaces the folder's own (an earlier
// build, for a comparison), and the copy is `name` in the temporary folder.
class ProgramCopy {
public:
    explicit ProgramCopy(const char* caseName, const std::wstring& otherExe = L"",
                         const wchar_t* name = L"kdx_resident_bench") {
        const std::wstring program = bench::ProgramPath();
        const std::wstring sourceFolder = program.substr(0, program.find_last_of(L'\\'));
        if (::GetFileAttributesW(program.c_str()) == INVALID_FILE_ATTRIBUTES) {
            std::printf("%s: %ls not found (set KDX_BENCH_PROGRAM)\n", caseName, program.c_str());
            return;
        }
        wchar_t temp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, temp);
        folder = std::wstring(temp) + name;
        RemoveFolder(folder);
        if (!CopyFolder(sourceFolder, folder)) {
            std::printf("%s: could not copy %ls\n", caseName, sourceFolder.c_str());
            return;
        }
        exe = folder + L"\\KDX_Lumo.exe";
        if (!otherExe.empty() && !::CopyFileW(otherExe.c_str(), exe.c_str(), FALSE)) {
            std::printf("%s: could not copy %ls\n", caseName, otherExe.c_str());
            return;
        }
        wchar_t port[16] = L"27391";
        ::GetEnvironmentVariableW(L"KDX_BENCH_PORT", port, 16);
        ::SetEnvironmentVariableW(L"KORVIX3_SIMULATED_MOUSE", port);
        ::SetEnvironmentVariableW(L"KORVIX3_SIMULATED_MOUSE_LOG", nullptr);
        // This run's own marker on the command lines: another run of the
        // bench on the machine has its own.
        marker = "run" + std::to_string(::GetCurrentProcessId());
        ready = true;
    }
    ProgramCopy(const ProgramCopy&) = delete;
    ProgramCopy& operator=(const ProgramCopy&) = delete;
    ~ProgramCopy() {
        if (!folder.empty()) RemoveFolder(folder);
    }
    // The trivial window: this program again, a plain window and its loop.
    std::wstring TrivialExe() const { return ModuleFolder() + L"\\win_bench.exe"; }
    std::wstring TrivialArguments() const { return L"--trivial-window " + Wide(marker); }
    std::string TrivialMarker() const { return "--trivial-window " + marker; }
    // One switch word: a word that is not a switch would be taken for a
    // file to open, and the program would open a box saying it cannot be read.
    std::wstring Arguments(const wchar_t* before) const { return before + (L"/resident-bench:" + Wide(marker)); }
    std::string Marker() const { return "/resident-bench:" + marker; }

    bool ready = false;
    std::wstring folder, exe;

private:
    static std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }
    std::string marker;
};

void ResidentCost() {
    const char* secondsText = std::getenv("KDX_RESIDENT_SECONDS");
    const DWORD seconds = secondsText ? static_cast<DWORD>(std::atoi(secondsText)) : 5;
    const DWORD settleMs = 3000;
    const ProgramCopy copy("resident cost");
    if (!copy.ready) return;

    Child trivial = Start(copy.TrivialExe(), copy.TrivialArguments(), L"", copy.TrivialMarker(), TRIVIAL_TITLE);
    if (!trivial.Started()) {
        std::printf("resident cost: the trivial window did not come up\n");
        trivial.End();
        return;
    }
    ::Sleep(settleMs);
    const double trivialShown = RssAnonMb(trivial.unixPid);
    const Activity trivialShownActivity = ActivityPerSecond(trivial.unixPid, seconds);
    Hide(trivial.window);
    ::Sleep(settleMs);
    const double trivialHidden = RssAnonMb(trivial.unixPid);
    const Activity trivialActivity = ActivityPerSecond(trivial.unixPid, seconds);
    trivial.End();

    Child lumo = Start(copy.exe, copy.Arguments(L""), copy.folder, copy.Marker(), L"KORVIX3");
    if (!lumo.Started()) {
        std::printf("resident cost: KDX_Lumo did not come up\n");
        lumo.End();
        return;
    }
    ::Sleep(settleMs);
    const double lumoShown = RssAnonMb(lumo.unixPid);
    // Shown, the activation prompt blinks: the count is alive.
    const Activity lumoShownActivity = ActivityPerSecond(lumo.unixPid, seconds);
    Hide(lumo.window);
    ::Sleep(settleMs);
    const double lumoHidden = RssAnonMb(lumo.unixPid);
    const Activity lumoActivity = ActivityPerSecond(lumo.unixPid, seconds);
    lumo.End();

    // As at sign-in: started to the tray, never shown.
    Child tray = Start(copy.exe, copy.Arguments(L"/tray "), copy.folder, copy.Marker(), L"KORVIX3");
    double trayHidden = -1;
    Activity trayActivity;
    if (tray.Started()) {
        ::Sleep(settleMs);
        trayHidden = RssAnonMb(tray.unixPid);
        trayActivity = ActivityPerSecond(tray.unixPid, seconds);
    }
    tray.End();

    Print("RssAnon, trivial window shown", trivialShown, "MB");
    Print("RssAnon, trivial window hidden", trivialHidden, "MB");
    Print("RssAnon, KDX_Lumo shown", lumoShown, "MB");
    Print("RssAnon, KDX_Lumo hidden after being shown", lumoHidden, "MB");
    Print("RssAnon, KDX_Lumo started with /tray", trayHidden, "MB");
    Print("KDX_Lumo shown - trivial window shown", lumoShown - trivialShown, "MB");
    Print("KDX_Lumo hidden - trivial window hidden (target <= 8)", lumoHidden - trivialHidden, "MB");
    Print("KDX_Lumo /tray - trivial window hidden", trayHidden - trivialHidden, "MB");
    std::printf("%-66s %10.2f\n", "KDX_Lumo hidden / shown (RssAnon)", lumoShown > 0 ? lumoHidden / lumoShown : 0.0);
    Print("wake-ups per second, trivial window shown", trivialShownActivity.wakeups, "/s");
    Print("wake-ups per second, trivial window hidden", trivialActivity.wakeups, "/s");
    Print("wake-ups per second, KDX_Lumo shown, prompt blinking (target <= 2)", lumoShownActivity.wakeups, "/s");
    Print("wake-ups per second, KDX_Lumo hidden", lumoActivity.wakeups, "/s");
    Print("wake-ups per second, KDX_Lumo started with /tray", trayActivity.wakeups, "/s");
    Print("context switches per second, trivial window shown", trivialShownActivity.switches, "/s");
    Print("context switches per second, KDX_Lumo shown, prompt blinking", lumoShownActivity.switches, "/s");
    Print("context switches per second, KDX_Lumo hidden", lumoActivity.switches, "/s");
}

// Start to window shown, KDX_Lumo against the trivial window, started in
// turn; one start of each first, not counted, warms the caches. With
// KDX_BENCH_BEFORE (a KDX_Lumo.exe of an earlier build, run from a copy of
// the same folder), that one is started in the same turns: the figures
// before and after a change, from one run on one machine's load.
void LaunchTime() {
    const char* startsText = std::getenv("KDX_LAUNCH_STARTS");
    const int starts = std::max(1, startsText ? std::atoi(startsText) : 20);
    const ProgramCopy copy("launch");
    if (!copy.ready) return;
    wchar_t beforeExe[MAX_PATH] = {};
    ::GetEnvironmentVariableW(L"KDX_BENCH_BEFORE", beforeExe, MAX_PATH);
    std::unique_ptr<ProgramCopy> before;
    if (beforeExe[0] != L'\0') {
        before = std::make_unique<ProgramCopy>("launch", beforeExe, L"kdx_launch_before");
        if (!before->ready) return;
    }
    std::vector<double> trivial, lumo, earlier;
    for (int i = 0; i <= starts; ++i) {
        const double t = LaunchMs(copy.TrivialExe(), copy.TrivialArguments(), L"", TRIVIAL_TITLE);
        const double b = before ? LaunchMs(before->exe, before->Arguments(L""), before->folder, L"KORVIX3") : 0;
        const double l = LaunchMs(copy.exe, copy.Arguments(L""), copy.folder, L"KORVIX3");
        if (t < 0 || b < 0 || l < 0) {
            std::printf("launch: %s did not come up\n",
                        t < 0 ? "the trivial window" : b < 0 ? "the earlier KDX_Lumo" : "KDX_Lumo");
            return;
        }
        if (i == 0) continue;
        trivial.push_back(t);
        lumo.push_back(l);
        earlier.push_back(b);
    }
    const double trivialMedian = Median(trivial), lumoMedian = Median(lumo);
    const auto ratio = [trivialMedian](double ms) { return trivialMedian > 0 ? ms / trivialMedian : 0.0; };
    char label[96];
    std::snprintf(label, sizeof label, "launch to window shown, trivial window (median of %d)", starts);
    Print(label, trivialMedian, "ms");
    if (before) {
        std::snprintf(label, sizeof label, "launch to window shown, KDX_Lumo before (median of %d)", starts);
        Print(label, Median(earlier), "ms");
    }
    std::snprintf(label, sizeof label, "launch to window shown, KDX_Lumo (median of %d)", starts);
    Print(label, lumoMedian, "ms");
    if (before) std::printf("%-66s %10.2f\n", "KDX_Lumo before / trivial window, launch", ratio(Median(earlier)));
    std::printf("%-66s %10.2f\n", "KDX_Lumo / trivial window, launch (target <= 1.2)", ratio(lumoMedian));
    std::fflush(stdout);
}

const bench::Registrar kRegistrar("resident cost", ResidentCost);
const bench::Registrar kLaunch("launch", LaunchTime);

}  // namespace

// The trivial window of the comparison: a visible top-level window and its
// message loop, until the process is ended.
int TrivialWindowMain() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"KdxTrivialWindow";
    ::RegisterClassW(&wc);
    HWND window = ::CreateWindowExW(0, wc.lpszClassName, TRIVIAL_TITLE, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800,
                                    600, nullptr, nullptr, wc.hInstance, nullptr);
    if (window == nullptr) return 1;
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return 0;
}

}  // namespace kdx
