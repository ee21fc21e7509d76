// profile export / import, backup, restore: shared profiles (a profile with
// the macros it plays) and backups of every setting, with the program's own
// decisions (app/share): the same renumbering, the same refusals, and the
// same change of Macro.dat and config.ini as one, journal included.
#include "verb_share.h"

#include <cstring>
#include <memory>

#include "app/share/settings_transfer.h"
#include "base/program.h"
#include "base/utf8.h"
#include "config/config_store.h"
#include "config/file_replace.h"
#include "macro/macro_store.h"

namespace kdx::ctl {

namespace {

// Shared by the four verbs here. yes and share stay false unless the verb allows the flag, and
// rest keeps the plain arguments in order for the verb to count and read.
struct ShareArgs {
    std::string config = "config.ini";
    std::string macros;  // empty: Macro.dat beside config.ini
    bool yes = false;
    bool share = false;
    std::vector<std::string> rest;
};

// False on a bad option or a missing option value.
bool ParseShareArgs(const std::vector<std::string>& args, bool allowYes, bool allowShare, ShareArgs& out) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--config" || a == "--macros") {
            // Steps onto the value, which is taken as it is, even with a leading dash. When the
            // option comes last there is no value, and the caller prints the usage.
            if (++i == args.size()) return false;
            (a == "--config" ? out.config : out.macros) = args[i];
        } else if (a == "--yes" && allowYes) {
            out.yes = true;
        } else if (a == "--share" && allowShare) {
            out.share = true;
        } else if (a.size() > 1 && a[0] == '-') {
            // A flag the verb does not allow ends here too, so "backup --yes" gets the usage.
            // Digits get no exception, unlike in verb_profile.cpp: "-1" is a usage error, while a
            // lone "-" counts as a plain argument.
            return false;
        } else {
            out.rest.push_back(a);
        }
    }
    return true;
}

std::string Utf8(const std::wstring& text) { return ToUtf8(text); }

// A program on kdxctl's files, with the paths of the two files.
struct FilesProgram {
    // The ports hold addresses only, so what FilesOf(io) and StoreOf(io) return has to outlive
    // this object.
    std::unique_ptr<Program> program = std::make_unique<Program>();
    FilesProgram(Io io, const ShareArgs& a) {
        program->ports.files = &FilesOf(io);
        program->ports.store = &StoreOf(io);
        program->paths.configPath = WideArg(a.config);
        std::wstring macros = WideArg(a.macros);
        if (a.macros.empty()) {
            const std::wstring& config = program->paths.configPath;
            // Both kinds of slash are searched for, and the last one is kept with the folder. For
            // C:\kdx\config.ini it is at index 6, so the first 7 characters, C:\kdx\, go before
            // Macro.dat. A bare config.ini has no slash and gives plain Macro.dat.
            const size_t slash = config.find_last_of(L"\\/");
            macros = (slash == std::wstring::npos ? L"" : config.substr(0, slash + 1)) + L"Macro.dat";
        }
        program->paths.macroPath = macros;
    }
    // The reference points into the object this struct owns, so callers keep the FilesProgram
    // alive for as long as they use it.
    Program& operator*() { return *program; }
};

// Carries the verb's name and streams through the steps the verbs share. A step that returns false
// has already printed why, so the caller only returns EXIT_FAILURE_; calling Fail again would
// print a second message. The name is kept as a pointer, so it must outlive the object, as the
// string literals passed here do.
class ShareVerb {
public:
    ShareVerb(const char* name, Io io) : name_(name), io_(io) {}

    // Returns the exit code so that a verb can print and leave in one statement, as in "return
    // verb.Fail(...)". The bool steps ignore that value and return false.
    int Fail(const std::string& what) {
        std::fprintf(io_.err, "kdxctl %s: %s\n", name_, what.c_str());
        return EXIT_FAILURE_;
    }
    void Print(const std::string& line) { std::fprintf(io_.out, "%s\n", line.c_str()); }

    // A file the verb reads must be there and readable; a missing macro file
    // is an empty table.
    bool Readable(const std::wstring& file, bool mayBeMissing) {
        // Exists alone does not settle it: a TryReadMany with no requests must succeed too before
        // the file passes as missing. If either test fails, IsReadable below decides.
        if (mayBeMissing && !FilesOf(io_).Exists(file) && FilesOf(io_).TryReadMany(file, {})) return true;
        if (IsReadable(io_, file)) return true;
        Fail("cannot read " + Utf8(file));
        return false;
    }

    // Before the files are read: a change a crash cut short is completed.
    bool FinishPending(Program& p) {
        // The journal is found through the config path, so --config also selects which pending
        // change is completed. Every result but Failed lets the verb go on. The verbs call this
        // before they load any settings or macros, so what they load already includes the
        // completed change.
        if (FinishPendingChange(*p.ports.files, *p.ports.store, p.paths.configPath) != PendingChange::Failed) return true;
        Fail("cannot complete the change a crash interrupted (" + Utf8(JournalPathOf(p.paths.configPath)) + ")");
        return false;
    }

    bool ReadBytes(const std::string& file, std::string& bytes) {
        // Each read starts with a budget of its own and takes nothing from the budget of a later
        // write.
        BusyBudget budget;
        if (ReadWholeFile(StoreOf(io_), WideArg(file), bytes, budget) == FileStorePort::Result::Ok) return true;
        Fail("cannot read " + file);
        return false;
    }

    bool WriteBytes(const std::string& file, const std::string& bytes) {
        FileStorePort& store = StoreOf(io_);
        const std::wstring path = WideArg(file);
        BusyBudget budget;
        // Anything other than Written counts as a failure. Whether the target is already there is
        // looked up just before and handed on, so both a new file and an existing one can be the
        // target.
        if (ReplaceWholeFile(store, path, bytes, store.Exists(path), budget) == SaveOutcome::Written) return true;
        Fail("cannot write " + file);
        return false;
    }

    // --yes, or a person's "y" on the input.
    bool Confirmed(bool yes, const std::wstring& question) {
        if (yes) return true;
        // The question goes to io.err, which leaves io.out to the result line. No input stream,
        // end of input and any other answer all mean no.
        if (io_.in != nullptr) {
            std::fprintf(io_.err, "%s\n[y/N] ", Utf8(question).c_str());
            // The prompt does not end in a newline, so it is flushed to be visible before fgets
            // waits.
            std::fflush(io_.err);
            char answer[16] = {};
            // Only the first character counts: "yes" confirms, while " y" with a leading blank
            // does not.
            if (std::fgets(answer, sizeof answer, io_.in) != nullptr && (answer[0] == 'y' || answer[0] == 'Y'))
                return true;
        }
        // Declining ends like a failure, with EXIT_FAILURE_ from the caller, so a script can tell
        // it from a finished import or restore.
        Fail("nothing changed: not confirmed (--yes confirms)");
        return false;
    }

    // The change, begun, sealed and committed here.
    bool Commit(JointChange& change) {
        std::wstring failed;
        // Begin comes first, then Seal, then Submit. When Begin fails it leaves the name of the
        // file in failed, and nothing has been submitted yet.
        if (!change.Begin(&failed)) {
            Fail("cannot read or write " + Utf8(failed));
            return false;
        }
        change.Seal();
        const std::optional<std::vector<FileSaveOutcome>> done = change.Submit();
        for (const FileSaveOutcome& o : done.value_or(std::vector<FileSaveOutcome>{})) {
            // The first refused file is named and ends the verb; the other outcomes pass.
            if (o.outcome != SaveOutcome::Refused) continue;
            Fail("cannot write " + Utf8(o.file) + "; nothing changed");
            return false;
        }
        return true;
    }

private:
    const char* name_;
    Io io_;
};

// Narrower than the 0..7 of profile show and copy: 0 is refused here. number is set only on
// success, after the range check, so the cast cannot cut it.
bool ParseProfile(const std::string& text, int& number, ShareVerb& verb) {
    long long value = 0;
    if (!ParseNumber(text, value) || value < 1 || value > PROFILE_COUNT) {
        verb.Fail("bad profile number '" + text + "' (1..5)");
        return false;
    }
    number = static_cast<int>(value);
    return true;
}

std::string Number(size_t n) { return std::to_string(n); }

// Plans the whole import in memory, then asks, then commits. The plan has to come first because
// the question quotes its counts, and every return before Commit leaves both files as they were.
int ImportShare(ShareVerb& verb, Program& p, const ShareArgs& a, int number, const ShareFile& file) {
    const std::optional<MacroTable> table = ReadMacroFile(*p.ports.files, p.paths.macroPath);
    if (!table) return verb.Fail("cannot read " + Utf8(p.paths.macroPath));
    // Works out which of the shared macros are new to the table, which are already there and which
    // must take another name. The question, the change and the closing line all draw on this one
    // result.
    const ShareImport import = PlanShareImport(file, *table);
    const std::wstring name(FileNameOf(WideArg(a.rest[0])));
    // A table without room for all the needed macros refuses the import as a whole, before
    // anything is asked.
    if (import.plan.missingPlaces > 0) return verb.Fail(Utf8(TableFullText(name, *table, import, BuiltInEnglish())));
    const std::wstring question = L"Import " + name + L" into profile " + std::to_wstring(number) + L" of " +
                                  p.paths.configPath + L", with " + std::to_wstring(import.plan.added.size()) +
                                  L" macros added to " + p.paths.macroPath + L" and " +
                                  std::to_wstring(import.plan.reused) + L" already there?" +
                                  ImportNotes(file, import, BuiltInEnglish());
    if (!verb.Confirmed(a.yes, question)) return EXIT_FAILURE_;
    // Built only after the answer, from the same plan the question described.
    JointChange change = ImportChange(p, import, number);
    if (!verb.Commit(change)) return EXIT_FAILURE_;
    std::string line = "imported " + a.rest[0] + " into profile " + std::to_string(number) + ": " +
                       Number(import.plan.added.size()) + " macros added, " + std::to_string(import.plan.reused) +
                       " already there";
    // The names are listed only if some macro had to be renamed; otherwise the line ends after the
    // counts.
    if (!import.plan.renamed.empty())
        line += " (added as " + Utf8(SkippedList(import.plan.renamed, BuiltInEnglish())) + ")";
    verb.Print(line);
    return EXIT_OK;
}

// A profile file without a header: its Config7 into profile N, as the
// program's Import Profile reads it; config.ini only.
int ImportPlain(ShareVerb& verb, Program& p, const ShareArgs& a, int number) {
    const std::wstring file = WideArg(a.rest[0]);
    ProfileSettings settings;
    // Tested ahead of the read so that a file without the exchange profile gets a message of its
    // own, apart from the one for a failed read.
    if (!HoldsExchangeProfile(*p.ports.files, file))
        return verb.Fail(Utf8(BuiltInEnglish().Format(TextId::ShareNotOurs, {FileNameOf(file)})));
    if (!ReadProfile(*p.ports.files, file, EXCHANGE_PROFILE, false, settings))
        return verb.Fail("cannot read " + a.rest[0]);
    const std::wstring question =
        L"Import " + std::wstring(FileNameOf(file)) + L" into profile " + std::to_wstring(number) + L" of " +
        p.paths.configPath + L"? Its macro functions keep their numbers: it holds no macros.";
    if (!verb.Confirmed(a.yes, question)) return EXIT_FAILURE_;
    // SaveProfile takes its values from p.config.settings. Until the answer is given the imported
    // ones stay in the local, so a refusal changes nothing in the program either.
    p.config.settings = settings;
    if (!SaveProfile(p, p.paths.configPath, number)) return verb.Fail("cannot write " + a.config);
    verb.Print("imported " + a.rest[0] + " into profile " + std::to_string(number));
    return EXIT_OK;
}

}  // namespace

// Takes N before FILE, the reverse of import. Both forms share the checks on config.ini; after
// them the plain form ends inside the first branch, and the share form goes on to the macros.
int RunProfileExport(const std::vector<std::string>& args, Io io) {
    ShareArgs a;
    if (!ParseShareArgs(args, false, true, a) || a.rest.size() != 2) return Usage(io);
    ShareVerb verb("profile export", io);
    int number = 0;
    if (!ParseProfile(a.rest[0], number, verb)) return EXIT_FAILURE_;
    FilesProgram fp(io, a);
    Program& p = *fp;
    if (!verb.Readable(p.paths.configPath, false) || !verb.FinishPending(p)) return EXIT_FAILURE_;
    if (!a.share) {
        // Today's profile file: section Config7, as Export Profile writes it.
        if (!LoadProfile(p, p.paths.configPath, number, false)) return verb.Fail("cannot read " + a.config);
        // The profile changes its number on the way: it was loaded as N from config.ini and is
        // saved as EXCHANGE_PROFILE in the target, where ImportPlain looks for it.
        if (!SaveProfile(p, WideArg(a.rest[1]), EXCHANGE_PROFILE)) return verb.Fail("cannot write " + a.rest[1]);
        verb.Print("exported profile " + std::to_string(number) + " to " + a.rest[1]);
        return EXIT_OK;
    }
    // Checked for the share form only, so an unreadable macro file does not stop a plain export.
    if (!verb.Readable(p.paths.macroPath, true)) return EXIT_FAILURE_;
    const std::optional<ShareFile> file =
        ShareFileFromFiles(*p.ports.files, p.paths.configPath, p.paths.macroPath, number);
    if (!file) return verb.Fail("cannot read " + a.config + " or " + Utf8(p.paths.macroPath));
    // The text is complete in memory before the target is touched, so a failed read of either
    // source leaves an older file at that path alone.
    if (!verb.WriteBytes(a.rest[1], FormatShareFile(*file))) return EXIT_FAILURE_;
    verb.Print("exported profile " + std::to_string(number) + " with " + Number(file->macros.size()) + " macros to " +
             a.rest[1]);
    return EXIT_OK;
}

// Takes FILE before N, so rest[1] is the number here. The content of the file then decides between
// a refusal, ImportPlain and ImportShare.
int RunProfileImport(const std::vector<std::string>& args, Io io) {
    ShareArgs a;
    if (!ParseShareArgs(args, true, false, a) || a.rest.size() != 2) return Usage(io);
    ShareVerb verb("profile import", io);
    int number = 0;
    if (!ParseProfile(a.rest[1], number, verb)) return EXIT_FAILURE_;
    FilesProgram fp(io, a);
    Program& p = *fp;
    if (!verb.Readable(p.paths.configPath, false) || !verb.Readable(p.paths.macroPath, true) || !verb.FinishPending(p))
        return EXIT_FAILURE_;
    std::string bytes;
    if (!verb.ReadBytes(a.rest[0], bytes)) return EXIT_FAILURE_;
    const std::wstring path = WideArg(a.rest[0]);
    const SettingsFileKind kind = KindOfSettingsFile(bytes);
    if (kind == SettingsFileKind::Backup) return verb.Fail(a.rest[0] + " is a backup: kdxctl restore restores it");
    // Both tests are needed. A file that is not recognised but bears the share extension goes on
    // to ReadShareFile, which says what is wrong with it, and is not imported as a plain profile.
    if (kind == SettingsFileKind::NotOurs && !HasExtension(path, SHARE_FILE_EXTENSION)) return ImportPlain(verb, p, a, number);
    const SettingsFileRead<ShareFile> read = ReadShareFile(bytes);
    // problem is printed when there is no file, so the dereference below is reached only with a
    // parsed one.
    if (!read.file) return verb.Fail(a.rest[0] + ": " + Utf8(read.problem));
    return ImportShare(verb, p, a, number, *read.file);
}

namespace {

// Asks nothing, even if FILE already exists, since the settings themselves are only read. A
// pending change is completed first, so the backup does not catch config.ini and Macro.dat halfway
// through it.
int RunBackup(const std::vector<std::string>& args, Io io) {
    ShareArgs a;
    if (!ParseShareArgs(args, false, false, a) || a.rest.size() != 1) return Usage(io);
    ShareVerb verb("backup", io);
    FilesProgram fp(io, a);
    Program& p = *fp;
    if (!verb.Readable(p.paths.configPath, false) || !verb.Readable(p.paths.macroPath, true) || !verb.FinishPending(p))
        return EXIT_FAILURE_;
    const std::optional<BackupFile> backup =
        BackupFromFiles(*p.ports.files, p.paths.configPath, p.paths.macroPath, BackupDateNow());
    if (!backup) return verb.Fail("cannot read " + a.config + " or " + Utf8(p.paths.macroPath));
    if (!verb.WriteBytes(a.rest[0], FormatBackupFile(*backup))) return EXIT_FAILURE_;
    // The counts come from the BackupFile that was just formatted and written, so they describe
    // the content of the file.
    verb.Print("backed up to " + a.rest[0] + ": 5 profiles (profile " + std::to_string(backup->currentProfile) +
             " in use), " + Number(backup->macros.size()) + " macros, " +
             Number(backup->appProfiles.rules.size()) + " application rules");
    return EXIT_OK;
}

// Parses the whole backup before asking and builds the change only after the answer. A damaged
// file or a "no" therefore ends the verb before any setting is replaced.
int RunRestore(const std::vector<std::string>& args, Io io) {
    ShareArgs a;
    if (!ParseShareArgs(args, true, false, a) || a.rest.size() != 1) return Usage(io);
    ShareVerb verb("restore", io);
    FilesProgram fp(io, a);
    Program& p = *fp;
    // A fresh folder may have neither file yet.
    if (!verb.Readable(p.paths.configPath, true) || !verb.Readable(p.paths.macroPath, true) || !verb.FinishPending(p))
        return EXIT_FAILURE_;
    std::string bytes;
    if (!verb.ReadBytes(a.rest[0], bytes)) return EXIT_FAILURE_;
    // Only a share file is singled out, to point to the right verb. Any other kind goes to
    // ReadBackupFile, whose problem text is printed if it cannot be read as a backup.
    if (KindOfSettingsFile(bytes) == SettingsFileKind::Share)
        return verb.Fail(a.rest[0] + " is a shared profile: kdxctl profile import imports it");
    const SettingsFileRead<BackupFile> read = ReadBackupFile(bytes);
    if (!read.file) return verb.Fail(a.rest[0] + ": " + Utf8(read.problem));
    const BackupFile& backup = *read.file;
    // Names the date and version from the backup's header and both target paths, so a wrong file
    // or a wrong --config can be noticed before the answer. LeftOutNote adds its text about
    // skipped content at the end.
    const std::wstring question = L"Restore " + std::wstring(FileNameOf(WideArg(a.rest[0]))) + L" (backed up " +
                                  backup.header.date + L" by KDX_Lumo " + backup.header.version + L") over " +
                                  p.paths.configPath + L" and " + p.paths.macroPath + L"?" +
                                  LeftOutNote(backup.header, backup.skipped, BuiltInEnglish());
    if (!verb.Confirmed(a.yes, question)) return EXIT_FAILURE_;
    // No value means the change could not be prepared; nothing has been submitted by then, so both
    // files keep their content.
    std::optional<JointChange> change = RestoreChange(p, backup);
    if (!change) return verb.Fail("cannot read " + a.config);
    // Both files go through one JointChange, so the line below is printed only if neither was
    // refused.
    if (!verb.Commit(*change)) return EXIT_FAILURE_;
    verb.Print("restored " + a.rest[0] + ": profile " + std::to_string(backup.currentProfile) + " in use, " +
             Number(backup.macros.size()) + " macros, " + Number(backup.appProfiles.rules.size()) +
             " application rules");
    return EXIT_OK;
}

// backup and restore are verbs of their own and register here. Profile export and import do not:
// RunProfile in verb_profile.cpp calls them, which is why those two functions stand outside the
// unnamed namespace.
const VerbRegistrar kBackup({"backup", "  kdxctl backup [--config PATH] [--macros PATH] FILE", RunBackup,
                             "backup writes every setting to FILE: the five profiles, the current one, the factory "
                             "settings, the application rules, the recording choices and the macros."});
const VerbRegistrar kRestore({"restore", "  kdxctl restore [--yes] [--config PATH] [--macros PATH] FILE", RunRestore,
                              "restore shows what the backup FILE holds and, after asking (--yes answers), "
                              "replaces every setting with it, config.ini and Macro.dat together."});

}  // namespace

}  // namespace kdx::ctl
