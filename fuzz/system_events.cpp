// The system's notifications as the main window hands them on: device
// changes with any interface name, power broadcasts and session changes with
// any code, at any times, through the decisions and the presence that
// carries them out (discovery, the re-apply, closing the mouse's handles).
#include <fuzzer/FuzzedDataProvider.h>

#include "device/discovery.h"
#include "device/presence.h"
#include "device/push.h"
#include "harness.h"

using namespace kdx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    auto w = fuzz::MakeWorld();
    Program& program = w->program;
    if (in.ConsumeBool()) w->mouse.Unplug();
    w->Start();
    ApplyConfiguration(program);
    MousePresence presence(program);

    uint64_t now = 0;
    while (in.remaining_bytes() > 0) {
        now += in.ConsumeIntegralInRange<uint32_t>(0, 3000);
        switch (in.ConsumeIntegralInRange(0, 5)) {
            case 0: {
                // A name as the system gives it: UTF-16, possibly naming the mouse.
                std::wstring name;
                if (in.ConsumeBool()) name = w->mouse.MousePaths()[in.ConsumeIntegralInRange<size_t>(0, 2)];
                for (size_t n = in.ConsumeIntegralInRange<size_t>(0, 40); n > 0; --n)
                    name.push_back(static_cast<wchar_t>(in.ConsumeIntegral<uint16_t>()));
                const uint32_t event = in.ConsumeBool() ? DEVICE_ARRIVAL : DEVICE_REMOVE_COMPLETE;
                const uint32_t type = in.ConsumeBool() ? DEVICE_TYPE_INTERFACE : in.ConsumeIntegral<uint32_t>();
                presence.OnEvent(DeviceChangeEvent(program, event, type, name), now);
                break;
            }
            case 1: presence.OnEvent(PowerBroadcastEvent(in.ConsumeIntegral<uint32_t>()), now); break;
            case 2: presence.OnEvent(SessionChangeEvent(in.ConsumeIntegral<uint32_t>()), now); break;
            case 3: w->mouse.Unplug(); break;
            case 4: w->mouse.Plug(); break;
            default: break;
        }
        if (const std::optional<uint64_t> due = presence.NextDue()) {
            fuzz::Check(*due <= now + REAPPLY_SETTLE_LIMIT_MS, "a try is never put off past the limit");
            if (in.ConsumeBool()) {
                // The window's timer: the try when it is due.
                if (*due > now) now = *due;
                presence.OnDue(now);
            }
        }
        fuzz::Check(presence.Schedule().Tries() < REAPPLY_TRIES, "at most three tries");
        const DeviceLink& d = program.device;
        fuzz::Check(d.devicePresent == 0 || d.writeHandle.load() != HID_HANDLE_NONE, "present means discovered");
    }
    return 0;
}
