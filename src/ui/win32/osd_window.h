// The on-screen display: a small topmost window near the bottom centre of the
// screen that never takes focus or clicks, shows a line such as "DPI 1600"
// for a moment and fades.
#pragma once

#include <windows.h>

#include <string>

namespace kdx::win {

class OsdWindow {
public:
    OsdWindow() = default;
    ~OsdWindow();
    OsdWindow(const OsdWindow&) = delete;
    OsdWindow& operator=(const OsdWindow&) = delete;

    // Shows the text (again from full opacity when already showing) in the
    // face, unless a full-screen exclusive application runs. Window thread only.
    void Show(const std::wstring& text, const std::wstring& face = L"\u5b8b\u4f53");
    HWND Window() const { return m_hwnd; }

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    bool Create();
    // m_font: the text's font at `dpi`, made again when the DPI or the face differs.
    void UseFontFor(UINT dpi, const std::wstring& face);
    void Paint();
    void Step();

    HWND m_hwnd = nullptr;
    HFONT m_font = nullptr;
    UINT m_fontDpi = 0;  // the DPI m_font was made for
    std::wstring m_fontFace;
    std::wstring m_text;
    ULONGLONG m_shownAt = 0;
};

// False while SHQueryUserNotificationState (looked up at run time) says a
// full-screen or exclusive application runs.
bool OsdMayShow();

}  // namespace kdx::win
