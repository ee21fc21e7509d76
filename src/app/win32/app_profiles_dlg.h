// The rules dialog: which profile each application gets, the default, and
// whether profiles follow the application in front at all. Standard controls
// with names, so that it works with the keyboard and a screen reader, drawn
// in the program's dark look.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "base/language.h"
#include "config/app_rules.h"
#include "framework/win32/dialog.h"

namespace kdx {
struct Program;
}

namespace kdx::win {

class CAppProfilesDlg : public fw::CDialog {
public:
    // Shows `settings`, the rules in use.
    CAppProfilesDlg(Program& program, const AppProfileSettings& settings);
    ~CAppProfilesDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    // What the user confirmed with OK; the owner saves and applies it.
    const AppProfileSettings& Result() const { return m_settings; }

private:
    LRESULT OnControl(WPARAM wParam, LPARAM lParam);
    LRESULT OnNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnCtlColor(WPARAM dc, LPARAM control);
    LRESULT OnDrawItem(WPARAM id, LPARAM item);
    LRESULT OnDpiChanged(WPARAM dpi, LPARAM suggested);
    void UseFont(UINT dpi);

    HWND Item(int id) const { return ::GetDlgItem(m_hWnd, id); }
    void FillRules(int select);
    void FillRunning();
    int SelectedRule() const;
    void ShowSelectedProfile();
    void AddRule(const std::wstring& program);

    Program& m_program;
    // The language the dialog opened in: it keeps it while it is open.
    std::shared_ptr<const Language> m_language = BuiltInEnglishShared();
    AppProfileSettings m_settings;
    std::vector<std::wstring> m_running;  // file names offered by "Add"
    HBRUSH m_background = nullptr;
    HFONT m_font = nullptr;

    KDX_DECLARE_MESSAGE_MAP()
};

// File names of the applications that have a visible top-level window now,
// without this program, sorted and without repeats.
std::vector<std::wstring> RunningWindowedApplications();

}  // namespace kdx::win
