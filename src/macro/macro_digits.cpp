#include "macro/macro_digits.h"

#include "config/decimal.h"

namespace kdx {

std::wstring EncodeMacroDigits(const MacroBytes& bytes) {
    std::wstring digits(MACRO_RECORD_DIGITS, L'0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned v = bytes[i];
        digits[3 * i] = static_cast<wchar_t>(L'0' + v / 100);
        digits[3 * i + 1] = static_cast<wchar_t>(L'0' + v / 10 % 10);
        digits[3 * i + 2] = static_cast<wchar_t>(L'0' + v % 10);
    }
    return digits;
}

MacroBytes DecodeMacroDigits(const std::wstring& value) {
    MacroBytes bytes{};
    const std::wstring_view digits(value);
    for (size_t i = 0; i < bytes.size() && 3 * i < digits.size(); ++i) {
        const int32_t group = ReadDecimalPrefix(digits.substr(3 * i, 3));
        bytes[i] = static_cast<uint8_t>(group & 0xFF);
    }
    return bytes;
}

}  // namespace kdx
