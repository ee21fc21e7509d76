// Every text of every shipped language, measured with GetTextExtentPoint32 in
// the font the program draws it in, at 100 % and 200 %, against the area it
// is drawn in: the skinned pages, the function menus, the warning dialog,
// the owner-drawn menus and the dialogs. A translation that does not fit is
// a fault of the data: shorten it, the program does not clip.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/language_choice.h"
#include "app/win32/app_profiles_dlg.h"
#include "app/win32/main_dlg.h"
#include "base/program.h"
#include "base/utf8.h"
#include "base/win32/resource.h"
#include "config/profile_file.h"
#include "config/win32/code_page_codec_win32.h"
#include "config/win32/file_store_win32.h"
#include "fakes/fake_ui.h"
#include "ui/controls/menu_look.h"
#include "ui/controls/win32/kdx_menu.h"
#include "ui/frame.h"
#include "ui/function_menu.h"
#include "ui/language_file.h"
#include "ui/skin/skin_reader.h"
#include "ui/warning.h"
#include "ui/win32/dpi.h"
#include "ui/win32/image_decode.h"
#include "ui/win32/language_fonts.h"
#include "ui/win32/main_renderer.h"

namespace kdx::win {
namespace {

// Pixels kept free on either side of a text at 100 %.
constexpr int MARGIN = 2;

std::wstring DataDir() { return KDX_PROGRAM_DATA_W; }

// What does not fit, one line each.
class Misfits {
public:
    // A text exactly as large as its room fits; 50 px in 48 is noted. The finished line is
    // compared with those already kept, because the same label turns up in many composed frames
    // and would otherwise be listed again for each of them.
    void Check(const std::wstring& text, int needed, int room, const char* where) {
        if (needed <= room) return;
        std::ostringstream line;
        line << where << ": \"" << ToUtf8(text) << "\" needs " << needed << " px, has " << room;
        if (std::find(m_lines.begin(), m_lines.end(), line.str()) == m_lines.end()) m_lines.push_back(line.str());
    }
    // Each entry starts with a line break, so the list can follow directly after the heading that
    // TearDown prints.
    std::string Report() const {
        std::string all;
        for (const std::string& l : m_lines) all += "\n  " + l;
        return all;
    }
    bool Empty() const { return m_lines.empty(); }

private:
    std::vector<std::string> m_lines;
};

// A memory device context with one font selected at a time.
class Measurer {
public:
    Measurer() : m_dc(::CreateCompatibleDC(nullptr)) {}
    // Use(nullptr) puts the context's first font back and deletes the last one taken. This has to
    // come before DeleteDC, while the context can still let go of the font.
    ~Measurer() {
        Use(nullptr);
        ::DeleteDC(m_dc);
    }
    // Takes the font (deleted when the next one comes).
    void Use(HFONT font) {
        // GDI fonts must not be deleted while selected, so the old one is swapped out first. That
        // also means the next SelectObject hands back the context's original font each time, which
        // is what m_previous holds whenever a font is in use.
        if (m_previous != nullptr) ::SelectObject(m_dc, m_previous);
        if (m_font != nullptr) ::DeleteObject(m_font);
        m_font = font;
        m_previous = font != nullptr ? ::SelectObject(m_dc, font) : nullptr;
    }
    int AverageCharWidth() const {
        TEXTMETRICW metrics{};
        ::GetTextMetricsW(m_dc, &metrics);
        return metrics.tmAveCharWidth;
    }
    SIZE Extent(const std::wstring& text) const {
        SIZE size{};
        ::GetTextExtentPoint32W(m_dc, text.c_str(), static_cast<int>(text.size()), &size);
        return size;
    }

private:
    HDC m_dc;
    HFONT m_font = nullptr;
    HGDIOBJ m_previous = nullptr;
};

// Without the & that marks a key: what DrawText shows.
std::wstring Shown(std::wstring text) {
    // Each & is dropped and the character after it copied whatever it is: "&Open" gives "Open" and
    // "A && B" gives "A & B". An & at the very end has nothing to mark and stays.
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && i + 1 < text.size()) ++i;
        out.push_back(text[i]);
    }
    return out;
}

// Adds every text that is too wide or too high for its area to the misfits. The measurer must
// already hold the font the texts are drawn in, at the same dpi as their areas.
void CheckTexts(Misfits& misfits, const Measurer& m, const std::vector<FrameText>& texts, int dpi, const char* where) {
    const int margin = AtDpi(MARGIN, static_cast<UINT>(dpi));
    for (const FrameText& t : texts) {
        if (t.text.empty()) continue;
        const SIZE size = m.Extent(t.text);
        // Centred text needs the margin on both sides: an area 100 px wide at 200 % leaves 100 - 2
        // * 4 = 92. Other text starts at the left inset, so only the right side gives up a margin.
        const int room = t.align == TextAlign::Centred ? t.area.width - 2 * margin
                                                        : t.area.width - AtDpi(TEXT_LEFT_INSET, dpi) - margin;
        misfits.Check(t.text, size.cx, room, where);
        misfits.Check(t.text, size.cy, t.area.height, where);
    }
}

using Case = std::tuple<std::wstring, int>;

class LanguageWidth : public ::testing::TestWithParam<Case> {
protected:
    // Builds a program with just enough in it to lay out its texts: ports, skin folder, language
    // and dpi, all set before the skin tables are loaded from it. A failed ASSERT here makes
    // GoogleTest skip the test body, though TearDown still runs.
    void SetUp() override {
        const auto& [tag, dpi] = GetParam();
        m_dpi = dpi;
        m_program = std::make_unique<Program>();
        m_program->ports.files = &m_files;
        m_program->ports.ui = &m_ui;
        m_program->paths.skinsDir = DataDir() + L"\\skins";
        std::optional<Language> l =
            ReadLanguageFile(m_files, LanguageFilePath(m_program->paths.skinsDir, tag), tag);
        ASSERT_TRUE(l.has_value()) << "no language file for " << ToUtf8(tag);
        m_language = std::make_shared<const Language>(std::move(*l));
        m_program->language.Set(m_language);
        m_program->skin.dpi = dpi;
        ASSERT_TRUE(LoadSkinTables(*m_program));
        // Equal terms are a scale factor of one. Were the skin set stretched to reach this dpi,
        // the areas read from it would not be in the same pixels as the measured texts.
        ASSERT_EQ(m_program->skin.scaleNum, m_program->skin.scaleDen) << "a set drawn for this scale";
    }
    // The checks only collect, and the verdict falls here, so one run lists all the misfits of a
    // language instead of stopping at the first.
    void TearDown() override { EXPECT_TRUE(m_misfits.Empty()) << "texts that do not fit:" << m_misfits.Report(); }

    // The frames of every page in every state that changes a text, and a
    // slot holding each function a button can have.
    void CheckPages() {
        m_measurer.Use(CreateFrameFont(nullptr, m_dpi, *m_language));
        // One snapshot is changed step by step, and the lambda below composes it as it stands at
        // each call. A field set for one frame therefore carries over to the next until it is set
        // again; keep this in mind when moving or adding a frame.
        FrameSnapshot s = TakeFrameSnapshot(*m_program);
        const auto frame = [&](const char* where) { CheckTexts(m_misfits, m_measurer, ComposeFrame(s).texts, m_dpi, where); };
        s.page = PAGE_MAIN;
        s.mouseConnected = true;
        s.driverActive = false;
        s.activationButton = 8;
        s.promptBlinkOn = true;
        frame("main page, waiting for the click");
        s.driverActive = true;
        frame("main page, driver working");
        s.mouseConnected = false;
        frame("main page, no mouse");
        for (int code : {1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 16, 17, 18, 21, 22, 23, 24, 25, 26, 31, 32, 33, 34, 35, 36,
                         37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52}) {
            // All buttons get the same code at once, so each label is tried in every slot, the
            // narrowest included.
            std::fill(std::begin(s.settings.keyFunction), std::end(s.settings.keyFunction), code);
            s.macroCount = 0;  // a macro code without its macro shows its label
            frame("a function slot");
        }
        s.page = PAGE_ADVANCED;
        s.isRecording = false;
        // With 255, any text built from the two counts has three digits.
        s.downEventCount = s.upEventCount = 255;
        frame("macro page");
        s.isRecording = true;
        frame("macro page, recording");
        s.mouseConnected = true;
        s.hookPutBack = true;
        frame("macro page, recording after the hook was put back");
        // Undone so that the lighting page is composed without the state of the recording frame
        // before it.
        s.hookPutBack = false;
        s.page = PAGE_LIGHTING;
        frame("lighting page");
    }

    void CheckFunctionMenus() {
        // The frame font is made anew because the measurer deletes the one it holds as soon as
        // another is taken.
        m_measurer.Use(CreateFrameFont(nullptr, m_dpi, *m_language));
        const std::wstring set = m_program->skin.setDir + L"\\";
        // The menus take their size from the mask images, so these are decoded here only for their
        // width and height. The bitmaps belong to this method, which deletes them at its end.
        const DecodedBitmap first = DecodeImageToBitmap(set + FIRST_LEVEL_IMAGES.mask);
        const DecodedBitmap second = DecodeImageToBitmap(set + SECOND_LEVEL_IMAGES.mask);
        ASSERT_NE(first.bitmap, nullptr);
        ASSERT_NE(second.bitmap, nullptr);
        const auto& names = m_program->skin.functionNames;
        CheckTexts(m_misfits, m_measurer,
                   FirstLevelPaint(FirstLevelGeometry(first.width, first.height), HOVER_NONE, false, names).texts,
                   m_dpi, "function menu");
        for (int group = GROUP_MOUSE; group <= GROUP_SHORTCUT; ++group) {
            if (group == GROUP_MACRO) continue;  // the user's macro names
            const int rows = SubItemCount(group, 0);
            // The geometry is worked out from the row count, so each group is checked against a
            // submenu of its own length.
            CheckTexts(m_misfits, m_measurer,
                       SecondLevelPaint(SecondLevelGeometry(second.width, second.height, rows), HOVER_NONE, false,
                                        SecondLevelLabels(*m_program, group, rows))
                           .texts,
                       m_dpi, "function submenu");
        }
        ::DeleteObject(first.bitmap);
        ::DeleteObject(second.bitmap);
    }

    void CheckWarning() {
        // The warning is drawn in a face of its own, so the font is changed before its texts are
        // measured.
        m_measurer.Use(CreateLanguageFont(*m_language, LanguageFace::Warning, m_dpi));
        CheckTexts(m_misfits, m_measurer, ComposeWarning(m_program->skin, WarningState{}).texts, m_dpi, "warning");
    }

    // Each popup of the tray and event-list menus: the system makes every
    // item as wide as the widest, with two average characters of its menu
    // font added, which must hold each text after its indent.
    void CheckMenus() {
        const Language& t = *m_language;
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        ASSERT_TRUE(::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
        // The system's height is taken as one for 96 dpi: -12 becomes -24 at 192.
        metrics.lfMenuFont.lfHeight = ::MulDiv(metrics.lfMenuFont.lfHeight, m_dpi, 96);
        m_measurer.Use(::CreateFontIndirectW(&metrics.lfMenuFont));
        // Must be read while the system's menu font is still selected: the added width comes from
        // that font even when the texts are drawn in the language's own face.
        const int added = 2 * m_measurer.AverageCharWidth();
        const std::wstring face = FaceOf(t, LanguageFace::System);
        // A language without a system face keeps the system's menu font selected above.
        if (!face.empty()) m_measurer.Use(CreateMenuFont(face, static_cast<UINT>(m_dpi)));
        // The language submenu: one fixed entry, then each language's name as its own file gives
        // it, so it holds the same names whichever language is under test.
        std::vector<std::wstring> names = {t[TextId::TrayLanguageWindows]};
        for (const std::wstring& tag : KnownLanguageTags()) {
            Win32FileStore store;
            PortableProfileFile files(store, SystemAnsiCodec());
            names.push_back(files.Read(LanguageFilePath(m_program->paths.skinsDir, tag), LANGUAGE_SECTION, L"Name", 64));
        }
        // One inner list per popup. The grouping matters, because a text shares the width of the
        // widest item in its own popup; an item put in the wrong list would be checked against the
        // wrong room.
        const std::vector<std::vector<std::wstring>> popups = {
            {t[TextId::TrayShowWindow], t[TextId::TrayAppProfiles], t[TextId::TrayAutoProfiles], t[TextId::TrayOsd],
             t[TextId::ShareBackUp], t[TextId::ShareRestore], t[TextId::TrayLanguage], t[TextId::TrayExit]},
            names,
            {t[TextId::ShareBackUp], t[TextId::ShareRestore]},  // the main page's menu
            {t[TextId::MenuAddForward], t[TextId::MenuAddBackward], t[TextId::MenuModifyDelay], t[TextId::MenuDelete]},
            {t[TextId::MenuLeftButton], t[TextId::MenuRightButton], t[TextId::MenuMiddleButton]},
            {t[TextId::MenuLeftDown], t[TextId::MenuUp]},
            {t[TextId::MenuDown], t[TextId::MenuUp]},
        };
        for (const auto& popup : popups) {
            // The room is not measured but follows from the width MeasureMenuItem works out with
            // the language's menuCharWidth. If the widest item comes to 100 px at 96 dpi and the
            // average character is 6, the room is 100 + 12 = 112, which must hold the indent and
            // the real extent of each text.
            int widest = 0;
            for (const std::wstring& text : popup)
                widest = std::max(widest, AtDpi(MeasureMenuItem({text, 1}, t.menuCharWidth).width, m_dpi) + added);
            for (const std::wstring& text : popup)
                m_misfits.Check(text, AtDpi(MENU_TEXT_INDENT, m_dpi) + m_measurer.Extent(text).cx, widest, "menu item");
        }
    }

    // The dialog's controls, in the font the dialog gave them; at 200 % the
    // font and the controls both twice their 100 % size.
    void CheckDialog(HWND dialog, const char* where) {
        ASSERT_NE(dialog, nullptr);
        // The dialog exists at one dpi only, so fonts and sizes are converted from that to the dpi
        // under test: a control 120 px wide at 96 counts as 240 at 192.
        const UINT base = WindowDpi(dialog);
        const int margin = AtDpi(MARGIN, static_cast<UINT>(m_dpi));
        // Visits the dialog's direct children only, not windows inside a control.
        for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
            wchar_t className[32] = {};
            ::GetClassNameW(child, className, 32);
            const std::wstring kind = className;
            LOGFONTW logical{};
            ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(child, WM_GETFONT, 0, 0)), sizeof logical, &logical);
            // The control's font is copied, not passed on: the measurer deletes what it is given,
            // and the dialog still uses its own.
            logical.lfHeight = ::MulDiv(logical.lfHeight, m_dpi, static_cast<int>(base));
            m_measurer.Use(::CreateFontIndirectW(&logical));
            // A client rectangle starts at 0,0, so right and bottom are the width and height.
            RECT r{};
            ::GetClientRect(child, &r);
            const int width = ::MulDiv(r.right, m_dpi, static_cast<int>(base));
            const int height = ::MulDiv(r.bottom, m_dpi, static_cast<int>(base));
            const LONG style = ::GetWindowLongW(child, GWL_STYLE);
            // An icon control has no text to fit. The others are measured as a single line, so a
            // text that would need to wrap is reported as too wide.
            if (kind == L"Static" && (style & SS_TYPEMASK) != SS_ICON) {
                wchar_t text[512] = {};
                ::GetWindowTextW(child, text, 512);
                const SIZE size = m_measurer.Extent(Shown(text));
                m_misfits.Check(text, size.cx, width, where);
                m_misfits.Check(text, size.cy, height, where);
            } else if (kind == L"Button") {
                wchar_t text[512] = {};
                ::GetWindowTextW(child, text, 512);
                // Button types are numbers within the mask, not separate flags: BS_AUTOCHECKBOX is
                // 3 and BS_DEFPUSHBUTTON is 1, so testing single bits would take a default push
                // button for a check box.
                const bool box = (style & BS_TYPEMASK) == BS_AUTOCHECKBOX || (style & BS_TYPEMASK) == BS_CHECKBOX;
                // A check box loses the width of its box and a 6 px gap, scaled from 96 dpi: with
                // a 15 px box that is 21 at 100 % and 42 at 200 %. Other buttons lose a margin on
                // each side.
                const int boxWidth = box ? AtDpi(::GetSystemMetrics(SM_CXMENUCHECK) + 6, m_dpi) : 2 * margin;
                m_misfits.Check(text, m_measurer.Extent(Shown(text)).cx, width - boxWidth, where);
            } else if (kind == L"ComboBox") {
                const LRESULT count = ::SendMessageW(child, CB_GETCOUNT, 0, 0);
                // Any entry may become the selected one, so all are checked, not just the current
                // one. An error from CB_GETCOUNT is negative and ends the loop at once.
                for (LRESULT i = 0; i < count; ++i) {
                    wchar_t text[512] = {};
                    ::SendMessageW(child, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                    // The drop-down arrow is taken to be as wide as a vertical scroll bar: 17 px
                    // at 96 dpi gives 34 + 8 = 42 at 192.
                    const int arrow = AtDpi(::GetSystemMetrics(SM_CXVSCROLL), m_dpi) + 2 * margin;
                    m_misfits.Check(text, m_measurer.Extent(text).cx, width - arrow, where);
                }
            } else if (kind == WC_LISTVIEWW) {
                // Looks at the first two column headings; a column that is not there is skipped.
                // Each heading needs four margins besides its text, 8 px at 100 % and 16 at 200 %.
                for (int c = 0; c < 2; ++c) {
                    wchar_t text[128] = {};
                    LVCOLUMNW column{};
                    column.mask = LVCF_TEXT | LVCF_WIDTH;
                    column.pszText = text;
                    column.cchTextMax = 128;
                    if (!ListView_GetColumn(child, c, &column)) continue;
                    m_misfits.Check(text, m_measurer.Extent(text).cx + 4 * margin,
                                    ::MulDiv(column.cx, m_dpi, static_cast<int>(base)), where);
                }
            }
        }
    }

    void CheckDialogs() {
        {
            // The inner block ends the first dialog, window and object, before the about box is
            // made. A failed ASSERT inside CheckDialog returns only from there, so the window is
            // still destroyed.
            CAppProfilesDlg rules(*m_program, AppProfileSettings{});
            ASSERT_TRUE(rules.Create(nullptr));
            CheckDialog(rules.GetSafeHwnd(), "application profiles dialog");
            ::DestroyWindow(rules.GetSafeHwnd());
        }
        CAboutDlg about(*m_language);
        ASSERT_TRUE(about.Create(nullptr));
        CheckDialog(about.GetSafeHwnd(), "about box");
        ::DestroyWindow(about.GetSafeHwnd());
    }

    // The order counts. Members are built from the top down, so GDI+ runs before any image is
    // decoded and m_files finds m_store ready. They are destroyed from the bottom up, so the
    // program goes before the file and UI ports it points to.
    GdiplusSession m_gdiplus;
    Win32FileStore m_store;
    PortableProfileFile m_files{m_store, SystemAnsiCodec()};
    fakes::FakeUi m_ui;
    std::unique_ptr<Program> m_program;
    std::shared_ptr<const Language> m_language;
    int m_dpi = 96;
    Measurer m_measurer;
    Misfits m_misfits;
};

// Each check selects its own fonts, so none depends on the one before. The last line also requires
// that none of them made the program show a message.
TEST_P(LanguageWidth, EveryTextFitsItsArea) {
    CheckPages();
    CheckFunctionMenus();
    CheckWarning();
    CheckMenus();
    CheckDialogs();
    EXPECT_TRUE(m_ui.Messages().empty());
}

// Two cases for each known language, 96 dpi for 100 % and 192 for 200 %.
std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (const std::wstring& tag : KnownLanguageTags())
        for (int dpi : {96, 192}) cases.emplace_back(tag, dpi);
    return cases;
}

// GoogleTest allows only letters, digits and underscores in these names, so a tag such as pt-BR at
// 192 becomes pt_BR_at192. Names must also be unique, which the dpi at the end ensures for the two
// cases of one language.
std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
    std::string name = ToUtf8(std::get<0>(param.param)) + "_at" + std::to_string(std::get<1>(param.param));
    for (char& ch : name)
        if (ch == '-') ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageWidth, ::testing::ValuesIn(AllCases()), CaseName);

// The faces the languages name are found (Wine: through the prefix's
// replacements), so that the check measures what Windows would draw, not a
// fallback.
TEST(LanguageFaces, EveryLanguagesFaceIsThere) {
    Win32FileStore store;
    PortableProfileFile files(store, SystemAnsiCodec());
    for (const std::wstring& tag : KnownLanguageTags()) {
        const std::optional<Language> l = ReadLanguageFile(files, LanguageFilePath(DataDir() + L"\\skins", tag), tag);
        ASSERT_TRUE(l.has_value()) << ToUtf8(tag);
        // Getting back the very name the language file asks for means that no other face was put
        // in its place.
        EXPECT_EQ(FaceOf(*l, LanguageFace::Window), l->font) << ToUtf8(tag);
        // The system face is optional; CheckMenus then measures in the system's menu font.
        if (!l->systemFont.empty()) {
            EXPECT_EQ(FaceOf(*l, LanguageFace::System), l->systemFont) << ToUtf8(tag);
        }
    }
    // The opposite case: a face that is not installed gives the second name, so a missing font
    // shows up as a different name.
    EXPECT_EQ(InstalledFace(L"No Such Face Anywhere", L"Tahoma"), L"Tahoma");
}

}  // namespace
}  // namespace kdx::win
