// Where the macros of a shared profile go in this computer's macro table, and
// which macros a profile takes along when it is shared. A button plays macro
// i by its code 41 + i, a place in one table: moving a profile to another
// table moves its codes with its macros.
#pragma once

#include <string>
#include <vector>

#include "config/config_model.h"
#include "macro/macro_model.h"

namespace kdx {

// The same macro: the same name and the same events (the repeat settings
// and the variation do not count).
bool SameMacro(const MacroRecord& a, const MacroRecord& b);

struct MacroImportPlan {
    // The table's place for macro i of the file.
    std::vector<int> placeOf;
    // Appended to the table, in this order, with the names they get.
    std::vector<MacroRecord> added;
    int reused = 0;
    // The new names of added macros whose own names were taken ("Copy (2)").
    std::vector<std::wstring> renamed;
    // Above 0: the table is short of that many places, and nothing is to change.
    int missingPlaces = 0;
};

// Each macro of the file, in order: one the table holds already (same name
// and events) is reused; a new name is added as it is; a name taken by other
// events is added as "name (2)" (or the first free "(k)", cut to fit the 19
// characters of a name), unless a macro under that name is this very macro,
// which is then reused. Macros added earlier in the same import count as the
// table's. The table is not changed.
MacroImportPlan PlanMacroImport(const MacroTable& table, const std::vector<MacroRecord>& macros);

// The profile with every macro code 41 + i moved to 41 + placeOf[i].
ProfileSettings RenumberMacros(const ProfileSettings& profile, const std::vector<int>& placeOf);

// Appends the plan's macros to the table (the plan was made for it).
void AddPlannedMacros(MacroTable& table, const MacroImportPlan& plan);

// A profile ready to be shared: the macros its buttons play, in the order the
// buttons first play them, each once, and the profile with its codes moved
// to that list. A code for a macro the table no longer holds (it plays
// nothing) becomes 0.
struct SharedProfile {
    ProfileSettings profile;
    std::vector<MacroRecord> macros;
};
SharedProfile ShareProfile(const ProfileSettings& profile, const MacroTable& table);

}  // namespace kdx
