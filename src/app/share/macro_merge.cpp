/*
 * Moves profiles and their macros between macro tables. For an import, PlanMacroImport finds a
 * place for each incoming macro without touching the table, RenumberMacros moves the profile's
 * button codes to those places, and AddPlannedMacros appends the new records; missingPlaces is to
 * be looked at before the plan is applied. ShareProfile goes the other way and builds a list of
 * just the macros played, with codes that index it.
 */
#include "app/share/macro_merge.h"

#include <algorithm>

namespace kdx {

namespace {

bool IsMacroCode(int32_t code) { return code >= FN_MACRO_BASE && code <= FN_MACRO_LAST; }

// "name (k)", the name cut (never inside a character) so that all of it
// fits the record's field.
std::wstring NumberedName(const std::wstring& name, int k) {
    const std::wstring suffix = L" (" + std::to_wstring(k) + L")";
    // One unit is kept for the terminating zero. With 19 characters for a name, " (2)" leaves 15
    // for the name itself and " (10)" leaves 14.
    const size_t room = static_cast<size_t>(MACRO_NAME_UNITS - 1) - suffix.size();
    size_t units = 0, end = 0;
    while (end < name.size()) {
        // A character above U+FFFF is two units: one wide character where
        // wchar_t has 32 bits, a surrogate pair where it has 16.
        const uint32_t c = static_cast<uint32_t>(name[end]);
        const size_t chars = c >= 0xD800 && c < 0xDC00 && end + 1 < name.size() ? 2 : 1;
        const size_t need = c > 0xFFFF ? 2 : chars;
        if (units + need > room) break;
        units += need;
        end += chars;
    }
    return name.substr(0, end) + suffix;
}

// The first macro of that name, or -1.
int FindByName(const std::vector<MacroRecord>& macros, const std::wstring& name) {
    for (size_t i = 0; i < macros.size(); ++i)
        if (macros[i].Name() == name) return static_cast<int>(i);
    return -1;
}

}  // namespace

bool SameMacro(const MacroRecord& a, const MacroRecord& b) {
    if (a.Name() != b.Name() || a.eventCount != b.eventCount) return false;
    for (int k = 0; k < a.eventCount; ++k) {
        const MacroEvent& x = a.events[k];
        const MacroEvent& y = b.events[k];
        if (x.virtualKey != y.virtualKey || x.action != y.action || x.delayMs != y.delayMs) return false;
    }
    return true;
}

MacroImportPlan PlanMacroImport(const MacroTable& table, const std::vector<MacroRecord>& macros) {
    MacroImportPlan plan;
    // The table as it grows: what is there, then what this import adds.
    const int held = std::clamp<int>(table.macroCount, 0, MAX_MACROS);
    std::vector<MacroRecord> all(table.macros.begin(), table.macros.begin() + held);
    for (const MacroRecord& macro : macros) {
        const std::wstring name = macro.Name();
        int place = -1;
        std::wstring given = name;
        // The first round tries the macro's own name, later ones "name (2)", "name (3)" and so on.
        // It ends at a free name (place stays -1) or at an identical macro.
        for (int k = 1; place < 0; ++k) {
            MacroRecord candidate = macro;
            if (k > 1) {
                given = NumberedName(name, k);
                candidate.SetName(given);
            }
            const int found = FindByName(all, given);
            if (found < 0) break;  // a free name: added under it
            // The candidate carries the numbered name, so importing the same file twice finds the
            // "Copy (2)" of the first import and reuses it instead of adding "Copy (3)".
            if (SameMacro(all[found], candidate)) place = found;
        }
        if (place >= 0) {
            ++plan.reused;
        } else {
            MacroRecord added = macro;
            if (given != name) {
                added.SetName(given);
                plan.renamed.push_back(given);
            }
            place = static_cast<int>(all.size());
            all.push_back(added);
            plan.added.push_back(added);
        }
        plan.placeOf.push_back(place);
    }
    const int needed = held + static_cast<int>(plan.added.size());
    plan.missingPlaces = std::max(0, needed - MAX_MACROS);
    return plan;
}

ProfileSettings RenumberMacros(const ProfileSettings& profile, const std::vector<int>& placeOf) {
    ProfileSettings out = profile;
    for (int32_t& code : out.keyFunction) {
        if (!IsMacroCode(code)) continue;
        const size_t i = static_cast<size_t>(code - FN_MACRO_BASE);
        // With placeOf[2] = 7, code 43 becomes 48. A code beyond the list stays as it is.
        if (i < placeOf.size()) code = FN_MACRO_BASE + placeOf[i];
    }
    return out;
}

void AddPlannedMacros(MacroTable& table, const MacroImportPlan& plan) {
    int count = std::clamp<int>(table.macroCount, 0, MAX_MACROS);
    for (const MacroRecord& r : plan.added) {
        if (count >= MAX_MACROS) break;
        table.macros[count++] = r;
    }
    table.macroCount = static_cast<int16_t>(count);
}

SharedProfile ShareProfile(const ProfileSettings& profile, const MacroTable& table) {
    SharedProfile shared;
    shared.profile = profile;
    const int held = std::clamp<int>(table.macroCount, 0, MAX_MACROS);
    std::vector<int> taken;  // table index of shared.macros[i]
    for (int32_t& code : shared.profile.keyFunction) {
        if (!IsMacroCode(code)) continue;
        const int index = code - FN_MACRO_BASE;
        if (index >= held) {
            code = FN_NONE;
            continue;
        }
        auto at = std::find(taken.begin(), taken.end(), index);
        if (at == taken.end()) {
            taken.push_back(index);
            shared.macros.push_back(table.macros[index]);
            // push_back may have moved the vector's storage, so the iterator is taken anew.
            at = taken.end() - 1;
        }
        // Buttons playing macros 7, 3 and 7 get the codes 41, 42 and 41.
        code = FN_MACRO_BASE + static_cast<int32_t>(at - taken.begin());
    }
    return shared;
}

}  // namespace kdx
