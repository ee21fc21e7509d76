// config.ini: profiles, the last push, factory sections, import and export.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/config_model.h"
#include "config/profile_transaction.h"

namespace kdx {

struct Program;

// Section Config6 holds the profile as it was last pushed to the mouse.
constexpr int PROFILE_OF_LAST_PUSH = 6;
// The one section of an exported profile file: Config7.
constexpr int EXCHANGE_PROFILE = 7;

// Reads section ("CfgReset" if fromReset else "Config") + number, after the
// saves still on their way to the file have landed; false (out untouched)
// when the file is there but could not be read. A missing file, section or
// key reads as zeros.
bool ReadProfile(ProfileFilePort& files, const std::wstring& file, int number, bool fromReset, ProfileSettings& out);
// Puts loaded settings into the model with the DPI codes they were loaded
// with (appliedDpiSet, dpiSliderArea). Under the lock.
void PutProfile(ConfigModel& model, const ProfileSettings& settings);
// Reads the section (outside the lock) and puts it into the model. A read
// that fails leaves the model as it was and tells the user (once per
// episode): false.
bool LoadProfile(Program& program, const std::wstring& file, int number, bool fromReset);
// Profile `number` of config.ini becomes the current one, settings and
// number together; false as LoadProfile, and the current profile stays.
bool SelectProfile(Program& program, int number);
// Start-up: [Init] CurConfig and that profile; false as LoadProfile.
bool LoadStartupProfile(Program& program);

// Saves are sealed under the lock with the values they write and handed to
// the saver thread (SubmitSave): they return at once, and the user is told
// of a refused save by whoever commits it. False only when the save was
// committed here (no saver thread runs: kdxctl, tests) and refused; the file
// is then as it was.
//
// The model's settings into section "Config" + number, as one replacement
// of the file.
bool SaveProfile(Program& program, const std::wstring& file, int number);
// The same into the current profile's section of config.ini, its number read
// with the settings.
bool SaveCurrentProfile(Program& program);
bool SaveDpiLevel(Program& program, const std::wstring& file, int number);
// Adds SaveDpiLevel's write of the model's level (under the lock).
void AddDpiLevel(ProfileTransaction& save, const ConfigModel& model, int number);
// Adds SaveProfile's writes of these settings to a transaction.
void AddProfile(ProfileTransaction& save, const ProfileSettings& settings, int number);
void ImportProfile(Program& program);
void ExportProfile(Program& program);
// Reads [Init] CurConfig (at most 4 characters) as start-up does.
int ReadCurrentProfileNumber(Program& program, const std::wstring& file);

// A key of a profile section with its value from the settings.
struct ProfileEntry {
    std::wstring key;
    int32_t value;
};
// The keys of a profile section in the order SaveProfile writes them, with the
// values it writes (a DPI enable flag as 1 or 0).
std::vector<ProfileEntry> ProfileEntries(const ProfileSettings& settings);

}  // namespace kdx
