#include "app/startup.h"

#include "app/share/commit_together.h"
#include "app/language_choice.h"
#include "base/program.h"
#include "config/config_store.h"
#include "device/discovery.h"
#include "device/host_actions.h"
#include "device/listener.h"
#include "device/push.h"
#include "macro/macro_store.h"
#include "ui/skin/skin_reader.h"

namespace kdx {

namespace {

// The arguments after the program name, split as the C runtime splits them
// for the common cases: blanks separate, double quotes group.
std::vector<std::wstring> Arguments(const std::wstring& commandLine) {
    std::vector<std::wstring> words;
    size_t i = 0;
    const size_t n = commandLine.size();
    auto blank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
    // The program name: quoted, or up to the first blank (no escapes in it).
    while (i < n && blank(commandLine[i])) ++i;
    if (i < n && commandLine[i] == L'"') {
        const size_t close = commandLine.find(L'"', i + 1);
        i = close == std::wstring::npos ? n : close + 1;
    }
    while (i < n && !blank(commandLine[i])) ++i;
    for (;;) {
        while (i < n && blank(commandLine[i])) ++i;
        if (i >= n) break;
        std::wstring word;
        bool quoted = false;
        for (; i < n && (quoted || !blank(commandLine[i])); ++i) {
            if (commandLine[i] == L'"') quoted = !quoted;
            else word.push_back(commandLine[i]);
        }
        words.push_back(word);
    }
    return words;
}

bool IsSwitch(const std::wstring& word, const wchar_t* name) {
    if (word.size() < 2 || (word[0] != L'/' && word[0] != L'-')) return false;
    size_t k = 1;
    for (; name[k - 1] != L'\0'; ++k) {
        if (k >= word.size()) return false;
        wchar_t c = word[k];
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
        if (c != name[k - 1]) return false;
    }
    return k == word.size();
}

}  // namespace

StartOptions ParseCommandLine(const std::wstring& commandLine) {
    StartOptions options;
    for (const std::wstring& word : Arguments(commandLine)) {
        if (IsSwitch(word, L"tray"))
            options.tray = true;
        else if (options.file.empty() && !word.empty() && word[0] != L'/' && word[0] != L'-')
            options.file = word;
    }
    return options;
}

bool RunStartup(Program& p, MainWindowSteps& window) {
    bool push = false;
    if (!RunStartupToWindow(p, window, &push)) return false;
    FinishStartup(p, window, push);
    return true;
}

bool RunStartupToWindow(Program& p, MainWindowSteps& window, bool* push) {
    // The worker threads start before anything is read or the device is
    // open; they cope with that. The saver first: every save of the others
    // goes to it.
    p.saves.StartSaver(*p.ports.threads);
    p.ports.threads->Start([&p] { ListenerThread(p); }, ThreadPriority::Highest);
    if (p.config.activation.blinkThreadRunning.exchange(1) == 0) StartPromptBlink(p);

    window.AddAboutCommand();
    window.SetTitle(PRODUCT_NAME);

    p.paths.skinsDir = p.paths.appDir + L"\\skins";
    p.paths.configPath = p.paths.appDir + L"\\config.ini";
    // An import or restore that a crash cut short is completed before
    // anything is read.
    FinishPendingChange(p);
    // Before anything is shown: the skin's texts, a message about a missing
    // skin file and the window's font are in the user's language.
    LoadStartupLanguage(p);
    if (!LoadSkinTables(p)) {
        RunCloseSequence(p, window);
        return false;
    }
    // A config.ini that cannot be read (another program holds it) is not
    // taken for one of zeros: nothing of it is pushed or saved.
    *push = LoadStartupProfile(p);

    window.ShapeWindow();

    p.paths.macroPath = p.paths.appDir + L"\\Macro.dat";
    LoadMacros(p, p.paths.macroPath);
    p.menu.functionMenuOpen = 0;
    window.LoadContextMenu();
    {
        std::lock_guard<std::recursive_mutex> lock(p.lock);
        const int current = p.macros.currentMacro;
        const int events = current >= 0 && current < MAX_MACROS ? p.macros.macros[current].eventCount : 0;
        p.editing.currentEventLine = events > 0 ? 2 * events - 2 : 0;
    }
    window.LoadTrayMenu();
    return true;
}

void FinishStartup(Program& p, MainWindowSteps& window, bool push) {
    // Handing the window its icons costs a round of conversions for each of
    // them; nobody sees them before the window is up.
    window.SetBigIcon();
    // A mouse that is not there yet (a KVM switch, a dock, a receiver
    // plugged later) is no reason to stop: the push still happens for the
    // model and the files, and what it would have sent goes out when the
    // mouse arrives.
    p.device.devicePresent = DiscoverDevice(p);
    p.ports.clock->Sleep(5);
    if (push) ApplyConfiguration(p);
}

void RunCloseSequence(Program& p, MainWindowSteps& window) {
    // What a shortcut or macro under way holds is let go, and nothing is
    // pressed after this.
    InterruptHostActions(p, InterruptReason::Exiting);
    // No Alt press left behind by a macro that was cut off may stay down.
    for (int i = 0; i < ALT_RELEASES_AT_CLOSE; ++i) p.ports.input->Key(VK_ALT, 0, InputPort::KEY_UP);
    window.RemoveTrayIcon();
    if (IsValidHandle(p.device.writeHandle.load())) SendReleaseReport(p);
    // Every handle of the mouse closed before the process goes: the listener
    // lets go of its read handle as soon as its read is cancelled.
    CloseDeviceAndWait(p);
    window.DestroyWindow();
    // The process ends next: the saves sealed so far reach the disk first.
    p.saves.Flush(SAVE_FLUSH_AT_CLOSE_MS);
}

}  // namespace kdx
