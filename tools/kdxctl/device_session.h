// What the device verbs (devices, apply, dpi, watch) share: the system's HID
// bus (hidraw on Linux, SetupAPI/HID on Windows), finding the KORVIX3 on it
// through the program's own discovery, and the errors that tell the user
// what to do.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/program.h"
#include "config/profile_file.h"
#include "device/hid_port.h"
#include "kdxctl.h"

namespace kdx::ctl {

// Tests lend a bus (the simulated mouse, hidraw over a fake tree); nullptr
// gives the system's back.
void LendBus(HidBus* bus);
// watch returns 0 after this many reports; negative (the default): it reads
// until interrupted.
void SetWatchLimit(long reports);
long WatchLimit();

struct MouseCollection {
    std::wstring path;
    HidCaps caps;
};

class DeviceSession {
public:
    // `systemBus`: the bus to use instead of the system's own (unless a test
    // lent one).
    DeviceSession(const char* verb, Io io, HidBus* systemBus = nullptr);
    ~DeviceSession();

    HidBus& Bus() { return *bus_; }
    Program& program() { return *program_; }
    const std::wstring& ConfigFile() const { return configFile_; }

    // The KORVIX3's collections in bus order (nothing is opened but probes).
    std::vector<MouseCollection> Collections();
    // Loads `config` with the program's file code: profile `number`, or
    // [Init] CurConfig when number < 0. False (told) when the file cannot be
    // read or CurConfig is no profile.
    bool LoadProfile(const std::string& config, int number);
    // Runs the program's discovery and checks that the collection with this
    // usage page (READ_USAGE_PAGE / WRITE_USAGE_PAGE) is open. False (told,
    // exit 1) when there is no mouse, no such collection or no access.
    bool OpenMouse(uint16_t usagePage);
    // Tells the user about nodes of the mouse that could not be opened; true
    // when there were any.
    bool TellOpenFailures();
    void TellNoMouse();

private:
    void TellCannotOpen(const std::wstring& path);

    const char* verb_;
    Io io_;
    std::unique_ptr<HidBus> ownBus_;
    HidBus* bus_;
    std::unique_ptr<Program> program_;
    std::wstring configFile_;
};

// "button 6, code 38: start calc.exe": what the program does with one input
// report of the mouse. `settings` null: the button only.
std::string DescribeInputReport(const uint8_t* report, size_t length, const ProfileSettings* settings);

}  // namespace kdx::ctl
