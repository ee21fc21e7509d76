// config.ini: profiles, the last push, factory sections, import and export.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/config_model.h"

namespace kdx {

struct Program;

// Section Config6 holds the profile as it was last pushed to the mouse.
constexpr int PROFILE_OF_LAST_PUSH = 6;

// Reads section ("CfgReset" if fromReset else "Config") + number into the model.
void LoadProfile(Program& program, const std::wstring& file, int number, bool fromReset);
// Writes the model's settings into section "Config" + number. False when the
// system refused a write (the caller tells the user, outside the model lock);
// the keys after a refused one are not tried.
bool SaveProfile(Program& program, const std::wstring& file, int number);
bool SaveDpiLevel(Program& program, const std::wstring& file, int number);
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
