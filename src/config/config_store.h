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

// Reads section ("CfgReset" if fromReset else "Config") + number into the model.
void LoadProfile(Program& program, const std::wstring& file, int number, bool fromReset);
// Writes the model's settings into section "Config" + number, as one
// replacement of the file. False when the system refused it (the caller tells
// the user, outside the model lock); the file is then as it was.
bool SaveProfile(Program& program, const std::wstring& file, int number);
bool SaveDpiLevel(Program& program, const std::wstring& file, int number);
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
