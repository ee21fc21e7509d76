#include "macro/macro_store.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "base/program.h"
#include "base/save_failure.h"
#include "config/decimal.h"
#include "config/profile_transaction.h"
#include "macro/macro_digits.h"

namespace kdx {
namespace {

constexpr size_t MACRO_VARIATION_BUFFER = 8;
const std::wstring MACRO_FILE_EXTENSION = L"dat";
// The count is read from its first two characters, a record in full (the
// buffer holds the terminating zero too).
constexpr size_t MACRO_COUNT_CHARS = 2;
constexpr size_t MACRO_RECORD_BUFFER = MACRO_RECORD_DIGITS + 1;

}  // namespace

std::vector<MacroFileEntry> MacroFileEntries(const MacroTable& table) {
    const int count = std::clamp<int>(table.macroCount, 0, MAX_MACROS);
    std::vector<MacroFileEntry> entries{{MACRO_COUNT_KEY, std::to_wstring(count)}};
    for (int i = 0; i < count; ++i) {
        const MacroRecord& r = table.macros[i];
        entries.push_back({std::to_wstring(i), EncodeMacroDigits(EncodeMacroBytes(r))});
        // Written for every record, 0 too: a variation that was taken away
        // must not come back from an older save.
        entries.push_back({MACRO_VARIATION_KEY + std::to_wstring(i), std::to_wstring(r.variationMs)});
    }
    return entries;
}

void AddMacroTable(ProfileTransaction& save, const MacroTable& table) {
    for (const MacroFileEntry& e : MacroFileEntries(table)) save.Set(MACRO_SECTION, e.key, e.value);
}

std::optional<MacroTable> ReadMacroFile(ProfileFilePort& files, const std::wstring& file) {
    // Only a hand-edited file can hold more than the table's 12 macros; its
    // first 12 records are kept and the rest ignored.
    // One reading of the file: the count and every record the table can hold.
    std::vector<ProfileRead> reads{{MACRO_SECTION, MACRO_COUNT_KEY, MACRO_COUNT_CHARS + 1}};
    for (int i = 0; i < MAX_MACROS; ++i) reads.push_back({MACRO_SECTION, std::to_wstring(i), MACRO_RECORD_BUFFER});
    for (int i = 0; i < MAX_MACROS; ++i)
        reads.push_back({MACRO_SECTION, MACRO_VARIATION_KEY + std::to_wstring(i), MACRO_VARIATION_BUFFER});
    SettleSealed(files, file);
    const std::optional<std::vector<std::wstring>> read = files.TryReadMany(file, reads);
    if (!read) return std::nullopt;
    const std::vector<std::wstring>& values = *read;
    const int count = std::clamp<int>(ReadDecimalPrefix(values[0]), 0, MAX_MACROS);
    MacroTable table;
    for (int i = 0; i < count; ++i) {
        MacroRecord& r = table.macros[i];
        r = DecodeMacroBytes(DecodeMacroDigits(values[1 + i]));
        r.variationMs = static_cast<uint16_t>(std::clamp(ReadDecimalPrefix(values[1 + MAX_MACROS + i]), 0, 65535));
    }
    table.macroCount = static_cast<int16_t>(count);
    table.currentMacro = count >= 1 ? static_cast<int32_t>(count - 1) : 0;
    return table;
}

void PutMacroTable(MacroTable& into, const MacroTable& table) {
    const int count = std::clamp<int>(table.macroCount, 0, MAX_MACROS);
    std::copy(table.macros.begin(), table.macros.begin() + count, into.macros.begin());
    into.macroCount = static_cast<int16_t>(count);
    into.currentMacro = count >= 1 ? static_cast<int32_t>(count - 1) : 0;
}

bool LoadMacros(Program& program, const std::wstring& file) {
    ProfileFilePort& files = *program.ports.files;
    // The message comes first and the reads still happen: they find nothing,
    // so the table ends up empty.
    if (!files.Exists(file) && program.ports.ui)
        program.ports.ui->MessageBox(program.language.Text(TextId::FileMissing));

    // Decoded outside the lock so that the listener never waits on file reads.
    const auto table = std::make_unique<std::optional<MacroTable>>(ReadMacroFile(files, file));
    if (!*table) {
        // The table stays as it was: a save of it must not empty the file.
        NotifyReadFailed(program, file);
        return false;
    }
    NoteReadSucceeded(program, file);
    std::lock_guard<std::recursive_mutex> guard(program.lock);
    PutMacroTable(program.macros, **table);
    return true;
}

bool SaveMacros(Program& program, const std::wstring& file) {
    ProfileTransaction save(*program.ports.files, file);
    {
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        AddMacroTable(save, program.macros);
        save.Seal();
    }
    return SubmitSave(program, std::move(save)) != SaveOutcome::Refused;
}

void ImportMacros(Program& program) {
    UiPort* ui = program.ports.ui;
    if (ui == nullptr) return;
    FileDialogRequest request;
    request.filter = OneKindFilter(program.language.Text(TextId::MacroFiles), L"*.dat");
    request.initialFolder = program.paths.appDir;
    const std::optional<std::wstring> chosen = ui->AskOpenFile(request);
    if (!chosen) return;
    if (!LoadMacros(program, *chosen)) return;
    if (program.hooks.refillMacroList) program.hooks.refillMacroList();
    ui->RequestRepaint();
}

void ExportMacros(Program& program) {
    UiPort* ui = program.ports.ui;
    if (ui == nullptr) return;
    FileDialogRequest request;
    request.filter = OneKindFilter(program.language.Text(TextId::MacroFiles), L"*.dat");
    request.defaultExtension = MACRO_FILE_EXTENSION;
    request.initialFolder = program.paths.appDir;
    request.confirmOverwrite = true;
    const std::optional<std::wstring> chosen = ui->AskSaveFile(request);
    if (!chosen) return;
    SaveMacros(program, *chosen);
}

}  // namespace kdx
