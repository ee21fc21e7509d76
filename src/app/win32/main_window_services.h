// What the main window offers to the code that handles its pointer input and
// paints it (window-level commands that live with the window itself).
#pragma once

#include <windows.h>

namespace kdx::win {

class MainWindowServices {
public:
    virtual ~MainWindowServices() = default;
    virtual HWND Window() const = 0;
    // Adds the tray icon, minimises and hides the window.
    virtual void HideToTray() = 0;
    // Opens the function menu of main area 17..24 (asks for confirmation first when needed).
    virtual void OpenFunctionMenu(int slot) = 0;
    // Destroys the first-level function menu if it is open.
    virtual void DestroyFunctionMenu() = 0;
    // Record/Stop of the advanced page.
    virtual void ToggleRecording() = 0;
    // Starts the prompt-blink thread (the caller has set blinkThreadRunning).
    virtual void StartPromptBlink() = 0;
    // Starts the lighting preview thread (the caller has set previewRunning).
    virtual void StartColorPreview() = 0;
    // The window shape less the advanced page's child controls.
    virtual HRGN RepaintRegion() const = 0;
};

}  // namespace kdx::win
