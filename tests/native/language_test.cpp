// The program's languages: the files as generated into the program folder,
// the choice of a language (Windows' display language, config.ini), the
// fallback to English, and what a language changes at start-up and when the
// user switches.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/language_choice.h"
#include "app/startup.h"
#include "base/program.h"
#include "base/utf8.h"
#include "config/profile_file.h"
#include "config/profile_transaction.h"
#include "device/simulated_mouse.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_input.h"
#include "fakes/fake_threads.h"
#include "fakes/fake_ui.h"
#include "fakes/text_profile_file.h"
#include "ui/frame.h"
#include "ui/language_file.h"
#include "ui/skin/skin_reader.h"

namespace kdx {
namespace {

namespace fs = std::filesystem;

std::string Narrow(const std::wstring& text) { return ToUtf8(text); }

// A UI that says which display language Windows has.
class LocalUi : public fakes::FakeUi {
public:
    uint16_t display = 0x0409;
    // The display language is a plain field, so a test can change it between two loads and see the
    // choice follow it.
    uint16_t DisplayLanguage() override { return display; }
};

// ----------------------------------------------------------- the shipped files

#ifdef KDX_PROGRAM_DATA_DIR

const fs::path LANG_DIR = fs::path(KDX_PROGRAM_DATA_DIR) / "skins" / "lang";

// The keys of an initialisation file by section, in file order, as written
// (comment lines starting with ';' are none).
using KeySet = std::set<std::pair<std::string, std::string>>;
// Reads the file without the program's own reader, so the tests can hold what ReadLanguageFile
// returns against what the file really says. It expects UTF-16LE after a two-byte mark and lines
// ending in CR LF. A file that can't be opened gives an empty map. Keys and values are kept
// untrimmed, so a stray blank counts as a difference.
std::map<std::pair<std::string, std::string>, std::wstring> Entries(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::wstring text;
    // Starts behind the byte-order mark and joins two bytes, low one first: E6 5D becomes 0x5DE6.
    // The casts to unsigned char matter, because a negative char such as E6 would otherwise set
    // all the higher bits. An odd last byte is dropped by the loop's condition.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8));
    std::map<std::pair<std::string, std::string>, std::wstring> entries;
    std::string section;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(L"\r\n", at);
        // A last line without CR LF runs to the end of the text; `at` then lies beyond the size,
        // which ends the loop.
        if (end == std::wstring::npos) end = text.size();
        const std::wstring line = text.substr(at, end - at);
        at = end + 2;
        if (line.empty() || line[0] == L';') continue;
        if (line[0] == L'[') {
            // The name starts at index 1, so its length is the bracket's index less one: in
            // "[Main]" the bracket is at 5 and four characters are taken.
            section = Narrow(line.substr(1, line.find(L']') - 1));
            continue;
        }
        // Only the first '=' divides key and value; later ones belong to the value.
        const size_t eq = line.find(L'=');
        // EXPECT and not ASSERT, because gtest's fatal assertions return without a value and can't
        // be used in a function that returns one. The line is therefore skipped by hand below:
        // npos + 1 wraps to 0 and would take the whole line as the value.
        EXPECT_NE(eq, std::wstring::npos) << file << ": " << Narrow(line);
        if (eq == std::wstring::npos) continue;
        const auto key = std::make_pair(section, Narrow(line.substr(0, eq)));
        // A key given twice is reported here, since the map would otherwise hide it: the
        // assignment below keeps just the later value.
        EXPECT_EQ(entries.count(key), 0u) << file << ": " << key.first << " " << key.second << " twice";
        entries[key] = line.substr(eq + 1);
    }
    return entries;
}

// Drops the values, so that two languages can be compared by section and key alone.
KeySet Keys(const std::map<std::pair<std::string, std::string>, std::wstring>& entries) {
    KeySet keys;
    for (const auto& [key, value] : entries) keys.insert(key);
    return keys;
}

TEST(LanguageFiles, EveryLanguageHasExactlyTheKeysOfEnglishAndItsPlaceholders) {
    const auto english = Entries(LANG_DIR / "en.ini");
    // Guards the comparisons below: an unreadable file yields an empty map, and two empty maps
    // would agree on their keys.
    ASSERT_GT(english.size(), 200u);
    PortableProfileFile files;
    for (const std::wstring& tag : KnownLanguageTags()) {
        SCOPED_TRACE(Narrow(tag));
        const fs::path path = LANG_DIR / (Narrow(tag) + ".ini");
        ASSERT_TRUE(fs::exists(path)) << "every shipped language is generated";
        const auto entries = Entries(path);
        KeySet missing, extra;
        const KeySet ours = Keys(entries), theirs = Keys(english);
        // Both inputs must be sorted by the same order, which std::set guarantees. The two calls
        // differ in direction: the first finds what English has and this language lacks, the
        // second what this language has beyond English.
        std::set_difference(theirs.begin(), theirs.end(), ours.begin(), ours.end(), std::inserter(missing, missing.end()));
        std::set_difference(ours.begin(), ours.end(), theirs.begin(), theirs.end(), std::inserter(extra, extra.end()));
        for (const auto& k : missing) ADD_FAILURE() << "missing " << k.first << " " << k.second;
        for (const auto& k : extra) ADD_FAILURE() << "not in English: " << k.first << " " << k.second;

        // What the program reads is what the file says: no text falls back to
        // English for a lost placeholder or an empty value.
        const std::optional<Language> read = ReadLanguageFile(files, path.wstring(), tag);
        ASSERT_TRUE(read.has_value());
        EXPECT_FALSE(read->name.empty());
        for (size_t i = 0; i < TEXT_COUNT; ++i) {
            const auto it = entries.find({"Texts", Narrow(TextKey(static_cast<TextId>(i)))});
            // A key that English has and this file lacks was already reported as missing above, so
            // it isn't reported a second time.
            if (it == entries.end()) continue;
            SCOPED_TRACE(Narrow(TextKey(static_cast<TextId>(i))));
            // The order of the placeholders is left free, since PlaceholdersOf gives them sorted:
            // a translation may put %2 before %1, but may not lose or add one.
            EXPECT_EQ(PlaceholdersOf(it->second), PlaceholdersOf(EnglishText(static_cast<TextId>(i))));
            EXPECT_FALSE(read->texts[i].empty());
            // English is checked in the next test, against the built-in texts instead of the raw
            // lines.
            if (tag != L"en") {
                EXPECT_EQ(read->texts[i], it->second);
            }
        }
        // Only [Language] may hold empty values, and even there the name was required above.
        for (const auto& [key, value] : entries)
            EXPECT_FALSE(value.empty() && key.first != "Language") << key.first << " " << key.second << " is empty";
        // The notification area's tip holds 127 characters.
        EXPECT_LT(TrayTipText(false, *read).size(), 128u);
    }
}

TEST(LanguageFiles, EnglishIsWhatTheProgramShowsWithoutAny) {
    // The generated English file holds the built-in texts and the skin's
    // own captions and labels: English from it shows what no file shows.
    PortableProfileFile files;
    const std::optional<Language> en = ReadLanguageFile(files, (LANG_DIR / "en.ini").wstring(), L"en");
    ASSERT_TRUE(en.has_value());
    EXPECT_EQ(en->texts, BuiltInEnglish().texts);
    EXPECT_EQ(en->font, BuiltInEnglish().font);
    EXPECT_EQ(en->warningFont, L"Consolas");
    EXPECT_EQ(en->fontTenths, 100);
    EXPECT_EQ(en->menuCharWidth, MENU_CHAR_WIDTH_DEFAULT);
    EXPECT_EQ(en->texts[static_cast<size_t>(TextId::MenuLeftDown)], L"Down ") << "the blank survives the file";

    auto program = std::make_unique<Program>();
    fakes::FakeUi ui;
    program->ports.files = &files;
    program->ports.ui = &ui;
    program->paths.skinsDir = (fs::path(KDX_PROGRAM_DATA_DIR) / "skins").wstring();
    ASSERT_TRUE(LoadSkinTables(*program));
    // A copy, because the second LoadSkinTables writes to program->skin again. The first load ran
    // before a language was set and so gives the skin's own captions; the second runs with the
    // language from en.ini.
    const SkinTables skinOwn = program->skin;
    program->language.Set(std::make_shared<const Language>(*en));
    ASSERT_TRUE(LoadSkinTables(*program));
    EXPECT_EQ(program->skin.functionNames, skinOwn.functionNames);
    // Generic, so that one lambda serves all four button tables whatever their types. It picks out
    // the captions, the part of a button that a language supplies.
    const auto captions = [](const auto& table) {
        std::vector<std::wstring> all;
        for (const SkinButton& b : table) all.push_back(b.caption);
        return all;
    };
    EXPECT_EQ(captions(program->skin.mainButtons), captions(skinOwn.mainButtons));
    EXPECT_EQ(captions(program->skin.colorButtons), captions(skinOwn.colorButtons));
    EXPECT_EQ(captions(program->skin.advancedButtons), captions(skinOwn.advancedButtons));
    EXPECT_EQ(captions(program->skin.warningButtons), captions(skinOwn.warningButtons));
    EXPECT_TRUE(ui.Messages().empty());
}

TEST(LanguageFiles, ThePseudoLanguageIsOutsideTheSkinsAndCoversEveryText) {
    const fs::path pseudo = fs::path(KDX_PROGRAM_DATA_DIR) / "pseudo" / "qps-ploc.ini";
    ASSERT_TRUE(fs::exists(pseudo));
    EXPECT_FALSE(fs::exists(LANG_DIR / "qps-ploc.ini")) << "only tests may speak it";
    // Equal keys in both directions: a text added to English has to appear in the pseudo-language
    // as well.
    EXPECT_EQ(Keys(Entries(pseudo)), Keys(Entries(LANG_DIR / "en.ini")));
    PortableProfileFile files;
    const std::optional<Language> l = ReadLanguageFile(files, pseudo.wstring(), PSEUDO_LANGUAGE_TAG);
    ASSERT_TRUE(l.has_value());
    // Texts are checked for their opening bracket and captions for their closing one, the two
    // marks PseudoText puts around a text. front() and back() need a text that isn't empty.
    for (const std::wstring& text : l->texts) EXPECT_EQ(text.front(), L'[') << Narrow(text);
    for (const auto& [where, caption] : l->captions) EXPECT_EQ(caption.back(), L']') << Narrow(caption);
}

#endif  // KDX_PROGRAM_DATA_DIR

// ------------------------------------------------------------- texts and file

TEST(LanguageTexts, PlaceholdersAreFilledInTheTranslationsOrder) {
    EXPECT_EQ(FormatText(L"Button %1: %2", {L"3", L"Copy"}), L"Button 3: Copy");
    EXPECT_EQ(FormatText(L"%2 ist Taste %1", {L"3", L"Kopieren"}), L"Kopieren ist Taste 3");
    EXPECT_EQ(FormatText(L"100 %% of %1", {L"x"}), L"100 % of x");
    EXPECT_EQ(FormatText(L"%1 and %2", {L"only"}), L"only and %2") << "a placeholder without an argument stays";
    EXPECT_EQ(FormatText(L"%1", {L"%2"}), L"%2") << "an argument is not read again";
    // The result is the placeholders' digits in ascending order; "%%" stands for a percent sign
    // and isn't counted.
    EXPECT_EQ(PlaceholdersOf(L"%2 then %1, 100 %%"), L"12");
}

TEST(LanguageTexts, AFileWrittenIsReadBackWhole) {
    // Starts from English and gives the changed fields values of their own, so a key that is lost
    // or written under another's name shows up as a difference after reading.
    Language l = BuiltInEnglish();
    l.tag = L"xx";
    l.name = L"Xx";
    l.font = L"Some Face";
    l.fontFallback = L"Other Face";
    l.warningFont = L"Warn Face";
    l.systemFont = L"Menu Face";
    l.fontTenths = 95;
    l.menuCharWidth = 14;
    // Quotes around a value and blanks at its ends are what Windows' profile functions strip on
    // reading, so the writer has to protect both for them to come back.
    l.texts[static_cast<size_t>(TextId::Record)] = L"\"quoted\"";
    l.texts[static_cast<size_t>(TextId::Stop)] = L"  blanks  ";
    l.captions[{CaptionTable::Main, 0}] = L"Speichern";
    l.captions[{CaptionTable::Functions, 54}] = L"Nicht belegt";
    l.captions[{CaptionTable::Warning, 2}] = L"\u5de6\u952e";
    fakes::TextProfileFile files;
    files.Put(L"x.ini", ToUtf16LeFile(LanguageFileText(l)));
    const std::optional<Language> back = ReadLanguageFile(files, L"x.ini", L"xx");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->name, l.name);
    EXPECT_EQ(back->font, l.font);
    EXPECT_EQ(back->fontFallback, l.fontFallback);
    EXPECT_EQ(back->warningFont, l.warningFont);
    EXPECT_EQ(back->systemFont, l.systemFont);
    EXPECT_EQ(back->fontTenths, 95);
    EXPECT_EQ(back->menuCharWidth, 14);
    EXPECT_EQ(back->texts, l.texts);
    EXPECT_EQ(back->captions, l.captions);
}

TEST(LanguageTexts, ABrokenFileGivesWhatItCanAndEnglishForTheRest) {
    fakes::TextProfileFile files;
    // Each fault costs only its own key: FontSize=500 is out of range and MenuCharWidth=x is no
    // number, so both fall back to defaults, while Record and the caption "Speichern" are still
    // taken.
    files.Put(L"de.ini",
              ToUtf16LeFile(L"[Language]\r\nName=Deutsch\r\nFontSize=500\r\nMenuCharWidth=x\r\n"
                    L"[Texts]\r\nRecord=Aufnehmen\r\nStatusActivate=Taste klicken\r\nAccButtonSlot=Taste %2: %1\r\n"
                    L"[Main]\r\n0=Speichern\r\n12=\r\n[Functions]\r\n0=Nichts\r\n"));
    const std::optional<Language> l = ReadLanguageFile(files, L"de.ini", L"de");
    ASSERT_TRUE(l.has_value());
    EXPECT_EQ((*l)[TextId::Record], L"Aufnehmen");
    EXPECT_EQ((*l)[TextId::StatusActivate], EnglishText(TextId::StatusActivate)) << "it lost the button's number";
    EXPECT_EQ((*l)[TextId::AccButtonSlot], L"Taste %2: %1") << "the same placeholders in another order";
    EXPECT_EQ((*l)[TextId::Stop], EnglishText(TextId::Stop)) << "missing";
    EXPECT_EQ(l->fontTenths, FONT_TENTHS_DEFAULT);
    EXPECT_EQ(l->menuCharWidth, MENU_CHAR_WIDTH_DEFAULT);
    EXPECT_EQ(l->font, BuiltInEnglish().font);
    // Of the three caption lines, Main 0 and Functions 0 count; "12=" is empty and is left out.
    EXPECT_EQ(l->captions.size(), 2u) << "an empty caption keeps the skin's";

    // Code 0's empty label is no caption a language can give.
    SkinTables skin;
    // The map does hold "Nichts" for function 0, so it is this step that has to pass over it.
    ApplyLanguageToSkin(skin, *l);
    EXPECT_EQ(skin.mainButtons[0].caption, L"Speichern");
    EXPECT_TRUE(skin.functionNames[0].empty());

    // The text itself is readable here; the name alone decides whether a file counts as a
    // language.
    files.Put(L"none.ini", "[Texts]\r\nRecord=Aufnehmen\r\n");
    EXPECT_FALSE(ReadLanguageFile(files, L"none.ini", L"xx").has_value()) << "no [Language] Name: not a language";
    EXPECT_FALSE(ReadLanguageFile(files, L"missing.ini", L"xx").has_value());
}

TEST(LanguageTexts, ThePseudoLanguageMarksEveryTextAndKeepsWhatTheProgramFillsIn) {
    struct Case {
        const wchar_t* text;
        const wchar_t* pseudo;
    };
    // Letters get accents, while %1, %% and & stay as they are, since the program or Windows
    // interprets them. In these cases the padding is a third of the length, rounded up: "Save" has
    // 4 characters and gets 2 tildes, "Profile %1" has 10 and gets 4, a single character gets 1.
    // An empty text stays empty, without brackets.
    const Case cases[] = {
        {L"Save", L"[S\u00e1v\u00e9~~]"},
        {L"Profile %1", L"[Pr\u00f6f\u00edl\u00e9 %1~~~~]"},
        {L"100 %%", L"[100 %%~~]"},
        {L"&Add", L"[&\u00c5\u00f0\u00f0~~]"},
        {L"\u5b8b", L"[\u5b8b~]"},
        {L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        EXPECT_EQ(PseudoText(c.text), c.pseudo);
        EXPECT_EQ(PlaceholdersOf(PseudoText(c.text)), PlaceholdersOf(c.text));
    }
}

// --------------------------------------------------------------- the choice

TEST(LanguageChoice, WindowsDisplayLanguagesFindTheirFiles) {
    struct Case {
        uint16_t langId;
        const wchar_t* tag;
    };
    // The low ten bits of a Windows language identifier are the language, the rest the region:
    // 0x0407, 0x0807 and 0x0C07 all have 7 and give German. Chinese alone is split by region, into
    // simplified and traditional script. Portuguese gives pt-BR for Portugal's 0x0816 too, and a
    // language without a file of its own gives English.
    const Case cases[] = {
        {0x0409, L"en"},      {0x0809, L"en"},      {0x0804, L"zh-Hans"}, {0x1004, L"zh-Hans"}, {0x0004, L"zh-Hans"},
        {0x0404, L"zh-Hant"}, {0x0C04, L"zh-Hant"}, {0x1404, L"zh-Hant"}, {0x7C04, L"zh-Hant"}, {0x0411, L"ja"},
        {0x0412, L"ko"},      {0x0407, L"de"},      {0x0C07, L"de"},      {0x0807, L"de"},      {0x040C, L"fr"},
        {0x0C0C, L"fr"},      {0x0C0A, L"es"},      {0x080A, L"es"},      {0x0416, L"pt-BR"},   {0x0816, L"pt-BR"},
        {0x0410, L"en"},      {0x0419, L"en"},      {0x0000, L"en"},
    };
    for (const Case& c : cases) {
        // Printed as a decimal number in a failure: 0x0407 appears as 1031.
        SCOPED_TRACE(c.langId);
        EXPECT_EQ(LanguageTagForDisplayLanguage(c.langId), c.tag);
    }
}

TEST(LanguageChoice, TheConfigValueOverridesWindowsWhenItNamesALanguage) {
    struct Case {
        const wchar_t* value;
        const wchar_t* tag;  // with Windows in German
    };
    // "auto" and the known tags are matched without regard to case, and a known tag comes back in
    // its own spelling. "it" passes although the program ships no such language: the choice judges
    // the form of the tag, and whether a file exists is settled on loading. The tag becomes a file
    // name, so separators, blanks and overlong values are refused and Windows' language is used.
    const Case cases[] = {
        {L"", L"de"},           {L"auto", L"de"},          {L"AUTO", L"de"},   {L"ja", L"ja"},
        {L"JA", L"ja"},         {L"pt-br", L"pt-BR"},      {L"it", L"it"},     {L"..\\..\\x", L"de"},
        {L"a/b", L"de"},        {L"zh Hans", L"de"},       {L"abcdefghijklmnopq", L"de"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.value));
        EXPECT_EQ(ChosenLanguageTag(c.value, 0x0407), c.tag);
    }
}

// A program folder with the skins of the startup tests and some languages.
class LanguageProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name keeps the folders of tests running side by side apart. The folder is
        // emptied first, because a run that was aborted never reached TearDown.
        dir = fs::temp_directory_path() / ("kdx-language-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "skins" / "lang");
        // The same content does for all four skins: button 0 has the caption "Save" and function 1
        // the name "Left Click", which the tests then see replaced by a language.
        for (const char* name : {"skin_main_en.ini", "skin_color_en.ini", "skin_advance_en.ini", "LBWarning_en.ini"})
            Write(dir / "skins" / name, "[BUTTONPOS]\n0=save,1,2,3,4,Save,z\n[FUN_STRING]\n1=Left Click\n");
        Write(dir / "config.ini", "[Init]\nCurConfig=1\n");
        Write(dir / "Macro.dat", "[Macros]\nmacroNum=0\n");
        // Filled by position, so the order must follow the declaration of the ports; the fourth
        // one stays null in these tests.
        program.ports = {&files, &mouse, &input, nullptr, &clock, &threads, &ui};
        program.paths.appDir = dir.wstring();
        program.paths.skinsDir = (dir / "skins").wstring();
        program.paths.configPath = (dir / "config.ini").wstring();
    }
    void TearDown() override { fs::remove_all(dir); }
    // Binary mode keeps the bytes as given: turning a newline into CR LF would shift the byte
    // pairs of UTF-16 text. The stream is a temporary, closed at the end of the statement, so the
    // file is complete when Write returns.
    static void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    // `extra` lands in [Texts], because it is placed before the [Main] heading. `name` also goes
    // into two texts and a function's label, so a test can tell from each which language it came
    // from. The arguments must be valid UTF-8, as the converted text is used without a check.
    void WriteLanguage(const std::string& tag, const std::string& name, const std::string& save,
                       const std::string& extra = "") {
        // As the program's files are: UTF-16, whatever the script.
        const std::string text = "[Language]\nName=" + name + "\n[Texts]\nFileMissing=" + name + " missing\nStatusWorking=" +
                                 name + " works\n" + extra + "[Main]\n0=" + save + "\n[Functions]\n1=" + name + " click\n";
        Write(dir / "skins" / "lang" / (tag + ".ini"), ToUtf16LeFile(*FromUtf8(text)));
    }
    // Reads the file and not the program's state, so it shows what was really saved.
    std::wstring ConfigValue() {
        return files.Read(program.paths.configPath, L"Language", L"Name", 32);
    }

    // The program holds pointers to the members above it. Being declared last it is destroyed
    // first, so they outlive it.
    fs::path dir;
    PortableProfileFile files;
    SimulatedMouse mouse;
    fakes::FakeInput input;
    fakes::FakeClock clock;
    fakes::FakeThreads threads;
    LocalUi ui;
    Program program;
};

TEST_F(LanguageProgramTest, StartUpSpeaksWindowsLanguageUnlessConfigSaysOtherwise) {
    WriteLanguage("de", "Deutsch", "Speichern");
    // The literal is split because a hex escape takes every hex digit that follows: "\xa7ais"
    // would read the 'a' as part of the number.
    WriteLanguage("fr", "Fran\xc3\xa7" "ais", "Sauvegarder");
    ui.display = 0x0407;
    LoadStartupLanguage(program);
    EXPECT_EQ(program.language.Get()->tag, L"de");

    // Windows still says German here, so French can only come from config.ini, which each load
    // reads anew.
    Write(dir / "config.ini", "[Init]\nCurConfig=1\n[Language]\nName=fr\n");
    LoadStartupLanguage(program);
    EXPECT_EQ(program.language.Get()->tag, L"fr");
    // The skin is loaded after the language, since the captions are put in while the tables are
    // loaded.
    ASSERT_TRUE(LoadSkinTables(program));
    EXPECT_EQ(program.skin.mainButtons[0].caption, L"Sauvegarder");
    EXPECT_EQ(program.skin.functionNames[1], L"Fran\u00e7ais click");

    Write(dir / "config.ini", "[Init]\nCurConfig=1\n[Language]\nName=auto\n");
    // 0x0411 asks for "ja". There is no en.ini in this folder either, so the built-in English is
    // what remains.
    ui.display = 0x0411;  // no Japanese file here
    LoadStartupLanguage(program);
    EXPECT_EQ(program.language.Get()->tag, L"en");
    EXPECT_EQ(program.language.Text(TextId::StatusWorking), EnglishText(TextId::StatusWorking));
    EXPECT_TRUE(ui.Messages().empty()) << "a missing language is no error";
}

TEST_F(LanguageProgramTest, AMissingOrBrokenLanguageFallsBackToEnglishsFileThenTheBuiltInOne) {
    Write(dir / "config.ini", "[Language]\nName=de\n");
    Write(dir / "skins" / "lang" / "de.ini", "this is not a language file\n");
    LoadStartupLanguage(program);
    // Compares the pointers and not the texts: the program has to use the shared built-in object
    // itself.
    EXPECT_EQ(program.language.Get(), BuiltInEnglishShared()) << "no English file either";

    // de.ini is still unreadable, but now an English file exists and comes before the built-in
    // texts; the caption "Save (edited)" shows which of the two was taken.
    WriteLanguage("en", "English", "Save (edited)");
    LoadStartupLanguage(program);
    EXPECT_EQ(program.language.Get()->tag, L"en");
    EXPECT_EQ(program.language.Get()->captions.at({CaptionTable::Main, 0}), L"Save (edited)");
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(LanguageProgramTest, AMissingSkinFileIsToldInTheUsersLanguage) {
    WriteLanguage("de", "Deutsch", "Speichern");
    ui.display = 0x0407;
    // With one skin file gone start-up has to fail, and the language must be loaded before the
    // skins for the message to be in German.
    fs::remove(dir / "skins" / "skin_color_en.ini");
    // Start-up needs a window to act on. The steps do nothing, because the test looks only at the
    // result and the messages.
    class Steps : public MainWindowSteps {
        void AddAboutCommand() override {}
        void SetBigIcon() override {}
        void SetTitle(const std::wstring&) override {}
        void ShapeWindow() override {}
        void LoadContextMenu() override {}
        void LoadTrayMenu() override {}
        void RemoveTrayIcon() override {}
        void DestroyWindow() override {}
    } window;
    EXPECT_FALSE(RunStartup(program, window));
    EXPECT_EQ(ui.Messages(), std::vector<std::wstring>{L"Deutsch missing"});
}

TEST_F(LanguageProgramTest, ChoosingALanguageChangesTheWindowsTextsAtOnceAndIsSaved) {
    WriteLanguage("de", "Deutsch", "Speichern");
    LoadStartupLanguage(program);
    ASSERT_TRUE(LoadSkinTables(program));
    EXPECT_EQ(program.skin.mainButtons[0].caption, L"Save");

    // No LoadSkinTables follows, so ChooseLanguage itself has to bring the captions up to date.
    ChooseLanguage(program, std::wstring(L"de"));
    EXPECT_EQ(program.skin.mainButtons[0].caption, L"Speichern");
    FrameSnapshot snapshot = TakeFrameSnapshot(program);
    // Set by hand, so that the status line shows the text for a working mouse, StatusWorking,
    // which WriteLanguage fills with the language's name.
    snapshot.mouseConnected = true;
    snapshot.driverActive = true;
    const FramePlan plan = ComposeFrame(snapshot);
    EXPECT_EQ(plan.texts[0].text, L"Speichern");
    EXPECT_EQ(plan.texts[1].text, L"Deutsch works") << "the status line";
    EXPECT_EQ(ConfigValue(), L"de") << "no saver runs here: committed at once";
    EXPECT_EQ(ConfiguredLanguage(program), std::optional<std::wstring>(L"de"));

    // Back to Windows' language (English here): the skin's own captions return.
    ChooseLanguage(program, std::nullopt);
    EXPECT_EQ(program.language.Get()->tag, L"en");
    EXPECT_EQ(program.skin.mainButtons[0].caption, L"Save");
    EXPECT_EQ(ConfigValue(), L"auto");
    EXPECT_EQ(ConfiguredLanguage(program), std::nullopt);
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(LanguageProgramTest, TheInstalledLanguagesAreTheReadableKnownFilesByTheirOwnNames) {
    WriteLanguage("ja", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", "x");
    WriteLanguage("de", "Deutsch", "x");
    WriteLanguage("it", "Italiano", "x");  // not one the program ships
    // A known tag, but without a [Language] name the file can't be read as a language, so Korean
    // isn't offered.
    Write(dir / "skins" / "lang" / "ko.ini", "[Texts]\nRecord=x\n");
    const std::vector<InstalledLanguage> found = InstalledLanguages(program);
    // Fatal, because the lines below index both entries. Japanese comes before German, so the list
    // isn't sorted by tag.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].tag, L"ja");
    EXPECT_EQ(found[0].name, L"\u65e5\u672c\u8a9e");
    EXPECT_EQ(found[1].tag, L"de");
}

}  // namespace
}  // namespace kdx
