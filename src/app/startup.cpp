#include "app/startup.h"

#include "base/program.h"
#include "config/config_store.h"
#include "device/discovery.h"
#include "device/listener.h"
#include "device/push.h"
#include "macro/macro_store.h"
#include "ui/skin/skin_reader.h"

namespace kdx {

bool RunStartup(Program& p, MainWindowSteps& window) {
    // The worker threads start before anything is read or the device is
    // open; they cope with that. The saver first: every save of the others
    // goes to it.
    p.saves.StartSaver(*p.ports.threads);
    p.ports.threads->Start([&p] { ListenerThread(p); }, ThreadPriority::Highest);
    if (p.config.activation.blinkThreadRunning.exchange(1) == 0) StartPromptBlinkThread(p);

    window.AddAboutCommand();
    window.SetBigIcon();
    window.SetTitle(PRODUCT_NAME);

    p.paths.skinsDir = p.paths.appDir + L"\\skins";
    if (!LoadSkinTables(p)) {
        RunCloseSequence(p, window);
        return false;
    }
    p.paths.configPath = p.paths.appDir + L"\\config.ini";
    // A config.ini that cannot be read (another program holds it) is not
    // taken for one of zeros: nothing of it is pushed or saved.
    const bool profileLoaded = LoadStartupProfile(p);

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

    p.device.devicePresent = DiscoverDevice(p);
    if (!p.device.devicePresent) {
        p.ports.ui->MessageBox(TEXT_PLUG_IN);
        RunCloseSequence(p, window);
        return false;
    }
    p.ports.clock->Sleep(5);
    if (profileLoaded) ApplyConfiguration(p);
    return true;
}

void RunCloseSequence(Program& p, MainWindowSteps& window) {
    // No Alt press left behind by a macro that was cut off may stay down.
    for (int i = 0; i < ALT_RELEASES_AT_CLOSE; ++i) p.ports.input->Key(VK_ALT, 0, InputPort::KEY_UP);
    window.RemoveTrayIcon();
    if (IsValidHandle(p.device.writeHandle.load())) SendReleaseReport(p);
    window.DestroyWindow();
    // The process ends next: the saves sealed so far reach the disk first.
    p.saves.Flush(SAVE_FLUSH_AT_CLOSE_MS);
}

}  // namespace kdx
