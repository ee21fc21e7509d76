// How soon what the user does reaches the disk: for each save the window makes
// on the user's word, the time from the input that does it (the press or the
// release a button acts on, the key, the tray menu's command) to the first
// look that finds its file changed. KDX_Lumo.exe runs from a copy of the program folder with the
// simulated mouse and is driven from outside, as a user drives it: pointer
// and keys through SendInput, the tray menu's commands as the menu sends them
// (WM_COMMAND to the main window). This process watches the files' bytes.
// Median and worst of KDX_SAVE_TRIES tries (5 by default) per action, beside
// the 100 ms target. KDX_BENCH_PROGRAM names KDX_Lumo.exe (as for the
// resident cost); KDX_BENCH_MOUSE_PORT the simulated mouse's port (47392).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "base/win32/resource.h"
#include "bench_registry.h"
#include "program_under_test.h"

namespace kdx {
namespace {

constexpr double TARGET_MS = 100;
constexpr DWORD GIVE_UP_MS = 5000;
constexpr wchar_t RULES_TITLE[] = L"Application Profiles";

// Skin areas the user clicks (the layout files' BUTTONPOS entries).
constexpr int MAIN_SAVE = 0, MAIN_DISCARD = 2, MAIN_APPLY = 3, MAIN_TAB_MACROS = 10, MAIN_RESET = 16;
constexpr int MAIN_WHEEL_0 = 32, MAIN_DPI_SELECT_1 = 41;
constexpr int MACROS_COUNT_BOX = 3;  // of [EDIT]
constexpr int MACROS_SET_COUNT = 5, MACROS_REPEAT = 6, MACROS_DELAYS_RECORDED = 15, MACROS_DELAYS_NONE = 17;

double Ms(LARGE_INTEGER from) {
    LARGE_INTEGER now, frequency;
    ::QueryPerformanceCounter(&now);
    ::QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(now.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

LARGE_INTEGER Now() {
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return now;
}

// The file's bytes; nothing while it cannot be opened (a moment of its
// replacement).
std::optional<std::string> Bytes(const std::wstring& path) {
    HANDLE f = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string bytes;
    char buffer[16384];
    DWORD got = 0;
    while (::ReadFile(f, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    ::CloseHandle(f);
    return bytes;
}

// Milliseconds from `start` until the file differs from `before`, looked at
// every millisecond or so; nothing when it has not changed within GIVE_UP_MS.
std::optional<double> MsUntilChanged(const std::wstring& path, const std::string& before, LARGE_INTEGER start) {
    for (;;) {
        const std::optional<std::string> now = Bytes(path);
        const double ms = Ms(start);
        if (now && *now != before) return ms;
        if (ms > GIVE_UP_MS) return std::nullopt;
        ::Sleep(1);
    }
}

// Input as the user gives it.
void SendMouse(DWORD flags, POINT at = {}) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    if (flags & MOUSEEVENTF_ABSOLUTE) {
        // To the centre of the pixel, on the 0..65535 scale of the screen.
        const int w = ::GetSystemMetrics(SM_CXSCREEN), h = ::GetSystemMetrics(SM_CYSCREEN);
        in.mi.dx = static_cast<LONG>((at.x * 65536LL + 32768) / w);
        in.mi.dy = static_cast<LONG>((at.y * 65536LL + 32768) / h);
    }
    ::SendInput(1, &in, sizeof in);
}

void MoveTo(POINT at) {
    SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, at);
    ::Sleep(150);
    // A second move inside the area: the window sees the pointer arrive.
    SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, {at.x + 1, at.y});
    ::Sleep(150);
}

// Where a click takes effect: the window's buttons act on the press (the
// page's own controls) or on the release (the strip's commands).
enum class On { Press, Release };

// A click; returns the moment of the input that takes effect. Nothing waits
// after it: the file is looked at from then on.
LARGE_INTEGER Click(POINT at, On on) {
    MoveTo(at);
    const LARGE_INTEGER pressed = Now();
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    if (on == On::Press) {
        SendMouse(MOUSEEVENTF_LEFTUP);
        return pressed;
    }
    ::Sleep(60);
    const LARGE_INTEGER released = Now();
    SendMouse(MOUSEEVENTF_LEFTUP);
    return released;
}

void SendKey(WORD vk, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    ::SendInput(1, &in, sizeof in);
}

// A key (with Alt when `alt`); returns the moment it went down.
LARGE_INTEGER Key(WORD vk, bool alt = false) {
    if (alt) SendKey(VK_MENU, false);
    const LARGE_INTEGER pressed = Now();
    SendKey(vk, false);
    SendKey(vk, true);
    if (alt) SendKey(VK_MENU, true);
    return pressed;
}

// Keys that set something up, each given time to arrive.
void Keys(std::initializer_list<WORD> keys) {
    for (WORD vk : keys) {
        Key(vk);
        ::Sleep(150);
    }
}

class Session {
public:
    explicit Session(std::wstring folder) : folder_(std::move(folder)) {}
    ~Session() { End(); }

    bool Start() {
        const std::wstring exe = folder_ + L"\\KDX_Lumo.exe";
        std::wstring commandLine = L"\"" + exe + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (!::CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder_.c_str(),
                              &startup, &process_))
            return false;
        main_ = bench::WaitForWindow(L"KORVIX3", 60000);
        ::Sleep(2000);  // its first paint and push
        return main_ != nullptr;
    }
    void End() {
        if (process_.hProcess == nullptr) return;
        ::TerminateProcess(process_.hProcess, 0);
        ::WaitForSingleObject(process_.hProcess, 10000);
        ::CloseHandle(process_.hProcess);
        ::CloseHandle(process_.hThread);
        process_ = {};
    }

    std::wstring Config() const { return folder_ + L"\\config.ini"; }
    std::wstring Macros() const { return folder_ + L"\\Macro.dat"; }
    int ConfigNumber(const wchar_t* section, const wchar_t* key) const {
        return static_cast<int>(::GetPrivateProfileIntW(section, key, 0, Config().c_str()));
    }
    std::wstring CurrentProfile() const { return L"Config" + std::to_wstring(ConfigNumber(L"Init", L"CurConfig")); }

    // The centre of an area of a skin layout file ("name,x,y,width,height,..."
    // in the window), on the screen.
    POINT Area(const wchar_t* layout, const wchar_t* section, int index) const {
        wchar_t text[256] = {};
        ::GetPrivateProfileStringW(section, std::to_wstring(index).c_str(), L"", text, 256,
                                   (folder_ + L"\\skins\\" + layout).c_str());
        int x = 0, y = 0, w = 0, h = 0;
        const wchar_t* fields = std::wcschr(text, L',');
        if (fields != nullptr) std::swscanf(fields + 1, L"%d,%d,%d,%d", &x, &y, &w, &h);
        POINT at{x + w / 2, y + h / 2};
        ::ClientToScreen(main_, &at);
        return at;
    }
    POINT MainArea(int index) const { return Area(L"skin_main_en.ini", L"BUTTONPOS", index); }
    POINT MacrosArea(int index) const { return Area(L"skin_advance_en.ini", L"BUTTONPOS", index); }
    POINT MacrosBox(int index) const { return Area(L"skin_advance_en.ini", L"EDIT", index); }

    void Tray(UINT command) const { ::PostMessageW(main_, WM_COMMAND, MAKEWPARAM(command, 0), 0); }
    LARGE_INTEGER TrayNow(UINT command) const {
        const LARGE_INTEGER sent = Now();
        Tray(command);
        return sent;
    }
    void ShowMain() const {
        if (::IsWindowVisible(main_) && !::IsIconic(main_)) return;
        Tray(ID_TRAY_SHOW_WINDOW);
        for (int i = 0; i < 50 && !(::IsWindowVisible(main_) && !::IsIconic(main_)); ++i) ::Sleep(100);
        // Then the window takes its tray icon down, and Wine's tray, with no
        // window manager, can keep it 2 s at that. It answers sent messages
        // meanwhile (Settle cannot tell), but not the pointer.
        ::Sleep(2500);
    }
    // The child window at a point of the screen (the macro page's boxes).
    HWND ChildAt(POINT screen) const {
        POINT client = screen;
        ::ScreenToClient(main_, &client);
        return ::ChildWindowFromPointEx(main_, client, CWP_SKIPINVISIBLE);
    }

    // Opens the rules dialog from the tray and gives it the keyboard.
    HWND OpenRules() const {
        Tray(ID_TRAY_APP_PROFILES);
        HWND dialog = bench::WaitForWindow(RULES_TITLE, 5000);
        if (dialog == nullptr) return nullptr;
        ::Sleep(300);
        ::SetForegroundWindow(dialog);
        ::Sleep(300);
        return dialog;
    }
    // Returns once the window's thread has done what it was doing (a message
    // sent to it is taken before any other): under Xvfb, with no window
    // manager, Wine holds it for up to 2 s in hiding a window, and that is
    // not the save's time.
    void Settle() const {
        DWORD_PTR result = 0;
        ::SendMessageTimeoutW(main_, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result);
    }
    static void WaitGone(const wchar_t* title) {
        for (int i = 0; i < 100 && ::FindWindowW(nullptr, title) != nullptr; ++i) ::Sleep(50);
        ::Sleep(200);
    }

private:
    std::wstring folder_;
    PROCESS_INFORMATION process_{};
    HWND main_ = nullptr;
};

struct Figure {
    std::vector<double> ms;
    int lost = 0;  // tries whose file never changed
};

// Runs `tries` tries of an action: `prepare` sets up a change for its save
// (untimed), `act` gives the input and returns its moment, `after` waits for
// what the action leaves behind.
Figure Time(const Session& s, int tries, const std::wstring& file, const std::function<void(int)>& prepare,
            const std::function<LARGE_INTEGER(int)>& act, const std::function<void()>& after = {}) {
    Figure figure;
    for (int i = 0; i < tries; ++i) {
        prepare(i);
        ::Sleep(300);
        s.Settle();
        const std::string before = Bytes(file).value_or(std::string());
        const LARGE_INTEGER start = act(i);
        if (const std::optional<double> ms = MsUntilChanged(file, before, start)) figure.ms.push_back(*ms);
        else ++figure.lost;
        if (after) after();
        ::Sleep(300);
    }
    return figure;
}

void Print(const char* action, const char* file, Figure figure) {
    if (figure.ms.empty()) {
        std::printf("%-44s %-10s %10s %10s %8.0f ms  (%d tries, none changed the file)\n", action, file, "-", "-",
                    TARGET_MS, figure.lost);
    } else {
        std::sort(figure.ms.begin(), figure.ms.end());
        const size_t n = figure.ms.size();
        const double median = n % 2 ? figure.ms[n / 2] : (figure.ms[n / 2 - 1] + figure.ms[n / 2]) / 2;
        std::printf("%-44s %-10s %7.1f ms %7.1f ms %8.0f ms  %5.2f of target%s\n", action, file, median,
                    figure.ms.back(), TARGET_MS, median / TARGET_MS,
                    figure.lost ? (" (" + std::to_string(figure.lost) + " tries never changed it)").c_str() : "");
    }
    std::fflush(stdout);
}

void SaveLatency() {
    const char* triesText = std::getenv("KDX_SAVE_TRIES");
    const int tries = std::max(1, triesText ? std::atoi(triesText) : 5);
    const char* portText = std::getenv("KDX_BENCH_MOUSE_PORT");
    const std::wstring program = bench::ProgramPath();
    if (::GetFileAttributesW(program.c_str()) == INVALID_FILE_ATTRIBUTES) {
        std::printf("save latency: %ls not found (set KDX_BENCH_PROGRAM)\n", program.c_str());
        return;
    }
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"kdx_save_bench";
    bench::RemoveFolder(folder);
    if (!bench::CopyFolder(program.substr(0, program.find_last_of(L'\\')), folder)) {
        std::printf("save latency: could not copy the program folder\n");
        return;
    }
    ::SetEnvironmentVariableA("KORVIX3_SIMULATED_MOUSE", portText ? portText : "47392");
    ::SetEnvironmentVariableW(L"KORVIX3_SIMULATED_MOUSE_LOG", nullptr);
    Session s(folder);
    if (!s.Start()) {
        std::printf("save latency: KDX_Lumo did not come up\n");
        bench::RemoveFolder(folder);
        return;
    }
    std::printf("save latency: from the user's action to the file changing, %d tries each (median, worst, target)\n",
                tries);

    // A change for a save of the main page: the wheel's other setting.
    const auto flipWheel = [&](int) {
        const int wheel = s.ConfigNumber(s.CurrentProfile().c_str(), L"WHEEL_STATUS");
        Click(s.MainArea(MAIN_WHEEL_0 + (wheel == 0 ? 1 : 0)), On::Press);
    };
    const auto clickMain = [&](int area, On on) { return [&s, area, on](int) { return Click(s.MainArea(area), on); }; };
    const std::wstring config = s.Config();

    Print("Save", "config.ini", Time(s, tries, config, flipWheel, clickMain(MAIN_SAVE, On::Press)));
    Print("Apply", "config.ini", Time(s, tries, config, flipWheel, clickMain(MAIN_APPLY, On::Release)));
    Print("Factory reset", "config.ini",
          Time(
              s, tries, config,
              [&](int i) {
                  // Something the reset puts back: a saved change.
                  flipWheel(i);
                  const std::string before = Bytes(config).value_or(std::string());
                  MsUntilChanged(config, before, Click(s.MainArea(MAIN_SAVE), On::Press));
              },
              clickMain(MAIN_RESET, On::Release)));
    Print("Discard and hide", "config.ini",
          Time(
              s, tries, config,
              [&](int) {
                  s.ShowMain();
                  // Another level than the last push's: the discard keeps it.
                  const int level = s.ConfigNumber(L"Config6", L"DPI_LEVEL");
                  Click(s.MainArea(MAIN_DPI_SELECT_1 + (level == 0 ? 1 : 0)), On::Press);
              },
              clickMain(MAIN_DISCARD, On::Release)));
    s.ShowMain();

    const auto none = [](int) {};
    Print("Tray: Automatic Profiles", "config.ini",
          Time(s, tries, config, none, [&](int) { return s.TrayNow(ID_TRAY_AUTO_PROFILES); }));
    Print("Tray: On-Screen Display", "config.ini",
          Time(s, tries, config, none, [&](int) { return s.TrayNow(ID_TRAY_OSD); }));

    // The rules dialog: its default moved one way or the other, then OK.
    HWND dialog = nullptr;
    const auto openRules = [&](int i) {
        dialog = s.OpenRules();
        Key('U', true);
        ::Sleep(150);
        Keys({static_cast<WORD>(i % 2 ? VK_UP : VK_DOWN)});
    };
    const auto rulesGone = [] { Session::WaitGone(RULES_TITLE); };
    Print("Rules dialog: OK by Enter", "config.ini",
          Time(s, tries, config, openRules, [](int) { return Key(VK_RETURN); }, rulesGone));
    Print("Rules dialog: OK by a click", "config.ini",
          Time(
              s, tries, config, openRules,
              [&](int) {
                  RECT ok{};
                  ::GetWindowRect(::GetDlgItem(dialog, IDOK), &ok);
                  return Click({(ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2}, On::Release);
              },
              rulesGone));

    // The macro page: the repeat count of the macro shown, and the
    // recorder's delay choice.
    Click(s.MainArea(MAIN_TAB_MACROS), On::Press);
    ::Sleep(500);
    const POINT countBox = s.MacrosBox(MACROS_COUNT_BOX);
    if (HWND box = s.ChildAt(countBox); box != nullptr && !::IsWindowEnabled(box)) {
        Click(s.MacrosArea(MACROS_REPEAT), On::Press);  // counted repeats: the box takes a count
        ::Sleep(300);
    }
    Print("Repeat count (Set)", "Macro.dat",
          Time(
              s, tries, s.Macros(),
              [&](int i) {
                  Click(countBox, On::Press);
                  Keys({VK_END, VK_BACK, VK_BACK, VK_BACK, VK_BACK, VK_BACK, '3', static_cast<WORD>('7' + i % 2)});
              },
              [&](int) { return Click(s.MacrosArea(MACROS_SET_COUNT), On::Press); }));
    Print("Recording delays (Recorded / None)", "config.ini",
          Time(s, tries, config, none, [&](int) {
              const int mode = s.ConfigNumber(L"MacroRecording", L"Delays");
              return Click(s.MacrosArea(mode == 0 ? MACROS_DELAYS_NONE : MACROS_DELAYS_RECORDED), On::Press);
          }));
    std::printf("%-44s (loads only: what it brings is saved by Save or Apply)\n", "Import");
    std::fflush(stdout);

    s.End();
    bench::RemoveFolder(folder);
}

const bench::Registrar kRegistrar("save latency", SaveLatency);

}  // namespace
}  // namespace kdx
