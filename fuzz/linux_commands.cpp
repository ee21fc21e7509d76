// A command of the [Linux] section (Terminal=) as a user may write it: read
// from config.ini by the agent's launcher, it starts the words its quoting
// gives, the value losing one pair of quotes only when it lies wholly inside
// them.
//
// Input: the value, one line.
#include <string>

#include "base/utf8.h"
#include "fakes/fake_spawner.h"
#include "harness.h"
#include "platform/linux_launch.h"

using namespace kdx;

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// Wholly inside one pair: the quote that closes the first one is the last
// character ("..." closing at a quote no backslash takes away).
bool WhollyQuoted(const std::string& v) {
    if (v.size() < 2 || (v[0] != '\'' && v[0] != '"')) return false;
    size_t i = 1;
    while (i < v.size() && v[i] != v[0]) i += (v[0] == '"' && v[i] == '\\' && i + 1 < v.size() &&
                                              (v[i + 1] == '"' || v[i + 1] == '\\'))
                                                 ? 2
                                                 : 1;
    return i == v.size() - 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string value = fuzz::BytesOf(data, size);
    // One line of UTF-8, as a file written on Linux holds it.
    if (value.find_first_of(std::string("\r\n\0", 3)) != std::string::npos || value.size() > 512 || !FromUtf8(value))
        return 0;
    // Blanks around a value do not count when it is read.
    while (!value.empty() && IsBlank(value.front())) value.erase(value.begin());
    while (!value.empty() && IsBlank(value.back())) value.pop_back();

    fakes::FakeSpawner spawner;
    fakes::TextProfileFile files;
    const std::wstring config = L"C:\\KDX\\config.ini";
    files.Put(config, "[Linux]\nTerminal=" + value + "\n");
    int told = 0;
    LinuxLauncher launcher(spawner, files, config, [&told](const std::string&) { ++told; });
    launcher.StartProgram(L"cmd.exe", 5);

    const auto words = SplitCommandLine(WhollyQuoted(value) ? value.substr(1, value.size() - 2) : value);
    if (!words) {
        fuzz::Check(spawner.Spawned().empty() && told == 1, "a command that does not split is told, not started");
    } else if (!words->empty()) {
        fuzz::Check(spawner.Spawned() == std::vector<std::vector<std::string>>{*words},
                    "the words of the value's own quoting are started");
    }
    return 0;
}
