// A Linux HID bus made up for tests: a sysfs tree in a temporary folder
// (hidrawN/device/uevent, and report_descriptor where wanted) and the nodes
// behind it, answering open, the descriptor ioctls, feature reports and reads
// from memory. The descriptors are the bytes a device would hand out.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "device/hidraw_bus.h"

namespace kdx::fakes {

using Bytes = std::vector<uint8_t>;

// The KORVIX3's pointer interface: buttons, X/Y, wheel and pan, no report ids.
inline const Bytes kKorvixPointerDescriptor = {
    0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x09, 0x01, 0xA1, 0x00, 0x05, 0x09, 0x19, 0x01, 0x29, 0x08,
    0x15, 0x00, 0x25, 0x01, 0x95, 0x08, 0x75, 0x01, 0x81, 0x02, 0x05, 0x01, 0x09, 0x30, 0x09, 0x31,
    0x16, 0x01, 0x80, 0x26, 0xFF, 0x7F, 0x75, 0x10, 0x95, 0x02, 0x81, 0x06, 0x09, 0x38, 0x15, 0x81,
    0x25, 0x7F, 0x75, 0x08, 0x95, 0x01, 0x81, 0x06, 0x05, 0x0C, 0x0A, 0x38, 0x02, 0x95, 0x01, 0x75,
    0x08, 0x81, 0x06, 0xC0, 0xC0};
// Its vendor interface: input report 6 on page 0xFF00, feature report 7 on
// page 0xFF01, eight bytes each.
inline const Bytes kKorvixVendorDescriptor = {
    0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x06, 0x09, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00,
    0x75, 0x08, 0x95, 0x08, 0x81, 0x02, 0xC0, 0x06, 0x01, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x07,
    0x09, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x08, 0xB1, 0x02, 0xC0};
// A boot keyboard: modifiers, reserved byte, six keys; LED output.
inline const Bytes kKeyboardDescriptor = {
    0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7, 0x15, 0x00, 0x25, 0x01,
    0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0x95, 0x01, 0x75, 0x08, 0x81, 0x01, 0x95, 0x05, 0x75, 0x01,
    0x05, 0x08, 0x19, 0x01, 0x29, 0x05, 0x91, 0x02, 0x95, 0x01, 0x75, 0x03, 0x91, 0x01, 0x95, 0x06,
    0x75, 0x08, 0x15, 0x00, 0x25, 0x65, 0x05, 0x07, 0x19, 0x00, 0x29, 0x65, 0x81, 0x00, 0xC0};

class FakeHidrawNodes : public HidrawNodes {
public:
    struct Node {
        int openError = 0;  // errno an open fails with, 0: opens
        Bytes descriptor;
        std::deque<Bytes> input;
    };
    struct Feature {
        std::string node;
        Bytes bytes;
    };

    std::map<std::string, Node> nodes;
    std::vector<Feature> features;
    std::vector<std::string> opens;  // "node r" / "node rw", in order

    int Open(const std::string& node, bool write) override {
        opens.push_back(node + (write ? " rw" : " r"));
        const auto it = nodes.find(node);
        if (it == nodes.end()) return -ENOENT;
        if (it->second.openError) return -it->second.openError;
        open_[next_] = node;
        return next_++;
    }
    void Close(int fd) override { open_.erase(fd); }
    bool ReportDescriptor(int fd, Bytes& bytes) override {
        const Node* n = NodeOf(fd);
        if (!n) return false;
        bytes = n->descriptor;
        return true;
    }
    bool SetFeature(int fd, const uint8_t* data, size_t length) override {
        if (!NodeOf(fd)) return false;
        features.push_back({open_[fd], Bytes(data, data + length)});
        return true;
    }
    long Read(int fd, uint8_t* data, size_t length) override {
        Node* n = NodeOf(fd);
        if (!n || n->input.empty()) return -1;  // nothing scripted: as if unplugged
        const Bytes report = n->input.front();
        n->input.pop_front();
        const size_t count = report.size() < length ? report.size() : length;
        for (size_t i = 0; i < count; ++i) data[i] = report[i];
        return static_cast<long>(count);
    }
    size_t OpenCount() const { return open_.size(); }

private:
    Node* NodeOf(int fd) {
        const auto it = open_.find(fd);
        return it == open_.end() ? nullptr : &nodes[it->second];
    }
    std::map<int, std::string> open_;
    int next_ = 3;
};

// hidrawN folders under a temporary sysfs root; nodes are /dev/hidrawN.
class FakeSysfs {
public:
    FakeSysfs() {
        const char* base = std::getenv("KDX_TEST_TMP");
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = std::filesystem::path(base ? base : std::filesystem::temp_directory_path().string()) /
                ("hidraw_" + std::string(test->test_suite_name()) + "_" + test->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
    ~FakeSysfs() { std::filesystem::remove_all(root_); }

    std::string Root() const { return root_.string(); }

    // A node whose descriptor the node itself hands out; `sysfsDescriptor`
    // also writes it to sysfs's report_descriptor as the kernel does.
    void AddNode(FakeHidrawNodes& nodes, int number, uint16_t vendor, uint16_t product, const Bytes& descriptor,
                 int openError = 0, bool sysfsDescriptor = true) {
        const std::string name = "hidraw" + std::to_string(number);
        const std::filesystem::path device = root_ / name / "device";
        std::filesystem::create_directories(device);
        char id[64];
        std::snprintf(id, sizeof id, "HID_ID=0003:%08X:%08X", vendor, product);
        std::ofstream(device / "uevent") << "DRIVER=hid-generic\n" << id << "\nHID_NAME=Test device\n"
                                         << "HID_PHYS=usb-0000:00:14.0-2/input0\nHID_UNIQ=\n";
        if (sysfsDescriptor)
            std::ofstream(device / "report_descriptor", std::ios::binary)
                .write(reinterpret_cast<const char*>(descriptor.data()), static_cast<std::streamsize>(descriptor.size()));
        FakeHidrawNodes::Node node;
        node.openError = openError;
        node.descriptor = descriptor;
        nodes.nodes["/dev/" + name] = node;
    }

    // The KORVIX3 as two nodes: the pointer, then the vendor collections.
    void AddKorvix(FakeHidrawNodes& nodes, int firstNumber, int openError = 0) {
        AddNode(nodes, firstNumber, 0x18F8, 0x0F99, kKorvixPointerDescriptor, openError);
        AddNode(nodes, firstNumber + 1, 0x18F8, 0x0F99, kKorvixVendorDescriptor, openError);
    }

private:
    std::filesystem::path root_;
};

}  // namespace kdx::fakes
