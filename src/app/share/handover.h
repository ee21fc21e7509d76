// A second start of the program hands the file it was asked to open to the
// one running (the single instance), as UTF-16 text in a WM_COPYDATA
// message. Any program of the desktop can send that message, so the text is
// checked before it is taken for a path, and the running program asks the
// user before it imports or restores anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kdx {

// The message's tag ("KDXo"): other data sent to the window is not a path.
constexpr uint32_t HANDOVER_TAG = 0x4B44586F;
// A Windows path, long form included.
constexpr size_t HANDOVER_MAX_UNITS = 32767;

// The path's UTF-16 code units, zero-terminated.
std::vector<uint16_t> HandoverUnits(const std::wstring& path);
// The path in `bytes` bytes of UTF-16 (one terminating zero allowed at the
// end); nothing for an odd length, an empty or overlong text, a zero or
// another control character inside, or half a surrogate pair.
std::optional<std::wstring> PathFromHandover(const void* data, size_t bytes);

}  // namespace kdx
