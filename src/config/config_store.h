// config.ini: profiles, the last push, factory sections, import and export.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/config_model.h"

namespace kdx {

struct Program;

// Reads section ("CfgReset" if fromReset else "Config") + number into the model.
void LoadProfile(Program& program, const std::wstring& file, int number, bool fromReset);
// Writes the model's settings into section "Config" + number. False when the
// system refused a write (the caller tells the user, outside the model lock);
// the keys after a refused one are not tried.
bool SaveProfile(Program& program, const std::wstring& file, int number);
bool SaveDpiLevel(Program& program, const std::wstring& file, int number);
void ImportProfile(Program& program);
void ExportProfile(Program& program);
void RestoreFactoryDefaults(Program& program);
// Reads [Init] CurConfig (at most 4 characters) as start-up does.
int ReadCurrentProfileNumber(Program& program, const std::wstring& file);
// Tells the user once that settings could not be saved (never under the lock).
void NotifySaveFailed(Program& program);

// One user operation that runs others which may each report a refused save
// (a reset saves the profiles and the macros, then pushes): while a batch is
// open on a thread, NotifySaveFailed on that thread only takes note, and the
// outermost batch shows the one message when it closes. Close it outside the
// lock.
class SaveFailureBatch {
public:
    explicit SaveFailureBatch(Program& program);
    ~SaveFailureBatch();
    SaveFailureBatch(const SaveFailureBatch&) = delete;
    SaveFailureBatch& operator=(const SaveFailureBatch&) = delete;

private:
    Program& program_;
};

// A key of a profile section with its value from the settings.
struct ProfileEntry {
    std::wstring key;
    int32_t value;
};
// The keys of a profile section in the order SaveProfile writes them, with the
// values it writes (a DPI enable flag as 1 or 0).
std::vector<ProfileEntry> ProfileEntries(const ProfileSettings& settings);

}  // namespace kdx
