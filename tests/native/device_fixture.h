// A whole program wired to the simulated mouse and to fakes that behave like
// the system, for the device-link tests.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/program.h"
#include "device/discovery.h"
#include "device/simulated_mouse.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_input.h"
#include "fakes/fake_launcher.h"
#include "fakes/fake_threads.h"
#include "fakes/memory_profile_file.h"

namespace kdx::testing {

// Message boxes and repaint requests as the window would receive them.
class RecordingUi : public UiPort {
public:
    explicit RecordingUi(Program* program = nullptr) : program_(program) {}
    void MessageBox(const std::wstring& text) override {
        // A box shown under the model lock would block every other sender
        // for as long as the user takes to answer it.
        if (program_) {
            std::unique_lock<std::recursive_mutex> probe(program_->lock, std::try_to_lock);
            if (!probe.owns_lock()) ++boxesUnderLock;
        }
        {
            std::lock_guard<std::mutex> guard(mutex_);
            boxes_.push_back(text);
        }
        if (onBox) onBox();
    }
    // Handed to the window's thread: the caller does not wait for the user.
    void PostMessageBox(const std::wstring& text) override {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            posted_.push_back(text);
        }
        if (onPost) onPost();
    }
    void RequestRepaint() override { ++repaints; }
    // Steps for the window's thread: kept for the test to run, when it says
    // the window takes them.
    bool RunSteps(std::function<uint32_t()> step) override {
        if (!takesSteps) return false;
        steps.push_back(std::move(step));
        return true;
    }
    void ShowNotice(const std::wstring& text) override {
        std::lock_guard<std::mutex> guard(mutex_);
        notices_.push_back(text);
    }
    std::optional<std::wstring> AskOpenFile(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::wstring> AskSaveFile(const FileDialogRequest&) override { return std::nullopt; }

    std::vector<std::wstring> Boxes() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return boxes_;
    }
    std::vector<std::wstring> Posted() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return posted_;
    }
    std::vector<std::wstring> Notices() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return notices_;
    }
    std::atomic<int> repaints{0};
    std::atomic<int> boxesUnderLock{0};
    std::function<void()> onBox;
    std::function<void()> onPost;
    bool takesSteps = false;
    std::vector<std::function<uint32_t()>> steps;

private:
    Program* program_;
    mutable std::mutex mutex_;
    std::vector<std::wstring> boxes_;
    std::vector<std::wstring> posted_;
    std::vector<std::wstring> notices_;
};

// Told of each fault the simulated mouse recorded (what Windows would not
// let pass) when a world goes away: device_faults.cpp makes it fail the test
// that is running. Empty where no test runs (the fuzzing harnesses).
inline void (*gReportDeviceFault)(const std::string& fault) = nullptr;

struct DeviceWorld {
    explicit DeviceWorld(SimulatedMouse::Layout layout = {},
                         fakes::FakeThreads::Mode threadMode = fakes::FakeThreads::Mode::Deferred)
        : mouse(layout), ui(&program), threads(threadMode) {
        program.ports.files = &files;
        program.ports.hid = &mouse;
        program.ports.input = &input;
        program.ports.launcher = &launcher;
        program.ports.clock = &clock;
        program.ports.threads = &threads;
        program.ports.ui = &ui;
        program.paths = BuildPaths(L"C:\\KDX");
    }

    // Discovery as start-up runs it, then the factory profile in the model.
    void Start(const ProfileSettings& settings = FactoryProfile1(), int profile = 1) {
        DiscoverDevice(program);
        std::lock_guard<std::recursive_mutex> guard(program.lock);
        program.config.settings = settings;
        program.config.currentProfile = profile;
    }

    std::vector<std::string> ReportLines() const {
        std::vector<std::string> lines;
        for (const ReportBytes& r : mouse.FeatureReports()) lines.push_back(FormatReportLine(r.data(), r.size()));
        return lines;
    }

    // Wakes blocked readers so that real threads can be joined. What the
    // program did that Windows would not let pass fails the test.
    ~DeviceWorld() {
        mouse.Shutdown();
        if (gReportDeviceFault)
            for (const std::string& fault : mouse.Faults()) gReportDeviceFault(fault);
    }

    SimulatedMouse mouse;
    fakes::MemoryProfileFile files;
    fakes::FakeInput input;
    fakes::FakeLauncher launcher;
    fakes::FakeClock clock;
    Program program;
    RecordingUi ui;
    fakes::FakeThreads threads;  // last: joined first
};

// Waits (two seconds at most) for what another thread is to bring about.
template <class Condition>
bool Eventually(Condition condition) {
    for (int i = 0; i < 400; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

inline ReportBytes Input(uint8_t b0, uint8_t b1) {
    ReportBytes r(SimulatedMouse::INPUT_LENGTH, 0);
    r[0] = b0;
    r[1] = b1;
    return r;
}

}  // namespace kdx::testing
