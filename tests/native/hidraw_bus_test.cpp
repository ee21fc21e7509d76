/*
 * Checks how HrawBus presents Linux hidraw nodes as HID interfaces with one entry per top-level
 * collection. A fake sysfs tree supplies ids and descriptors, and fake nodes record opens and
 * feature reports and hand out queued input. Enumeration builds the interface list from sysfs, and
 * discovery or a test then opens handles by path and reads or writes through them. Further tests
 * parse the uevent id line and, on Linux, try the real node calls on paths that are not hidraw
 * nodes.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

#include "base/program.h"
#include "device/device_link.h"
#include "device/discovery.h"
#include "device/hidraw_bus.h"
#include "fakes/fake_hidraw.h"
#ifdef __linux__
#include "device/linux/hidraw_nodes_linux.h"
#endif

namespace kdx {
namespace {

using fakes::Bytes;

// An interface flattened to the values the tests compare, so that a whole enumeration can be
// checked against one table.
struct Row {
    std::wstring path;
    uint16_t vendor, product, page, usage, input, output, feature;
};

std::vector<Row> Rows(const HidrawBus& bus) {
    std::vector<Row> rows;
    for (const HidrawBus::Interface& i : bus.Interfaces())
        rows.push_back({i.path, i.vendorId, i.productId, i.caps.usagePage, i.caps.usage, i.caps.inputReportByteLength,
                        i.caps.outputReportByteLength, i.caps.featureReportByteLength});
    return rows;
}

// This operator and PrintTo stand in Row's own namespace, where GoogleTest finds them by
// argument-dependent lookup, also for a vector of rows.
bool operator==(const Row& a, const Row& b) {
    return a.path == b.path && a.vendor == b.vendor && a.product == b.product && a.page == b.page &&
           a.usage == b.usage && a.input == b.input && a.output == b.output && a.feature == b.feature;
}
// Narrows the path character by character, which is enough for the ASCII node paths used here.
void PrintTo(const Row& r, std::ostream* os) {
    *os << std::string(r.path.begin(), r.path.end()) << std::hex << " " << r.vendor << ":" << r.product << " "
        << r.page << "/" << r.usage << std::dec << " " << r.input << "/" << r.output << "/" << r.feature;
}

// The order of the members matters: the bus is built from the nodes and the sysfs root, so both
// must be declared before it, and they are destroyed after it.
class HidrawBusTest : public ::testing::Test {
protected:
    fakes::FakeSysfs sysfs;
    fakes::FakeHidrawNodes nodes;
    HidrawBus bus{nodes, sysfs.Root()};
};

// A desk: a keyboard whose node only root may open, the mouse, an unrelated
// vendor device, and a second KORVIX3 numbered past 9 (so that names sort by
// number, not as text).
TEST_F(HidrawBusTest, EnumeratesEveryCollectionOfEveryNodeInNodeOrder) {
    sysfs.AddNode(nodes, 0, 0x046D, 0xC31C, fakes::kKeyboardDescriptor, EACCES);
    sysfs.AddKorvix(nodes, 1);
    sysfs.AddNode(nodes, 3, 0x045E, 0x028E, fakes::kKorvixVendorDescriptor);
    sysfs.AddKorvix(nodes, 10);
    std::filesystem::create_directories(sysfs.Root() + "/hidraw4/device");  // no uevent: skipped
    std::filesystem::create_directories(sysfs.Root() + "/other");

    bus.BeginEnumeration();
    // AddKorvix makes two nodes, the pointer at the given number and the vendor node at the next.
    // A node with one collection keeps its plain path, while one with several gets "#1", "#2" and
    // so on. Input lengths count a report id byte even for a pointer that sends none: 7 data bytes
    // are listed as 8.
    const std::vector<Row> want = {
        {L"/dev/hidraw0", 0x046D, 0xC31C, 0x0001, 0x0006, 9, 2, 0},
        {L"/dev/hidraw1", 0x18F8, 0x0F99, 0x0001, 0x0002, 8, 0, 0},
        {L"/dev/hidraw2#1", 0x18F8, 0x0F99, 0xFF00, 0x0001, 9, 0, 0},
        {L"/dev/hidraw2#2", 0x18F8, 0x0F99, 0xFF01, 0x0001, 0, 0, 9},
        {L"/dev/hidraw3#1", 0x045E, 0x028E, 0xFF00, 0x0001, 9, 0, 0},
        {L"/dev/hidraw3#2", 0x045E, 0x028E, 0xFF01, 0x0001, 0, 0, 9},
        {L"/dev/hidraw10", 0x18F8, 0x0F99, 0x0001, 0x0002, 8, 0, 0},
        {L"/dev/hidraw11#1", 0x18F8, 0x0F99, 0xFF00, 0x0001, 9, 0, 0},
        {L"/dev/hidraw11#2", 0x18F8, 0x0F99, 0xFF01, 0x0001, 0, 0, 9},
    };
    EXPECT_EQ(Rows(bus), want);
    // The descriptors come from sysfs: no node is opened, the pointer's no
    // more than the keyboard's.
    EXPECT_EQ(nodes.opens, std::vector<std::string>{});
    EXPECT_TRUE(bus.OpenFailures().empty());
    bus.EndEnumeration();
}

// Discovery must settle on the mouse at nodes 1 and 2 although a second one follows at 5 and 6. It
// reads from the vendor node's first collection and writes to its second.
TEST_F(HidrawBusTest, ProgramDiscoveryOpensTheFirstMousesVendorCollections) {
    sysfs.AddNode(nodes, 0, 0x046D, 0xC31C, fakes::kKeyboardDescriptor, EACCES);
    sysfs.AddKorvix(nodes, 1);
    sysfs.AddKorvix(nodes, 5);
    auto program = std::make_unique<Program>();
    program->ports.hid = &bus;

    EXPECT_EQ(DiscoverDevice(*program), 1);
    EXPECT_TRUE(IsValidHandle(program->device.readHandle));
    EXPECT_TRUE(IsValidHandle(program->device.writeHandle));
    EXPECT_EQ(program->device.readCaps.inputReportByteLength, 9);
    EXPECT_EQ(program->device.writeCaps.featureReportByteLength, 9);
    EXPECT_EQ(program->device.devicePath, L"/dev/hidraw2#2");
    // Probes open nothing; the two collections share one node, opened twice.
    EXPECT_EQ(nodes.opens, (std::vector<std::string>{"/dev/hidraw2 r", "/dev/hidraw2 rw"}));
    EXPECT_EQ(nodes.OpenCount(), 2u);

    const uint8_t report[9] = {7, 0x10, 1, 1, 0, 0, 0, 0, 0};
    EXPECT_TRUE(bus.SetFeature(program->device.writeHandle, report, sizeof report));
    // A handle the bus never gave out is refused, and the single recorded feature report below
    // shows that nothing reached a node.
    EXPECT_FALSE(bus.SetFeature(program->device.readHandle + 1000, report, sizeof report));
    ASSERT_EQ(nodes.features.size(), 1u);
    EXPECT_EQ(nodes.features[0].node, "/dev/hidraw2");
    EXPECT_EQ(nodes.features[0].bytes, Bytes(report, report + 9));
    bus.Close(program->device.readHandle);
    bus.Close(program->device.writeHandle);
    // Both opens of the shared node have to be closed separately; closing one handle does not
    // close the other.
    EXPECT_EQ(nodes.OpenCount(), 0u);
}

// The nodes the user may not open: the mouse still shows up (its collections
// from sysfs), discovery's opens fail and name the vendor node; the
// pointer's is never tried.
TEST_F(HidrawBusTest, ANodeThatCannotBeOpened) {
    sysfs.AddKorvix(nodes, 6, EACCES);
    auto program = std::make_unique<Program>();
    program->ports.hid = &bus;

    EXPECT_EQ(DiscoverDevice(*program), 0) << "no whole mouse opens";
    // Seeing the mouse and opening it are reported apart, so a caller can tell a mouse without
    // access from no mouse at all.
    EXPECT_EQ(program->device.mouseSeen, 1) << "but it is there";
    EXPECT_FALSE(IsValidHandle(program->device.readHandle.load()));
    EXPECT_FALSE(IsValidHandle(program->device.writeHandle.load()));
    // Index 2 is the vendor node's second collection, after the pointer and "#1". The pointer sits
    // at hidraw6, so the vendor node is hidraw7.
    EXPECT_EQ(Rows(bus)[2], (Row{L"/dev/hidraw7#2", 0x18F8, 0x0F99, 0xFF01, 0x0001, 0, 0, 9}));
    ASSERT_EQ(bus.OpenFailures().size(), 1u);
    EXPECT_EQ(bus.OpenFailures()[0].node, "/dev/hidraw7");
    EXPECT_EQ(bus.OpenFailures()[0].error, EACCES);
}

TEST_F(HidrawBusTest, WithoutAnyDescriptorTheNodeIsOneInterfaceWithoutCapabilities) {
    // This node can neither be opened nor described, yet it must still be listed by its plain
    // path, without a collection number.
    sysfs.AddNode(nodes, 2, 0x18F8, 0x0F99, fakes::kKorvixVendorDescriptor, EPERM, false);
    // The last item, 0xA1, announces a data byte that is not there, so the descriptor does not
    // parse.
    sysfs.AddNode(nodes, 3, 0x18F8, 0x0F99, {0x09, 0x01, 0xA1}, 0, false);  // truncated
    bus.BeginEnumeration();
    ASSERT_EQ(bus.Interfaces().size(), 2u);
    std::wstring path;
    ASSERT_EQ(bus.InterfacePath(0, path), HidIndex::Interface);
    EXPECT_EQ(path, L"/dev/hidraw2");
    EXPECT_EQ(bus.InterfacePath(2, path), HidIndex::End);
    const HidHandle probe = bus.Open(L"/dev/hidraw3", HidAccess::Probe);
    uint16_t vendor = 0, product = 0;
    // Vendor and product do not depend on the descriptor, so a probe handle still answers them
    // while GetCaps fails.
    EXPECT_TRUE(bus.GetAttributes(probe, vendor, product));
    EXPECT_EQ(vendor, 0x18F8);
    HidCaps caps;
    EXPECT_FALSE(bus.GetCaps(probe, caps));
    EXPECT_EQ(bus.Open(L"/dev/hidraw9", HidAccess::Probe), HID_HANDLE_INVALID);
}

TEST_F(HidrawBusTest, ReadsKeepToTheirCollectionAndLookLikeWindowsReports) {
    // A node whose second collection also sends input (report 9), and a
    // pointer that numbers no reports.
    Bytes shared = fakes::kKorvixVendorDescriptor;
    const Bytes extra = {0x06, 0x02, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x09, 0x75,
                         0x08, 0x95, 0x02, 0x81, 0x02, 0xC0};
    shared.insert(shared.end(), extra.begin(), extra.end());
    sysfs.AddNode(nodes, 1, 0x18F8, 0x0F99, fakes::kKorvixPointerDescriptor);
    sysfs.AddNode(nodes, 2, 0x18F8, 0x0F99, shared);
    // Reports of both collections wait mixed in one queue. A read on "#1" passes over the reports
    // with id 9: the first call returns the full report 6, the second the short {6, 0}, and the
    // third finds the queue empty.
    nodes.nodes["/dev/hidraw2"].input = {{9, 0xAA, 0xBB}, {6, 0xF6, 1, 2, 3, 4, 5, 6, 7}, {9, 1, 2}, {6, 0}};
    nodes.nodes["/dev/hidraw1"].input = {{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07}};
    bus.BeginEnumeration();

    const HidHandle events = bus.Open(L"/dev/hidraw2#1", HidAccess::Read);
    uint8_t report[9];
    size_t got = 0;
    ASSERT_TRUE(bus.Read(events, report, sizeof report, got));
    EXPECT_EQ(Bytes(report, report + 9), (Bytes{6, 0xF6, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(got, 9u);
    ASSERT_TRUE(bus.Read(events, report, sizeof report, got));
    EXPECT_EQ(Bytes(report, report + 9), (Bytes{6, 0, 0, 0, 0, 0, 0, 0, 0})) << "short reports are zero-filled";
    EXPECT_EQ(got, 2u) << "and say how short they were";
    EXPECT_FALSE(bus.Read(events, report, sizeof report, got)) << "nothing more: a failed read";

    const HidHandle pointer = bus.Open(L"/dev/hidraw1", HidAccess::Read);
    uint8_t motion[8];
    // The node delivers 7 bytes because its reports carry no number. The bus puts a 0 in front, so
    // the data starts at index 1 and 8 bytes are reported.
    ASSERT_TRUE(bus.Read(pointer, motion, sizeof motion, got));
    EXPECT_EQ(Bytes(motion, motion + 8), (Bytes{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(got, 8u) << "with the report id Windows puts there";

    // A probe handle answers questions about an interface but carries no data in either direction.
    const HidHandle probe = bus.Open(L"/dev/hidraw2#1", HidAccess::Probe);
    EXPECT_FALSE(bus.Read(probe, report, sizeof report, got));
    EXPECT_FALSE(bus.SetFeature(probe, report, sizeof report));

    // A cancelled handle reads nothing more, whatever is waiting.
    nodes.nodes["/dev/hidraw1"].input = {{0x01, 0x02}};
    bus.CancelRead(pointer);
    EXPECT_FALSE(bus.Read(pointer, motion, sizeof motion, got));
    // The waiting report is still queued, so the cancelled read did not take it from the node.
    EXPECT_EQ(nodes.nodes["/dev/hidraw1"].input.size(), 1u);
}

// The line holds bus, vendor and product in hexadecimal, separated by colons. Leading zeros, short
// fields and lower case are accepted, but a value above 16 bits such as 000118F8 is refused rather
// than cut to 18F8. The strings with an embedded zero byte are built with an explicit length,
// because a plain literal would end at that byte.
TEST(HidrawHidId, ParsesTheUeventLine) {
    struct Case {
        std::string uevent;
        bool ok;
        uint16_t vendor, product;
    };
    const Case cases[] = {
        {"DRIVER=hid-generic\nHID_ID=0003:000018F8:00000F99\nHID_NAME=x\n", true, 0x18F8, 0x0F99},
        {"HID_ID=0005:0000046d:0000b01a", true, 0x046D, 0xB01A},
        {"HID_ID=0003:000118F8:00000F99\n", false, 0, 0},
        {"HID_ID=0003:18F8\n", false, 0, 0},
        {"HID_ID=0003:zz:0F99\n", false, 0, 0},
        {"HID_NAME=no id\n", false, 0, 0},
        // Only hexadecimal digits, the whole field: what strtoul would skip,
        // accept or stop at is not the mouse.
        {std::string("HID_ID=0003:18F8\0zz:0F99\n", 25), false, 0, 0},
        {std::string("HID_ID=0003:000018F8:00000F99\0\n", 31), false, 0, 0},
        {"HID_ID=0003: 18F8:0F99\n", false, 0, 0},
        {"HID_ID=0003:+18F8:0F99\n", false, 0, 0},
        {"HID_ID=0003:0x18F8:0F99\n", false, 0, 0},
        {"HID_ID=0003:18F8:0F99 \n", false, 0, 0},
        {"HID_ID=0003:18F8:0F99\r\n", false, 0, 0},
        {"HID_ID=0003:18F8:\n", false, 0, 0},
        {"HID_ID=x3:18F8:0F99\n", false, 0, 0},
        {"HID_ID=3:18f8:f99\n", true, 0x18F8, 0x0F99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uevent.c_str());
        uint16_t vendor = 0, product = 0;
        EXPECT_EQ(ParseHidId(c.uevent, vendor, product), c.ok);
        // The ids are compared only after a successful parse; what they hold after a failed one is
        // left open.
        if (c.ok) {
            EXPECT_EQ(vendor, c.vendor);
            EXPECT_EQ(product, c.product);
        }
    }
}

#ifdef __linux__
// The real node calls on what this machine has (no hidraw node): errors come
// back as -errno, and the ioctls refuse a node that is not hidraw.
TEST(HidrawNodesLinux, ErrorsOfTheRealCalls) {
    linux_hid::HidrawNodesLinux nodes;
    EXPECT_EQ(nodes.Open("/nonexistent/hidraw0", false), -ENOENT);
    // /dev/null opens for reading and writing on an ordinary Linux system but does not know the
    // hidraw ioctls, so it exercises their failure paths without a device.
    const int fd = nodes.Open("/dev/null", true);
    // Stops here on failure, since the calls below need a valid descriptor.
    ASSERT_GE(fd, 0);
    Bytes descriptor;
    EXPECT_FALSE(nodes.ReportDescriptor(fd, descriptor));
    const uint8_t report[9] = {7, 0x10, 1, 1};
    EXPECT_FALSE(nodes.SetFeature(fd, report, sizeof report));
    uint8_t buffer[9];
    EXPECT_EQ(nodes.Read(fd, buffer, sizeof buffer), 0) << "end of file, which the bus takes as a failed read";
    nodes.Close(fd);
}
#endif

}  // namespace
}  // namespace kdx
