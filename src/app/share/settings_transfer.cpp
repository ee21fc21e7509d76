/*
 * Turns the saved settings and macros into the contents of a shared profile or a backup, and such
 * contents back into pending writes of config.ini and the macro file. Exports start from the files
 * or from settings and a table in memory. An import is first planned against a macro table, and
 * that one plan feeds the question, the refusal and the change. ImportChange and RestoreChange
 * only build a JointChange: the caller begins it, updates the model, seals and submits. A failed
 * read yields no result at all rather than a partly filled one.
 */
#include "app/share/settings_transfer.h"

#include <ctime>
#include <mutex>

#include "base/program.h"
#include "config/config_store.h"
#include "config/decimal.h"
#include "config/profile_transaction.h"
#include "macro/macro_store.h"

namespace kdx {

namespace {

constexpr size_t CURRENT_PROFILE_CHARS = 4;  // as start-up reads [Init] CurConfig

std::wstring Num(int64_t n) { return std::to_wstring(n); }

// Between the paragraphs of a question (each a text of the language).
const std::wstring PARAGRAPH_BREAK = L"\n\n";

std::vector<MacroRecord> RecordsOf(const MacroTable& table) {
    // The count is clamped before it serves as the end of the range: a negative one, or one above
    // MAX_MACROS, would put the end iterator outside the array. A count of -1 copies nothing,
    // MAX_MACROS + 3 copies MAX_MACROS records.
    const int count = table.macroCount < 0 ? 0 : table.macroCount > MAX_MACROS ? MAX_MACROS : table.macroCount;
    return std::vector<MacroRecord>(table.macros.begin(), table.macros.begin() + count);
}

// The reverse of RecordsOf. Records past MAX_MACROS are dropped, which keeps the index inside the
// array.
MacroTable TableOf(const std::vector<MacroRecord>& records) {
    MacroTable table;
    int count = 0;
    for (const MacroRecord& r : records) {
        if (count == MAX_MACROS) break;
        table.macros[count++] = r;
    }
    table.macroCount = static_cast<int16_t>(count);
    // The last record becomes the current one: three records give 2, and an empty list gives 0
    // rather than -1.
    table.currentMacro = count > 0 ? count - 1 : 0;
    return table;
}

// For sections named by the caller, such as CfgReset3; AddProfile takes a profile number instead.
void AddSection(ProfileTransaction& save, const std::wstring& section, const ProfileSettings& settings) {
    for (const ProfileEntry& e : ProfileEntries(settings)) save.Set(section, e.key, Num(e.value));
}

// Takes every entry MacroFileEntries gives for the table, without comparing it with what the file
// holds now.
FileWrites MacroWrites(const std::wstring& file, const MacroTable& table) {
    FileWrites writes{file, {}};
    for (const MacroFileEntry& e : MacroFileEntries(table)) writes.writes.push_back({MACRO_SECTION, e.key, e.value});
    return writes;
}

}  // namespace

std::optional<ShareFile> ShareFileFromFiles(ProfileFilePort& files, const std::wstring& config,
                                            const std::wstring& macros, int number) {
    ProfileSettings settings;
    // The false asks for the profile itself; BackupFromFiles passes true to get the factory
    // section of the same number.
    if (!ReadProfile(files, config, number, false, settings)) return std::nullopt;
    const std::optional<MacroTable> table = ReadMacroFile(files, macros);
    if (!table) return std::nullopt;
    return ShareFileOf(settings, *table, number);
}

ShareFile ShareFileOf(const ProfileSettings& settings, const MacroTable& table, int fromProfile) {
    // Profile and macros must both come from this one result: the codes in shared.profile are
    // numbered for shared.macros, not for the table passed in.
    const SharedProfile shared = ShareProfile(settings, table);
    ShareFile file;
    file.header.fromProfile = fromProfile;
    file.profile = shared.profile;
    file.macros = shared.macros;
    return file;
}

std::optional<BackupFile> BackupFromFiles(ProfileFilePort& files, const std::wstring& config,
                                          const std::wstring& macros, const std::wstring& date) {
    BackupFile file;
    file.header.date = date;
    // Has to come before the first read. Saves still on their way to config.ini would otherwise be
    // absent from the backup, or land between two reads and mix old sections with new ones.
    SettleSealed(files, config);
    const std::optional<std::vector<std::wstring>> current =
        files.TryReadMany(config, {{L"Init", L"CurConfig", CURRENT_PROFILE_CHARS + 1}});
    if (!current) return std::nullopt;
    // Taken as it stands, without a check against 1..PROFILE_COUNT; PutRestoredSettings copes with
    // a number outside that range.
    file.currentProfile = ReadDecimalPrefix(current->front());
    for (int n = 1; n <= PROFILE_COUNT; ++n)
        if (!ReadProfile(files, config, n, false, file.profiles[n - 1])) return std::nullopt;
    // Profile 1 has no factory section here, so the index is shifted by two: CfgReset2 goes to
    // factory[0], CfgReset5 to factory[3].
    for (int n = 2; n <= PROFILE_COUNT; ++n)
        if (!ReadProfile(files, config, n, true, file.factory[n - 2])) return std::nullopt;
    const std::optional<AppProfileSettings> rules = TryLoadAppProfiles(files, config);
    const std::optional<RecordingDelays> recording = TryReadRecordingDelays(files, config);
    const std::optional<MacroTable> table = ReadMacroFile(files, macros);
    if (!rules || !recording || !table) return std::nullopt;
    file.appProfiles = *rules;
    file.recording = *recording;
    file.macros = RecordsOf(*table);
    return file;
}

std::wstring BackupDateNow() {
    // localtime is not reentrant: the texts of two backups made at once
    // (two threads) must not mix.
    static std::mutex mutex;
    // Held until the return, since `local` points to storage that localtime shares between calls
    // and strftime still reads it.
    std::lock_guard<std::mutex> guard(mutex);
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    // The empty text is shown as "?" by RestoreQuestion.
    if (local == nullptr) return L"";
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", local);
    // The format yields only digits, '-', ':' and a space, so widening char by char is exact.
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

// Works on a copy of the table, so it can be run again at no cost to the caller's. The profile's
// codes follow the macros: if macro 0 of the file lands in place 3, a button with code 41 gets 44.
ShareImport PlanShareImport(const ShareFile& file, const MacroTable& table) {
    ShareImport import;
    import.plan = PlanMacroImport(table, file.macros);
    import.table = table;
    // Without room for all the new macros the table stays as it was given. Callers must look at
    // missingPlaces before they save the result.
    if (import.plan.missingPlaces == 0) AddPlannedMacros(import.table, import.plan);
    import.profile = RenumberMacros(file.profile, import.plan.placeOf);
    return import;
}

std::wstring LeftOutNote(const SettingsFileHeader& header, const std::vector<std::wstring>& skipped,
                         const Language& t) {
    // No note, not even for a newer version's file, when nothing was left out; the question then
    // ends without an empty paragraph.
    if (skipped.empty()) return L"";
    const std::wstring list = SkippedList(skipped, t);
    return PARAGRAPH_BREAK + (header.newer ? t.Format(TextId::ShareNewerNote, {header.version, list})
                                           : t.Format(TextId::ShareSkippedNote, {list}));
}

std::wstring ImportNotes(const ShareFile& file, const ShareImport& import, const Language& t) {
    std::wstring text;
    if (!import.plan.renamed.empty())
        text += PARAGRAPH_BREAK + t.Format(TextId::ShareRenamedNote, {SkippedList(import.plan.renamed, t)});
    return text + LeftOutNote(file.header, file.skipped, t);
}

std::wstring ImportQuestion(const std::wstring& fileName, int number, const ShareFile& file,
                            const ShareImport& import, const Language& t) {
    return t.Format(TextId::ShareAskImport, {fileName, Num(number)}) + PARAGRAPH_BREAK +
           t.Format(TextId::ShareImportReplaces, {Num(number)}) + L"\n" +
           t.Format(TextId::ShareImportMacros, {Num(import.plan.added.size()), Num(import.plan.reused)}) +
           ImportNotes(file, import, t);
}

std::wstring RestoreQuestion(const std::wstring& fileName, const BackupFile& file, const Language& t) {
    const std::wstring holds =
        t.Format(TextId::ShareRestoreHolds, {file.header.date.empty() ? L"?" : file.header.date, file.header.version,
                                             Num(file.currentProfile), Num(file.macros.size()),
                                             Num(file.appProfiles.rules.size())});
    return t.Format(TextId::ShareAskRestore, {fileName}) + PARAGRAPH_BREAK + holds + PARAGRAPH_BREAK +
           t[TextId::ShareRestoreReplaces] + LeftOutNote(file.header, file.skipped, t);
}

std::wstring PlainLoadQuestion(const std::wstring& fileName, int number, const Language& t) {
    return t.Format(TextId::ShareAskLoadPlain, {fileName, Num(number)}) + PARAGRAPH_BREAK +
           t[TextId::ShareLoadPlainKeeps];
}

std::wstring TableFullText(const std::wstring& fileName, const MacroTable& table, const ShareImport& import,
                           const Language& t) {
    // Clamped as in RecordsOf, so that the room shown below stays within 0..MAX_MACROS.
    const int held = table.macroCount < 0 ? 0 : table.macroCount > MAX_MACROS ? MAX_MACROS : table.macroCount;
    return t.Format(TextId::ShareTableFull, {fileName, Num(import.plan.added.size()), Num(MAX_MACROS - held),
                                             Num(import.plan.missingPlaces)});
}

JointChange ImportChange(Program& program, const ShareImport& import, int number) {
    // Serves only to collect the profile's writes, which are handed to the JointChange; it is not
    // saved itself.
    ProfileTransaction scratch(*program.ports.files, program.paths.configPath);
    AddProfile(scratch, import.profile, number);
    return JointChange(program, MacroWrites(program.paths.macroPath, import.table),
                       {program.paths.configPath, scratch.Writes()});
}

std::optional<JointChange> RestoreChange(Program& program, const BackupFile& file) {
    ProfileFilePort& files = *program.ports.files;
    const std::wstring& config = program.paths.configPath;
    // Never sealed: it only gathers the writes.
    ProfileTransaction scratch(files, config);
    scratch.Set(L"Init", L"CurConfig", Num(file.currentProfile));
    for (int n = 1; n <= PROFILE_COUNT; ++n) AddProfile(scratch, file.profiles[n - 1], n);
    // The same shift as in BackupFromFiles: factory[0] is written to CfgReset2.
    for (int n = 2; n <= PROFILE_COUNT; ++n) AddSection(scratch, L"CfgReset" + Num(n), file.factory[n - 2]);
    // This step reads config.ini, because rules there beyond the backup's must be blanked: with
    // eight in the file and five in the backup, three are. If that read fails, the whole change is
    // given up.
    if (!AddAppProfiles(scratch, files, config, file.appProfiles)) return std::nullopt;
    AddRecordingDelays(scratch, file.recording);
    return JointChange(program, MacroWrites(program.paths.macroPath, TableOf(file.macros)), {config, scratch.Writes()});
}

void PutRestoredSettings(Program& program, const BackupFile& file) {
    const int current = file.currentProfile;
    program.config.currentProfile = current;
    // Another number reads a section the backup has not got: zeros, as a
    // missing section reads.
    PutProfile(program.config, current >= 1 && current <= PROFILE_COUNT ? file.profiles[current - 1] : ProfileSettings{});
    // Built by TableOf as in RestoreChange, so the model and the macro file get the same records.
    PutMacroTable(program.macros, TableOf(file.macros));
    program.editing.recordDelayMode = file.recording.mode;
    program.editing.recordFixedDelayMs = file.recording.fixedMs;
}

// Looks for one value that is not empty among all the keys a profile can have. A file that cannot
// be read counts as not holding a profile, and so does a section whose values are all empty.
bool HoldsExchangeProfile(ProfileFilePort& files, const std::wstring& path) {
    std::vector<ProfileRead> reads;
    for (const ProfileEntry& e : ProfileEntries(ProfileSettings{}))
        reads.push_back({L"Config" + Num(EXCHANGE_PROFILE), e.key, 2});
    const std::optional<std::vector<std::wstring>> values = files.TryReadMany(path, reads);
    if (!values) return false;
    for (const std::wstring& v : *values)
        if (!v.empty()) return true;
    return false;
}

// Only the path's letters A to Z are folded, so `extension` must be given in lower case and
// without its dot. "a.KDXPROFILE" matches "kdxprofile"; the bare name "kdxprofile" does not, as it
// lacks the dot.
bool HasExtension(const std::wstring& path, const std::wstring& extension) {
    const std::wstring dotted = L"." + extension;
    // Keeps the index below from wrapping around for a path shorter than the extension.
    if (path.size() < dotted.size()) return false;
    for (size_t i = 0; i < dotted.size(); ++i) {
        wchar_t c = path[path.size() - dotted.size() + i];
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
        if (c != dotted[i]) return false;
    }
    return true;
}

}  // namespace kdx
