#include "framework/win32/dialog.h"

#include <cstring>
#include <vector>

namespace kdx::fw {

namespace {

// The pre-translate chain of a message in the modal loop of `running`: the
// running dialog first (it sees every message of the thread), then every
// framework window from the message's own up to its top-level window. A
// nested modal loop (a warning, the about box) so still hands what is
// addressed to the main window -- the keys the recorder's hook posts there --
// to the main window's pre-filter.
bool PreTranslateChain(CWnd& running, MSG* msg) {
    if (running.GetSafeHwnd() != nullptr && running.PreTranslateMessage(msg)) return true;
    for (HWND hwnd = msg->hwnd; hwnd != nullptr;) {
        if (hwnd == running.GetSafeHwnd()) break;
        CWnd* window = CWnd::FromHandle(hwnd);
        if (window != nullptr && window->PreTranslateMessage(msg)) return true;
        if ((::GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) == 0) break;
        hwnd = ::GetParent(hwnd);
    }
    return false;
}

// A copy of a dialog template without WS_VISIBLE; empty when there is no
// such resource.
std::vector<BYTE> HiddenTemplate(UINT templateId) {
    HMODULE module = ::GetModuleHandleW(nullptr);
    HRSRC resource = ::FindResourceW(module, MAKEINTRESOURCEW(templateId), MAKEINTRESOURCEW(5));  // RT_DIALOG
    HGLOBAL loaded = resource != nullptr ? ::LoadResource(module, resource) : nullptr;
    const auto* bytes = static_cast<const BYTE*>(loaded != nullptr ? ::LockResource(loaded) : nullptr);
    const DWORD size = resource != nullptr ? ::SizeofResource(module, resource) : 0;
    if (bytes == nullptr || size < 16) return {};
    std::vector<BYTE> copy(bytes, bytes + size);
    WORD head[2];
    std::memcpy(head, copy.data(), sizeof head);
    // An extended template (version 1, signature 0xFFFF) has its style after
    // the help id and the extended style.
    const size_t at = head[0] == 1 && head[1] == 0xFFFF ? 12 : 0;
    DWORD style;
    std::memcpy(&style, copy.data() + at, sizeof style);
    style &= ~static_cast<DWORD>(WS_VISIBLE);
    std::memcpy(copy.data() + at, &style, sizeof style);
    return copy;
}

}  // namespace

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_INITDIALOG) return FALSE;
    // Everything after creation goes through the object's handler tables;
    // the dialog manager's own procedure is what Default() calls.
    auto* self = reinterpret_cast<CDialog*>(lParam);
    self->SubclassWindow(hwnd);
    return self->OnInitDialog();
}

bool CDialog::Create(HWND owner) {
    m_modal = false;
    HWND hwnd = ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m_templateId), owner,
                                     &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
    return hwnd != nullptr;
}

INT_PTR CDialog::DoModal(HWND owner, const std::function<void(INT_PTR)>& ended) {
    m_modal = true;
    m_endRequested = false;
    m_result = -1;
    const bool ownerWasEnabled = owner != nullptr && ::IsWindowEnabled(owner);
    if (ownerWasEnabled) ::EnableWindow(owner, FALSE);
    HWND hwnd = nullptr;
    const std::vector<BYTE> hidden = m_startHidden ? HiddenTemplate(m_templateId) : std::vector<BYTE>();
    if (!hidden.empty())
        hwnd = ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(hidden.data()),
                                            owner, &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
    else
        hwnd = ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m_templateId), owner,
                                    &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
    if (hwnd == nullptr) {
        if (ownerWasEnabled) ::EnableWindow(owner, TRUE);
        return -1;
    }
    if (!m_endRequested && !m_startHidden && (::GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE) == 0)
        ::ShowWindow(hwnd, SW_SHOWNORMAL);
    MSG msg;
    while (!m_endRequested && m_hWnd != nullptr) {
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            // WM_QUIT ends the loop; hand it on to whoever runs outside.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (got == -1) break;
        if (PreTranslateChain(*this, &msg)) continue;
        if (m_hWnd != nullptr && ::IsDialogMessageW(m_hWnd, &msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    if (ended) ended(m_result);
    if (ownerWasEnabled) ::EnableWindow(owner, TRUE);
    if (m_hWnd != nullptr) {
        if (owner != nullptr && ::GetActiveWindow() == m_hWnd) ::SetActiveWindow(owner);
        ::DestroyWindow(m_hWnd);
    }
    return m_result;
}

void CDialog::EndDialog(INT_PTR result) {
    m_result = result;
    m_endRequested = true;
    if (!m_modal && m_hWnd != nullptr) ::DestroyWindow(m_hWnd);
    // Wake the modal loop.
    if (m_modal && m_hWnd != nullptr) ::PostMessageW(m_hWnd, WM_NULL, 0, 0);
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // IDOK / IDCANCEL reach OnOK / OnCancel unless a table handles them.
    if (message == WM_COMMAND && HIWORD(wParam) == 0 && lParam == 0) {
        const MessageMap* map = GetMessageMap();
        bool inTable = false;
        for (; map != nullptr && !inTable; map = map->base)
            for (size_t i = 0; i < map->count; ++i)
                if (map->entries[i].message == WM_COMMAND && map->entries[i].id == LOWORD(wParam)) inTable = true;
        if (!inTable && LOWORD(wParam) == IDOK) { OnOK(); return 0; }
        if (!inTable && LOWORD(wParam) == IDCANCEL) { OnCancel(); return 0; }
    }
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) && lParam != 0) {
        if (LOWORD(wParam) == IDOK) OnOK(); else OnCancel();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

}  // namespace kdx::fw
