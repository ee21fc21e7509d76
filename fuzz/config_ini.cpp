// config.ini as a user may leave it: every profile section loaded as start-up,
// the profile switch and import do, the frame drawn from it, the reports a
// push sends, the push itself to the simulated mouse, and a save read back.
#include "config/config_store.h"
#include "device/push.h"
#include "harness.h"
#include "ui/frame.h"

using namespace kdx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto w = fuzz::MakeWorld();
    Program& program = w->program;
    const std::wstring& file = program.paths.configPath;
    w->text.Put(file, fuzz::BytesOf(data, size));
    w->Start();

    // Every section the program reads; each read parses the whole file, so
    // the frame and the save are done for the current profile only.
    const int current = ReadCurrentProfileNumber(program, file);
    for (int number = 1; number <= 6; ++number) {
        LoadProfile(program, file, number, false);
        for (const ReportHead& head : PushReports(program.config.settings)) fuzz::Check(head[0] == 7, "report id 7");
    }
    LoadProfile(program, file, current, true);
    LoadProfile(program, file, current, false);
    const ProfileSettings loaded = program.config.settings;
    for (uint8_t page : {PAGE_MAIN, PAGE_ADVANCED, PAGE_LIGHTING}) {
        program.page.page = page;
        ComposeFrame(TakeFrameSnapshot(program));
    }
    program.page.page = PAGE_MAIN;

    // Saved and read back, it is the same profile.
    SaveProfile(program, file, 9);
    LoadProfile(program, file, 9, false);
    fuzz::Check(program.config.settings == loaded, "a saved profile reads back the same");

    // The push of the last one, as apply does.
    program.config.currentProfile = current;
    ApplyConfiguration(program);
    return 0;
}
