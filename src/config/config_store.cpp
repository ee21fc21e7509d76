#include "config/config_store.h"

#include <mutex>

#include "base/program.h"
#include "config/decimal.h"
#include "base/save_failure.h"

namespace kdx {

namespace {

constexpr size_t NARROW_VALUE_CHARS = 4;  // button codes, levels, wheel, lighting, CurConfig
constexpr size_t DPI_VALUE_CHARS = 9;     // DPI codes and their enable flags

const wchar_t* const PROFILE_FILTER = L"All Files(*.ini)|*.ini||";
constexpr int EXCHANGE_PROFILE = 7;  // the one section of an exported profile file

std::wstring KeyName(int button) { return L"K" + std::to_wstring(button); }
std::wstring DpiSetKey(int level) { return L"DPI_SET" + std::to_wstring(level + 1); }
std::wstring DpiEnableKey(int level) { return L"DPI_SET_EN" + std::to_wstring(level + 1); }

}  // namespace

std::vector<ProfileEntry> ProfileEntries(const ProfileSettings& s) {
    std::vector<ProfileEntry> entries;
    entries.reserve(BUTTON_COUNT + 3 + 2 * DPI_LEVEL_COUNT);
    for (int b = 0; b < BUTTON_COUNT; ++b) entries.push_back({KeyName(b + 1), s.keyFunction[b]});
    entries.push_back({L"DPI_LEVEL", s.dpiLevel});
    entries.push_back({L"WHEEL_STATUS", s.wheelStatus});
    for (int l = 0; l < DPI_LEVEL_COUNT; ++l) {
        entries.push_back({DpiSetKey(l), s.dpiSet[l]});
        entries.push_back({DpiEnableKey(l), s.dpiSetEnabled[l] != 0 ? 1 : 0});
    }
    entries.push_back({L"LED_STATUS", s.ledStatus});
    return entries;
}

void LoadProfile(Program& program, const std::wstring& file, int number, bool fromReset) {
    ProfileFilePort& files = *program.ports.files;
    const std::wstring section = (fromReset ? L"CfgReset" : L"Config") + std::to_wstring(number);
    const auto narrow = [&](const std::wstring& key) { return ReadIniNumber(files, file, section, key, NARROW_VALUE_CHARS); };
    const auto wide = [&](const std::wstring& key) { return ReadIniNumber(files, file, section, key, DPI_VALUE_CHARS); };

    // Read everything first so that no report is ever built from a half-loaded profile.
    ProfileSettings s;
    for (int b = 0; b < BUTTON_COUNT; ++b) s.keyFunction[b] = narrow(KeyName(b + 1));
    s.wheelStatus = narrow(L"WHEEL_STATUS");
    s.dpiLevel = narrow(L"DPI_LEVEL");
    for (int l = 0; l < DPI_LEVEL_COUNT; ++l) {
        s.dpiSet[l] = static_cast<uint8_t>(wide(DpiSetKey(l)));
        s.dpiSetEnabled[l] = wide(DpiEnableKey(l)) != 0 ? 1 : 0;
    }
    s.ledStatus = static_cast<uint8_t>(narrow(L"LED_STATUS"));

    std::lock_guard<std::recursive_mutex> guard(program.lock);
    ConfigModel& model = program.config;
    model.settings = s;
    for (int l = 0; l < DPI_LEVEL_COUNT; ++l) {
        model.appliedDpiSet[l] = s.dpiSet[l];
        model.dpiSliderArea[l] = SliderAreaOf(l, s.dpiSet[l]);
    }
}

bool SaveProfile(Program& program, const std::wstring& file, int number) {
    ProfileSettings s;
    {
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        s = program.config.settings;
    }
    const std::wstring section = L"Config" + std::to_wstring(number);
    for (const ProfileEntry& e : ProfileEntries(s)) {
        // Once the system refuses, the rest would be refused too.
        if (!program.ports.files->Write(file, section, e.key, std::to_wstring(e.value))) return false;
    }
    return true;
}

bool SaveDpiLevel(Program& program, const std::wstring& file, int number) {
    int32_t level = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        level = program.config.settings.dpiLevel;
    }
    return program.ports.files->Write(file, L"Config" + std::to_wstring(number), L"DPI_LEVEL", std::to_wstring(level));
}

void ImportProfile(Program& program) {
    FileDialogRequest request;
    request.filter = PROFILE_FILTER;
    request.initialFolder = program.paths.appDir;
    const std::optional<std::wstring> chosen = program.ports.ui->AskOpenFile(request);
    if (!chosen) return;
    LoadProfile(program, *chosen, EXCHANGE_PROFILE, false);
    program.ports.ui->RequestRepaint();
}

void ExportProfile(Program& program) {
    FileDialogRequest request;
    request.filter = PROFILE_FILTER;
    request.defaultExtension = L"ini";
    request.initialFolder = program.paths.appDir;
    request.confirmOverwrite = true;
    const std::optional<std::wstring> chosen = program.ports.ui->AskSaveFile(request);
    if (!chosen) return;
    const bool saved = SaveProfile(program, *chosen, EXCHANGE_PROFILE);
    program.ports.ui->RequestRepaint();
    if (!saved) NotifySaveFailed(program);
}

int ReadCurrentProfileNumber(Program& program, const std::wstring& file) {
    return ReadIniNumber(*program.ports.files, file, L"Init", L"CurConfig", NARROW_VALUE_CHARS);
}

}  // namespace kdx
