#include "device/listener.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/program.h"
#include "config/config_store.h"
#include "config/profile_transaction.h"
#include "device/hid_port.h"
#include "device/discovery.h"
#include "device/input_target.h"
#include "device/macro_player.h"
#include "device/push.h"

namespace kdx {

namespace {

constexpr uint8_t VK_CONTROL = 0x11;
constexpr uint8_t VK_MENU = 0x12;
constexpr uint8_t VK_F4 = 0x73;
constexpr uint8_t VK_VOLUME_MUTE = 0xAD;
constexpr int SHOW_NORMAL = 5;
const std::wstring MY_COMPUTER_FOLDER = L"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}";

uint8_t MappedScan(InputPort& input, uint8_t vk) { return static_cast<uint8_t>(input.MapVirtualKey(vk)); }

void KeyCombination(Program& program, uint8_t modifier, uint8_t key, uint32_t holdMs) {
    InputPort& input = program.shortcutInput;
    const uint8_t scan = MappedScan(input, key);
    input.Key(modifier, 0, 0);
    input.Key(key, scan, 0);
    if (holdMs) {
        // The same wait as a macro's pauses: a plain Sleep may end a whole
        // timer period late while the window sits in the tray.
        ClockPort& clock = *program.ports.clock;
        clock.BeginPreciseTiming();
        clock.SleepPrecise(holdMs);
        clock.EndPreciseTiming();
    }
    input.Key(key, scan, InputPort::KEY_UP);
    input.Key(modifier, 0, InputPort::KEY_UP);
}

void StepDpi(Program& program, int32_t action) {
    int dpiCode;
    ProfileTransaction save(*program.ports.files, program.paths.configPath);
    {
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        ProfileSettings& settings = program.config.settings;
        settings.dpiLevel = NextDpiLevel(settings.dpiLevel, settings.dpiSetEnabled, action);
        SendDpiReport(program);
        dpiCode = AppliedDpiCodeAt(program.config.appliedDpiSet, settings.dpiLevel);
        if (program.ports.ui) program.ports.ui->RequestRepaint();
        // The level and the profile it belongs to as they are now, sealed
        // here so that a newer press or a switch from another thread is
        // never overwritten by this one. The saver thread writes it: the
        // next press never waits for the disk.
        AddDpiLevel(save, program.config, program.config.currentProfile);
        save.Seal();
    }
    if (program.hooks.dpiChangedByMouse) program.hooks.dpiChangedByMouse(dpiCode);
    SubmitSave(program, std::move(save));
}

void NextProfile(Program& program) {
    const int32_t current = program.config.currentProfile;
    const int32_t next = current >= 1 && current < PROFILE_COUNT ? current + 1 : 1;
    if (!PushProfile(program, next)) return;
    if (program.hooks.profileChangedByMouse) program.hooks.profileChangedByMouse(next);
}

void StartProgram(Program& program, const wchar_t* exe) {
    LauncherPort& launcher = *program.ports.launcher;
    // By full path and quoted: a bare name would be looked up along the search
    // path, where a planted program of the same name could be found first.
    launcher.StartProgram(L"\"" + launcher.SystemFolder() + L"\\" + exe + L"\"", SHOW_NORMAL);
}

}  // namespace

int32_t NextDpiLevel(int32_t level, const uint8_t (&enabled)[4], int32_t action) {
    auto isEnabled = [&enabled](int32_t l) { return l >= 0 && l < DPI_LEVEL_COUNT && enabled[l] == 1; };
    if (action == DPI_ACTION_DOWN) {
        // Clamped first: level - 1 and level + 1 must not overflow at the ends of the range.
        for (int32_t l = std::clamp<int32_t>(level, 0, DPI_LEVEL_COUNT) - 1; l >= 0; --l)
            if (isEnabled(l)) return l;
        return level;
    }
    if (action == DPI_ACTION_UP) {
        for (int32_t l = std::clamp<int32_t>(level, -1, DPI_LEVEL_COUNT - 1) + 1; l < DPI_LEVEL_COUNT; ++l)
            if (isEnabled(l)) return l;
        return level;
    }
    const bool inRange = level >= 0 && level < DPI_LEVEL_COUNT;
    const int32_t start = inRange ? level + 1 : 0;
    for (int32_t i = 0; i < DPI_LEVEL_COUNT; ++i) {
        const int32_t l = (start + i) % DPI_LEVEL_COUNT;
        if (isEnabled(l)) return l;
    }
    return level;
}

void PerformButtonFunction(Program& program, int button) {
    if (button < 1 || button > BUTTON_COUNT) return;
    int32_t dpiAction, code, macroCount;
    {
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        dpiAction = program.config.dpiAction[button - 1];
        code = program.config.settings.keyFunction[button - 1];
        macroCount = program.macros.macroCount;
    }
    if (dpiAction != DPI_ACTION_NONE) {
        StepDpi(program, dpiAction);
        return;
    }
    // Compared before subtracting: code - FN_MACRO_BASE overflows for codes near INT32_MIN.
    if (code >= FN_MACRO_BASE && code - FN_MACRO_BASE < macroCount) {
        // On the player's thread: the listener goes on reading meanwhile.
        PressMacroButton(program, code - FN_MACRO_BASE);
        return;
    }
    InputPort& input = program.shortcutInput;
    if (code == FN_MUTE || (code >= FN_COPY && code <= FN_CLOSE_WINDOW)) NoteInputTarget(program);
    switch (code) {
    case FN_MUTE:
        // Released as well: a key that is only pressed stays down as far as
        // the system is concerned.
        input.Key(VK_VOLUME_MUTE, 0, 0);
        input.Key(VK_VOLUME_MUTE, 0, InputPort::KEY_UP);
        break;
    case FN_COPY: KeyCombination(program, VK_CONTROL, 'C', KEY_COMBINATION_HOLD_MS); break;
    case FN_PASTE: KeyCombination(program, VK_CONTROL, 'V', KEY_COMBINATION_HOLD_MS); break;
    case FN_SELECT_ALL: KeyCombination(program, VK_CONTROL, 'A', KEY_COMBINATION_HOLD_MS); break;
    case FN_UNDO: KeyCombination(program, VK_CONTROL, 'Z', KEY_COMBINATION_HOLD_MS); break;
    case FN_CLOSE_WINDOW: KeyCombination(program, VK_MENU, VK_F4, 0); break;
    case FN_MY_COMPUTER: program.ports.launcher->OpenShellFolder(MY_COMPUTER_FOLDER); break;
    case FN_LOCK: program.ports.launcher->LockWorkstation(); break;
    case FN_CALCULATOR: StartProgram(program, L"calc.exe"); break;
    case FN_COMMAND_PROMPT: StartProgram(program, L"cmd.exe"); break;
    case FN_NEXT_PROFILE: NextProfile(program); break;
    default: break;
    }
}

bool ListenerStep(Program& program) {
    DeviceLink& device = program.device;
    HidHandle handle;
    size_t length;
    {
        // Noted in the same step as it is taken: a link closed from now on
        // leaves this handle to the listener and cancels the read.
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        handle = device.readHandle;
        length = device.readCaps.inputReportByteLength;
        device.readInProgress = IsValidHandle(handle) && program.ports.hid ? handle : HID_HANDLE_NONE;
    }
    device.listenerLastRead = handle;
    if (!IsValidHandle(handle) || !program.ports.hid) return false;
    // At least the two bytes that are examined, zero when the report is shorter.
    std::vector<uint8_t> report(length < 2 ? 2 : length, 0);
    size_t got = 0;
    const bool read = program.ports.hid->Read(handle, report.data(), length, got);
    {
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        device.readInProgress = HID_HANDLE_NONE;
    }
    // The link closed while this read waited: its handle goes now.
    CloseRetiredReadHandles(program);
    if (!read) return false;
    // Only what the input collection can send is acted on: a whole report
    // (the two bytes that are looked at at least) with its report id.
    if (got < 2 || got > length || report[0] != INPUT_REPORT_ID) return true;

    DriverActivation& activation = program.config.activation;
    if (activation.driverActive == 1) {
        for (int b = 1; b <= BUTTON_COUNT; ++b)
            if (report[1] == 0xF0 + physicalButtonId[b - 1]) PerformButtonFunction(program, b);
    } else if (report[1] == 0) {
        activation.driverActive = 1;
        activation.blinkThreadStarted = 0;
        activation.promptBlinkOn = 0;
        if (program.ports.ui) program.ports.ui->RequestRepaint();
    }
    return true;
}

uint32_t ListenerRetryPause(uint32_t failures) {
    uint32_t pause = LISTENER_PAUSE_MS;
    for (uint32_t i = 0; i < failures && pause < LISTENER_PAUSE_LIMIT_MS; ++i) pause *= 2;
    return pause < LISTENER_PAUSE_LIMIT_MS ? pause : LISTENER_PAUSE_LIMIT_MS;
}

void ListenerIdle(Program& program, uint32_t& failures) {
    DeviceLink& device = program.device;
    CloseRetiredReadHandles(program);
    HidHandle current;
    {
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        current = device.readHandle.load();
    }
    if (!IsValidHandle(current)) {
        // No mouse (or not a whole one): nothing to poll. Discovery wakes
        // this when it has opened a read handle.
        std::unique_lock<std::mutex> sleep(device.listenerMutex);
        device.readHandleOpened.wait(
            sleep, [&device] { return IsValidHandle(device.readHandle.load()) || device.stopListener.load(); });
        failures = 0;
        return;
    }
    if (current != device.listenerLastRead) {
        // The read that failed was of a link closed since: read the new one.
        failures = 0;
        return;
    }
    // The same handle failing again and again: its link is given up, and the
    // window opens a new one (a removal may have gone unheard).
    if (failures + 1 == LISTENER_FAILURES_BEFORE_REOPEN && program.hooks.linkBroken) program.hooks.linkBroken();
    program.ports.clock->Sleep(ListenerRetryPause(failures));
    if (failures < 32) ++failures;
}

void ListenerThread(Program& program) {
    uint32_t failures = 0;
    while (!program.device.stopListener.load()) {
        if (ListenerStep(program)) {
            failures = 0;
            continue;
        }
        if (program.device.stopListener.load()) break;
        ListenerIdle(program, failures);
    }
}

void StopListener(Program& program) {
    DeviceLink& device = program.device;
    {
        std::lock_guard<std::mutex> wake(device.listenerMutex);
        device.stopListener = true;
    }
    device.readHandleOpened.notify_all();
}

uint32_t PromptBlinkStep(Program& program, int& round) {
    constexpr int ROUND_STEPS = 6;
    DriverActivation& activation = program.config.activation;
    const bool hidden = program.page.windowHidden != 0;
    const bool mainPageShown = program.page.page == PAGE_MAIN && !hidden;
    // A hidden window is not blinked at: the blink ends within a step.
    if (round > 0 ? !hidden : mainPageShown && activation.driverActive != 1) {
        activation.promptBlinkOn ^= 1;
        if (program.ports.ui) program.ports.ui->RequestRepaint();
        round = (round + 1) % ROUND_STEPS;
        return BLINK_STEP_MS;
    }
    round = 0;
    activation.promptBlinkOn = 1;
    activation.blinkThreadRunning = 0;
    // A start asked for while the blink was on its way out found the flag
    // still set and started none: take the blink back then.
    if (activation.driverActive == 1 || !mainPageShown || activation.blinkThreadRunning.exchange(1) != 0) return 0;
    return PromptBlinkStep(program, round);
}

int PromptBlinkThread(Program& program) {
    int round = 0;
    while (const uint32_t pause = PromptBlinkStep(program, round)) program.ports.clock->Sleep(pause);
    return 0;
}

bool StartPromptBlink(Program& program) {
    auto round = std::make_shared<int>(0);
    bool started = program.ports.ui &&
                   program.ports.ui->RunSteps([&program, round] { return PromptBlinkStep(program, *round); });
    if (!started)
        started = program.ports.threads &&
                  program.ports.threads->Start([&program] { PromptBlinkThread(program); }, ThreadPriority::Normal);
    // A blink that never ran would otherwise keep every later start away.
    if (!started) program.config.activation.blinkThreadRunning = 0;
    return started;
}

}  // namespace kdx
