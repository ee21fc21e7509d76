// A HID report descriptor as a device (or a broken one) hands it out through
// hidraw, and the uevent text that names the device.
#include "device/hid_descriptor.h"
#include "device/hidraw_bus.h"
#include "harness.h"

using namespace kdx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HidDescriptorInfo info;
    if (ParseReportDescriptor(data, size, info)) {
        for (const HidCollectionInfo& c : info.collections) {
            fuzz::Check(c.inputReportIds.empty() || info.numberedReports, "report ids only in a numbered descriptor");
            for (size_t i = 1; i < c.inputReportIds.size(); ++i)
                fuzz::Check(c.inputReportIds[i - 1] < c.inputReportIds[i], "report ids ascending");
        }
    }
    uint16_t vendorId = 0, productId = 0;
    ParseHidId(fuzz::BytesOf(data, size), vendorId, productId);
    return 0;
}
