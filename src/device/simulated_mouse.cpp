#include "device/simulated_mouse.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "config/config_model.h"
#include "device/device_link.h"

namespace kdx {

namespace {

constexpr wchar_t HID_CLASS_SUFFIX[] = L"#{4d1e55b2-f16f-11cf-88cb-001111000030}";

struct OtherDevice {
    const wchar_t* path;
    uint16_t vendorId, productId, usagePage, usage, inputLength, featureLength;
};

// What a desk usually has besides the mouse.
constexpr OtherDevice kOtherDevices[] = {
    {L"\\\\?\\hid#vid_046d&pid_c31c&mi_00#7&1f3a2b4c&0&0000", 0x046D, 0xC31C, 0x0001, 0x0006, 9, 0},
    {L"\\\\?\\hid#vid_046d&pid_c31c&mi_01&col01#7&2b4c5d6e&0&0000", 0x046D, 0xC31C, 0x000C, 0x0001, 3, 0},
    {L"\\\\?\\hid#vid_045e&pid_028e&ig_00#8&3c5d6e7f&0&0000", 0x045E, 0x028E, 0x0001, 0x0005, 16, 0},
};

HidCaps MakeCaps(uint16_t usagePage, uint16_t usage, uint16_t input, uint16_t feature) {
    HidCaps caps;
    caps.usagePage = usagePage;
    caps.usage = usage;
    caps.inputReportByteLength = input;
    caps.featureReportByteLength = feature;
    caps.numberLinkCollectionNodes = 1;
    caps.numberInputValueCaps = input ? 1 : 0;
    caps.numberFeatureValueCaps = feature ? 1 : 0;
    return caps;
}

bool ParseHexByte(const std::string& word, uint8_t& value) {
    if (word.empty() || word.size() > 2) return false;
    unsigned v = 0;
    for (char ch : word) {
        v <<= 4;
        if (ch >= '0' && ch <= '9') v |= static_cast<unsigned>(ch - '0');
        else if (ch >= 'a' && ch <= 'f') v |= static_cast<unsigned>(ch - 'a' + 10);
        else if (ch >= 'A' && ch <= 'F') v |= static_cast<unsigned>(ch - 'A' + 10);
        else return false;
    }
    value = static_cast<uint8_t>(v);
    return true;
}

}  // namespace

std::string FormatReportLine(const uint8_t* data, size_t length) {
    std::string line;
    char hex[4];
    for (size_t i = 0; i < 4; ++i) {
        std::snprintf(hex, sizeof hex, "%02X", i < length ? data[i] : 0);
        if (i) line.push_back(' ');
        line += hex;
    }
    return line;
}

SimulatedMouse::SimulatedMouse() : SimulatedMouse(Layout{}) {}

SimulatedMouse::SimulatedMouse(Layout layout) : plugged_(layout.startsPlugged) {
    const int others = std::max(0, layout.otherInterfacesBefore);
    for (int i = 0; i < others; ++i) {
        const OtherDevice& d = kOtherDevices[i % std::size(kOtherDevices)];
        std::wstring path = d.path;
        if (i >= static_cast<int>(std::size(kOtherDevices))) path += L"&" + std::to_wstring(i);
        interfaces_.push_back({path + HID_CLASS_SUFFIX, d.vendorId, d.productId,
                               MakeCaps(d.usagePage, d.usage, d.inputLength, d.featureLength), false});
    }
    const std::wstring base = layout.pathPrefix;
    Interface pointer{base + L"&mi_00&col01#7&5e7f8a9b&0&0000" + HID_CLASS_SUFFIX, MOUSE_VENDOR_ID,
                      MOUSE_PRODUCT_ID, MakeCaps(0x0001, 0x0002, 8, 0), true};
    Interface reader{base + L"&mi_01&col02#7&5e7f8a9b&0&0001" + HID_CLASS_SUFFIX, MOUSE_VENDOR_ID,
                     MOUSE_PRODUCT_ID, MakeCaps(READ_USAGE_PAGE, VENDOR_USAGE, INPUT_LENGTH, 0), true};
    Interface writer{base + L"&mi_01&col03#7&5e7f8a9b&0&0002" + HID_CLASS_SUFFIX, MOUSE_VENDOR_ID,
                     MOUSE_PRODUCT_ID, MakeCaps(WRITE_USAGE_PAGE, VENDOR_USAGE, 0, FEATURE_LENGTH), true};
    interfaces_.push_back(pointer);
    if (layout.writeCollectionFirst) {
        interfaces_.push_back(writer);
        interfaces_.push_back(reader);
    } else {
        interfaces_.push_back(reader);
        interfaces_.push_back(writer);
    }
}

SimulatedMouse::~SimulatedMouse() { Shutdown(); }

bool SimulatedMouse::InterfacePath(int index, std::wstring& path) {
    std::lock_guard<std::mutex> guard(mutex_);
    int visible = 0;
    for (const Interface& itf : interfaces_) {
        if (itf.isMouse && !plugged_) continue;
        if (visible++ == index) {
            path = itf.path;
            return true;
        }
    }
    return false;
}

HidHandle SimulatedMouse::Open(const std::wstring& path, HidAccess access) {
    std::lock_guard<std::mutex> guard(mutex_);
    for (size_t i = 0; i < interfaces_.size(); ++i) {
        const Interface& itf = interfaces_[i];
        if (itf.path != path || (itf.isMouse && !plugged_)) continue;
        const HidHandle h = nextHandle_++;
        handles_[h] = {static_cast<int>(i), access, itf.isMouse ? generation_ : 0};
        return h;
    }
    return HID_HANDLE_INVALID;
}

void SimulatedMouse::Close(HidHandle handle) {
    std::lock_guard<std::mutex> guard(mutex_);
    handles_.erase(handle);
    inputReady_.notify_all();
}

const SimulatedMouse::OpenHandle* SimulatedMouse::Lookup(HidHandle handle) const {
    auto it = handles_.find(handle);
    if (it == handles_.end() || !HandleAlive(it->second)) return nullptr;
    return &it->second;
}

bool SimulatedMouse::HandleAlive(const OpenHandle& h) const {
    return !interfaces_[h.interfaceIndex].isMouse || (plugged_ && h.generation == generation_);
}

bool SimulatedMouse::GetAttributes(HidHandle handle, uint16_t& vendorId, uint16_t& productId) {
    std::lock_guard<std::mutex> guard(mutex_);
    const OpenHandle* h = Lookup(handle);
    if (!h) return false;
    vendorId = interfaces_[h->interfaceIndex].vendorId;
    productId = interfaces_[h->interfaceIndex].productId;
    return true;
}

bool SimulatedMouse::GetCaps(HidHandle handle, HidCaps& caps) {
    std::lock_guard<std::mutex> guard(mutex_);
    const OpenHandle* h = Lookup(handle);
    if (!h) return false;
    caps = interfaces_[h->interfaceIndex].caps;
    return true;
}

bool SimulatedMouse::SetFeature(HidHandle handle, const uint8_t* data, size_t length) {
    std::lock_guard<std::mutex> guard(mutex_);
    const OpenHandle* h = Lookup(handle);
    if (!h || h->access != HidAccess::Write) return false;
    const HidCaps& caps = interfaces_[h->interfaceIndex].caps;
    // Like the HID class driver: a buffer that is not exactly the collection's
    // feature length, or that names another report id, is refused.
    if (caps.featureReportByteLength == 0 || length != caps.featureReportByteLength || data[0] != REPORT_ID)
        return false;
    featureReports_.emplace_back(data, data + length);
    if (data[1] == CMD_BUTTON_FUNCTION) {
        deviceFunctions_[data[2]] = data[3];
        if (data[3] == DEVICE_FN_SOFTWARE) activationPending_ = true;
    }
    if (log_) log_(FormatReportLine(data, length));
    return true;
}

bool SimulatedMouse::Read(HidHandle handle, uint8_t* data, size_t length) {
    std::unique_lock<std::mutex> guard(mutex_);
    for (;;) {
        const OpenHandle* h = Lookup(handle);
        if (shutdown_ || !h || h->access != HidAccess::Read ||
            interfaces_[h->interfaceIndex].caps.inputReportByteLength == 0)
            return false;
        if (!input_.empty()) break;
        inputReady_.wait(guard);
    }
    const ReportBytes report = std::move(input_.front());
    input_.pop_front();
    for (size_t i = 0; i < length; ++i) data[i] = i < report.size() ? report[i] : 0;
    return true;
}

void SimulatedMouse::RegisterNotifications() {
    std::lock_guard<std::mutex> guard(mutex_);
    ++registerCount_;
}

bool SimulatedMouse::Click(int button) {
    if (button < 1 || button > BUTTON_COUNT) return false;
    const uint8_t id = physicalButtonId[button - 1];
    std::lock_guard<std::mutex> guard(mutex_);
    if (!plugged_ || shutdown_) return false;
    if (activationPending_) {
        activationPending_ = false;
        const bool anySoftware = std::any_of(deviceFunctions_.begin(), deviceFunctions_.end(),
                                             [](const auto& kv) { return kv.second == DEVICE_FN_SOFTWARE; });
        if (anySoftware) {
            ReportBytes report(INPUT_LENGTH, 0);
            report[0] = 6;
            input_.push_back(report);
            inputReady_.notify_all();
            return true;
        }
    }
    auto it = deviceFunctions_.find(id);
    if (it == deviceFunctions_.end() || it->second != DEVICE_FN_SOFTWARE) return false;
    ReportBytes report(INPUT_LENGTH, 0);
    report[0] = 6;
    report[1] = static_cast<uint8_t>(0xF0 + id);
    input_.push_back(report);
    inputReady_.notify_all();
    return true;
}

void SimulatedMouse::InjectInput(const ReportBytes& report) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!plugged_ || shutdown_) return;
    input_.push_back(report);
    inputReady_.notify_all();
}

void SimulatedMouse::Unplug() {
    std::lock_guard<std::mutex> order(notifyMutex_);
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (!plugged_) return;
        plugged_ = false;
        ++generation_;
        input_.clear();
        inputReady_.notify_all();
    }
    Notify(Change::Removed);
}

void SimulatedMouse::Plug() {
    std::lock_guard<std::mutex> order(notifyMutex_);
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (plugged_) return;
        plugged_ = true;
        // A mouse plugged in again starts without a configuration.
        deviceFunctions_.clear();
        activationPending_ = false;
    }
    Notify(Change::Arrived);
}

void SimulatedMouse::Notify(Change change) {
    Notifier notifier;
    std::vector<std::wstring> paths;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        notifier = notifier_;
        for (const Interface& itf : interfaces_)
            if (itf.isMouse) paths.push_back(itf.path);
    }
    if (!notifier) return;
    for (const std::wstring& p : paths) notifier(change, p);
}

void SimulatedMouse::Shutdown() {
    std::lock_guard<std::mutex> guard(mutex_);
    shutdown_ = true;
    inputReady_.notify_all();
}

void SimulatedMouse::SetNotifier(Notifier notifier) {
    std::lock_guard<std::mutex> guard(mutex_);
    notifier_ = std::move(notifier);
}

void SimulatedMouse::SetReportLog(ReportLog log) {
    std::lock_guard<std::mutex> guard(mutex_);
    log_ = std::move(log);
}

std::vector<ReportBytes> SimulatedMouse::FeatureReports() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return featureReports_;
}

void SimulatedMouse::ClearReports() {
    std::lock_guard<std::mutex> guard(mutex_);
    featureReports_.clear();
}

uint8_t SimulatedMouse::DeviceFunctionOf(uint8_t physicalId) const {
    std::lock_guard<std::mutex> guard(mutex_);
    auto it = deviceFunctions_.find(physicalId);
    return it == deviceFunctions_.end() ? 0 : it->second;
}

bool SimulatedMouse::ActivationPending() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return activationPending_;
}

bool SimulatedMouse::Plugged() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return plugged_;
}

int SimulatedMouse::RegisterCount() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return registerCount_;
}

bool SimulatedMouse::IsOpen(HidHandle handle) const {
    std::lock_guard<std::mutex> guard(mutex_);
    return handles_.count(handle) != 0;
}

size_t SimulatedMouse::PendingInput() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return input_.size();
}

std::vector<std::wstring> SimulatedMouse::MousePaths() const {
    std::lock_guard<std::mutex> guard(mutex_);
    std::vector<std::wstring> paths;
    for (const Interface& itf : interfaces_)
        if (itf.isMouse) paths.push_back(itf.path);
    return paths;
}

std::wstring SimulatedMouse::ReadCollectionPath() const {
    std::lock_guard<std::mutex> guard(mutex_);
    for (const Interface& itf : interfaces_)
        if (itf.isMouse && itf.caps.usagePage == READ_USAGE_PAGE) return itf.path;
    return {};
}

std::wstring SimulatedMouse::WriteCollectionPath() const {
    std::lock_guard<std::mutex> guard(mutex_);
    for (const Interface& itf : interfaces_)
        if (itf.isMouse && itf.caps.usagePage == WRITE_USAGE_PAGE) return itf.path;
    return {};
}

int SimulatedMouse::InterfaceCount() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return static_cast<int>(interfaces_.size());
}

std::vector<std::string> HandleControlLine(SimulatedMouse& mouse, const std::string& line) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);

    std::vector<std::string> reply;
    auto error = [&reply](const std::string& text) {
        reply = {"ERR " + text, "."};
        return reply;
    };
    if (command == "reports" && words.empty()) {
        for (const ReportBytes& r : mouse.FeatureReports()) reply.push_back(FormatReportLine(r.data(), r.size()));
    } else if (command == "clear" && words.empty()) {
        mouse.ClearReports();
    } else if (command == "click") {
        if (words.size() != 1 || words[0].size() != 1 || words[0][0] < '1' || words[0][0] > '8')
            return error("click takes one button number 1..8");
        mouse.Click(words[0][0] - '0');
    } else if (command == "input") {
        if (words.empty()) return error("input takes hexadecimal bytes");
        ReportBytes report;
        for (const std::string& w : words) {
            uint8_t b = 0;
            if (!ParseHexByte(w, b)) return error("not a hexadecimal byte: " + w);
            report.push_back(b);
        }
        mouse.InjectInput(report);
    } else if (command == "unplug" && words.empty()) {
        mouse.Unplug();
    } else if (command == "plug" && words.empty()) {
        mouse.Plug();
    } else if (command.empty()) {
        return error("empty command");
    } else {
        return error("unknown command: " + line);
    }
    reply.push_back(".");
    return reply;
}

}  // namespace kdx
