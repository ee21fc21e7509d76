/*
 * Lets the user pair programs with profiles, choose a default and switch the rules on, all in the
 * dialog's own copy of the settings. m_settings.rules is the master and the list view shows it row
 * for row, so a row number is also a rule index. Adding and removing change the vector first and
 * then rebuild the list through FillRules. A change of selection leads to ShowSelectedProfile,
 * which brings the profile box and the Remove button into step. OnOK reads the two settings that
 * are not tracked while the user works, the default and the enabled mark.
 */
#include "app/win32/app_profiles_dlg.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>

#include "app/win32/app_profiles_win32.h"
#include "app/win32/ports_win32.h"
#include "base/program.h"
#include "base/text_case.h"
#include "base/win32/resource.h"
#include "ui/controls/menu_look.h"
#include "ui/skin/skin_scale.h"
#include "app/win32/language_win32.h"
#include "ui/win32/dpi.h"
#include "ui/win32/language_fonts.h"

namespace kdx::win {

namespace {

constexpr UINT WM_DPICHANGED_MESSAGE = 0x02E0;

COLORREF Ref(const Rgb& c) { return RGB(c.r, c.g, c.b); }
constexpr COLORREF DARK = RGB(0, 0, 0);
constexpr COLORREF LIGHT_TEXT = RGB(255, 255, 255);

// Keeps visible, titled windows that have no owner and are not tool windows, which leaves out most
// dialogs and palettes. Skipped windows return TRUE as well, since FALSE would end the
// enumeration.
BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM data) {
    auto* names = reinterpret_cast<std::vector<std::wstring>*>(data);
    if (!::IsWindowVisible(hwnd) || ::GetWindow(hwnd, GW_OWNER) != nullptr) return TRUE;
    if ((::GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0) return TRUE;
    if (::GetWindowTextLengthW(hwnd) == 0) return TRUE;
    DWORD pid = 0;
    const std::wstring path = AppProfilesWin32::ExecutableOf(hwnd, &pid);
    // The program's own windows are left out, and so are those whose executable path came back
    // empty.
    if (pid == ::GetCurrentProcessId() || path.empty()) return TRUE;
    names->emplace_back(FileNameOf(path));
    return TRUE;
}

}  // namespace

std::vector<std::wstring> RunningWindowedApplications() {
    std::vector<std::wstring> names;
    ::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&names));
    // Sorted by the same case rule that finds repeats, so that they are neighbours.
    std::sort(names.begin(), names.end(),
              [](const std::wstring& a, const std::wstring& b) { return UpcaseText(a) < UpcaseText(b); });
    // std::unique only drops neighbours, hence the sort before it. A program with three windows is
    // collected three times and kept once; which spelling stays is not fixed, as std::sort is not
    // stable.
    names.erase(std::unique(names.begin(), names.end(),
                            [](const std::wstring& a, const std::wstring& b) { return SameProgramText(a, b); }),
                names.end());
    return names;
}

// The four controls share OnControl, which tells them apart by id and notification code. The five
// colour messages share OnCtlColor, so the dialog and its controls get the same background brush.
KDX_BEGIN_MESSAGE_MAP(CAppProfilesDlg, fw::CDialog)
    KDX_ON_COMMAND_EX(IDC_APP_RULE_PROFILE, OnControl)
    KDX_ON_COMMAND_EX(IDC_APP_REMOVE, OnControl)
    KDX_ON_COMMAND_EX(IDC_APP_ADD, OnControl)
    KDX_ON_COMMAND_EX(IDC_APP_BROWSE, OnControl)
    KDX_ON_MESSAGE(WM_NOTIFY, OnNotify)
    KDX_ON_MESSAGE(WM_CTLCOLORDLG, OnCtlColor)
    KDX_ON_MESSAGE(WM_CTLCOLORSTATIC, OnCtlColor)
    KDX_ON_MESSAGE(WM_CTLCOLORBTN, OnCtlColor)
    KDX_ON_MESSAGE(WM_CTLCOLOREDIT, OnCtlColor)
    KDX_ON_MESSAGE(WM_CTLCOLORLISTBOX, OnCtlColor)
    KDX_ON_MESSAGE(WM_DRAWITEM, OnDrawItem)
    KDX_ON_MESSAGE(WM_DPICHANGED_MESSAGE, OnDpiChanged)
KDX_END_MESSAGE_MAP()

CAppProfilesDlg::CAppProfilesDlg(Program& program, const AppProfileSettings& settings)
    : fw::CDialog(IDD_APP_PROFILES), m_program(program), m_settings(settings) {}

CAppProfilesDlg::~CAppProfilesDlg() {
    // Both belong to the dialog: neither WM_SETFONT nor a brush returned for a colour message
    // hands over ownership. They are null if the dialog was never opened.
    if (m_background != nullptr) ::DeleteObject(m_background);
    if (m_font != nullptr) ::DeleteObject(m_font);
}

BOOL CAppProfilesDlg::OnInitDialog() {
    fw::CDialog::OnInitDialog();
    // Set before UseFont, which reads it; the file dialog's texts come from it later too.
    m_language = m_program.language.Get();
    const Language& t = *m_language;
    const TextId title = TextId::AppTitle;
    TranslateDialog(m_hWnd, t,
                    {{IDC_APP_RULES_LABEL, TextId::AppRules},
                     {IDC_APP_RULE_PROFILE_LABEL, TextId::AppRuleProfile},
                     {IDC_APP_REMOVE, TextId::AppRemove},
                     {IDC_APP_RUNNING_LABEL, TextId::AppRunning},
                     {IDC_APP_ADD, TextId::AppAdd},
                     {IDC_APP_BROWSE, TextId::AppBrowse},
                     {IDC_APP_DEFAULT_LABEL, TextId::AppDefault},
                     {IDC_APP_ENABLED, TextId::AppEnabled},
                     {IDOK, TextId::Ok},
                     {IDCANCEL, TextId::Cancel}},
                    &title);
    m_background = ::CreateSolidBrush(DARK);
    UseFont(WindowDpi(m_hWnd));

    HWND list = Item(IDC_APP_RULES);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
    ListView_SetBkColor(list, DARK);
    ListView_SetTextBkColor(list, DARK);
    ListView_SetTextColor(list, LIGHT_TEXT);
    RECT r;
    ::GetClientRect(list, &r);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    // Three quarters for the program, the rest less 4 pixels for the profile: a list 400 wide gets
    // 300 and 96.
    column.cx = (r.right - r.left) * 3 / 4;
    // Local copies, because pszText takes a pointer to non-const text. The list keeps its own copy
    // of each heading.
    std::wstring program = t[TextId::AppColumnProgram], profile = t[TextId::AppColumnProfile];
    column.pszText = program.data();
    ListView_InsertColumn(list, 0, &column);
    column.cx = (r.right - r.left) - column.cx - 4;
    column.pszText = profile.data();
    ListView_InsertColumn(list, 1, &column);

    HWND ruleProfile = Item(IDC_APP_RULE_PROFILE);
    // The "keep" entry goes in first, so in this box the index is the profile number and 0 means
    // keep. The rule box has no such entry, so its index is one less: profile 3 is index 3 here
    // and index 2 there.
    HWND fallback = Item(IDC_APP_DEFAULT);
    ::SendMessageW(fallback, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t[TextId::AppKeepProfile].c_str()));
    for (int p = 1; p <= 5; ++p) {
        const std::wstring text = t.Format(TextId::ProfileNumber, {std::to_wstring(p)});
        ::SendMessageW(ruleProfile, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        ::SendMessageW(fallback, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    ::SendMessageW(fallback, CB_SETCURSEL, static_cast<WPARAM>(m_settings.defaultProfile), 0);
    ::CheckDlgButton(m_hWnd, IDC_APP_ENABLED, m_settings.enabled ? BST_CHECKED : BST_UNCHECKED);
    FillRunning();
    // With no rules, -1 selects nothing, and the profile box and Remove button end up disabled.
    FillRules(m_settings.rules.empty() ? -1 : 0);
    ::SetForegroundWindow(m_hWnd);
    // TRUE leaves the first keyboard focus to the system.
    return TRUE;
}

// The program's face for every control, at the DPI of the dialog's monitor.
void CAppProfilesDlg::UseFont(UINT dpi) {
    HFONT font = CreateLanguageFont(*m_language, LanguageFace::Window, static_cast<int>(dpi));
    // On failure the controls keep the font they have.
    if (font == nullptr) return;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT))
        ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    // The old font goes only after every child has been given the new one, so no control is left
    // with a deleted font.
    if (m_font != nullptr) ::DeleteObject(m_font);
    m_font = font;
}

// Moved to a monitor of another scale: the system lays the dialog out again
// (and may hand the controls its own font); then the program's face at the
// new DPI.
LRESULT CAppProfilesDlg::OnDpiChanged(WPARAM dpi, LPARAM) {
    const LRESULT result = Default();
    if (LOWORD(dpi) != 0) UseFont(static_cast<UINT>(ClampDpi(LOWORD(dpi))));
    return result;
}

void CAppProfilesDlg::FillRunning() {
    // The box is filled in the order of m_running and OnControl uses the chosen index on that
    // vector, so the two have to stay in the same order.
    m_running = RunningWindowedApplications();
    HWND combo = Item(IDC_APP_RUNNING);
    ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (const std::wstring& name : m_running) ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
    ::EnableWindow(Item(IDC_APP_ADD), m_running.empty() ? FALSE : TRUE);
}

void CAppProfilesDlg::FillRules(int select) {
    HWND list = Item(IDC_APP_RULES);
    // Rebuilt from the vector each time, so row numbers and rule indexes match again after a rule
    // was added or removed.
    ListView_DeleteAllItems(list);
    for (size_t i = 0; i < m_settings.rules.size(); ++i) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(i);
        // The cast is only for the field's type: on insertion the list copies the text and does
        // not write to it.
        item.pszText = const_cast<wchar_t*>(m_settings.rules[i].program.c_str());
        ListView_InsertItem(list, &item);
        std::wstring profile = std::to_wstring(m_settings.rules[i].profile);
        ListView_SetItemText(list, static_cast<int>(i), 1, &profile[0]);
    }
    if (select >= 0 && select < static_cast<int>(m_settings.rules.size())) {
        ListView_SetItemState(list, select, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        ListView_EnsureVisible(list, select, FALSE);
    }
    // Called directly too: with nothing selected, no item notification can be relied on to disable
    // the controls.
    ShowSelectedProfile();
}

int CAppProfilesDlg::SelectedRule() const {
    // Gives -1 when no row is selected, so callers check the range before using it as an index.
    return ListView_GetNextItem(Item(IDC_APP_RULES), -1, LVNI_SELECTED);
}

void CAppProfilesDlg::ShowSelectedProfile() {
    const int rule = SelectedRule();
    // The upper bound matters during a removal: the rule is already out of the vector while the
    // list still has its old rows, and a notification may arrive in between.
    const bool any = rule >= 0 && rule < static_cast<int>(m_settings.rules.size());
    ::SendMessageW(Item(IDC_APP_RULE_PROFILE), CB_SETCURSEL, any ? m_settings.rules[rule].profile - 1 : -1, 0);
    ::EnableWindow(Item(IDC_APP_RULE_PROFILE), any ? TRUE : FALSE);
    ::EnableWindow(Item(IDC_APP_REMOVE), any ? TRUE : FALSE);
}

void CAppProfilesDlg::AddRule(const std::wstring& program) {
    AppRule rule;
    // A new rule starts on the profile in use now, which is what the user
    // most likely set up for it.
    const int current = m_program.config.currentProfile;
    // The rule is built as text and parsed, so a new rule passes ParseAppRule's own checks:
    // profile 3 and notepad.exe give "3,notepad.exe". A current profile outside 1 to 5 becomes 1,
    // and text the parser refuses adds nothing.
    if (!ParseAppRule(std::to_wstring(current >= 1 && current <= 5 ? current : 1) + L"," + program, rule)) return;
    // A program that already has a rule gets no second one: its row is selected and its profile
    // stays as it was.
    int index = FindRuleFor(m_settings.rules, rule.program);
    if (index < 0) {
        m_settings.rules.push_back(rule);
        index = static_cast<int>(m_settings.rules.size()) - 1;
    }
    FillRules(index);
    ::SetFocus(Item(IDC_APP_RULE_PROFILE));
}

LRESULT CAppProfilesDlg::OnControl(WPARAM wParam, LPARAM) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == IDC_APP_RULE_PROFILE && code == CBN_SELCHANGE) {
        const int rule = SelectedRule();
        const LRESULT choice = ::SendMessageW(Item(IDC_APP_RULE_PROFILE), CB_GETCURSEL, 0, 0);
        // CB_GETCURSEL gives -1 when nothing is chosen. Index 0 is profile 1, so choice 2 stores
        // profile 3.
        if (rule >= 0 && rule < static_cast<int>(m_settings.rules.size()) && choice >= 0 && choice < 5) {
            m_settings.rules[rule].profile = static_cast<int>(choice) + 1;
            std::wstring text = std::to_wstring(choice + 1);
            // Only this cell is rewritten; a rebuild is not needed, as no row moves, and the
            // selection stays.
            ListView_SetItemText(Item(IDC_APP_RULES), rule, 1, &text[0]);
        }
    } else if (id == IDC_APP_REMOVE && code == BN_CLICKED) {
        const int rule = SelectedRule();
        if (rule >= 0 && rule < static_cast<int>(m_settings.rules.size())) {
            m_settings.rules.erase(m_settings.rules.begin() + rule);
            // Selects the rule that moved up into the gap, or the new last one: removing index 2
            // of three rules selects 1. Removing the only rule gives min(0, -1) = -1, no
            // selection.
            FillRules(std::min(rule, static_cast<int>(m_settings.rules.size()) - 1));
            ::SetFocus(Item(IDC_APP_RULES));
        }
    } else if (id == IDC_APP_ADD && code == BN_CLICKED) {
        const LRESULT choice = ::SendMessageW(Item(IDC_APP_RUNNING), CB_GETCURSEL, 0, 0);
        if (choice >= 0 && choice < static_cast<LRESULT>(m_running.size())) AddRule(m_running[choice]);
    } else if (id == IDC_APP_BROWSE && code == BN_CLICKED) {
        wchar_t file[MAX_PATH] = {};
        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = m_hWnd;
        // The OPENFILENAMEW structure holds only pointers, so filter, title and file have to live
        // until GetOpenFileNameW returns.
        const std::wstring filter =
            DialogFilterFromBars(OneKindFilter((*m_language)[TextId::AppBrowseFilter], L"*.exe"));
        const std::wstring& title = (*m_language)[TextId::AppBrowseTitle];
        ofn.lpstrFilter = filter.c_str();
        ofn.lpstrFile = file;
        ofn.nMaxFile = MAX_PATH;
        ofn.lpstrTitle = title.c_str();
        // OFN_NOCHANGEDIR keeps the user's browsing from changing the current folder of the whole
        // process.
        ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
        // False on Cancel as well as on an error, and then no rule is added.
        if (::GetOpenFileNameW(&ofn)) AddRule(file);
    }
    return 0;
}

LRESULT CAppProfilesDlg::OnNotify(WPARAM, LPARAM lParam) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header->idFrom == IDC_APP_RULES && header->code == LVN_ITEMCHANGED) {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
        // Moving the selection usually sends two of these, one for the row left and one for the
        // row reached, so the controls may pass through the "none selected" state.
        if ((change->uChanged & LVIF_STATE) != 0) ShowSelectedProfile();
        return 0;
    }
    if (header->idFrom == IDC_APP_RULES && header->code == LVN_KEYDOWN) {
        // Posted rather than done here, so that the list is not rebuilt inside its own key
        // notification. The message goes the same way as a click on Remove, where the range check
        // covers Delete pressed with no row selected.
        if (reinterpret_cast<const NMLVKEYDOWN*>(lParam)->wVKey == VK_DELETE)
            ::PostMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_APP_REMOVE, BN_CLICKED),
                           reinterpret_cast<LPARAM>(Item(IDC_APP_REMOVE)));
        return 0;
    }
    return Default();
}

void CAppProfilesDlg::OnOK() {
    const LRESULT fallback = ::SendMessageW(Item(IDC_APP_DEFAULT), CB_GETCURSEL, 0, 0);
    // The index is the profile number itself, 0 for "keep"; no selection (-1) is stored as 0 too.
    m_settings.defaultProfile = fallback >= 0 && fallback <= 5 ? static_cast<int>(fallback) : 0;
    m_settings.enabled = ::IsDlgButtonChecked(m_hWnd, IDC_APP_ENABLED) == BST_CHECKED;
    EndDialog(IDOK);
}

LRESULT CAppProfilesDlg::OnCtlColor(WPARAM dcParam, LPARAM) {
    HDC dc = reinterpret_cast<HDC>(dcParam);
    ::SetBkColor(dc, DARK);
    ::SetTextColor(dc, LIGHT_TEXT);
    // The system paints with this brush but does not free it, so one brush serves every call until
    // the destructor.
    return reinterpret_cast<LRESULT>(m_background);
}

// The push buttons in the colours of the program's menus.
LRESULT CAppProfilesDlg::OnDrawItem(WPARAM, LPARAM itemParam) {
    auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(itemParam);
    // Other owner-drawn kinds get the default handling.
    if (item->CtlType != ODT_BUTTON) return Default();
    HDC dc = item->hDC;
    RECT r = item->rcItem;
    const bool pressed = (item->itemState & ODS_SELECTED) != 0;
    const bool disabled = (item->itemState & ODS_DISABLED) != 0;
    // Made for this one call and deleted right after use; the frame brush below is handled the
    // same way, as a leak here would grow with each repaint.
    HBRUSH fill = ::CreateSolidBrush(pressed ? Ref(MENU_GRADIENT_TOP) : Ref(MENU_BACKGROUND));
    ::FillRect(dc, &r, fill);
    ::DeleteObject(fill);
    HBRUSH frame = ::CreateSolidBrush(Ref(MENU_GRADIENT_BOTTOM));
    ::FrameRect(dc, &r, frame);
    ::DeleteObject(frame);
    // Holds 63 characters and the null; a longer caption is cut off.
    wchar_t text[64] = {};
    ::GetWindowTextW(item->hwndItem, text, 64);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, disabled ? RGB(150, 150, 150) : Ref(MENU_TEXT));
    ::DrawTextW(dc, text, -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    // The focus mark is drawn last, 3 pixels inside the frame, as the fill would cover it.
    if ((item->itemState & ODS_FOCUS) != 0) {
        ::InflateRect(&r, -3, -3);
        ::SetTextColor(dc, RGB(255, 255, 255));
        ::DrawFocusRect(dc, &r);
    }
    // TRUE tells the system that the button has been drawn.
    return TRUE;
}

}  // namespace kdx::win
