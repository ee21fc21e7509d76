// The skinned two-level function menu: borderless popups drawn from the menu
// images, one row per item. The decisions are in ui/function_menu.h.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "framework/win32/dialog.h"
#include "ui/frame.h"
#include "ui/function_menu.h"
#include "ui/keyboard.h"
#include "ui/win32/accessible.h"

namespace kdx {
struct Program;
}

namespace kdx::win {

// Entry points for the main window.
// A press on main area 17..24: asks for confirmation when no other button
// holds code 1, then opens the first level under the slot.
void OpenFunctionMenu(Program& program, HWND mainWindow, int slot);
// Destroys the first level (and the second with it); nothing when none is open.
void DestroyFunctionMenu(Program& program);
// After the skin tables were read for another DPI and the main window took
// its new place: an open menu closes (it was laid out for the old scale), an
// open warning takes the new scale under its slot again.
void FunctionMenusFollowSkin(Program& program, HWND mainWindow);
// Call first thing in the main window's paint: a second-level choice asks the
// main window to take the first level down.
void HandleCloseMenuRequest(Program& program);

// A key while the first level is shown: true when the menus took it.
bool FunctionMenuKey(Program& program, const KeyInput& key);

// The windows currently open, nullptr when none (for tests).
HWND FunctionMenuWindow();
HWND SubMenuWindow();
// While a menu is shown: the accessible object of the level that has the
// keyboard (the second level once a row of it is selected), with a reference
// for the caller; nullptr when no menu is shown.
IDispatch* FunctionMenuFocus(const Program& program);

// What the skinned popups (both menu levels and the warning) share.

// Counts the messages being handled, so that an object whose window goes
// away inside one of its own handlers is freed only after they return; and
// answers screen readers from m_access (WM_GETOBJECT), cutting them off when
// the window goes.
class CSkinnedPopup : public fw::CDialog {
public:
    using fw::CDialog::CDialog;
    bool InHandler() const { return m_depth > 0; }
    // The menus' answer to a click: not activated (see MakeNonActivating).
    LRESULT OnMouseActivate(WPARAM, LPARAM) { return MA_NOACTIVATE; }
    // The popup's accessible object, with a reference for the caller.
    IDispatch* AccessibleInterface() { return m_anchor.Object(m_hWnd, m_access); }
    // A menu level shown and gone, as the system's popup menus announce
    // theirs: screen readers take the rows' focus events only within them.
    // Gone is told while the window is still there (and once).
    void AnnounceMenuShown();
    void AnnounceMenuGone();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // What the popup shows assistive technology; each popup fills it in.
    FunctionSource m_access;

private:
    int m_depth = 0;
    bool m_menuShown = false;
    AccessibleAnchor m_anchor;
};

// Double-buffered: the normal image as canvas (width x height, black where it
// is missing), the copies from the over or down image, then the texts,
// transparent, in `font`; the canvas goes to `target` in one copy. Images are
// decoded once per process.
struct SkinnedPicture {
    const wchar_t* normal = nullptr;
    const wchar_t* over = nullptr;
    const wchar_t* down = nullptr;
};
// Images of a set drawn for another scale are resampled by num / den.
void PaintSkinned(HDC target, int32_t width, int32_t height, const std::wstring& skinsDir,
                  const SkinnedPicture& images, const std::vector<AreaCopy>& copies,
                  const std::vector<FrameText>& texts, HFONT font, int32_t num = 1, int32_t den = 1);
// Size of a skin image (resampled by num / den), 0 x 0 when it is missing or
// cannot be decoded.
void SkinImageSize(const std::wstring& path, int32_t* width, int32_t* height, int32_t num = 1, int32_t den = 1);
// Forgets the popups' decoded images (the display scale changed).
void ClearPopupImages();

class CMenuDlg : public CSkinnedPopup {
public:
    explicit CMenuDlg(Program& program);
    BOOL OnInitDialog() override;
    // A close request hides the first level; the main window's next paint
    // destroys it.
    void OnCancel() override;
    void OnOK() override {}

    int32_t itemWidth = 0, itemHeight = 0, windowHeight = 0;

    void OnPaint();
    BOOL OnEraseBkgnd(HDC) { return TRUE; }
    void OnMouseMove(UINT flags, POINT point);
    void OnLButtonDown(UINT flags, POINT point);
    void OnLButtonUp(UINT flags, POINT point);
    void OnClose() { OnCancel(); }
    LRESULT OnAccessibleAction(WPARAM row, LPARAM);
    // The selected row changed by keyboard: repaint now and announce it.
    void SelectionMoved();

private:
    MenuGeometry Geometry() const;
    void RebuildSubMenu();

    Program& m_program;
    KDX_DECLARE_MESSAGE_MAP()
};

class CSubMenuDlg : public CSkinnedPopup {
public:
    explicit CSubMenuDlg(Program& program);
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    uint8_t pressed = 0;
    int32_t itemWidth = 0, itemHeight = 0, windowHeight = 0;
    int32_t hover = HOVER_NONE;

    void OnPaint();
    BOOL OnEraseBkgnd(HDC) { return TRUE; }
    void OnMouseMove(UINT flags, POINT point);
    void OnLButtonDown(UINT flags, POINT point);
    void OnLButtonUp(UINT flags, POINT point);
    LRESULT OnAccessibleAction(WPARAM row, LPARAM);
    void SelectionMoved();

private:
    MenuGeometry Geometry() const;

    Program& m_program;
    int32_t m_group = 0;  // the first level's row when this level opened
    KDX_DECLARE_MESSAGE_MAP()
};

}  // namespace kdx::win
