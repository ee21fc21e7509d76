// Profiles that follow the application in front: the [AppProfiles] section of
// config.ini and the rule that picks a profile for a program.
//
//   [AppProfiles]
//   Enabled=1
//   Default=0            ; 0 keeps the current profile when no rule matches
//   Rule1=2,game.exe     ; profile, comma, then a file name or a full path
//   Rule2=4,C:\Tools\Edit,Pro\edit.exe
//
// Rules are read from Rule1 upwards and end at the first empty or missing
// key. A malformed rule (profile outside 1..5, no program) is skipped.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kdx {

class ProfileFilePort;
class ProfileTransaction;

inline const std::wstring APP_PROFILES_SECTION = L"AppProfiles";

struct AppRule {
    int profile = 0;       // 1..5
    std::wstring program;  // "game.exe" or a full path
    bool operator==(const AppRule& o) const { return profile == o.profile && program == o.program; }
};

struct AppProfileSettings {
    bool enabled = false;
    int defaultProfile = 0;  // 0 = keep the current profile
    std::vector<AppRule> rules;
};

// "<profile>,<program>": everything after the first comma is the program, so
// commas in paths work. Blanks around either part do not count. False for a
// malformed rule.
bool ParseAppRule(std::wstring_view value, AppRule& rule);
std::wstring FormatAppRule(const AppRule& rule);

// The file name of a path (after the last '\' or '/').
std::wstring_view FileNameOf(std::wstring_view path);
// Same text without regard to case (as Windows compares file names) and with
// '/' taken as '\'.
bool SameProgramText(std::wstring_view a, std::wstring_view b);

// Whether a rule's program names this executable: a full path matches only
// that file, a bare name any file of that name.
bool RuleMatches(const AppRule& rule, std::wstring_view executablePath);
// Index of the first matching rule, or -1. An empty path (one that could not
// be read) matches nothing.
int MatchAppRule(const std::vector<AppRule>& rules, std::wstring_view executablePath);
// The profile for this program: the first matching rule's, else the default
// (0 = keep the current one).
int ProfileForProgram(const AppProfileSettings& settings, std::wstring_view executablePath);

// The rule for exactly this program text (case-insensitive), or -1: the one
// that adding the same program again replaces.
int FindRuleFor(const std::vector<AppRule>& rules, std::wstring_view program);

// Nothing when the file is there and could not be read.
std::optional<AppProfileSettings> TryLoadAppProfiles(ProfileFilePort& files, const std::wstring& file);
// The same, a file that could not be read giving the defaults (off, no rules).
AppProfileSettings LoadAppProfiles(ProfileFilePort& files, const std::wstring& file);

// One key and the value it gets in [AppProfiles]; an empty value ends the rules.
struct AppProfileEntry {
    std::wstring key, value;
};
// What saving writes, in order: Enabled, Default, Rule1..RuleN, then blanks
// over `staleRules` further Rule keys that the file still holds.
std::vector<AppProfileEntry> AppProfileEntries(const AppProfileSettings& settings, int staleRules);
// Number of Rule keys with a value, counted from Rule1 up to the first empty one.
int CountRuleKeys(ProfileFilePort& files, const std::wstring& file);
// Adds the section's writes to a transaction (reading which Rule keys the
// file holds, after the saves on their way to it have landed); false, with
// the transaction not to be committed, when the file could not be read.
bool AddAppProfiles(ProfileTransaction& save, ProfileFilePort& files, const std::wstring& file,
                    const AppProfileSettings& settings);
// Writes the section through the port at once, as one transaction; false
// when the system refused.
bool SaveAppProfiles(ProfileFilePort& files, const std::wstring& file, const AppProfileSettings& settings);

// [Options] Osd: the on-screen display; missing or any value but 0 is on.
bool ReadOsdEnabled(ProfileFilePort& files, const std::wstring& file);
bool WriteOsdEnabled(ProfileFilePort& files, const std::wstring& file, bool enabled);
void AddOsdEnabled(ProfileTransaction& save, bool enabled);

}  // namespace kdx
