#include <gtest/gtest.h>

#include <memory>

#include "base/program.h"
#include "fakes/fake_ui.h"
#include "fakes/memory_profile_file.h"
#include "fakes/text_profile_file.h"
#include "ui/frame.h"
#include "ui/function_menu.h"
#include "ui/skin/skin_reader.h"

namespace kdx {
namespace {

struct SplitCase {
    const char* name;
    std::wstring value;
    bool tooManyCommas;
    SkinButton button;  // fields 1..5 read as a BUTTONPOS entry
    std::wstring field0, field6;
};

class SkinValueSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SkinValueSplit, GivesFieldsAndButton) {
    const SplitCase& c = GetParam();
    bool tooMany = !c.tooManyCommas;
    const SkinEntry entry = SplitSkinValue(c.value, &tooMany);
    EXPECT_EQ(tooMany, c.tooManyCommas);
    EXPECT_EQ(entry.fields[0], c.field0);
    EXPECT_EQ(entry.fields[6], c.field6);
    const SkinButton b = SkinButtonFrom(entry);
    EXPECT_EQ(b.x, c.button.x);
    EXPECT_EQ(b.y, c.button.y);
    EXPECT_EQ(b.width, c.button.width);
    EXPECT_EQ(b.height, c.button.height);
    EXPECT_EQ(b.caption, c.button.caption);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SkinValueSplit,
    ::testing::Values(
        SplitCase{"SevenFields", L"a,10,20,30,40,Start,z", false, {10, 20, 30, 40, L"Start"}, L"a", L"z"},
        SplitCase{"SevenCommasKeepRestInField6", L"a,1,2,3,4,Cap,x,y", true, {1, 2, 3, 4, L"Cap"}, L"a", L"x,y"},
        SplitCase{"FourCommasLeaveCaptionEmpty", L"a,10,20,30,40", false, {10, 20, 30, 40, L""}, L"a", L""},
        SplitCase{"NoCommaIsWholeValue", L"Left Click", false, {0, 0, 0, 0, L""}, L"Left Click", L""},
        SplitCase{"OneCommaNameIsFirstPart", L"Copy,extra", false, {0, 0, 0, 0, L""}, L"Copy", L""},
        SplitCase{"Empty", L"", false, {0, 0, 0, 0, L""}, L"", L""},
        // Blanks stay in the fields: they reach the caption untouched, and
        // the number reader skips leading ones only.
        SplitCase{"NumbersByPrefixRule", L" a , 12,12px,x12,-3, Cap ,", false, {12, 12, 0, -3, L" Cap "}, L" a ",
                  L""},
        SplitCase{"EmptyFieldsBetweenCommas", L",,,,,,", false, {0, 0, 0, 0, L""}, L"", L""}),
    [](const ::testing::TestParamInfo<SplitCase>& p) { return std::string(p.param.name); });

TEST(SkinRect, FromXYWidthHeight) {
    const Rect r = RectFrom(SplitSkinValue(L"e,100,50,80,20,,"));
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.right, 180);
    EXPECT_EQ(r.bottom, 70);
}

// Numbers up to the reader's 2147483647 from a hand-edited file: every sum
// the program makes of an area must still be the plain sum (no wrap, which
// is undefined behaviour in the first place).
TEST(SkinHugeNumbers, AreasStayConsistentWhereverTheyAreUsed) {
    const wchar_t* const values[] = {
        L"0=a,2147483000,0,1000,10,c",  // as a fuzzer found it (the key is part of the value here)
        L"a,2147483647,2147483647,2147483647,2147483647,c,",
        L"a,-2147483648,-2147483648,-2147483648,-2147483648,c,",
        L"a,-2147483648,2147483647,2147483647,-2147483648,c,",
        L"a,99999999999,5,99999999999,5,c,",
    };
    for (const wchar_t* value : values) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(value)));
        const SkinButton b = SkinButtonFrom(SplitSkinValue(value));
        for (int32_t n : {b.x, b.y, b.width, b.height}) {
            EXPECT_LE(n, SKIN_COORDINATE_LIMIT);
            EXPECT_GE(n, -SKIN_COORDINATE_LIMIT);
        }
        const int64_t right = int64_t{b.x} + b.width, bottom = int64_t{b.y} + b.height;
        const Rect r = b.AsRect();
        EXPECT_EQ(r.right, right);
        EXPECT_EQ(r.bottom, bottom);
        const Rect fromReader = RectFrom(SplitSkinValue(value));
        EXPECT_EQ(fromReader.right, right);
        EXPECT_EQ(int64_t{fromReader.right} - fromReader.left, b.width);  // a child window's width
        if (b.width > 1 && b.height > 1) {
            EXPECT_TRUE(b.Contains(b.x + 1, b.y + 1));
        }

        const TextOrigin centred = PlaceText(FrameText{L"t", b, TextAlign::Centred}, 10, 10);
        EXPECT_EQ(centred.x, b.x + (int64_t{b.width} - 10) / 2);
        EXPECT_EQ(centred.y, b.y + (int64_t{b.height} - 10) / 2);
        const Point menu = FirstLevelOrigin(b, Point{100, -100});
        EXPECT_EQ(menu.x, 100 + int64_t{b.x});
        EXPECT_EQ(menu.y, -100 + bottom);

        auto skin = std::make_unique<SkinTables>();
        skin->mainButtons.fill(b);
        FrameSnapshot s;
        s.skin = skin.get();
        s.settings = FactoryProfile1();
        for (int i = 0; i < DPI_LEVEL_COUNT; ++i) s.dpiSliderArea[i] = SliderAreaOf(i, s.settings.dpiSet[i]);
        int knobs = 0;
        for (const AreaCopy& c : ComposeFrame(s).copies) {
            if (c.image != FrameImage::Knob) continue;
            ++knobs;
            EXPECT_EQ(c.destX, int64_t{b.x} + 7);
        }
        EXPECT_EQ(knobs, DPI_LEVEL_COUNT);
    }
}

class SkinReading : public ::testing::Test {
protected:
    SkinReading() {
        program.ports.files = &files;
        program.ports.ui = &ui;
        program.paths.skinsDir = L"C:\\app\\skins";
    }
    std::wstring Path(const std::wstring& name) { return program.paths.skinsDir + L"\\" + name; }

    // A complete skin folder whose every area is distinguishable by its index.
    void WriteFullSkin() {
        for (int i = 0; i < MAIN_BUTTON_COUNT; ++i)
            files.SetRaw(Path(SKIN_MAIN_FILE), L"BUTTONPOS", std::to_wstring(i),
                         L"b," + std::to_wstring(i) + L",1,2,3,M" + std::to_wstring(i) + L",");
        for (int c = 1; c < FUNCTION_LABEL_COUNT; ++c)
            files.SetRaw(Path(SKIN_MAIN_FILE), L"FUN_STRING", std::to_wstring(c), L"F" + std::to_wstring(c));
        for (int i = 0; i < COLOR_BUTTON_COUNT; ++i)
            files.SetRaw(Path(SKIN_COLOR_FILE), L"BUTTONPOS", std::to_wstring(i),
                         L"b," + std::to_wstring(i) + L",5,6,7,C" + std::to_wstring(i) + L",");
        for (int i = 0; i < ADVANCED_BUTTON_COUNT; ++i)
            files.SetRaw(Path(SKIN_ADVANCED_FILE), L"BUTTONPOS", std::to_wstring(i),
                         L"b," + std::to_wstring(i) + L",8,9,10,A" + std::to_wstring(i) + L",");
        files.SetRaw(Path(SKIN_ADVANCED_FILE), L"EDIT", L"3", L"e,10,20,30,40,,");
        files.SetRaw(Path(SKIN_ADVANCED_FILE), L"EDIT", L"4", L"e,11,21,31,41,,");
        files.SetRaw(Path(SKIN_ADVANCED_FILE), L"MACRODISPLAY", L"1", L"l,12,22,32,42,,");
        files.SetRaw(Path(SKIN_ADVANCED_FILE), L"MACRODISPLAY", L"2", L"l,13,23,33,43,,");
        for (int i = 0; i < WARNING_BUTTON_COUNT; ++i)
            files.SetRaw(Path(SKIN_WARNING_FILE), L"BUTTONPOS", std::to_wstring(i),
                         L"b," + std::to_wstring(i) + L",1,1,1,W" + std::to_wstring(i) + L",");
    }

    fakes::MemoryProfileFile files;
    test::FakeUi ui;
    Program program;
};

TEST_F(SkinReading, MissingFileShowsMessageAndGivesNothing) {
    EXPECT_FALSE(ReadSkinEntry(program, Path(SKIN_MAIN_FILE), L"BUTTONPOS", 0).has_value());
    EXPECT_EQ(ui.Messages(), std::vector<std::wstring>{TEXT_FILE_MISSING});
}

TEST_F(SkinReading, MissingKeyOrSectionIsEmptyWithoutMessage) {
    files.SetRaw(Path(SKIN_MAIN_FILE), L"BUTTONPOS", L"1", L"a,1,2,3,4,x,");
    for (const auto& [section, key] : {std::pair<std::wstring, int>{L"BUTTONPOS", 2}, {L"NOSUCH", 1}}) {
        const std::optional<SkinEntry> entry = ReadSkinEntry(program, Path(SKIN_MAIN_FILE), section, key);
        ASSERT_TRUE(entry.has_value());
        for (const std::wstring& field : entry->fields) EXPECT_TRUE(field.empty());
    }
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(SkinReading, TooManyCommasWarnsOnceAndUsesTheSplit) {
    files.SetRaw(Path(SKIN_MAIN_FILE), L"BUTTONPOS", L"7", L"a,1,2,3,4,Cap,x,y");
    const std::optional<SkinEntry> entry = ReadSkinEntry(program, Path(SKIN_MAIN_FILE), L"BUTTONPOS", 7);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(SkinButtonFrom(*entry).caption, L"Cap");
    EXPECT_EQ(entry->fields[6], L"x,y");
    EXPECT_EQ(ui.Messages(), std::vector<std::wstring>{TEXT_SKIN_VALUE_BAD});
}

TEST_F(SkinReading, ValueIsCutAt259Characters) {
    const std::wstring caption(300, L'c');
    files.SetRaw(Path(SKIN_MAIN_FILE), L"BUTTONPOS", L"0", L"a,1,2,3,4," + caption);
    const std::optional<SkinEntry> entry = ReadSkinEntry(program, Path(SKIN_MAIN_FILE), L"BUTTONPOS", 0);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->fields[5].size(), 259u - 10u);
}

TEST_F(SkinReading, LoadFillsEveryTable) {
    WriteFullSkin();
    ASSERT_TRUE(LoadSkinTables(program));
    EXPECT_TRUE(ui.Messages().empty());
    const SkinTables& skin = program.skin;
    EXPECT_EQ(skin.mainButtons[79].x, 79);
    EXPECT_EQ(skin.mainButtons[79].caption, L"M79");
    EXPECT_EQ(skin.mainButtons[79].height, 3);
    EXPECT_EQ(skin.functionNames[0], L"");
    EXPECT_EQ(skin.functionNames[1], L"F1");
    EXPECT_EQ(skin.functionNames[54], L"F54");
    EXPECT_EQ(skin.colorButtons[11].caption, L"C11");
    EXPECT_EQ(skin.advancedButtons[13].caption, L"A13");
    EXPECT_EQ(skin.warningButtons[2].caption, L"W2");
    const std::vector<std::pair<Rect, Rect>> rects = {
        {skin.countEditRect, {10, 20, 40, 60}},
        {skin.nameEditRect, {11, 21, 42, 62}},
        {skin.macroListRect, {12, 22, 44, 64}},
        {skin.eventListRect, {13, 23, 46, 66}},
    };
    for (const auto& [got, want] : rects) {
        EXPECT_EQ(got.left, want.left);
        EXPECT_EQ(got.top, want.top);
        EXPECT_EQ(got.right, want.right);
        EXPECT_EQ(got.bottom, want.bottom);
    }
}

// The real file layer reads a whole file for every call: the tables of a
// file come from one reading of it, in the order of its keys, whatever
// order the file has them in.
TEST(SkinReadingFiles, EachFileIsReadOnceWithMessagesInTableOrder) {
    fakes::TextProfileFile files;
    test::FakeUi ui;
    Program program;
    program.ports.files = &files;
    program.ports.ui = &ui;
    program.paths.skinsDir = L"C:\\app\\skins";
    const auto path = [&](const std::wstring& name) { return program.paths.skinsDir + L"\\" + name; };
    std::string main = "[FUN_STRING]\r\n54=Last\r\n[BUTTONPOS]\r\n";
    for (int i = MAIN_BUTTON_COUNT - 1; i >= 0; --i)
        main += std::to_string(i) + "=b," + std::to_string(i) + ",1,2,3,M" + std::to_string(i) + ",\r\n";
    main += "[ACCENT]\r\n0=1,2,3\r\n";
    files.Put(path(SKIN_MAIN_FILE), main);
    // Two values with too many commas in the lighting file; one message each.
    files.Put(path(SKIN_COLOR_FILE), "[BUTTONPOS]\r\n11=b,1,2,3,4,Z,x,y\r\n0=b,5,6,7,8,A,x,y\r\n");
    files.Put(path(SKIN_ADVANCED_FILE), "[EDIT]\r\n4=e,11,21,31,41,,\r\n[MACRODISPLAY]\r\n2=l,13,23,33,43,,\r\n");
    files.Put(path(SKIN_WARNING_FILE), "[BUTTONPOS]\r\n2=b,1,1,1,1,W2,\r\n");

    ASSERT_TRUE(LoadSkinTables(program));
    for (const std::wstring& name : {SKIN_MAIN_FILE, SKIN_COLOR_FILE, SKIN_ADVANCED_FILE, SKIN_WARNING_FILE})
        EXPECT_EQ(files.Store().Reads(path(name)), 1) << name;
    const SkinTables& skin = program.skin;
    EXPECT_EQ(skin.mainButtons[0].caption, L"M0");
    EXPECT_EQ(skin.mainButtons[79].x, 79);
    EXPECT_EQ(skin.functionNames[54], L"Last");
    EXPECT_EQ(skin.functionNames[53], L"");
    EXPECT_EQ(skin.accent, 0x010203);
    EXPECT_EQ(skin.colorButtons[0].caption, L"A");
    EXPECT_EQ(skin.colorButtons[11].caption, L"Z");
    EXPECT_EQ(skin.nameEditRect.right, 42);
    EXPECT_EQ(skin.eventListRect.bottom, 66);
    EXPECT_EQ(skin.countEditRect.right, 0);
    EXPECT_EQ(skin.warningButtons[2].caption, L"W2");
    EXPECT_EQ(ui.Messages(), (std::vector<std::wstring>{TEXT_SKIN_VALUE_BAD, TEXT_SKIN_VALUE_BAD}));

    // A missing file after them: what came before was read, once more.
    files.Store().RemoveFile(path(SKIN_ADVANCED_FILE));
    EXPECT_FALSE(LoadSkinTables(program));
    EXPECT_EQ(ui.Messages(), (std::vector<std::wstring>{TEXT_SKIN_VALUE_BAD, TEXT_SKIN_VALUE_BAD, TEXT_SKIN_VALUE_BAD,
                                                        TEXT_SKIN_VALUE_BAD, TEXT_FILE_MISSING}));
    EXPECT_EQ(files.Store().Reads(path(SKIN_COLOR_FILE)), 2);
    EXPECT_EQ(files.Store().Reads(path(SKIN_WARNING_FILE)), 1);
}

TEST(SkinAccent, ThreeNumbersUpTo255OrNone) {
    const std::pair<const wchar_t*, int32_t> cases[] = {
        {L"0,229,255", 0x00E5FF}, {L" 255, 0 ,16", 0xFF0010}, {L"", -1},       {L"0,229", -1},
        {L"0,229,255,1", -1},     {L"0,256,0", -1},           {L"0,-1,0", -1}, {L"0,,0", -1},
        {L"red", -1},
    };
    for (const auto& [value, want] : cases) EXPECT_EQ(ParseSkinAccent(value), want) << value;
}

TEST_F(SkinReading, TheAccentIsTheSkinsOrNone) {
    WriteFullSkin();
    ASSERT_TRUE(LoadSkinTables(program));
    EXPECT_EQ(program.skin.accent, -1);
    files.SetRaw(Path(SKIN_MAIN_FILE), L"ACCENT", L"0", L"255,64,0");
    ASSERT_TRUE(LoadSkinTables(program));
    EXPECT_EQ(program.skin.accent, 0xFF4000);
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(SkinReading, LoadStopsAtFirstMissingFileWithOneMessage) {
    WriteFullSkin();
    files.Remove(Path(SKIN_COLOR_FILE));
    EXPECT_FALSE(LoadSkinTables(program));
    EXPECT_EQ(ui.Messages(), std::vector<std::wstring>{TEXT_FILE_MISSING});
    EXPECT_EQ(program.skin.functionNames[54], L"F54");  // read before the missing file
    EXPECT_EQ(program.skin.advancedButtons[13].caption, L"");  // never reached
    EXPECT_EQ(program.skin.warningButtons[2].caption, L"");
}

TEST_F(SkinReading, LoadWithoutMainFileStopsAtOnce) {
    WriteFullSkin();
    files.Remove(Path(SKIN_MAIN_FILE));
    EXPECT_FALSE(LoadSkinTables(program));
    EXPECT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(program.skin.colorButtons[0].caption, L"");
}

}  // namespace
}  // namespace kdx
