#include "app/share/share_commands.h"

#include <mutex>

#include "app/share/settings_transfer.h"
#include "app/share/share_texts.h"
#include "base/program.h"
#include "base/save_failure.h"
#include "config/config_store.h"
#include "config/file_replace.h"
#include "device/push.h"
#include "macro/macro_store.h"

namespace kdx {

namespace {

bool ReadBytes(Program& program, const std::wstring& path, std::string& bytes) {
    if (program.ports.store == nullptr) return false;
    BusyBudget budget;
    return ReadWholeFile(*program.ports.store, path, bytes, budget) == FileStorePort::Result::Ok;
}

// A whole file of the user's choice, written by the saver thread, which
// tells a refusal.
void SubmitWholeFile(Program& program, const std::wstring& path, std::string bytes) {
    FileStorePort* store = program.ports.store;
    HandOverSave(program, [store, path, bytes = std::move(bytes)] {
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

void PushChosen(Program& program) {
    ApplyConfiguration(program);
    if (program.hooks.profileChosen) program.hooks.profileChosen(program.config.currentProfile);
}

void ImportShare(Program& program, const std::wstring& path, const ShareFile& file) {
    UiPort& ui = *program.ports.ui;
    const std::wstring name(FileNameOf(path));
    const int number = program.config.currentProfile;
    ShareImport import;
    std::wstring full;
    {
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        import = PlanShareImport(file, program.macros);
        if (import.plan.missingPlaces > 0) full = TableFullText(name, program.macros, import);
    }
    if (!full.empty()) return ui.MessageBox(full);
    if (!ui.AskYesNo(ImportQuestion(name, number, file, import))) return;
    // Planned again against the table as it is now: the question's own
    // message loop may have run other work.
    {
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        import = PlanShareImport(file, program.macros);
        if (import.plan.missingPlaces > 0) full = TableFullText(name, program.macros, import);
    }
    if (!full.empty()) return ui.MessageBox(full);

    // The saves of the import and of the push that follows tell of a
    // refusal once.
    SaveFailureBatch batch(program);
    JointChange change = ImportChange(program, import, number);
    if (!change.Begin()) return;
    bool current = false;
    {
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
    if (current) PushChosen(program);
}

void RestoreBackup(Program& program, const std::wstring& path, const BackupFile& file) {
    if (!program.ports.ui->AskYesNo(RestoreQuestion(std::wstring(FileNameOf(path)), file))) return;
    SaveFailureBatch batch(program);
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
    if (program.hooks.appProfilesReplaced) program.hooks.appProfilesReplaced();
    ShowChangedTable(program);
    PushChosen(program);
}

FileDialogRequest ProfileDialog(Program& program) {
    FileDialogRequest request;
    request.filter = Say(ShareText::ProfileFilter);
    request.initialFolder = program.paths.appDir;
    return request;
}

FileDialogRequest BackupDialog(Program& program) {
    FileDialogRequest request;
    request.filter = Say(ShareText::BackupFilter);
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
    if (HasExtension(*chosen, SHARE_FILE_EXTENSION)) {
        ShareFile file;
        {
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
    const std::wstring name(FileNameOf(path));
    if (program.editing.isRecording) {
        ui.MessageBox(Say(ShareText::StopRecording));
        return;
    }
    std::string bytes;
    if (!ReadBytes(program, path, bytes)) {
        // From the dialog, as ever: the load tells of a file it cannot read.
        if (fromDialog) {
            if (LoadProfile(program, path, EXCHANGE_PROFILE, false)) ui.RequestRepaint();
            return;
        }
        ui.MessageBox(Say(ShareText::CannotRead, {name}));
        return;
    }
    const SettingsFileKind kind = KindOfSettingsFile(bytes);
    if (kind == SettingsFileKind::Share ||
        (kind != SettingsFileKind::Backup && HasExtension(path, SHARE_FILE_EXTENSION))) {
        const SettingsFileRead<ShareFile> read = ReadShareFile(bytes);
        if (!read.file) return ui.MessageBox(Say(ShareText::CannotImport, {name, read.problem}));
        return ImportShare(program, path, *read.file);
    }
    if (kind == SettingsFileKind::Backup || HasExtension(path, BACKUP_FILE_EXTENSION)) {
        const SettingsFileRead<BackupFile> read = ReadBackupFile(bytes);
        if (!read.file) return ui.MessageBox(Say(ShareText::CannotRestore, {name, read.problem}));
        return RestoreBackup(program, path, *read.file);
    }
    if (kind == SettingsFileKind::UnknownOurs)
        return ui.MessageBox(Say(ShareText::CannotImport, {name, ReadShareFile(bytes).problem}));
    // A plain profile file: as Import Profile has always loaded one.
    if (!fromDialog) {
        if (!HoldsExchangeProfile(*program.ports.files, path)) return ui.MessageBox(Say(ShareText::NotOurs, {name}));
        if (!ui.AskYesNo(Say(ShareText::AskImportPlain, {name, std::to_wstring(program.config.currentProfile)})))
            return;
    }
    if (LoadProfile(program, path, EXCHANGE_PROFILE, false)) ui.RequestRepaint();
}

}  // namespace kdx
