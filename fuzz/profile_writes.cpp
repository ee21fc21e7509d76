// A batch of key writes (a save) into any file: one WriteMany leaves the
// bytes the same Write calls, one after the other, leave.
//
// Input: the file's bytes, a NUL, then one write a line, "section<TAB>key<TAB>value"
// in UTF-8 (lines that are not three such fields are skipped).
#include <vector>

#include "base/utf8.h"
#include "harness.h"

using namespace kdx;

namespace {

std::vector<ProfileWrite> WritesOf(std::string_view text) {
    std::vector<ProfileWrite> writes;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const size_t a = line.find('\t');
        const size_t b = a == std::string_view::npos ? a : line.find('\t', a + 1);
        if (b == std::string_view::npos) continue;
        const auto section = FromUtf8(line.substr(0, a));
        const auto key = FromUtf8(line.substr(a + 1, b - a - 1));
        const auto value = FromUtf8(line.substr(b + 1));
        if (section && key && value) writes.push_back({*section, *key, *value});
    }
    return writes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = fuzz::BytesOf(data, size);
    const size_t nul = input.find('\0');
    const std::string bytes = input.substr(0, nul);
    const std::vector<ProfileWrite> writes =
        WritesOf(nul == std::string::npos ? std::string_view() : std::string_view(input).substr(nul + 1));
    const std::wstring file = L"C:\\KDX\\config.ini";

    fakes::TextProfileFile single;
    single.Put(file, bytes);
    for (const ProfileWrite& w : writes) single.Write(file, w.section, w.key, w.value);

    fakes::TextProfileFile batch;
    batch.Put(file, bytes);
    batch.WriteMany(file, writes);
    fuzz::Check(batch.Bytes(file) == single.Bytes(file), "a batch leaves the bytes of its single writes");
    return 0;
}
