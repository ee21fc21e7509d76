// The start-up order of the main window and the close sequence, as portable
// operations over what the window itself must do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kdx {

struct Program;

// What the command line asks for. "/tray" (or "-tray", in any letter case)
// starts the program hidden, with its tray icon: the sign-in start. The
// first argument that is no switch is a file to open (a shared profile or a
// backup the user opened: app/share). Other switches are ignored.
struct StartOptions {
    bool tray = false;
    std::wstring file;
};
// The whole command line as the system gives it, program name first.
StartOptions ParseCommandLine(const std::wstring& commandLine);

// The window-side steps of start-up and closing.
class MainWindowSteps {
public:
    virtual ~MainWindowSteps() = default;
    virtual void AddAboutCommand() = 0;                  // system menu: separator and "&About KDX_Lumo..."
    virtual void SetBigIcon() = 0;                       // WM_SETICON, ICON_BIG
    virtual void SetTitle(const std::wstring& title) = 0;
    virtual void ShapeWindow() = 0;                      // mask region, maskWidth/maskHeight, repaint region
    virtual void LoadContextMenu() = 0;                  // menu 154, owner-drawn
    virtual void LoadTrayMenu() = 0;                     // menu 157, owner-drawn
    virtual void RemoveTrayIcon() = 0;
    virtual void DestroyWindow() = 0;
};

// Runs start-up from the listener's start to the first push. Returns false
// when start-up ended the program (a missing skin file); the close sequence
// has then run. Without the mouse start-up goes on: the program says it is
// not connected and pushes when it arrives.
bool RunStartup(Program& program, MainWindowSteps& window);

// RunStartup in two parts, for a window that is shown in between: the first
// reads everything the window shows and ends when it can be shown (false as
// RunStartup's); the second sets the window's icons, looks for the mouse and
// makes the first push, `push` telling whether config.ini could be read.
// Nothing the first frame draws depends on them but the connection's state,
// so the second part may run once the window is on the screen, as long as
// it is before the window's first paint.
bool RunStartupToWindow(Program& program, MainWindowSteps& window, bool* push);
void FinishStartup(Program& program, MainWindowSteps& window, bool push);

// Alt releases, tray icon deleted, release report, window destroyed; then
// waits (at most SAVE_FLUSH_AT_CLOSE_MS) for the saves still on their way.
void RunCloseSequence(Program& program, MainWindowSteps& window);

// Long enough for a disk, a busy file's retries and a queue of presses; a
// disk that hangs does not keep the program from ending.
constexpr uint32_t SAVE_FLUSH_AT_CLOSE_MS = 3000;

constexpr uint8_t VK_ALT = 0x12;
constexpr int ALT_RELEASES_AT_CLOSE = 8;

}  // namespace kdx
