/*
 * Walks a HID report descriptor once, item by item, and sums how many bits each report takes.
 * Global values last until changed or popped, while the usage kept for the next collection is
 * dropped at every main item. Bit totals are kept by kind and report id for the top-level
 * collection being read, nested collections adding to the same totals. Byte lengths are worked out
 * only after the walk ends with all collections closed.
 */
#include "device/hid_descriptor.h"

#include <map>

namespace kdx {

namespace {

constexpr uint8_t LONG_ITEM_PREFIX = 0xFE;

enum ItemType : uint8_t { TYPE_MAIN = 0, TYPE_GLOBAL = 1, TYPE_LOCAL = 2 };

enum MainTag : uint8_t { MAIN_INPUT = 8, MAIN_OUTPUT = 9, MAIN_COLLECTION = 10, MAIN_FEATURE = 11, MAIN_END = 12 };
enum GlobalTag : uint8_t {
    GLOBAL_USAGE_PAGE = 0,
    GLOBAL_REPORT_SIZE = 7,
    GLOBAL_REPORT_ID = 8,
    GLOBAL_REPORT_COUNT = 9,
    GLOBAL_PUSH = 10,
    GLOBAL_POP = 11,
};
constexpr uint8_t LOCAL_USAGE = 0;

// Deeper Push stacks than this are not seen in real devices; refusing them
// keeps a hostile descriptor from growing the stack without bound.
constexpr size_t MAX_PUSH_DEPTH = 32;
// With the id byte added, 65534 bytes become 65535, the largest value LengthOf can return in 16
// bits.
constexpr uint64_t MAX_REPORT_BITS = 65534ull * 8;

// Copied whole by Push and put back whole by Pop, so the report id is restored along with the
// sizes.
struct Globals {
    uint32_t usagePage = 0;
    uint32_t reportSize = 0;
    uint32_t reportCount = 0;
    uint8_t reportId = 0;
};

enum Kind { KIND_INPUT, KIND_OUTPUT, KIND_FEATURE, KIND_COUNT };

// Bits per report id, per kind, of one top-level collection.
using ReportBits = std::map<uint8_t, uint64_t>;
// One entry for each element of info.collections, at the same index.
struct CollectionBits {
    ReportBits kind[KIND_COUNT];
};

// Rounds the longest report up to whole bytes and adds the id byte: 20 bits give 3 + 1 = 4. A kind
// with no reports gives 0, not 1.
uint16_t LengthOf(const ReportBits& bits) {
    uint64_t longest = 0;
    for (const auto& entry : bits) longest = entry.second > longest ? entry.second : longest;
    if (bits.empty()) return 0;
    return static_cast<uint16_t>((longest + 7) / 8 + 1);
}

}  // namespace

bool ParseReportDescriptor(const uint8_t* data, size_t size, HidDescriptorInfo& info) {
    info = HidDescriptorInfo{};
    // A null pointer reads as an empty descriptor, which succeeds with no collections.
    if (!data) size = 0;
    Globals globals;
    std::vector<Globals> stack;
    bool haveUsage = false;
    uint32_t firstUsage = 0;
    bool usageHasPage = false;
    int depth = 0;
    std::vector<CollectionBits> bits;

    size_t pos = 0;
    while (pos < size) {
        const uint8_t prefix = data[pos];
        if (prefix == LONG_ITEM_PREFIX) {
            // Long items carry nothing this reader needs; only their length.
            if (size - pos < 3) return false;
            const size_t length = data[pos + 1];
            if (size - pos - 3 < length) return false;
            pos += 3 + length;
            continue;
        }
        // The low two bits code the data size, 3 standing for four bytes. The bytes are
        // little-endian: 06 00 FF is a global item with tag 0 and value 0xFF00.
        const size_t length = (prefix & 3) == 3 ? 4 : (prefix & 3);
        // Compares with what remains after the prefix; pos < size keeps the subtraction from
        // wrapping.
        if (size - pos - 1 < length) return false;
        uint32_t value = 0;
        for (size_t i = 0; i < length; ++i) value |= static_cast<uint32_t>(data[pos + 1 + i]) << (8 * i);
        const uint8_t type = (prefix >> 2) & 3;
        const uint8_t tag = prefix >> 4;
        pos += 1 + length;

        if (type == TYPE_GLOBAL) {
            switch (tag) {
            case GLOBAL_USAGE_PAGE: globals.usagePage = value; break;
            case GLOBAL_REPORT_SIZE: globals.reportSize = value; break;
            case GLOBAL_REPORT_COUNT: globals.reportCount = value; break;
            case GLOBAL_REPORT_ID:
                globals.reportId = static_cast<uint8_t>(value);
                info.numberedReports = true;
                break;
            case GLOBAL_PUSH:
                if (stack.size() == MAX_PUSH_DEPTH) return false;
                stack.push_back(globals);
                break;
            case GLOBAL_POP:
                if (stack.empty()) return false;
                globals = stack.back();
                stack.pop_back();
                break;
            default: break;
            }
        } else if (type == TYPE_LOCAL) {
            // The collection's usage is the first one named before it; a
            // four-byte usage brings its own page in the high half.
            if (tag == LOCAL_USAGE && !haveUsage) {
                haveUsage = true;
                firstUsage = value;
                usageHasPage = length == 4;
            }
        } else if (type == TYPE_MAIN) {
            if (tag == MAIN_COLLECTION) {
                if (depth == 0) {
                    HidCollectionInfo c;
                    // A short usage takes the page in force at the collection item, even if that
                    // page was set after the usage.
                    c.usagePage = static_cast<uint16_t>(usageHasPage ? firstUsage >> 16 : globals.usagePage);
                    c.usage = static_cast<uint16_t>(haveUsage ? firstUsage : 0);
                    info.collections.push_back(c);
                    bits.emplace_back();
                }
                ++depth;
            } else if (tag == MAIN_END) {
                if (depth == 0) return false;
                --depth;
            } else if ((tag == MAIN_INPUT || tag == MAIN_OUTPUT || tag == MAIN_FEATURE) && depth > 0) {
                const Kind which = tag == MAIN_INPUT ? KIND_INPUT : tag == MAIN_OUTPUT ? KIND_OUTPUT : KIND_FEATURE;
                uint64_t& total = bits.back().kind[which][globals.reportId];
                // The product of two 32-bit values is formed in 64 bits, and the total was within
                // the limit before, so the sum cannot wrap ahead of the check.
                total += static_cast<uint64_t>(globals.reportSize) * globals.reportCount;
                if (total > MAX_REPORT_BITS) return false;
            }
            // Local items hold until the next main item.
            haveUsage = false;
            usageHasPage = false;
            firstUsage = 0;
        }
    }
    if (depth != 0) return false;

    for (size_t i = 0; i < info.collections.size(); ++i) {
        HidCollectionInfo& c = info.collections[i];
        c.inputLength = LengthOf(bits[i].kind[KIND_INPUT]);
        c.outputLength = LengthOf(bits[i].kind[KIND_OUTPUT]);
        c.featureLength = LengthOf(bits[i].kind[KIND_FEATURE]);
        // Tested after the walk because a report id may first appear in a later collection; the
        // map's order makes the ids ascending.
        if (info.numberedReports)
            for (const auto& entry : bits[i].kind[KIND_INPUT]) c.inputReportIds.push_back(entry.first);
    }
    return true;
}

}  // namespace kdx
