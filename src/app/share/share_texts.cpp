/*
 * Holds the English texts of sharing in a table with one row for each ShareText, and fills the
 * marks %1 to %9 in them. A check at compile time ties the rows to the enumeration, which lets Say
 * use the id as an index instead of searching.
 */
#include "app/share/share_texts.h"

#include <vector>

namespace kdx {

namespace {

// The id is there for InOrder alone; Say goes by the row's position.
struct Entry {
    ShareText id;
    const wchar_t* text;
};

// In the order of the enumeration.
constexpr Entry TEXTS[] = {
    {ShareText::MenuBackUp, L"Back up settings..."},
    {ShareText::MenuRestore, L"Restore settings..."},
    {ShareText::ProfileFilter,
     L"All Files(*.ini)|*.ini|Profile with its macros(*.kdxprofile)|*.kdxprofile||"},
    {ShareText::BackupFilter, L"KDX_Lumo backup(*.kdxbackup)|*.kdxbackup||"},
    {ShareText::AskImportShare,
     L"Import %1 into profile %2?\n\nIt replaces the settings of profile %2, which is then sent to the mouse.\n"
     L"Macros: %3 added to the macro table, %4 already there."},
    {ShareText::AskImportPlain, L"Load the profile of %1 into profile %2 in the window?\n\nSave or Apply keeps it."},
    {ShareText::AskRestore,
     L"Restore the settings of %1?\n\nBacked up %2 by KDX_Lumo %3: five profiles (profile %4 in use), %5 macros, "
     L"%6 application rules and the recording choices.\n\nThey replace all of yours, and the profile in use is sent "
     L"to the mouse."},
    {ShareText::NewerNote, L"\n\nThe file comes from a newer version (%1); this one leaves out: %2."},
    {ShareText::SkippedNote, L"\n\nLeft out, unknown to this version: %1."},
    {ShareText::RenamedNote, L"\n\nAdded under new names, as their names are taken: %1."},
    {ShareText::CannotImport, L"%1 cannot be imported:\n%2"},
    {ShareText::CannotRestore, L"%1 cannot be restored:\n%2"},
    {ShareText::CannotRead, L"%1 cannot be read."},
    {ShareText::NotOurs, L"%1 is not a profile, a shared profile or a backup of KDX_Lumo."},
    {ShareText::TableFull,
     L"%1 brings %2 new macros, but the macro table has room for %3 more (it holds 12). Delete %4 macros, then "
     L"import it again. Nothing was changed."},
    {ShareText::StopRecording, L"Stop recording first, then open the file again."},
    {ShareText::TooLarge, L"the file is larger than %1 KB"},
    {ShareText::NotText, L"line %1 is not UTF-8 text"},
    {ShareText::NotALine, L"line %1 is not a section, a key or a comment"},
    {ShareText::KeyBeforeSection, L"line %1: a key before the first section"},
    {ShareText::SectionTwice, L"line %1: section [%2] appears twice"},
    {ShareText::KeyTwice, L"line %1: %2 appears twice in [%3]"},
    {ShareText::NoHeader, L"no [KDX_Lumo] section: not a file of KDX_Lumo"},
    {ShareText::WrongKind, L"it is a %1 file, not a %2 file"},
    {ShareText::NoVersion, L"[KDX_Lumo] has no Version"},
    {ShareText::BadVersion, L"line %1: Version=%2 is not a version number"},
    {ShareText::NoSection, L"no [%1] section"},
    {ShareText::NoKey, L"[%1] has no %2"},
    {ShareText::NotANumber, L"line %1: %2=%3 is not a number from %4 to %5"},
    {ShareText::NotARecord, L"line %1: macro %2 is not a record of 3192 digits"},
    {ShareText::MissingMacro, L"line %1: %2=%3 plays macro %4, which the file does not hold"},
    {ShareText::NotARule, L"line %1: %2 is not a rule (a profile 1..5, a comma, a program)"},
    {ShareText::Joined, L"%1, %2"},
    {ShareText::SkippedSection, L"[%1]"},
    {ShareText::SkippedKey, L"%1 in [%2]"},
};

constexpr size_t TEXT_COUNT = sizeof TEXTS / sizeof TEXTS[0];
// Row i must carry the id with value i. A text left out in the middle shows at once, as the next
// row's id is then one above its index.
constexpr bool InOrder() {
    for (size_t i = 0; i < TEXT_COUNT; ++i)
        if (static_cast<size_t>(TEXTS[i].id) != i) return false;
    // Finds rows missing at the end, which the loop cannot see. SkippedKey stands for the last id
    // here, so an id added behind it must take its place in this line.
    return TEXT_COUNT == static_cast<size_t>(ShareText::SkippedKey) + 1;
}
static_assert(InOrder(), "one text for each ShareText, in its order");

}  // namespace

// Replaces each mark with the argument of that number: "%1 in [%2]" with "K9" and "Config7" gives
// "K9 in [Config7]". A mark may occur more than once, as %2 does in AskImportShare.
std::wstring Say(ShareText text, std::initializer_list<std::wstring> args) {
    const size_t index = static_cast<size_t>(text);
    // An id outside the table gives an empty text instead of a read past its end.
    const std::wstring pattern = index < TEXT_COUNT ? TEXTS[index].text : L"";
    const std::vector<std::wstring> values(args);
    std::wstring out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        // One digit is all a mark has, so "%10" would be %1 followed by a 0. A '%' at the end or
        // before anything but 1 to 9 is copied as it is.
        if (pattern[i] == L'%' && i + 1 < pattern.size() && pattern[i + 1] >= L'1' && pattern[i + 1] <= L'9') {
            const size_t n = static_cast<size_t>(pattern[i + 1] - L'1');
            // A mark without an argument vanishes from the text. Arguments go straight to the
            // output and are not scanned again, so a file name that contains "%2" comes through
            // unchanged.
            if (n < values.size()) out += values[n];
            ++i;
        } else {
            out.push_back(pattern[i]);
        }
    }
    return out;
}

}  // namespace kdx
