// What the program costs while it lives in the tray: the anonymous resident
// memory (RssAnon of the Wine process, from /proc/PID/status through Z:) of
// KDX_Lumo.exe with its window shown and hidden, beside a trivial Win32
// window started the same way (this program, run again with --trivial-window),
// and the wake-ups per second of each while hidden (context switches of all
// their threads). KDX_Lumo runs from a copy of the program folder with the
// simulated mouse. KDX_BENCH_PROGRAM names KDX_Lumo.exe (default: the laid-out
// folder, ..\..\out\KDX_Lumo beside this build); KDX_RESIDENT_SECONDS the
// length of each hidden measurement (5 s by default).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_registry.h"
#include "program_under_test.h"

namespace kdx {
namespace {

constexpr wchar_t TRIVIAL_TITLE[] = L"KDX trivial window";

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

// Context switches of every thread of the process so far.
long long Switches(long pid) {
    const std::wstring tasks = L"Z:\\proc\\" + std::to_wstring(pid) + L"\\task\\";
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW((tasks + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return -1;
    long long total = 0;
    do {
        if (found.cFileName[0] < L'0' || found.cFileName[0] > L'9') continue;
        const std::string status = ReadProcFile(tasks + found.cFileName + L"\\status");
        total += FieldOf(status, "voluntary_ctxt_switches:") + FieldOf(status, "nonvoluntary_ctxt_switches:");
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return total;
}

double WakeupsPerSecond(long pid, DWORD seconds) {
    const long long before = Switches(pid);
    ::Sleep(seconds * 1000);
    const long long after = Switches(pid);
    return before < 0 || after < 0 ? -1.0 : static_cast<double>(after - before) / seconds;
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

// The calls of the program's own hide to the tray (its tray icon aside).
void Hide(HWND window) {
    ::ShowWindow(window, SW_MINIMIZE);
    ::ShowWindow(window, SW_HIDE);
}

void Print(const char* label, double value, const char* unit) {
    std::printf("%-56s %10.1f %s\n", label, value, unit);
    std::fflush(stdout);
}

void ResidentCost() {
    const char* secondsText = std::getenv("KDX_RESIDENT_SECONDS");
    const DWORD seconds = secondsText ? static_cast<DWORD>(std::atoi(secondsText)) : 5;
    const DWORD settleMs = 3000;
    const std::wstring program = bench::ProgramPath();
    const std::wstring sourceFolder = program.substr(0, program.find_last_of(L'\\'));
    if (::GetFileAttributesW(program.c_str()) == INVALID_FILE_ATTRIBUTES) {
        std::printf("resident cost: %ls not found (set KDX_BENCH_PROGRAM)\n", program.c_str());
        return;
    }
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"kdx_resident_bench";
    RemoveFolder(folder);
    if (!CopyFolder(sourceFolder, folder)) {
        std::printf("resident cost: could not copy %ls\n", sourceFolder.c_str());
        return;
    }
    const std::wstring exe = folder + L"\\KDX_Lumo.exe";
    // The simulated mouse: the program runs its whole link.
    ::SetEnvironmentVariableW(L"KORVIX3_SIMULATED_MOUSE", L"47391");
    ::SetEnvironmentVariableW(L"KORVIX3_SIMULATED_MOUSE_LOG", nullptr);

    // The trivial window: this program again, a plain window and its loop.
    const std::wstring self = ModuleFolder() + L"\\win_bench.exe";
    Child trivial = Start(self, L"--trivial-window", L"", "--trivial-window", TRIVIAL_TITLE);
    if (!trivial.Started()) {
        std::printf("resident cost: the trivial window did not come up\n");
        trivial.End();
        return;
    }
    ::Sleep(settleMs);
    const double trivialShown = RssAnonMb(trivial.unixPid);
    Hide(trivial.window);
    ::Sleep(settleMs);
    const double trivialHidden = RssAnonMb(trivial.unixPid);
    const double trivialWakeups = WakeupsPerSecond(trivial.unixPid, seconds);
    trivial.End();

    Child lumo = Start(exe, L"/resident-bench", folder, "/resident-bench", L"KORVIX3");
    if (!lumo.Started()) {
        std::printf("resident cost: KDX_Lumo did not come up\n");
        lumo.End();
        RemoveFolder(folder);
        return;
    }
    ::Sleep(settleMs);
    const double lumoShown = RssAnonMb(lumo.unixPid);
    // Shown, the activation prompt blinks: the count is alive.
    const double lumoShownWakeups = WakeupsPerSecond(lumo.unixPid, seconds);
    Hide(lumo.window);
    ::Sleep(settleMs);
    const double lumoHidden = RssAnonMb(lumo.unixPid);
    const double lumoWakeups = WakeupsPerSecond(lumo.unixPid, seconds);
    lumo.End();

    // As at sign-in: started to the tray, never shown.
    Child tray = Start(exe, L"/tray /resident-bench", folder, "/resident-bench", L"KORVIX3");
    double trayHidden = -1, trayWakeups = -1;
    if (tray.Started()) {
        ::Sleep(settleMs);
        trayHidden = RssAnonMb(tray.unixPid);
        trayWakeups = WakeupsPerSecond(tray.unixPid, seconds);
    }
    tray.End();
    RemoveFolder(folder);

    Print("RssAnon, trivial window shown", trivialShown, "MB");
    Print("RssAnon, trivial window hidden", trivialHidden, "MB");
    Print("RssAnon, KDX_Lumo shown", lumoShown, "MB");
    Print("RssAnon, KDX_Lumo hidden after being shown", lumoHidden, "MB");
    Print("RssAnon, KDX_Lumo started with /tray", trayHidden, "MB");
    Print("KDX_Lumo shown - trivial window shown", lumoShown - trivialShown, "MB");
    Print("KDX_Lumo hidden - trivial window hidden (target <= 8)", lumoHidden - trivialHidden, "MB");
    Print("KDX_Lumo /tray - trivial window hidden", trayHidden - trivialHidden, "MB");
    std::printf("%-56s %10.2f\n", "KDX_Lumo hidden / shown (RssAnon)", lumoShown > 0 ? lumoHidden / lumoShown : 0.0);
    Print("wake-ups per second, trivial window hidden", trivialWakeups, "/s");
    Print("wake-ups per second, KDX_Lumo shown (prompt blinking)", lumoShownWakeups, "/s");
    Print("wake-ups per second, KDX_Lumo hidden", lumoWakeups, "/s");
    Print("wake-ups per second, KDX_Lumo started with /tray", trayWakeups, "/s");
}

const bench::Registrar kRegistrar("resident cost", ResidentCost);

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
