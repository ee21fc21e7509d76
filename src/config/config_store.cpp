#include "config/config_store.h"

#include <mutex>

#include "base/program.h"
#include "config/decimal.h"
#include "base/save_failure.h"
#include "config/profile_transaction.h"

namespace kdx {

namespace {

constexpr size_t NARROW_VALUE_CHARS = 4;  // button codes, levels, wheel, lighting, CurConfig
constexpr size_t DPI_VALUE_CHARS = 9;     // DPI codes and their enable flags


std::wstring KeyName(int button) { return L"K" + std::to_wstring(button); }
std::wstring DpiSetKey(int level) { return L"DPI_SET" + std::to_wstring(level + 1); }
std::wstring DpiEnableKey(int level) { return L"DPI_SET_EN" + std::to_wstring(level + 1); }

// Refused only when it was committed here; the user has then been told.
bool Submit(Program& program, ProfileTransaction& save) {
    return SubmitSave(program, std::move(save)) != SaveOutcome::Refused;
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

bool ReadProfile(ProfileFilePort& files, const std::wstring& file, int number, bool fromReset, ProfileSettings& out) {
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
    // Saves still on their way to this file land first: a load right after a
    // save reads what was saved.
    SettleSealed(files, file);
    const std::optional<std::vector<std::wstring>> values = files.TryReadMany(file, reads);
    if (!values) return false;
    size_t i = 0;
    const auto next = [&] { return ReadDecimalPrefix((*values)[i++]); };

    for (int b = 0; b < BUTTON_COUNT; ++b) s.keyFunction[b] = next();
    s.dpiLevel = next();
    s.wheelStatus = next();
    for (int l = 0; l < DPI_LEVEL_COUNT; ++l) {
        s.dpiSet[l] = static_cast<uint8_t>(next());
        s.dpiSetEnabled[l] = next() != 0 ? 1 : 0;
    }
    s.ledStatus = static_cast<uint8_t>(next());
    out = s;
    return true;
}

void PutProfile(ConfigModel& model, const ProfileSettings& s) {
    model.settings = s;
    for (int l = 0; l < DPI_LEVEL_COUNT; ++l) {
        model.appliedDpiSet[l] = s.dpiSet[l];
        model.dpiSliderArea[l] = SliderAreaOf(l, s.dpiSet[l]);
    }
}

namespace {

// Read everything first, outside the lock, so that no report is ever built
// from a half-loaded profile and nobody waits for the disk behind the lock.
bool ReadOrTell(Program& program, const std::wstring& file, int number, bool fromReset, ProfileSettings& s) {
    if (!ReadProfile(*program.ports.files, file, number, fromReset, s)) {
        NotifyReadFailed(program, file);
        return false;
    }
    NoteReadSucceeded(program, file);
    return true;
}

}  // namespace

bool LoadProfile(Program& program, const std::wstring& file, int number, bool fromReset) {
    ProfileSettings s;
    if (!ReadOrTell(program, file, number, fromReset, s)) return false;
    std::lock_guard<std::recursive_mutex> guard(program.lock);
    PutProfile(program.config, s);
    return true;
}

bool SelectProfile(Program& program, int number) {
    ProfileSettings s;
    if (!ReadOrTell(program, program.paths.configPath, number, false, s)) return false;
    std::lock_guard<std::recursive_mutex> guard(program.lock);
    program.config.currentProfile = number;
    PutProfile(program.config, s);
    return true;
}

bool LoadStartupProfile(Program& program) {
    const std::wstring& file = program.paths.configPath;
    const std::optional<std::vector<std::wstring>> number =
        program.ports.files->TryReadMany(file, {{L"Init", L"CurConfig", NARROW_VALUE_CHARS + 1}});
    if (!number) {
        NotifyReadFailed(program, file);
        return false;
    }
    const int profile = ReadDecimalPrefix(number->front());
    program.config.currentProfile = profile;
    return LoadProfile(program, file, profile, false);
}

bool SaveProfile(Program& program, const std::wstring& file, int number) {
    ProfileTransaction save(*program.ports.files, file);
    {
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        AddProfile(save, program.config.settings, number);
        save.Seal();
    }
    return Submit(program, save);
}

bool SaveCurrentProfile(Program& program) {
    ProfileTransaction save(*program.ports.files, program.paths.configPath);
    {
        // The number with the values: a switch of profile in between must not
        // put one profile's values into another's section.
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        AddProfile(save, program.config.settings, program.config.currentProfile);
        save.Seal();
    }
    return Submit(program, save);
}

void AddDpiLevel(ProfileTransaction& save, const ConfigModel& model, int number) {
    save.Set(L"Config" + std::to_wstring(number), L"DPI_LEVEL", std::to_wstring(model.settings.dpiLevel));
}

bool SaveDpiLevel(Program& program, const std::wstring& file, int number) {
    ProfileTransaction save(*program.ports.files, file);
    {
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        AddDpiLevel(save, program.config, number);
        save.Seal();
    }
    return Submit(program, save);
}

void ImportProfile(Program& program) {
    FileDialogRequest request;
    request.filter = OneKindFilter(program.language.Text(TextId::ProfileFiles), L"*.ini");
    request.initialFolder = program.paths.appDir;
    const std::optional<std::wstring> chosen = program.ports.ui->AskOpenFile(request);
    if (!chosen) return;
    if (LoadProfile(program, *chosen, EXCHANGE_PROFILE, false)) program.ports.ui->RequestRepaint();
}

void ExportProfile(Program& program) {
    FileDialogRequest request;
    request.filter = OneKindFilter(program.language.Text(TextId::ProfileFiles), L"*.ini");
    request.defaultExtension = L"ini";
    request.initialFolder = program.paths.appDir;
    request.confirmOverwrite = true;
    const std::optional<std::wstring> chosen = program.ports.ui->AskSaveFile(request);
    if (!chosen) return;
    SaveProfile(program, *chosen, EXCHANGE_PROFILE);
    program.ports.ui->RequestRepaint();
}

int ReadCurrentProfileNumber(Program& program, const std::wstring& file) {
    return ReadIniNumber(*program.ports.files, file, L"Init", L"CurConfig", NARROW_VALUE_CHARS);
}

}  // namespace kdx
