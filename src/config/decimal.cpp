#include "config/decimal.h"

#include "platform/ports.h"

namespace kdx {

int32_t ReadDecimalPrefix(std::wstring_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || (text[i] >= L'\t' && text[i] <= L'\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        negative = text[i] == L'-';
        ++i;
    }
    // Accumulate towards the limit of the sign so that INT32_MIN itself reads
    // exactly; past it the value sticks at the limit.
    const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        if (value > limit) value = limit;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

int32_t ReadIniNumber(ProfileFilePort& files, const std::wstring& file, const std::wstring& section,
                      const std::wstring& key, size_t maxChars) {
    return ReadDecimalPrefix(files.Read(file, section, key, maxChars + 1));
}

}  // namespace kdx
