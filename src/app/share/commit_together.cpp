#include "app/share/commit_together.h"

#include "base/program.h"
#include "base/utf8.h"
#include "config/file_replace.h"
#include "config/profile_transaction.h"

namespace kdx {

namespace {

const std::string JOURNAL_FIRST_LINE = "KDX_Lumo journal";
const std::string JOURNAL_LAST_LINE = "end";
const std::string FILE_PREFIX = "file=";
// Every value a read of these files can give back whole: a macro record is
// the longest.
constexpr size_t VALUE_BUFFER = 4096;

size_t FolderEnd(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? 0 : slash + 1;
}

// A file beside the journal is named without its folder, so that a program
// folder moved after a crash still finds it.
std::wstring NameInJournal(const std::wstring& journalPath, const std::wstring& file) {
    const size_t folder = FolderEnd(journalPath);
    if (FolderEnd(file) == folder && file.compare(0, folder, journalPath, 0, folder) == 0) return file.substr(folder);
    return file;
}

std::wstring PathFromJournal(const std::wstring& journalPath, const std::wstring& name) {
    if (name.find_first_of(L"\\/") != std::wstring::npos) return name;
    return journalPath.substr(0, FolderEnd(journalPath)) + name;
}

std::vector<ProfileRead> ReadsOf(const std::vector<ProfileWrite>& writes) {
    std::vector<ProfileRead> reads;
    reads.reserve(writes.size());
    for (const ProfileWrite& w : writes) reads.push_back({w.section, w.key, VALUE_BUFFER});
    return reads;
}

// What the file holds under the keys the writes set, as writes that put it
// back; nothing when the file cannot be read.
std::optional<std::vector<ProfileWrite>> CurrentValues(ProfileFilePort& files, const FileWrites& change) {
    SettleSealed(files, change.file);
    const std::optional<std::vector<std::wstring>> values = files.TryReadMany(change.file, ReadsOf(change.writes));
    if (!values) return std::nullopt;
    std::vector<ProfileWrite> old = change.writes;
    for (size_t i = 0; i < old.size(); ++i) old[i].value = (*values)[i];
    return old;
}

// The file holds every write already (nothing when it cannot be read).
std::optional<bool> Holds(ProfileFilePort& files, const FileWrites& change) {
    const std::optional<std::vector<ProfileWrite>> now = CurrentValues(files, change);
    if (!now) return std::nullopt;
    for (size_t i = 0; i < now->size(); ++i)
        if ((*now)[i].value != change.writes[i].value) return false;
    return true;
}

// A journal left in place would redo its change over whatever is saved
// later: when it cannot be removed, it is emptied (an empty file is no
// journal). False when neither worked.
bool RetireJournal(FileStorePort& store, const std::wstring& journal) {
    BusyBudget budget;
    if (budget.Run(store, [&] { return store.RemoveFile(journal); }) == FileStorePort::Result::Ok) return true;
    return ReplaceWholeFile(store, journal, std::string(), true, budget) == SaveOutcome::Written;
}

}  // namespace

std::wstring JournalPathOf(const std::wstring& configPath) { return configPath + L".journal"; }

std::string FormatJournal(const std::wstring& journalPath, const std::vector<FileWrites>& files) {
    std::string text = JOURNAL_FIRST_LINE + "\n";
    for (const FileWrites& f : files) {
        text += FILE_PREFIX + ToUtf8(NameInJournal(journalPath, f.file)) + "\n";
        for (const ProfileWrite& w : f.writes) text += ToUtf8(w.section + L"\t" + w.key + L"\t" + w.value) + "\n";
    }
    return text + JOURNAL_LAST_LINE + "\n";
}

std::optional<std::vector<FileWrites>> ParseJournal(const std::wstring& journalPath, const std::string& text) {
    std::vector<std::string> lines;
    for (size_t pos = 0; pos < text.size();) {
        const size_t end = text.find('\n', pos);
        if (end == std::string::npos) return std::nullopt;  // the last line ends too
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    if (lines.size() < 2 || lines.front() != JOURNAL_FIRST_LINE || lines.back() != JOURNAL_LAST_LINE) return std::nullopt;
    std::vector<FileWrites> files;
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        const std::optional<std::wstring> line = FromUtf8(lines[i]);
        if (!line) return std::nullopt;
        if (lines[i].compare(0, FILE_PREFIX.size(), FILE_PREFIX) == 0) {
            const std::wstring name = line->substr(FILE_PREFIX.size());
            if (name.empty()) return std::nullopt;
            files.push_back({PathFromJournal(journalPath, name), {}});
            continue;
        }
        const size_t a = line->find(L'\t');
        const size_t b = a == std::wstring::npos ? a : line->find(L'\t', a + 1);
        if (files.empty() || b == std::wstring::npos) return std::nullopt;
        files.back().writes.push_back({line->substr(0, a), line->substr(a + 1, b - a - 1), line->substr(b + 1)});
    }
    return files;
}

// ----------------------------------------------------------- the change

struct JointChange::State {
    Program* program;
    FileWrites macros, config;
    std::vector<ProfileWrite> macrosBefore, configBefore;
    std::unique_ptr<ProfileTransaction> macroSave, configSave;
    bool journaled = false;
};

JointChange::JointChange(Program& program, FileWrites macros, FileWrites config)
    : state_(std::make_shared<State>()) {
    state_->program = &program;
    state_->macros = std::move(macros);
    state_->config = std::move(config);
}

JointChange::~JointChange() = default;

bool JointChange::Begin(std::wstring* failed) {
    State& s = *state_;
    Program& program = *s.program;
    ProfileFilePort& files = *program.ports.files;
    for (auto [change, before] : {std::pair{&s.macros, &s.macrosBefore}, std::pair{&s.config, &s.configBefore}}) {
        std::optional<std::vector<ProfileWrite>> old = CurrentValues(files, *change);
        if (!old) {
            NotifyReadFailed(program, change->file);
            if (failed != nullptr) *failed = change->file;
            return false;
        }
        *before = std::move(*old);
    }
    if (program.ports.store == nullptr) return true;
    FileStorePort& store = *program.ports.store;
    const std::wstring journal = JournalPathOf(s.config.file);
    BusyBudget budget;
    const std::string text = FormatJournal(journal, {s.macros, s.config});
    if (ReplaceWholeFile(store, journal, text, store.Exists(journal), budget) != SaveOutcome::Written) {
        NotifySaveFailed(program, s.config.file);
        if (failed != nullptr) *failed = journal;
        return false;
    }
    s.journaled = true;
    return true;
}

void JointChange::Seal() {
    State& s = *state_;
    ProfileFilePort& files = *s.program->ports.files;
    s.macroSave = std::make_unique<ProfileTransaction>(files, s.macros.file);
    s.configSave = std::make_unique<ProfileTransaction>(files, s.config.file);
    for (const ProfileWrite& w : s.macros.writes) s.macroSave->Set(w.section, w.key, w.value);
    for (const ProfileWrite& w : s.config.writes) s.configSave->Set(w.section, w.key, w.value);
    s.macroSave->Seal();
    s.configSave->Seal();
}

std::optional<std::vector<FileSaveOutcome>> JointChange::Submit() {
    std::shared_ptr<State> state = state_;
    return HandOverSave(*state->program, [state] {
        State& s = *state;
        Program& program = *s.program;
        ProfileFilePort& files = *program.ports.files;
        SaveOutcome macros = s.macroSave->Commit();
        SaveOutcome config = s.configSave->Commit();
        // One landed and the other did not: the one gets its old values back.
        bool undone = true;
        if ((macros == SaveOutcome::Refused) != (config == SaveOutcome::Refused)) {
            const bool macrosLanded = config == SaveOutcome::Refused;
            const FileWrites& landed = macrosLanded ? s.macros : s.config;
            undone = files.WriteMany(landed.file, macrosLanded ? s.macrosBefore : s.configBefore) !=
                     SaveOutcome::Refused;
        }
        std::vector<FileSaveOutcome> outcomes{{s.macros.file, macros}, {s.config.file, config}};
        const std::wstring journal = JournalPathOf(s.config.file);
        if (s.journaled && undone && program.ports.store != nullptr && !RetireJournal(*program.ports.store, journal))
            outcomes.push_back({journal, SaveOutcome::Refused});
        return outcomes;
    });
}

PendingChange FinishPendingChange(ProfileFilePort& files, FileStorePort& store, const std::wstring& configPath) {
    const std::wstring journal = JournalPathOf(configPath);
    std::string text;
    BusyBudget budget;
    const FileStorePort::Result read = ReadWholeFile(store, journal, text, budget);
    if (read == FileStorePort::Result::Missing) return PendingChange::None;
    if (read != FileStorePort::Result::Ok) return PendingChange::Failed;
    // Only a whole journal is ever in place: anything else (an empty one
    // retired above) is no change of ours, and goes.
    const std::optional<std::vector<FileWrites>> change = ParseJournal(journal, text);
    if (change) {
        for (const FileWrites& f : *change) {
            const std::optional<bool> holds = Holds(files, f);
            if (!holds) return PendingChange::Failed;
            if (!*holds && files.WriteMany(f.file, f.writes) == SaveOutcome::Refused) return PendingChange::Failed;
        }
    }
    if (!RetireJournal(store, journal)) return PendingChange::Failed;
    return change ? PendingChange::Finished : PendingChange::None;
}

PendingChange FinishPendingChange(Program& program) {
    if (program.ports.store == nullptr || program.ports.files == nullptr) return PendingChange::None;
    const PendingChange done = FinishPendingChange(*program.ports.files, *program.ports.store, program.paths.configPath);
    if (done == PendingChange::Failed) NotifySaveFailed(program, program.paths.configPath);
    return done;
}

}  // namespace kdx
