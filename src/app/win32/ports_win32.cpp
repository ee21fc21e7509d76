/*
 * Lets code on any thread reach the user through the main window's thread. Boxes, notices and
 * steps wait in separate queues under one mutex, and a posted message tells the window to fetch
 * them, in the order they came. Steps then repeat on window timers until they return 0. The file
 * dialogs and the yes/no question run directly on the calling thread, and the thread port at the
 * end starts detached workers.
 */
#include "app/win32/ports_win32.h"

#include <commdlg.h>

#include <memory>

namespace kdx::win {

void Win32UiPort::MessageBox(const std::wstring& text) {
    HWND owner = m_mainWindow.load();
    // A worker (the listener, the saver) never waits for the user: whatever
    // path asks it for a box, the box goes to the window's thread.
    if (owner != nullptr && ::GetWindowThreadProcessId(owner, nullptr) != ::GetCurrentThreadId()) {
        PostMessageBox(text);
        return;
    }
    ::MessageBoxW(owner, text.c_str(), m_caption.c_str(), MB_OK);
}

// Counterpart of MessageBox: each hands over to the other when the thread is the wrong one for it.
// With no window, or on the window's own thread, the box is shown at once.
void Win32UiPort::PostMessageBox(const std::wstring& text) {
    HWND window = m_mainWindow.load();
    if (window == nullptr || ::GetWindowThreadProcessId(window, nullptr) == ::GetCurrentThreadId()) {
        MessageBox(text);
        return;
    }
    {
        std::lock_guard<std::mutex> guard(m_postedMutex);
        m_posted.push_back(text);
    }
    // A window that is gone takes the box with it; the caller never waits.
    ::PostMessageW(window, WM_POSTED_BOX, 0, 0);
}

void Win32UiPort::ShowPostedBoxes() {
    for (;;) {
        std::wstring text;
        {
            // The lock ends before the box opens. Held during the box, it would block every thread
            // that posts until the user answers.
            std::lock_guard<std::mutex> guard(m_postedMutex);
            if (m_posted.empty()) return;
            text = std::move(m_posted.front());
            m_posted.pop_front();
        }
        MessageBox(text);
    }
}

void Win32UiPort::ShowNotice(const std::wstring& text) {
    HWND window = m_mainWindow.load();
    // Without a window a notice is dropped, whereas a box would still be shown without an owner.
    if (window == nullptr) return;
    {
        std::lock_guard<std::mutex> guard(m_postedMutex);
        m_notices.push_back(text);
    }
    ::PostMessageW(window, WM_SHOW_NOTICE, 0, 0);
}

std::optional<std::wstring> Win32UiPort::TakeNotice() {
    std::lock_guard<std::mutex> guard(m_postedMutex);
    if (m_notices.empty()) return std::nullopt;
    std::wstring text = std::move(m_notices.front());
    m_notices.pop_front();
    return text;
}

// True means the step is queued, not that it has run.
bool Win32UiPort::RunSteps(std::function<uint32_t()> step) {
    HWND window = m_mainWindow.load();
    if (window == nullptr) return false;
    // Held across the post, so the window's thread cannot take the step before the result is known
    // and pop_back removes this very step.
    std::lock_guard<std::mutex> guard(m_postedMutex);
    m_postedSteps.push_back(std::move(step));
    if (::PostMessageW(window, WM_RUN_STEPS, 0, 0)) return true;
    m_postedSteps.pop_back();
    return false;
}

void Win32UiPort::RunPostedSteps() {
    for (;;) {
        std::function<uint32_t()> step;
        {
            std::lock_guard<std::mutex> guard(m_postedMutex);
            if (m_postedSteps.empty()) return;
            step = std::move(m_postedSteps.front());
            m_postedSteps.pop_front();
        }
        // The number is both the timer's id and the key in m_steps. Counting up keeps a late timer
        // message of a finished step from reaching a newer one.
        const UINT_PTR id = m_nextStepTimer++;
        m_steps[id].step = std::move(step);
        Step(id);
    }
}

bool Win32UiPort::OnStepTimer(UINT_PTR id) {
    // KillTimer leaves a WM_TIMER already queued, so an id may arrive after its step ended.
    // Without this check, Step would insert an empty entry and call it.
    if (m_steps.find(id) == m_steps.end()) return false;
    Step(id);
    return true;
}

// Runs the step once and takes its result as the pause in milliseconds before the next run. If 200
// follows 50 the timer is set anew, another 200 leaves it running, and 0 kills it and erases the
// entry.
void Win32UiPort::Step(UINT_PTR id) {
    HWND window = m_mainWindow.load();
    Steps& steps = m_steps[id];
    const uint32_t pause = steps.step();
    if (pause == 0) {
        ::KillTimer(window, id);
        m_steps.erase(id);
    } else if (pause != steps.pause) {
        // The same pause again: the timer goes on as it is.
        ::SetTimer(window, id, pause, nullptr);
        steps.pause = pause;
    }
}

void Win32UiPort::RequestRepaint() {
    // InvalidateRect with a null window would repaint every window on the desktop, hence the test.
    if (HWND hwnd = m_mainWindow.load()) ::InvalidateRect(hwnd, nullptr, TRUE);
}

// "Text|*.txt" becomes two strings, each ending in a null. The null added here and the one from
// c_str() together form the double null that ends the dialog's list.
std::wstring DialogFilterFromBars(const std::wstring& filter) {
    std::wstring out = filter;
    for (wchar_t& c : out)
        if (c == L'|') c = L'\0';
    out.push_back(L'\0');
    return out;
}

namespace {

std::optional<std::wstring> AskFile(HWND owner, const FileDialogRequest& request, bool save) {
    // The dialog structure only points into this string, so it must live until the call returns.
    const std::wstring filter = DialogFilterFromBars(request.filter);
    // Starts empty because the dialog reads it as the initial file name.
    wchar_t path[MAX_PATH] = {};
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = path;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrInitialDir = request.initialFolder.empty() ? nullptr : request.initialFolder.c_str();
    ofn.lpstrDefExt = request.defaultExtension.empty() ? nullptr : request.defaultExtension.c_str();
    ofn.Flags = OFN_HIDEREADONLY | OFN_EXPLORER | OFN_NOCHANGEDIR;
    if (request.confirmOverwrite) ofn.Flags |= OFN_OVERWRITEPROMPT;
    const BOOL ok = save ? ::GetSaveFileNameW(&ofn) : ::GetOpenFileNameW(&ofn);
    // Cancelling and a failure, such as a path too long for the buffer, both give nullopt.
    if (!ok) return std::nullopt;
    return std::wstring(path);
}

struct ThreadStart {
    std::function<void()> body;
};

DWORD WINAPI ThreadEntry(LPVOID param) {
    // Takes ownership, so the block is freed when the body returns.
    std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(param));
    start->body();
    return 0;
}

}  // namespace

std::optional<std::wstring> Win32UiPort::AskOpenFile(const FileDialogRequest& request) {
    return AskFile(m_mainWindow.load(), request, false);
}

std::optional<std::wstring> Win32UiPort::AskSaveFile(const FileDialogRequest& request) {
    return AskFile(m_mainWindow.load(), request, true);
}

bool Win32UiPort::AskYesNo(const std::wstring& question) {
    // In front even while the window sits hidden in the tray: the question
    // comes from a file the user has just opened.
    return ::MessageBoxW(m_mainWindow.load(), question.c_str(), m_caption.c_str(),
                         MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND) == IDYES;
}

bool Win32ThreadPort::Start(std::function<void()> body, ThreadPriority priority) {
    auto* start = new ThreadStart{std::move(body)};
    // Created suspended so that the priority is set before the body runs. From success on, the new
    // thread owns start; only a failure deletes it here.
    HANDLE thread = ::CreateThread(nullptr, 0, &ThreadEntry, start, CREATE_SUSPENDED, nullptr);
    if (thread == nullptr) {
        delete start;
        return false;
    }
    ::SetThreadPriority(thread, priority == ThreadPriority::Highest ? THREAD_PRIORITY_HIGHEST : THREAD_PRIORITY_NORMAL);
    ::ResumeThread(thread);
    ::CloseHandle(thread);
    return true;
}

}  // namespace kdx::win
