// kdxctl's command line: the input is the arguments, separated by NUL bytes,
// run against a config.ini, a Macro.dat, a macro's text, a shared profile and
// a backup held in memory (and whatever files the arguments create there) and a simulated mouse lent to the device verbs
// in place of the system's bus; watch reads nothing, and run finds no
// /dev/uinput (it would otherwise make a device and wait for a signal).
#include <cerrno>

#include "agent.h"
#include "device_session.h"
#include "harness.h"
#include "kdxctl.h"

using namespace kdx;

namespace {

const char* const CONFIG =
    "[Init]\r\nCurConfig=2\r\n[Config2]\r\nK1=1\r\nK2=19\r\nK3=43\r\nK4=8\r\nDPI_LEVEL=7\r\nWHEEL_STATUS=1\r\n"
    "DPI_SET1=4\r\nDPI_SET_EN1=1\r\nLED_STATUS=3\r\n";
const char* const MACROS = "[Macros]\r\nmacroNum=1\r\n0=065000066000\r\n";
const char* const SHARED =
    "[KDX_Lumo]\r\nFile=profile\r\nVersion=1.0.0\r\n[Config7]\r\nK1=1\r\nK2=2\r\nK3=41\r\nK4=5\r\nK5=4\r\n"
    "K6=6\r\nK7=13\r\nK8=11\r\nDPI_LEVEL=0\r\nWHEEL_STATUS=0\r\nDPI_SET1=1\r\nDPI_SET_EN1=1\r\nDPI_SET2=2\r\n"
    "DPI_SET_EN2=1\r\nDPI_SET3=4\r\nDPI_SET_EN3=1\r\nDPI_SET4=0\r\nDPI_SET_EN4=1\r\nLED_STATUS=0\r\n"
    "[Macros]\r\nmacroNum=0\r\n";
// A backup that kdxctl backup turns the config above into reads the same;
// this one is short of sections, so that restore names what is missing.
const char* const BACKUP = "[KDX_Lumo]\r\nFile=backup\r\nVersion=1.0.0\r\n[Init]\r\nCurConfig=1\r\n";

class NoUinput : public UinputNodes {
public:
    int Open(const std::string&) override { return -ENOENT; }
    int SetEventBit(int, uint16_t) override { return -EBADF; }
    int SetKeyBit(int, uint16_t) override { return -EBADF; }
    int SetRelBit(int, uint16_t) override { return -EBADF; }
    int Setup(int, const UinputIdentity&) override { return -EBADF; }
    int Create(int) override { return -EBADF; }
    int Write(int, const UinputEvent*, size_t) override { return -EBADF; }
    int Destroy(int) override { return -EBADF; }
    void Close(int) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back().push_back(static_cast<char>(data[i]));
    }
    SimulatedMouse mouse;
    ctl::LendBus(&mouse);
    NoUinput uinput;
    ctl::AgentSystem agent;
    agent.uinput = &uinput;
    ctl::LendAgentSystem(&agent);
    ctl::SetWatchLimit(0);
    fakes::TextProfileFile files;
    files.Put(L"config.ini", CONFIG);
    files.Put(L"Macro.dat", MACROS);
    fakes::MemoryFileStore texts;
    texts.Put(L"macro.txt", "KDX_Lumo macro\nname=typed\nmode=until-stopped\nA down 5\nA up 5\n");
    texts.Put(L"shared.kdxprofile", SHARED);
    texts.Put(L"all.kdxbackup", BACKUP);
    static FILE* const sink = std::fopen("/dev/null", "w");
    const int code = ctl::Run(args, ctl::Io{sink, sink, &files, &texts});
    ctl::LendBus(nullptr);
    ctl::LendAgentSystem(nullptr);
    fuzz::Check(code == ctl::EXIT_OK || code == ctl::EXIT_FAILURE_ || code == ctl::EXIT_USAGE, "a documented exit code");
    return 0;
}
