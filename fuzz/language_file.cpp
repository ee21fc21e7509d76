// A language file as a translator or a damaged disk may leave it: chosen in
// config.ini and read at start-up, its captions put on the skin, every page,
// the status lines, the tray tip and the screen readers' tree in it; written
// again, it reads back to the same language.
#include "app/language_choice.h"
#include "base/utf8.h"
#include "harness.h"
#include "ui/access_tree.h"
#include "ui/frame.h"
#include "ui/language_file.h"
#include "ui/skin/skin_reader.h"

using namespace kdx;

namespace {

// One caption for each table's first areas and a function label, so that
// the language has something of the skin's to replace.
const char* const SKIN = "[BUTTONPOS]\r\n0=save,1,2,30,20,Save,b\r\n1=status,40,2,300,20,,s\r\n"
                         "[FUN_STRING]\r\n1=Left Click\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto w = fuzz::MakeWorld();
    Program& program = w->program;
    program.paths.skinsDir = program.paths.appDir + L"\\skins";
    for (const std::wstring& name : {SKIN_MAIN_FILE, SKIN_COLOR_FILE, SKIN_ADVANCED_FILE, SKIN_WARNING_FILE})
        w->text.Put(program.paths.skinsDir + L"\\" + name, SKIN);
    w->text.Put(program.paths.configPath, "[Language]\r\nName=de\r\n");
    const std::wstring file = LanguageFilePath(program.paths.skinsDir, L"de");
    w->text.Put(file, fuzz::BytesOf(data, size));
    w->Start();

    LoadStartupLanguage(program);
    const std::shared_ptr<const Language> language = program.language.Get();
    for (size_t i = 0; i < TEXT_COUNT; ++i) {
        fuzz::Check(!language->texts[i].empty(), "every text says something");
        fuzz::Check(PlaceholdersOf(language->texts[i]) == PlaceholdersOf(EnglishText(static_cast<TextId>(i))),
                    "a text has the English placeholders");
    }
    fuzz::Check(LoadSkinTables(program), "the skin is there");

    for (uint8_t page : {PAGE_MAIN, PAGE_ADVANCED, PAGE_LIGHTING}) {
        program.page.page = page;
        for (bool connected : {true, false}) {
            program.device.devicePresent = connected ? 1 : 0;
            ComposeFrame(TakeFrameSnapshot(program));
            MainWindowTree(program);
        }
    }
    StatusLineText(false, 8, true, *language);
    TrayTipText(false, *language);
    WarningTree(program.skin, 0, *language);

    // What the program would write of it reads back as the same language.
    w->text.Put(L"C:\\again.ini", ToUtf16LeFile(LanguageFileText(*language)));
    const std::optional<Language> back = ReadLanguageFile(w->text, L"C:\\again.ini", language->tag);
    if (language->tag == L"de") {
        fuzz::Check(back.has_value(), "a language written is a language");
        fuzz::Check(back->texts == language->texts, "the texts read back");
        fuzz::Check(back->captions == language->captions, "the captions read back");
        fuzz::Check(back->fontTenths == language->fontTenths && back->menuCharWidth == language->menuCharWidth,
                    "the sizes read back");
    }
    return 0;
}
