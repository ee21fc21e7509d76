// Moving settings between computers and back: what a shared profile and a
// backup are made of, how an import or a restore changes the files, and the
// questions a person is asked first. The window's commands (share_commands.h)
// and kdxctl's verbs both run these, so that they decide alike.
#pragma once

#include <optional>
#include <string>

#include "app/share/commit_together.h"
#include "app/share/macro_merge.h"
#include "app/share/settings_file.h"

namespace kdx {

struct Program;

// Profile `number` of config.ini with the macros it plays from the macro
// file; nothing when either cannot be read.
std::optional<ShareFile> ShareFileFromFiles(ProfileFilePort& files, const std::wstring& config,
                                            const std::wstring& macros, int number);
// The same of settings and a table in memory (the window's).
ShareFile ShareFileOf(const ProfileSettings& settings, const MacroTable& table, int fromProfile);

// Everything a backup holds, read from the files (after the saves on their
// way to them); nothing when one cannot be read.
std::optional<BackupFile> BackupFromFiles(ProfileFilePort& files, const std::wstring& config,
                                          const std::wstring& macros, const std::wstring& date);
// The local date and time, for a backup's header: "2026-11-02 14:03".
std::wstring BackupDateNow();

// An import planned against a table: the plan, the table after it and the
// profile with its codes moved to the macros' places there.
struct ShareImport {
    MacroImportPlan plan;
    MacroTable table;
    ProfileSettings profile;
};
ShareImport PlanShareImport(const ShareFile& file, const MacroTable& table);

// The questions and the refusal of a full table, for the file of this name,
// in `language`.
std::wstring ImportQuestion(const std::wstring& fileName, int number, const ShareFile& file,
                            const ShareImport& import, const Language& language);
std::wstring RestoreQuestion(const std::wstring& fileName, const BackupFile& file, const Language& language);
// Loading a plain profile file opened from outside into profile `number`.
std::wstring PlainLoadQuestion(const std::wstring& fileName, int number, const Language& language);
std::wstring TableFullText(const std::wstring& fileName, const MacroTable& table, const ShareImport& import,
                           const Language& language);
// What the questions add about a file: the new names of renamed macros, and
// what this version leaves out (with a word on a newer version's file).
std::wstring ImportNotes(const ShareFile& file, const ShareImport& import, const Language& language);
std::wstring LeftOutNote(const SettingsFileHeader& header, const std::vector<std::wstring>& skipped,
                         const Language& language);

// The import's change of the files: the macro file gets the whole table the
// plan was made for, config.ini the profile as section Config<number>.
JointChange ImportChange(Program& program, const ShareImport& import, int number);
// The restore's: the macro file the backup's table; config.ini CurConfig,
// the five profiles, the factory sections, the rules (the file's rules past
// the backup's blanked) and the recording choices. Nothing when config.ini
// cannot be read (which rules it holds).
std::optional<JointChange> RestoreChange(Program& program, const BackupFile& file);
// What a backup puts into the model once its change is sealed: the current
// profile and its settings, the macro table, the recording choices. Under
// the lock.
void PutRestoredSettings(Program& program, const BackupFile& file);

// A plain profile file: a Config7 section with a key in it.
bool HoldsExchangeProfile(ProfileFilePort& files, const std::wstring& path);
// The path ends in "." + extension (without regard to case).
bool HasExtension(const std::wstring& path, const std::wstring& extension);

}  // namespace kdx
