#include <gtest/gtest.h>

#include <vector>

#include "device/hid_descriptor.h"
#include "fakes/fake_hidraw.h"

namespace kdx {
namespace {

using fakes::Bytes;

struct Expected {
    uint16_t usagePage, usage, input, output, feature;
    std::vector<uint8_t> inputIds;
};

struct Case {
    const char* name;
    Bytes descriptor;
    bool parses;
    bool numbered;
    std::vector<Expected> collections;
};

// Parses from a buffer of exactly the descriptor's size, so that ASan sees
// any read past its end.
bool Parse(const Bytes& bytes, HidDescriptorInfo& info) {
    std::vector<uint8_t> exact(bytes);
    exact.shrink_to_fit();
    return ParseReportDescriptor(exact.empty() ? nullptr : exact.data(), exact.size(), info);
}

TEST(HidDescriptor, TableOfDescriptors) {
    const Case cases[] = {
        {"korvix pointer", fakes::kKorvixPointerDescriptor, true, false, {{0x0001, 0x0002, 8, 0, 0, {}}}},
        {"korvix vendor collections",
         fakes::kKorvixVendorDescriptor,
         true,
         true,
         {{0xFF00, 0x0001, 9, 0, 0, {6}}, {0xFF01, 0x0001, 0, 0, 9, {}}}},
        {"boot keyboard with LED output", fakes::kKeyboardDescriptor, true, false, {{0x0001, 0x0006, 9, 2, 0, {}}}},
        {"empty", {}, true, false, {}},
        // A long item is skipped by its length; a four-byte usage carries its
        // own page, whatever the usage page says.
        {"long item and extended usage",
         {0xFE, 0x02, 0x10, 0xAA, 0xBB, 0x05, 0x01, 0x0B, 0x01, 0x00, 0x00, 0xFF, 0xA1, 0x01, 0x75, 0x08, 0x95, 0x03,
          0xB1, 0x02, 0xC0},
         true,
         false,
         {{0xFF00, 0x0001, 0, 0, 4, {}}}},
        // Nested collections belong to their top-level one; the longest
        // report of a kind sets its length; report ids add one byte.
        {"nested collections, several report ids",
         {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x09, 0x02, 0xA1, 0x02, 0x85, 0x01, 0x75, 0x08, 0x95, 0x02,
          0xB1, 0x02, 0xC0, 0x09, 0x03, 0xA1, 0x02, 0x85, 0x02, 0x95, 0x10, 0xB1, 0x02, 0x85, 0x03, 0x95, 0x04,
          0x81, 0x02, 0xC0, 0xC0, 0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x04, 0x75, 0x10, 0x95, 0x01, 0x81,
          0x00, 0xC0},
         true,
         true,
         {{0xFF00, 0x0001, 5, 0, 17, {3}}, {0x000C, 0x0001, 3, 0, 0, {4}}}},
        // Push and Pop restore the globals, the usage page among them.
        {"push and pop",
         {0x05, 0x01, 0xA4, 0x06, 0x01, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x01, 0x95, 0x03, 0x81, 0x02, 0xC0, 0xB4,
          0x09, 0x02, 0xA1, 0x01, 0x95, 0x01, 0x81, 0x02, 0xC0},
         true,
         false,
         {{0xFF01, 0x0001, 2, 0, 0, {}}, {0x0001, 0x0002, 1, 0, 0, {}}}},
        {"truncated short item", {0x06, 0x00, 0xFF, 0x09}, false, false, {}},
        {"truncated four-byte item", {0x05, 0x01, 0x0B, 0x01, 0x00}, false, false, {}},
        {"truncated long item data", {0xFE, 0x05, 0x10, 0x01, 0x02}, false, false, {}},
        {"truncated long item header", {0xFE, 0x05}, false, false, {}},
        {"end collection without a collection", {0x09, 0x01, 0xC0}, false, false, {}},
        {"collection never ended", {0x09, 0x01, 0xA1, 0x01, 0x09, 0x01, 0xA1, 0x00, 0xC0}, false, false, {}},
        {"pop without push", {0xB4}, false, false, {}},
        {"report too long", {0xA1, 0x01, 0x75, 0x08, 0x97, 0xFF, 0xFF, 0xFF, 0xFF, 0x81, 0x02, 0xC0}, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HidDescriptorInfo info;
        ASSERT_EQ(Parse(c.descriptor, info), c.parses);
        if (!c.parses) continue;
        EXPECT_EQ(info.numberedReports, c.numbered);
        ASSERT_EQ(info.collections.size(), c.collections.size());
        for (size_t i = 0; i < c.collections.size(); ++i) {
            const HidCollectionInfo& got = info.collections[i];
            const Expected& want = c.collections[i];
            EXPECT_EQ(got.usagePage, want.usagePage) << i;
            EXPECT_EQ(got.usage, want.usage) << i;
            EXPECT_EQ(got.inputLength, want.input) << i;
            EXPECT_EQ(got.outputLength, want.output) << i;
            EXPECT_EQ(got.featureLength, want.feature) << i;
            EXPECT_EQ(got.inputReportIds, want.inputIds) << i;
        }
    }
}

// Every cut of a real descriptor: only cuts at an item boundary outside any
// collection read as a descriptor; none reads past the cut.
TEST(HidDescriptor, EveryPrefixOfARealDescriptor) {
    const Bytes& full = fakes::kKorvixVendorDescriptor;
    for (size_t n = 0; n < full.size(); ++n) {
        SCOPED_TRACE(n);
        HidDescriptorInfo info;
        const bool parsed = Parse(Bytes(full.begin(), full.begin() + static_cast<long>(n)), info);
        EXPECT_EQ(parsed, n == 0 || n == 3 || n == 5 || n == 23 || n == 26 || n == 28);
        if (n == 23) {
            ASSERT_EQ(info.collections.size(), 1u);
            EXPECT_EQ(info.collections[0].usagePage, 0xFF00);
        }
    }
}

TEST(HidDescriptor, DeepPushIsRefused) {
    Bytes many(40, 0xA4);
    HidDescriptorInfo info;
    EXPECT_FALSE(Parse(many, info));
    Bytes some(32, 0xA4);
    some.insert(some.end(), 32, 0xB4);
    EXPECT_TRUE(Parse(some, info));
}

}  // namespace
}  // namespace kdx
