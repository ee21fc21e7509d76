#include "macro/win32/raw_keyboard.h"

namespace kdx::win {
namespace {

constexpr USHORT USAGE_PAGE_GENERIC = 0x01, USAGE_KEYBOARD = 0x06;

}  // namespace

bool Win32RawKeyboard::Register() {
    if (m_window == nullptr) return false;
    RAWINPUTDEVICE device{USAGE_PAGE_GENERIC, USAGE_KEYBOARD, RIDEV_INPUTSINK, m_window};
    return ::RegisterRawInputDevices(&device, 1, sizeof device) != FALSE;
}

void Win32RawKeyboard::Unregister() {
    RAWINPUTDEVICE device{USAGE_PAGE_GENERIC, USAGE_KEYBOARD, RIDEV_REMOVE, nullptr};
    ::RegisterRawInputDevices(&device, 1, sizeof device);
}

std::optional<WitnessKey> ReadRawKey(LPARAM input, DWORD messageTime) {
    RAWINPUT raw{};
    UINT size = sizeof raw;
    if (::GetRawInputData(reinterpret_cast<HRAWINPUT>(input), RID_INPUT, &raw, &size, sizeof(RAWINPUTHEADER)) ==
            static_cast<UINT>(-1) ||
        raw.header.dwType != RIM_TYPEKEYBOARD)
        return std::nullopt;
    const RAWKEYBOARD& k = raw.data.keyboard;
    // A key a program sent comes from no device (Wine names a device for
    // those too: there they count as typed).
    return KeyOfRawInput(k.VKey, k.MakeCode, k.Flags, k.Message, raw.header.hDevice != nullptr, messageTime);
}

}  // namespace kdx::win
