// Input reports from the mouse through the listener's decisions: the
// activation handshake and every host-side function, for any profile (button
// codes and DPI level anywhere in the 32-bit range) and any macro table.
#include <fuzzer/FuzzedDataProvider.h>

#include "device/listener.h"
#include "device/macro_player.h"
#include "device/push.h"
#include "harness.h"

using namespace kdx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    auto w = fuzz::MakeWorld();
    Program& program = w->program;

    ProfileSettings s = FactoryProfile1();
    for (int32_t& code : s.keyFunction)
        code = in.ConsumeBool() ? in.ConsumeIntegralInRange(0, 60) : in.ConsumeIntegral<int32_t>();
    s.dpiLevel = in.ConsumeBool() ? in.ConsumeIntegralInRange(-2, 6) : in.ConsumeIntegral<int32_t>();
    for (uint8_t& enabled : s.dpiSetEnabled) enabled = in.ConsumeIntegralInRange<uint8_t>(0, 2);
    for (uint8_t& code : s.dpiSet) code = in.ConsumeIntegral<uint8_t>();
    s.ledStatus = in.ConsumeIntegral<uint8_t>();
    w->Start(s, in.ConsumeIntegralInRange(0, 7));

    program.macros.macroCount = in.ConsumeIntegralInRange<int16_t>(-1, MAX_MACROS);
    for (MacroRecord& r : program.macros.macros) {
        MacroBytes bytes{};
        const std::vector<uint8_t> head = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 64));
        std::copy(head.begin(), head.end(), bytes.begin());
        r = DecodeMacroBytes(bytes);
        r.repeatCount = static_cast<uint16_t>(r.repeatCount % 4);  // plays cost time, not coverage
    }

    // Macros play on threads the harness runs after each report; off the
    // main page the prompt's blink thread ends at once. A macro that repeats
    // until stopped is stopped after a while by a press of nothing.
    program.page.page = PAGE_ADVANCED;
    int pauses = 0;
    w->clock.onSleep = [&](uint64_t) {
        if (++pauses % 200 == 0) StopMacroPlayback(program, false);
    };
    ApplyConfiguration(program);
    for (int32_t& action : program.config.dpiAction)
        if (in.ConsumeBool()) action = in.ConsumeIntegral<int32_t>();

    while (in.remaining_bytes() > 0) {
        const std::vector<uint8_t> report = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 12));
        w->mouse.InjectInput(report);
        if (w->mouse.PendingInput() == 0) break;  // the read would wait for ever
        fuzz::Check(ListenerStep(program), "an input report is read");
        w->threads.RunPending();
        fuzz::Check(w->clock.PreciseDepth() == 0, "precise timing ended after a macro");
        fuzz::Check(PlayingMacro(program) == -1, "a playback that has run is over");
    }
    const int32_t level = program.config.settings.dpiLevel;
    fuzz::Check(level == s.dpiLevel || (level >= 0 && level < DPI_LEVEL_COUNT), "DPI steps land on a level");
    return 0;
}
