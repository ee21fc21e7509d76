// The skinned confirmation shown before a function menu opens while no other
// button holds code 1. The decisions are in ui/warning.h.
#pragma once

#include <windows.h>

#include <vector>

#include "ui/access_tree.h"
#include "ui/warning.h"
#include "ui/win32/function_menu_dlg.h"

namespace kdx {
struct Program;
}

namespace kdx::win {

// DoModal ends with WARNING_OK or WARNING_CANCEL (Escape and a close request
// count as Cancel). It opens at the menu position of program.menu.
class WarningDlg : public CSkinnedPopup {
public:
    explicit WarningDlg(Program& program);
    BOOL OnInitDialog() override;
    // Enter must not confirm: only a release on OK does.
    void OnOK() override {}

    const WarningState& State() const { return m_state; }
    // The warning open at the moment, or nullptr.
    static WarningDlg* Open();
    // Shape, size and place again from the skin tables and program.menu's
    // position (after the tables were read for another DPI); the keyboard's
    // choice stays.
    void Reshape();

    void OnPaint();
    BOOL OnEraseBkgnd(HDC) { return TRUE; }
    void OnMouseMove(UINT flags, POINT point);
    void OnLButtonUp(UINT flags, POINT point);
    // Tab and the arrows move between OK and Cancel, Enter and Space press
    // the one selected, Escape cancels.
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT OnDestroy(WPARAM, LPARAM);
    LRESULT OnAccessibleAction(WPARAM result, LPARAM);

private:
    // What screen readers see, in the language in use.
    std::vector<AccNode> Tree() const;

    Program& m_program;
    WarningState m_state;
    KDX_DECLARE_MESSAGE_MAP()
};

}  // namespace kdx::win
