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

bool NoteSave(Program& program, ProfileTransaction& save) {
    const bool saved = save.Commit();
    if (saved) NoteSaveSucceeded(program);
    return saved;
}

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

void AddProfile(ProfileTransaction& save, const ProfileSettings& settings, int number) {
    const std::wstring section = L"Config" + std::to_wstring(number);
    for (const ProfileEntry& e : ProfileEntries(settings)) save.Set(section, e.key, std::to_wstring(e.value));
}

void LoadProfile(Program& program, const std::wstring& file, int number, bool fromReset) {
    const std::wstring section = (fromReset ? L"CfgReset" : L"Config") + std::to_wstring(number);

    // One reading of the file for the whole profile, in the order of the keys
    // of a profile section, each with its width.
    ProfileSettings s;
    const std::vector<ProfileEntry> keys = ProfileEntries(s);
    std::vector<ProfileRead> reads;
    reads.reserve(keys.size());
    for (const ProfileEntry& e : keys) {
        const bool dpi = e.key.compare(0, 7, L"DPI_SET") == 0;
        reads.push_back({section, e.key, (dpi ? DPI_VALUE_CHARS : NARROW_VALUE_CHARS) + 1});
    }
    const std::vector<std::wstring> values = program.ports.files->ReadMany(file, reads);
    size_t i = 0;
    const auto next = [&] { return ReadDecimalPrefix(values[i++]); };

    // Read everything first so that no report is ever built from a half-loaded profile.
    for (int b = 0; b < BUTTON_COUNT; ++b) s.keyFunction[b] = next();
    s.dpiLevel = next();
    s.wheelStatus = next();
    for (int l = 0; l < DPI_LEVEL_COUNT; ++l) {
        s.dpiSet[l] = static_cast<uint8_t>(next());
        s.dpiSetEnabled[l] = next() != 0 ? 1 : 0;
    }
    s.ledStatus = static_cast<uint8_t>(next());

    std::lock_guard<std::recursive_mutex> guard(program.lock);
    ConfigModel& model = program.config;
    model.settings = s;
    for (int l = 0; l < DPI_LEVEL_COUNT; ++l) {
        model.appliedDpiSet[l] = s.dpiSet[l];
        model.dpiSliderArea[l] = SliderAreaOf(l, s.dpiSet[l]);
    }
}

bool SaveProfile(Program& program, const std::wstring& file, int number) {
    ProfileTransaction save(*program.ports.files, file);
    {
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        AddProfile(save, program.config.settings, number);
        save.Seal();
    }
    return NoteSave(program, save);
}

bool SaveDpiLevel(Program& program, const std::wstring& file, int number) {
    ProfileTransaction save(*program.ports.files, file);
    {
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        save.Set(L"Config" + std::to_wstring(number), L"DPI_LEVEL", std::to_wstring(program.config.settings.dpiLevel));
        save.Seal();
    }
    return NoteSave(program, save);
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
    if (!saved) NotifySaveFailed(program, *chosen);
}

int ReadCurrentProfileNumber(Program& program, const std::wstring& file) {
    return ReadIniNumber(*program.ports.files, file, L"Init", L"CurConfig", NARROW_VALUE_CHARS);
}

}  // namespace kdx
