// The system's notifications as the main window hands them on: device
// changes with any interface name, WM_DEVICECHANGE records of any bytes,
// power broadcasts and session changes with any code, at any times, through
// the decisions and the presence that carries them out (discovery, the
// re-apply, closing the mouse's handles), while the mouse comes and goes,
// refuses reports, loses half of itself or gets a twin.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>

#include "device/device_broadcast.h"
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
        switch (in.ConsumeIntegralInRange(0, 9)) {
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
            case 3: w->mouse.Unplug(in.ConsumeIntegralInRange(1, 2)); break;
            case 4: w->mouse.Plug(in.ConsumeIntegralInRange(1, 2)); break;
            case 5: {
                // A record as another program may send it: its stated size
                // within the bytes it has (the system guarantees that much).
                const uint32_t event = in.ConsumeIntegral<uint32_t>();
                std::vector<uint8_t> record = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 96));
                if (record.size() >= 4) {
                    uint32_t stated;
                    std::memcpy(&stated, record.data(), 4);
                    stated = std::min<uint32_t>(stated, static_cast<uint32_t>(record.size()));
                    std::memcpy(record.data(), &stated, 4);
                }
                const std::optional<DeviceBroadcast> b =
                    record.size() >= 4 ? ReadDeviceBroadcast(event, record.data()) : std::nullopt;
                if (!b) break;
                presence.OnEvent(b->deviceType == DEVICE_TYPE_HANDLE
                                     ? HandleChangeEvent(program, event, b->notification % 2 == 0)
                                     : DeviceChangeEvent(program, event, b->deviceType, b->name),
                                 now);
                break;
            }
            case 6: w->mouse.RefuseFeatureReports(in.ConsumeIntegralInRange(1, 12)); break;
            case 7: w->mouse.SetHalf(in.ConsumeBool()); break;
            case 8: w->mouse.AddSecondMouse(); break;
            default: w->mouse.ResetSilently(); break;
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
        fuzz::Check(d.devicePresent == 0 || (IsValidHandle(d.readHandle.load()) && IsValidHandle(d.writeHandle.load())),
                    "present means one whole mouse open");
        fuzz::Check(d.devicePresent != 0 || w->mouse.OpenHandles().empty(), "absent means nothing open");
        fuzz::Check(w->mouse.Faults().empty(), "nothing Windows would not let pass");
        if (d.devicePresent)
            fuzz::Check(w->mouse.MouseOf(d.readHandle) == w->mouse.MouseOf(d.writeHandle), "one mouse, not two");
    }
    return 0;
}
