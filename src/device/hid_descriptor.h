// Reading a HID report descriptor for what the bus needs to know of each
// top-level collection: its usage page and usage, and its report lengths as
// the Windows class driver states them (the longest report of each kind plus
// the report-id byte, which is there, as 0, even when the device numbers no
// reports). Platforms that hand out raw descriptors (Linux hidraw) use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kdx {

struct HidCollectionInfo {
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    uint16_t inputLength = 0;
    uint16_t outputLength = 0;
    uint16_t featureLength = 0;
    // Report ids of this collection's input reports, ascending; empty when the
    // device numbers no reports.
    std::vector<uint8_t> inputReportIds;
};

struct HidDescriptorInfo {
    std::vector<HidCollectionInfo> collections;  // top-level, in descriptor order
    bool numberedReports = false;                // some item carries a report id
};

// False for a descriptor that cannot be read whole: an item running past the
// end, collections that do not balance, a Pop without a Push, a report longer
// than 65534 bytes. `info` is then unspecified. Never reads outside
// data[0, size).
bool ParseReportDescriptor(const uint8_t* data, size_t size, HidDescriptorInfo& info);

}  // namespace kdx
