// The mouse as the program holds it: presence, path, the two opened vendor
// collections and their capabilities.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "device/hid_port.h"

namespace kdx {

constexpr uint16_t MOUSE_VENDOR_ID = 0x18F8;
constexpr uint16_t MOUSE_PRODUCT_ID = 0x0F99;
constexpr uint16_t READ_USAGE_PAGE = 0xFF00;
constexpr uint16_t WRITE_USAGE_PAGE = 0xFF01;
constexpr uint16_t VENDOR_USAGE = 1;
// The report id of every input report of the read collection.
constexpr uint8_t INPUT_REPORT_ID = 6;

constexpr uint8_t REPORT_ID = 7;
constexpr uint8_t CMD_BUTTON_FUNCTION = 0x10;
constexpr uint8_t CMD_WHEEL = 0x11;
constexpr uint8_t CMD_DPI_LIGHT = 0x09;
constexpr uint8_t CMD_RELEASE = 0x20;

// The four bytes that are ever set in a feature report; the rest is zero.
using ReportHead = std::array<uint8_t, 4>;

struct DeviceLink {
    std::atomic<uint8_t> devicePresent{0};
    std::wstring devicePath;                 // UI thread only
    // What the collections of the mouse in use (or last used) share in their
    // paths (DeviceInstanceOf): tells its interfaces from another KORVIX3's.
    std::wstring deviceInstance;             // UI thread only
    // The last discovery saw collections of a KORVIX3 but could not open a
    // whole mouse (another program holds one, one is missing).
    std::atomic<uint8_t> mouseSeen{0};
    std::atomic<HidHandle> readHandle{HID_HANDLE_NONE};
    std::atomic<HidHandle> writeHandle{HID_HANDLE_NONE};
    HidCaps readCaps;   // Program::lock (a rediscovery may run while the listener reads)
    HidCaps writeCaps;  // guarded by Program::lock
    // The one feature-report buffer, shared by every sender (Program::lock).
    std::vector<uint8_t> reportBuffer;

    // What the mouse was last told, whether or not it was there to take it:
    // the reports of the last push, its DPI report replaced by the latest one
    // the mouse's DPI buttons sent, and the button the push asked the user to
    // click (0: none). A re-apply sends exactly this (Program::lock).
    std::vector<ReportHead> lastPush;
    int32_t lastPushActivationButton = 0;

    // The read handle the listener is reading (or about to read) now, none
    // between reads (Program::lock). A link closed meanwhile cancels that
    // read and leaves the handle to the listener, which closes it as soon as
    // the read has ended: Windows blocks a close while a read waits.
    HidHandle readInProgress = HID_HANDLE_NONE;
    // The handle of the listener's last read (the listener's thread only).
    HidHandle listenerLastRead = HID_HANDLE_NONE;
    // Read handles of a closed link that the listener still has to close
    // (Program::lock); their count, for waiting on without the lock.
    std::vector<HidHandle> retiredReadHandles;
    std::atomic<size_t> retiredCount{0};
    // The listener sleeps on this while there is no read handle; discovery
    // wakes it when it has opened one.
    std::mutex listenerMutex;
    std::condition_variable readHandleOpened;
    // Told (under listenerMutex) when the listener has closed retired handles.
    std::condition_variable readHandlesClosed;
    // Ends the listener's loop (tests; the program never stops it).
    std::atomic<bool> stopListener{false};
};

}  // namespace kdx
