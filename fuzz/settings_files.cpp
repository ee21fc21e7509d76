// A shared profile or a backup as a user may open it (a double-click, a
// drop, Import Profile), and the journal a crash may leave: read, refused
// with a reason or taken whole; what is taken writes out and reads back the
// same; opened in the program (Yes to every question) it imports or
// restores into files in memory, after which Macro.dat and config.ini read
// back and no journal is left.
#include "app/share/commit_together.h"
#include "app/share/handover.h"
#include "app/share/settings_transfer.h"
#include "app/share/share_commands.h"
#include "config/config_store.h"
#include "harness.h"
#include "macro/macro_store.h"

using namespace kdx;

namespace {

class YesUi : public testing::RecordingUi {
public:
    bool AskYesNo(const std::wstring&) override { return true; }
};

const char* const CONFIG =
    "[Init]\r\nCurConfig=2\r\n[Config2]\r\nK1=1\r\nK2=41\r\nK3=42\r\n[AppProfiles]\r\nEnabled=1\r\nRule1=2,a.exe\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes = fuzz::BytesOf(data, size);

    const SettingsFileRead<ShareFile> share = ReadShareFile(bytes);
    fuzz::Check(share.file.has_value() != !share.problem.empty(), "a file or a reason");
    if (share.file) {
        fuzz::Check(share.file->macros.size() <= static_cast<size_t>(MAX_MACROS), "at most a table of macros");
        const SettingsFileRead<ShareFile> again = ReadShareFile(FormatShareFile(*share.file));
        fuzz::Check(again.file && again.file->profile == share.file->profile &&
                        again.file->macros.size() == share.file->macros.size(),
                    "a shared profile reads back as written");
        MacroTable table;
        const ShareImport import = PlanShareImport(*share.file, table);
        for (int32_t code : import.profile.keyFunction)
            if (code >= FN_MACRO_BASE && code <= FN_MACRO_LAST)
                fuzz::Check(code - FN_MACRO_BASE < import.table.macroCount, "every macro code plays a macro");
    }
    const SettingsFileRead<BackupFile> backup = ReadBackupFile(bytes);
    if (backup.file) {
        const std::string text = FormatBackupFile(*backup.file);
        const SettingsFileRead<BackupFile> again = ReadBackupFile(text);
        fuzz::Check(again.file && FormatBackupFile(*again.file) == text, "a backup reads back as written");
    }
    KindOfSettingsFile(bytes);
    ParseJournal(L"C:\\KDX\\config.ini.journal", bytes);
    PathFromHandover(data, size);

    // Opened in the program.
    auto w = fuzz::MakeWorld();
    YesUi ui;
    Program& program = w->program;
    program.ports.ui = &ui;
    program.ports.store = &w->text.Store();
    w->text.Put(program.paths.configPath, CONFIG);
    w->text.Put(program.paths.macroPath, "[Macros]\r\nmacroNum=1\r\n0=065000066000\r\n");
    const std::wstring opened = L"C:\\KDX\\opened.kdxprofile";
    w->text.Put(opened, bytes);
    w->Start();
    LoadStartupProfile(program);
    LoadMacros(program, program.paths.macroPath);
    OpenSettingsFile(program, opened, false);
    fuzz::Check(!w->text.Bytes(JournalPathOf(program.paths.configPath)), "no journal left behind");
    const std::optional<MacroTable> table = ReadMacroFile(*program.ports.files, program.paths.macroPath);
    fuzz::Check(table && table->macroCount == program.macros.macroCount, "the table on disk is the program's");
    return 0;
}
