/*
 * Carries out the export, import, backup and restore commands: dialogs, questions, saves and the
 * update of the model. Both import commands and files opened from outside end in OpenSettingsFile,
 * which picks the reader by content and then by extension. ImportShare and RestoreBackup ask
 * first, then begin a JointChange, update the model and seal under the program's lock, and submit
 * once it is released. The push to the mouse comes last. Questions are asked without holding the
 * lock here, so what was read before one may be out of date after it.
 */
#include "app/share/share_commands.h"

#include <mutex>

#include "app/share/settings_transfer.h"
#include "base/program.h"
#include "base/save_failure.h"
#include "config/config_store.h"
#include "config/file_replace.h"
#include "device/push.h"
#include "macro/macro_store.h"

namespace kdx {

namespace {

// A program without a store and any result but Ok both come back as false; the caller learns no
// reason.
bool ReadBytes(Program& program, const std::wstring& path, std::string& bytes) {
    if (program.ports.store == nullptr) return false;
    BusyBudget budget;
    return ReadWholeFile(*program.ports.store, path, bytes, budget) == FileStorePort::Result::Ok;
}

// A whole file of the user's choice, written by the saver thread, which
// tells a refusal.
void SubmitWholeFile(Program& program, const std::wstring& path, std::string bytes) {
    FileStorePort* store = program.ports.store;
    // The task runs on the saver thread, maybe after this function has returned. It therefore owns
    // its path and bytes and holds no reference to the arguments; the store is only pointed to and
    // must outlive it.
    HandOverSave(program, [store, path, bytes = std::move(bytes)] {
        // Stays so when there is no store: the save is then reported as refused instead of being
        // lost in silence.
        SaveOutcome outcome = SaveOutcome::Refused;
        if (store != nullptr) {
            BusyBudget budget;
            outcome = ReplaceWholeFile(*store, path, bytes, store->Exists(path), budget);
        }
        return std::vector<FileSaveOutcome>{{path, outcome}};
    });
}

// The macro list and the window show the table as it is now.
void ShowChangedTable(Program& program) {
    if (program.page.page == PAGE_ADVANCED && program.hooks.refillMacroList) program.hooks.refillMacroList();
    program.ports.ui->RequestRepaint();
}

// Call it once the model holds the new settings, as both steps work from `program`.
void PushChosen(Program& program) {
    ApplyConfiguration(program);
    if (program.hooks.profileChosen) program.hooks.profileChosen(program.config.currentProfile);
}

void ImportShare(Program& program, const std::wstring& path, const ShareFile& file, const Language& t) {
    UiPort& ui = *program.ports.ui;
    const std::wstring name(FileNameOf(path));
    // Fixed before the question, which names this number. The import goes to this profile even if
    // another is in use by the time of the answer.
    const int number = program.config.currentProfile;
    ShareImport import;
    std::wstring full;
    {
        // The plan and the refusal's text both read program.macros, so they share one hold of the
        // lock. The box itself waits until the lock is released.
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        import = PlanShareImport(file, program.macros);
        // A text in `full` also serves as the sign that the macros do not fit.
        if (import.plan.missingPlaces > 0) full = TableFullText(name, program.macros, import, t);
    }
    if (!full.empty()) return ui.MessageBox(full);
    if (!ui.AskYesNo(ImportQuestion(name, number, file, import, t))) return;
    // Planned again against the table as it is now: the question's own
    // message loop may have run other work.
    {
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        import = PlanShareImport(file, program.macros);
        if (import.plan.missingPlaces > 0) full = TableFullText(name, program.macros, import, t);
    }
    // Macros may have been added while the question was up, so room that was there before it can
    // be gone now.
    if (!full.empty()) return ui.MessageBox(full);

    // The saves of the import and of the push that follows tell of a
    // refusal once.
    SaveFailureBatch batch(program);
    // Built from the second plan, the one that matches the table as it is now.
    JointChange change = ImportChange(program, import, number);
    // Leaving here is harmless to the model: nothing in it has been touched yet.
    if (!change.Begin()) return;
    bool current = false;
    {
        // The table, the profile and the seal belong in one hold of the lock, so that nobody else
        // who takes it sees the new model with a change not yet sealed.
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        PutMacroTable(program.macros, import.table);
        // The profile in use may have changed while the question was up
        // (the next-profile button): the file still gets the import, the
        // model only when it shows that profile.
        current = program.config.currentProfile == number;
        if (current) PutProfile(program.config, import.profile);
        change.Seal();
    }
    change.Submit();
    ShowChangedTable(program);
    // When another profile is in use, the import has only reached the files and the macro table,
    // and there is nothing to send.
    if (current) PushChosen(program);
}

void RestoreBackup(Program& program, const std::wstring& path, const BackupFile& file, const Language& t) {
    if (!program.ports.ui->AskYesNo(RestoreQuestion(std::wstring(FileNameOf(path)), file, t))) return;
    SaveFailureBatch batch(program);
    // Built after the answer, since it reads which rules config.ini holds at that moment.
    std::optional<JointChange> change = RestoreChange(program, file);
    if (!change) {
        NotifyReadFailed(program, program.paths.configPath);
        return;
    }
    if (!change->Begin()) return;
    {
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        PutRestoredSettings(program, file);
        change->Seal();
    }
    change->Submit();
    // PutRestoredSettings does not touch the application rules; this hook is how the rest of the
    // program hears that they were replaced.
    if (program.hooks.appProfilesReplaced) program.hooks.appProfilesReplaced();
    ShowChangedTable(program);
    PushChosen(program);
}

FileDialogRequest ProfileDialog(Program& program) {
    // Holding the pointer keeps this language alive, and both filter names in it, should the user
    // switch meanwhile.
    const std::shared_ptr<const Language> t = program.language.Get();
    FileDialogRequest request;
    request.filter = FileFilter({{(*t)[TextId::ProfileFiles], L"*.ini"}, {(*t)[TextId::ShareFiles], L"*.kdxprofile"}});
    request.initialFolder = program.paths.appDir;
    return request;
}

FileDialogRequest BackupDialog(Program& program) {
    FileDialogRequest request;
    request.filter = FileFilter({{program.language.Text(TextId::BackupFiles), L"*.kdxbackup"}});
    request.initialFolder = program.paths.appDir;
    return request;
}

}  // namespace

void ExportProfileOrShare(Program& program) {
    FileDialogRequest request = ProfileDialog(program);
    request.defaultExtension = L"ini";
    request.confirmOverwrite = true;
    const std::optional<std::wstring> chosen = program.ports.ui->AskSaveFile(request);
    if (!chosen) return;
    // The name decides, not the filter picked in the dialog. Any other extension, or none, gives a
    // plain profile file.
    if (HasExtension(*chosen, SHARE_FILE_EXTENSION)) {
        ShareFile file;
        {
            // Settings, table and number are copied together under the lock; the formatting is
            // done after it is released.
            std::lock_guard<std::recursive_mutex> guard(program.lock);
            file = ShareFileOf(program.config.settings, program.macros, program.config.currentProfile);
        }
        SubmitWholeFile(program, *chosen, FormatShareFile(file));
    } else {
        SaveProfile(program, *chosen, EXCHANGE_PROFILE);
    }
    program.ports.ui->RequestRepaint();
}

void ImportProfileOrShare(Program& program) {
    const std::optional<std::wstring> chosen = program.ports.ui->AskOpenFile(ProfileDialog(program));
    if (chosen) OpenSettingsFile(program, *chosen, true);
}

void BackUpSettings(Program& program) {
    FileDialogRequest request = BackupDialog(program);
    request.defaultExtension = BACKUP_FILE_EXTENSION;
    request.confirmOverwrite = true;
    const std::optional<std::wstring> chosen = program.ports.ui->AskSaveFile(request);
    if (!chosen) return;
    // Read from the files and not from the model, so edits not yet saved are not in the backup. It
    // happens after the dialog, so that the backup shows the settings as they are when the name
    // has been chosen.
    const std::optional<BackupFile> backup =
        BackupFromFiles(*program.ports.files, program.paths.configPath, program.paths.macroPath, BackupDateNow());
    if (!backup) {
        NotifyReadFailed(program, program.paths.configPath);
        return;
    }
    SubmitWholeFile(program, *chosen, FormatBackupFile(*backup));
}

void RestoreSettings(Program& program) {
    const std::optional<std::wstring> chosen = program.ports.ui->AskOpenFile(BackupDialog(program));
    if (chosen) OpenSettingsFile(program, *chosen, false);
}

void OpenSettingsFile(Program& program, const std::wstring& path, bool fromDialog) {
    UiPort& ui = *program.ports.ui;
    // One language for the whole of it, even if the user switched meanwhile.
    const std::shared_ptr<const Language> language = program.language.Get();
    const Language& t = *language;
    const std::wstring name(FileNameOf(path));
    // Checked before the file is read, so it holds for every kind of file, plain profiles
    // included.
    if (program.editing.isRecording) {
        ui.MessageBox(t[TextId::ShareStopRecording]);
        return;
    }
    std::string bytes;
    if (!ReadBytes(program, path, bytes)) {
        // From the dialog, as ever: the load tells of a file it cannot read.
        if (fromDialog) {
            if (LoadProfile(program, path, EXCHANGE_PROFILE, false)) ui.RequestRepaint();
            return;
        }
        ui.MessageBox(t.Format(TextId::ShareCannotRead, {name}));
        return;
    }
    const auto refusal = [&](TextId cannot, const std::wstring& problem) {
        ui.MessageBox(t.Format(cannot, {name}) + L"\n" + problem);
    };
    const SettingsFileKind kind = KindOfSettingsFile(bytes);
    // Content goes before the name: a backup renamed to .kdxprofile is still restored as a backup.
    // A .kdxprofile file without a usable header comes here as well, so that ReadShareFile can say
    // what is wrong with it.
    if (kind == SettingsFileKind::Share ||
        (kind != SettingsFileKind::Backup && HasExtension(path, SHARE_FILE_EXTENSION))) {
        const SettingsFileRead<ShareFile> read = ReadShareFile(bytes, t);
        if (!read.file) return refusal(TextId::ShareCannotImport, read.problem);
        return ImportShare(program, path, *read.file, t);
    }
    // Shared profiles have returned above. A file with this extension but no backup header is
    // still read as one, to get the reader's account of the fault.
    if (kind == SettingsFileKind::Backup || HasExtension(path, BACKUP_FILE_EXTENSION)) {
        const SettingsFileRead<BackupFile> read = ReadBackupFile(bytes, t);
        if (!read.file) return refusal(TextId::ShareCannotRestore, read.problem);
        return RestoreBackup(program, path, *read.file, t);
    }
    // Read only for the text of the problem.
    if (kind == SettingsFileKind::UnknownOurs) return refusal(TextId::ShareCannotImport, ReadShareFile(bytes, t).problem);
    // A plain profile file: as Import Profile has always loaded one.
    if (!fromDialog) {
        // The dialog's user asked for a profile; a file from outside could be anything, so it must
        // show a value in the exchange section before the question is put.
        if (!HoldsExchangeProfile(*program.ports.files, path))
            return ui.MessageBox(t.Format(TextId::ShareNotOurs, {name}));
        if (!ui.AskYesNo(PlainLoadQuestion(name, program.config.currentProfile, t))) return;
    }
    if (LoadProfile(program, path, EXCHANGE_PROFILE, false)) ui.RequestRepaint();
}

}  // namespace kdx
