// Dialogs from templates. DoModal runs the framework's own modal loop so that
// PreTranslateMessage of the dialog sees every message first.
#pragma once

#include <functional>

#include "framework/win32/wnd.h"

namespace kdx::fw {

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId) : m_templateId(templateId) {}

    // Modal: disables the owner, runs until EndDialog; returns the code given
    // to EndDialog, or -1 when the dialog could not be created. `ended` gets
    // that code as soon as the loop ends, before the window is taken down:
    // hiding a captioned window can hold this thread for seconds (Wine waits
    // up to 2 s for a window manager to let it go, and without one it waits
    // all of them), and what the user confirmed must not wait for that.
    INT_PTR DoModal(HWND owner = nullptr, const std::function<void(INT_PTR)>& ended = {});
    // Modeless.
    bool Create(HWND owner);
    // The next DoModal creates the window hidden even when its template says
    // visible, and leaves it so: no flash of a window meant to stay out of sight.
    void StartHidden(bool hidden) { m_startHidden = hidden; }
    void EndDialog(INT_PTR result);

    virtual BOOL OnInitDialog() { return TRUE; }
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    UINT m_templateId;
    bool m_modal = false;
    bool m_endRequested = false;
    bool m_startHidden = false;
    INT_PTR m_result = -1;
};

}  // namespace kdx::fw
