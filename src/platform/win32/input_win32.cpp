#include "platform/win32/input_win32.h"

namespace kdx::win {

static_assert(InputPort::KEY_EXTENDED == KEYEVENTF_EXTENDEDKEY && InputPort::KEY_UP == KEYEVENTF_KEYUP,
              "key flags are passed to keybd_event unchanged");
static_assert(InputPort::MOUSE_LEFT_DOWN == MOUSEEVENTF_LEFTDOWN && InputPort::MOUSE_MIDDLE_UP == MOUSEEVENTF_MIDDLEUP,
              "mouse flags are passed to mouse_event unchanged");

void Win32Input::Key(uint8_t virtualKey, uint8_t scanCode, uint32_t flags) {
    ::keybd_event(virtualKey, scanCode, flags, 0);
}

void Win32Input::Mouse(uint32_t flags) { ::mouse_event(flags, 0, 0, 0, 0); }

uint32_t Win32Input::MapVirtualKey(uint32_t virtualKey) { return ::MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC); }

}  // namespace kdx::win
