#include "device/push.h"

#include <optional>
#include <string>

#include "base/program.h"
#include "base/save_failure.h"
#include "config/config_store.h"
#include "device/hid_port.h"
#include "device/host_actions.h"
#include "device/listener.h"

namespace kdx {

bool ButtonReport(int button, int32_t code, ReportHead& head) {
    if (button < 1 || button > BUTTON_COUNT) return false;
    const FunctionInfo info = FunctionInfoOf(code == FN_COLOR_PICK ? FN_COLOR_PICK_REPLACEMENT : code);
    if (!info.sendsReport) return false;
    head = {REPORT_ID, CMD_BUTTON_FUNCTION, physicalButtonId[button - 1], info.deviceFunction};
    return true;
}

ReportHead WheelReport(int32_t wheelStatus) {
    return {REPORT_ID, CMD_WHEEL, static_cast<uint8_t>(wheelStatus), 0};
}

ReportHead DpiLightReport(int32_t level, uint8_t dpiCode, uint8_t led) {
    return {REPORT_ID, CMD_DPI_LIGHT, static_cast<uint8_t>(level), static_cast<uint8_t>((dpiCode + 8) * 16 + led)};
}

ReportHead ReleaseReport() { return {REPORT_ID, CMD_RELEASE, 0, 0}; }

uint8_t AppliedDpiCodeAt(const uint8_t (&appliedDpiSet)[4], int32_t level) {
    const int i = SafeIndex(level, DPI_LEVEL_COUNT);
    return i < 0 ? 0 : appliedDpiSet[i];
}

std::vector<ReportHead> PushReports(const ProfileSettings& settings) {
    std::vector<ReportHead> reports;
    ReportHead head{};
    for (int b = 1; b <= BUTTON_COUNT; ++b)
        if (ButtonReport(b, settings.keyFunction[b - 1], head)) reports.push_back(head);
    reports.push_back(WheelReport(settings.wheelStatus));
    reports.push_back(DpiLightReport(settings.dpiLevel, AppliedDpiCodeAt(settings.dpiSet, settings.dpiLevel),
                                     settings.ledStatus));
    return reports;
}

bool SendFeatureReport(Program& program, const ReportHead& head) {
    std::lock_guard<std::recursive_mutex> guard(program.lock);
    DeviceLink& device = program.device;
    const size_t length = device.writeCaps.featureReportByteLength;
    // The buffer always holds the four bytes we set, whatever the collection
    // claims; bytes past them stay zero.
    device.reportBuffer.assign(length < head.size() ? head.size() : length, 0);
    for (size_t i = 0; i < head.size(); ++i) device.reportBuffer[i] = head[i];
    const HidHandle handle = device.writeHandle;
    return IsValidHandle(handle) && program.ports.hid &&
           program.ports.hid->SetFeature(handle, device.reportBuffer.data(), length);
}

bool SendDpiReport(Program& program) {
    std::lock_guard<std::recursive_mutex> guard(program.lock);
    const ConfigModel& config = program.config;
    const ReportHead head = DpiLightReport(config.settings.dpiLevel,
                                           AppliedDpiCodeAt(config.appliedDpiSet, config.settings.dpiLevel),
                                           config.appliedLed);
    // The level the mouse was last told is the one it must get back.
    for (ReportHead& sent : program.device.lastPush)
        if (sent[1] == CMD_DPI_LIGHT) sent = head;
    return SendFeatureReport(program, head);
}

void SendReleaseReport(Program& program) { SendFeatureReport(program, ReleaseReport()); }

namespace {

// Code 19 is withdrawn: each such button becomes 12 and the user is told once
// per button, in button order. The rewrite happens under the lock; the boxes
// are handed to the window's thread after it is released: on that thread
// they are shown before any report goes out, and a push on the listener's
// thread (the next-profile button) never waits for the user.
void WithdrawColorPick(Program& program) {
    int withdrawn = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        for (int32_t& code : program.config.settings.keyFunction) {
            if (code == FN_COLOR_PICK) {
                code = FN_COLOR_PICK_REPLACEMENT;
                ++withdrawn;
            }
        }
    }
    if (program.ports.ui)
        for (int i = 0; i < withdrawn; ++i)
            program.ports.ui->PostMessageBox(program.language.Text(TextId::ColorPickWithdrawn));
}

void ArmActivation(Program& program, int button) {
    DriverActivation& activation = program.config.activation;
    activation.driverActive = 0;
    activation.promptBlinkOn = 1;
    activation.activationButton = button;
    if (activation.blinkThreadStarted.exchange(1) != 0) return;
    // A blink thread still in its loop goes on blinking, now that the driver
    // waits again; a second one would toggle the same flag.
    if (activation.blinkThreadRunning.exchange(1) != 0) return;
    if (!StartPromptBlink(program)) activation.blinkThreadStarted = 0;
}

// A report the bus refused through a valid write handle (without one there
// is no mouse, and its arrival heals that).
bool Refused(Program& program, bool sent, HidHandle handle) {
    return !sent && IsValidHandle(handle) && program.ports.hid;
}

}  // namespace

void ApplyConfiguration(Program& program) {
    // Every profile change that reaches the mouse comes through here (a
    // pick and apply, the next-profile button, a rule for the application in
    // front): a macro of the profile that is left stops.
    const int32_t profile = program.config.currentProfile;
    if (program.hostActions.pushedProfile.exchange(profile) != profile)
        InterruptHostActions(program, InterruptReason::ProfileChanged);
    WithdrawColorPick(program);

    // The push's writes to config.ini are one transaction, built with the
    // reports and written after the lock is released.
    std::optional<ProfileTransaction> save;
    if (program.ports.files) save.emplace(*program.ports.files, program.paths.configPath);
    bool refused = false;
    {
        // One step for the whole push: no other report and no model update
        // lands between its ten reports, which are built from one state.
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        ConfigModel& config = program.config;
        ProfileSettings& settings = config.settings;

        config.activation.driverActive = 1;
        const HidHandle writeHandle = program.device.writeHandle;
        auto send = [&](const ReportHead& head) {
            if (Refused(program, SendFeatureReport(program, head), writeHandle)) refused = true;
        };
        std::vector<ReportHead> pushed;
        int32_t activationButton = 0;
        if (save) {
            save->Set(L"Init", L"CurConfig", std::to_wstring(config.currentProfile.load()));
            AddProfile(*save, settings, PROFILE_OF_LAST_PUSH);
        }

        for (int b = 1; b <= BUTTON_COUNT; ++b) {
            int32_t& code = settings.keyFunction[b - 1];
            // Set again while a box was open; the user has already been told.
            if (code == FN_COLOR_PICK) code = FN_COLOR_PICK_REPLACEMENT;
            const FunctionInfo info = FunctionInfoOf(code);
            config.dpiAction[b - 1] = info.dpiAction;
            ReportHead head{};
            if (ButtonReport(b, code, head)) {
                send(head);
                pushed.push_back(head);
            }
            if (info.hostSide && config.activation.driverActive == 1) {
                ArmActivation(program, b);
                activationButton = b;
            }
        }

        pushed.push_back(WheelReport(settings.wheelStatus));
        send(pushed.back());
        for (int l = 0; l < DPI_LEVEL_COUNT; ++l) config.appliedDpiSet[l] = settings.dpiSet[l];
        config.appliedLed = settings.ledStatus;
        if (Refused(program, SendDpiReport(program), writeHandle)) refused = true;
        pushed.push_back(DpiLightReport(settings.dpiLevel, AppliedDpiCodeAt(config.appliedDpiSet, settings.dpiLevel),
                                        config.appliedLed));
        // Also when the mouse is not there: this is what it gets when it comes.
        program.device.lastPush = std::move(pushed);
        program.device.lastPushActivationButton = activationButton;

        // InvalidateRect only queues the paint, so asking under the lock is safe.
        if (program.ports.ui) program.ports.ui->RequestRepaint();
        if (save) {
            AddProfile(*save, settings, config.currentProfile);
            save->Seal();
        }
    }
    if (save) SubmitSave(program, std::move(*save));
    // The window's presence opens a new link and tells the mouse again.
    if (refused && program.hooks.linkBroken) program.hooks.linkBroken();
}

bool PushProfile(Program& program, int profile) {
    // Read before the lock: the lock is never held while a disk is waited for.
    if (!SelectProfile(program, profile)) return false;
    ApplyConfiguration(program);
    if (program.ports.ui) program.ports.ui->RequestRepaint();
    return true;
}

bool ResendLastPush(Program& program) {
    std::lock_guard<std::recursive_mutex> guard(program.lock);
    const DeviceLink& device = program.device;
    if (device.lastPush.empty()) return true;  // nothing was ever pushed: nothing to restore
    // Every report, also after one was refused: the mouse keeps what it took.
    bool reached = true;
    for (const ReportHead& head : device.lastPush) reached = SendFeatureReport(program, head) && reached;
    // The mouse asks for the activation click again after such a push.
    if (device.lastPushActivationButton > 0) {
        program.config.activation.driverActive = 1;
        ArmActivation(program, device.lastPushActivationButton);
    }
    if (program.ports.ui) program.ports.ui->RequestRepaint();
    return reached;
}

}  // namespace kdx
