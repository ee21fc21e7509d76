/*
 * Shows a modal OK/Cancel question drawn from skin images. Layout, pointer and key decisions come
 * from helper functions working on m_state; the class turns window messages into calls to them,
 * repaints and ends the dialog. OnInitDialog has to run first, since it resets m_state and has
 * Reshape fill in the size.
 */
#include "ui/win32/warning_dlg.h"

#include <oleacc.h>

#include "base/program.h"
#include "base/win32/resource.h"
#include "ui/skin/win32/mask_region.h"
#include "ui/win32/language_fonts.h"
#include "ui/win32/main_renderer.h"

namespace kdx::win {
namespace {

// The warning shown at the moment (it is modal: one at a time).
WarningDlg* g_openWarning = nullptr;

}  // namespace

KDX_BEGIN_MESSAGE_MAP(WarningDlg, CSkinnedPopup)
    KDX_ON_MESSAGE(WM_DESTROY, OnDestroy)
    KDX_ON_MESSAGE(WM_ACCESSIBLE_ACTION, OnAccessibleAction)
    KDX_ON_WM_PAINT()
    KDX_ON_WM_ERASEBKGND()
    KDX_ON_WM_MOUSEMOVE()
    KDX_ON_WM_LBUTTONUP()
KDX_END_MESSAGE_MAP()

WarningDlg::WarningDlg(Program& program) : CSkinnedPopup(IDD_WARNING_DIALOG), m_program(program) {
    m_access.name = m_program.language.Text(TextId::AccWarning);
    m_access.role = ROLE_SYSTEM_DIALOG;
    // Built on each request, so it follows the current keyboard choice and language, while the
    // name above is read once at construction.
    m_access.children = [this] { return Tree(); };
    // The index counts from 0 in a freshly built Tree(); out-of-range ones and nodes that are not
    // push buttons are refused. The result is posted, so this call returns before
    // OnAccessibleAction ends the dialog.
    m_access.action = [this](int index) {
        const std::vector<AccNode> nodes = Tree();
        if (index < 0 || static_cast<size_t>(index) >= nodes.size() || nodes[index].role != AccRole::PushButton)
            return false;
        return ::PostMessageW(m_hWnd, WM_ACCESSIBLE_ACTION, static_cast<WPARAM>(nodes[index].area.index), 0) != FALSE;
    };
}

std::vector<AccNode> WarningDlg::Tree() const {
    return WarningTree(m_program.skin, m_state.keyboardChoice, *m_program.language.Get());
}

LRESULT WarningDlg::OnAccessibleAction(WPARAM result, LPARAM) {
    EndDialog(static_cast<INT_PTR>(result));
    return 0;
}

BOOL WarningDlg::PreTranslateMessage(MSG* msg) {
    KeyInput key;
    if (!KeyFromMessage(*msg, &key)) return CSkinnedPopup::PreTranslateMessage(msg);
    const WarningKeyResult r = DecideWarningKey(m_state, key);
    // TRUE swallows an unhandled Enter before the dialog manager can turn it into a default-button
    // press; other unhandled keys return FALSE and are dispatched as usual.
    if (!r.handled) return key.key == Key::Enter;  // Enter never confirms by itself
    if (r.repaint) {
        Invalidate();
        // Accessible child ids start at 1, as 0 means the window itself: OK gives 1, any other
        // choice 2.
        const int index = m_state.keyboardChoice == WARNING_OK ? 1 : 2;
        NotifyChild(EVENT_OBJECT_FOCUS, m_hWnd, index);
    }
    if (r.end != 0) EndDialog(r.end);
    return TRUE;
}

BOOL WarningDlg::OnInitDialog() {
    // Must come before Reshape, which stores the window size in m_state; the other way round the
    // size would be wiped.
    m_state = WarningState{};
    g_openWarning = this;
    Reshape();
    return TRUE;
}

LRESULT WarningDlg::OnDestroy(WPARAM, LPARAM) {
    if (g_openWarning == this) g_openWarning = nullptr;
    return Default();
}

WarningDlg* WarningDlg::Open() { return g_openWarning; }

void WarningDlg::Reshape() {
    int width = 0, height = 0;
    HRGN shape = BuildMaskRegionFromFile(SkinSetDir(m_program) + L"\\" + WARNING_MASK_IMAGE, &width, &height,
                                         m_program.skin.scaleNum, m_program.skin.scaleDen);
    if (shape != nullptr) {
        // The system owns the region once it is set.
        if (::SetWindowRgn(m_hWnd, shape, TRUE) == 0) ::DeleteObject(shape);
    } else {
        // Without its mask the dialog keeps the template's size, unshaped:
        // a window of no size would block the main window invisibly.
        RECT r{};
        ::GetWindowRect(m_hWnd, &r);
        width = r.right - r.left;
        height = r.bottom - r.top;
    }
    // Only the size changes in m_state, which is why the keyboard choice survives a reshape while
    // the dialog is open.
    m_state.warningWidth = width;
    m_state.warningHeight = height;
    ::MoveWindow(m_hWnd, m_program.menu.menuX, m_program.menu.menuY, width, height, TRUE);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void WarningDlg::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    const WarningPaintPlan plan = ComposeWarning(m_program.skin, m_state);
    // Made anew for each paint, so a changed language or DPI takes effect at the next repaint; it
    // is deleted only after PaintSkinned has drawn with it.
    HFONT font = CreateLanguageFont(*m_program.language.Get(), LanguageFace::Warning, m_program.skin.dpi);
    PaintSkinned(dc, plan.width, plan.height, SkinSetDir(m_program),
                 {WARNING_NORMAL_IMAGE, WARNING_OVER_IMAGE, nullptr}, plan.copies, plan.texts, font,
                 m_program.skin.scaleNum, m_program.skin.scaleDen);
    if (font != nullptr) ::DeleteObject(font);
    ::EndPaint(m_hWnd, &ps);
}

void WarningDlg::OnMouseMove(UINT, POINT point) {
    if (WarningPointerMoved(m_state, m_program.skin, {point.x, point.y})) Invalidate();
}

// The release point is ignored: the hover state left by the last mouse move decides, and a result
// of 0 keeps the dialog open.
void WarningDlg::OnLButtonUp(UINT, POINT) {
    const int32_t result = WarningReleaseResult(m_state.warningHover);
    if (result != 0) EndDialog(result);
}

}  // namespace kdx::win
