// The two files settings travel in, text in the syntax of config.ini (UTF-8,
// CR LF), each opened by a [KDX_Lumo] section that says what it is:
//
//   a shared profile (.kdxprofile): one profile and every macro its buttons
//   play, so that it plays the same macros on another computer
//
//     [KDX_Lumo]
//     File=profile
//     Version=1.0.0
//     Profile=2                  ; the profile it was exported from
//     [Config7]                  ; the profile, as an exported profile file holds it
//     K1=1
//     ...
//     K6=41                      ; plays macro 0 of this file
//     [Macros]                   ; the macros, as Macro.dat holds them
//     macroNum=1
//     0=<3192 digits>
//     variation0=0
//
//   a backup (.kdxbackup): [Init] CurConfig, Config1..Config5,
//   CfgReset2..CfgReset5, [AppProfiles], [MacroRecording] and [Macros], after
//   a header with File=backup, Version and Date.
//
// Reading is strict where writing is exact: every line is a section, a key
// or a comment (';' or '#'), no section or key twice, every key of a profile
// there and a number the store can hold, every record 3192 digits of bytes
// 000..255, every macro a button plays in the file. The first fault found is
// named with its line or section, and nothing of the file is used. Sections
// and keys this version does not know are left out and listed, so that a
// file of a newer version gives what this one can take.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/language.h"
#include "config/app_rules.h"
#include "config/config_model.h"
#include "macro/macro_model.h"
#include "macro/recording_delays.h"

namespace kdx {

inline const std::wstring SHARE_FILE_EXTENSION = L"kdxprofile";
inline const std::wstring BACKUP_FILE_EXTENSION = L"kdxbackup";
// Far more than a backup with every macro full and a hundred rules.
constexpr size_t SETTINGS_FILE_MAX_BYTES = 1u << 20;

struct SettingsFileHeader {
    std::wstring version;  // of the program that wrote it: "1.0.0"
    bool newer = false;    // than this program
    std::wstring date;     // backups: when it was made, as written
    std::wstring name;     // shared profiles: the profile's name, when the file gives one
    int fromProfile = 0;   // shared profiles: exported from this profile, 0 when not said
};

struct ShareFile {
    SettingsFileHeader header;
    // Macro codes 41 + i play macros[i].
    ProfileSettings profile;
    std::vector<MacroRecord> macros;
    // Sections and keys left out ("[Lighting]", "K9 in [Config7]").
    std::vector<std::wstring> skipped;
};

struct BackupFile {
    SettingsFileHeader header;
    int currentProfile = 0;
    std::array<ProfileSettings, PROFILE_COUNT> profiles{};  // Config1..Config5
    std::array<ProfileSettings, PROFILE_COUNT - 1> factory{};  // CfgReset2..CfgReset5
    AppProfileSettings appProfiles;
    RecordingDelays recording;
    std::vector<MacroRecord> macros;
    std::vector<std::wstring> skipped;
};

// The file's bytes; the header's version is this program's.
std::string FormatShareFile(const ShareFile& file);
std::string FormatBackupFile(const BackupFile& file);

enum class SettingsFileKind {
    Share,
    Backup,
    UnknownOurs,  // a [KDX_Lumo] section with another File= (or none)
    NotOurs,      // no [KDX_Lumo] section: a plain profile file, or anything else
};
// By content: the [KDX_Lumo] section and its File= key (the rest of the
// file is not looked at).
SettingsFileKind KindOfSettingsFile(const std::string& bytes);

// The file, or what is wrong with it, said in `language`, as are the
// sections and keys it lists as left out (kdxctl speaks English).
template <typename File>
struct SettingsFileRead {
    std::optional<File> file;
    std::wstring problem;
};
SettingsFileRead<ShareFile> ReadShareFile(const std::string& bytes, const Language& language = BuiltInEnglish());
SettingsFileRead<BackupFile> ReadBackupFile(const std::string& bytes, const Language& language = BuiltInEnglish());

// "1.2.3" against this program's version: above it.
bool IsNewerVersion(const std::wstring& version);
// The list of what a file's reading left out, as one text ("[A], K9 in [B]").
std::wstring SkippedList(const std::vector<std::wstring>& skipped, const Language& language);

}  // namespace kdx
