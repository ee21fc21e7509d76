#include "framework/win32/controls.h"

namespace kdx::fw {

namespace {
CWinApp* g_app = nullptr;
}

std::wstring CListBox::GetText(int index) const {
    const LRESULT n = SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(index));
    if (n == LB_ERR || n < 0) return std::wstring();
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    const LRESULT got = SendMessage(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text;
}

CMenu::~CMenu() {
    if (m_hMenu != nullptr) ::DestroyMenu(m_hMenu);
}

bool CMenu::LoadMenu(UINT resourceId) {
    m_hMenu = ::LoadMenuW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId));
    return m_hMenu != nullptr;
}

CWinApp::CWinApp() { g_app = this; }

CWinApp* CWinApp::Current() { return g_app; }

int RunApplication() {
    CWinApp* app = CWinApp::Current();
    if (app == nullptr) return 1;
    // The program's whole life is its main dialog; InitInstance returns when
    // that has ended.
    app->InitInstance();
    return 0;
}

}  // namespace kdx::fw
