/*
 * Plays the HID bus in memory: other devices and one or two mice whose collections can be listed,
 * opened, read and sent feature reports, as real ones can. A feature report goes through
 * SetFeature into its mouse's record and function table; Click looks in that table and Deliver
 * queues the resulting input report on the open read handles, where a blocked Read wakes to take
 * it. State is guarded by mutex_, and the private helpers expect the caller to hold it, apart from
 * Notify, which takes it itself. Calls that announce a change hold notifyMutex_ as well, taken
 * first and kept until the notifier has returned. HandleControlLine drives the same public methods
 * from lines of text.
 */
#include "device/simulated_mouse.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "config/config_model.h"
#include "device/device_link.h"

namespace kdx {

namespace {

// Ends each path made here, as Windows ends the path of a HID interface with the GUID of its
// class.
constexpr wchar_t HID_CLASS_SUFFIX[] = L"#{4d1e55b2-f16f-11cf-88cb-001111000030}";
// The two instances must differ: Open finds an interface by its path alone, and two mice with the
// same prefix differ in nothing else there.
constexpr wchar_t FIRST_MOUSE_INSTANCE[] = L"7&5e7f8a9b&0";
constexpr wchar_t SECOND_MOUSE_INSTANCE[] = L"8&2c3d4e5f&0";
constexpr int MAX_COUNT_ARGUMENT = 1000;

// A device that is not the mouse. The path lacks the class suffix, so that a number can still be
// put between the two when a template is used more than once.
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

// A length of 0 means that the collection has no reports of that direction, and its count of value
// caps is then 0 too.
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

// Looks at the usage page only, so where other devices may turn up the caller has to check the
// interface's mouse number as well.
bool IsReadCollection(const HidCaps& caps) { return caps.usagePage == READ_USAGE_PAGE; }
bool IsWriteCollection(const HidCaps& caps) { return caps.usagePage == WRITE_USAGE_PAGE; }

// Takes one or two digits of either case: "a" gives 10 and "3F" gives 3 * 16 + 15 = 63. On failure
// `value` is left as it was.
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

// 1..MAX_COUNT_ARGUMENT, digits only.
bool ParseCount(const std::string& word, int& count) {
    // Four digits at most keep std::stoi from throwing on overflow, and are enough for the limit
    // of 1000. Leading zeros count as digits: "0010" is 10, but "00010" is refused.
    if (word.empty() || word.size() > 4 || word.find_first_not_of("0123456789") != std::string::npos) return false;
    count = std::stoi(word);
    return count >= 1 && count <= MAX_COUNT_ARGUMENT;
}

const char* AccessName(HidAccess access) {
    switch (access) {
    case HidAccess::Probe: return "probe";
    case HidAccess::Read: return "read";
    case HidAccess::Write: return "write";
    case HidAccess::FeatureOnly: return "feature-only";
    }
    return "?";
}

}  // namespace

// Shows the first four bytes only, with 00 for those a shorter report lacks: the two bytes 06 F3
// give "06 F3 00 00".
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

SimulatedMouse::SimulatedMouse(Layout layout) {
    const int others = std::max(0, layout.otherInterfacesBefore);
    for (int i = 0; i < others; ++i) {
        const OtherDevice& d = kOtherDevices[i % std::size(kOtherDevices)];
        std::wstring path = d.path;
        // From the fourth device on the templates repeat, so the index goes into the path to keep
        // it unique: device 3 uses template 0 again, with "&3" added.
        if (i >= static_cast<int>(std::size(kOtherDevices))) path += L"&" + std::to_wstring(i);
        interfaces_.push_back(std::make_shared<Interface>(Interface{
            path + HID_CLASS_SUFFIX, d.vendorId, d.productId,
            MakeCaps(d.usagePage, d.usage, d.inputLength, d.featureLength), 0}));
    }
    // Crowd goes on numbering from here, so its paths cannot repeat one made above.
    crowded_ = others;
    // The Mouse entry comes before its interfaces, since an interface with number n is looked up
    // as mice_[n - 1].
    mice_.emplace_back();
    mice_[0].plugged = layout.startsPlugged;
    AddMouse(layout, 1, FIRST_MOUSE_INSTANCE);
}

SimulatedMouse::~SimulatedMouse() { Shutdown(); }

// Adds the pointer, read and write collections of one mouse. The order in the list matters,
// because InterfacePath hands the interfaces out in that order. The constructor calls this before
// the object is shared, AddSecondMouse under the lock.
void SimulatedMouse::AddMouse(const Layout& layout, int mouse, const std::wstring& instance) {
    // The collections of one USB interface share the instance the system
    // gave it; only the collection number at its end differs.
    const std::wstring& base = layout.pathPrefix;
    auto make = [&](const wchar_t* interfacePart, const wchar_t* number, HidCaps caps) {
        return std::make_shared<Interface>(Interface{base + interfacePart + instance + number + HID_CLASS_SUFFIX,
                                                     MOUSE_VENDOR_ID, MOUSE_PRODUCT_ID, caps, mouse});
    };
    // The pointer collection has neither vendor usage page nor feature reports; it is there for a
    // search to pass over.
    auto pointer = make(L"&mi_00&col01#", L"&0000", MakeCaps(0x0001, 0x0002, 8, 0));
    auto reader = make(L"&mi_01&col02#", L"&0001", MakeCaps(READ_USAGE_PAGE, VENDOR_USAGE, INPUT_LENGTH, 0));
    auto writer = make(L"&mi_01&col03#", L"&0002", MakeCaps(WRITE_USAGE_PAGE, VENDOR_USAGE, 0, FEATURE_LENGTH));
    if (mouse == 1) {
        interfaces_.push_back(pointer);
        interfaces_.push_back(layout.writeCollectionFirst ? writer : reader);
        interfaces_.push_back(layout.writeCollectionFirst ? reader : writer);
        return;
    }
    // After the first mouse's first vendor collection, the other kind first.
    auto first = std::find_if(interfaces_.begin(), interfaces_.end(), [](const std::shared_ptr<Interface>& i) {
        return i->mouse == 1 && (IsReadCollection(i->caps) || IsWriteCollection(i->caps));
    });
    // Interleaves the two mice, so that taking the first read and the first write collection in
    // the list would mix them. With the reader first, the order becomes pointer 1, reader 1,
    // pointer 2, writer 2, reader 2, writer 1: the first reader belongs to mouse 1, the first
    // writer to mouse 2.
    const bool readFirst = first != interfaces_.end() && IsReadCollection((*first)->caps);
    const auto at = first == interfaces_.end() ? interfaces_.end() : first + 1;
    interfaces_.insert(at, {pointer, readFirst ? writer : reader, readFirst ? reader : writer});
}

// Mice are numbered from 1; 0 marks an interface of another device and gives null here, as does a
// number with no mouse. The test for at least 1 comes before the cast, which would turn a negative
// number into a huge one.
SimulatedMouse::Mouse* SimulatedMouse::MouseNumbered(int mouse) {
    return mouse >= 1 && static_cast<size_t>(mouse) <= mice_.size() ? &mice_[mouse - 1] : nullptr;
}

const SimulatedMouse::Mouse* SimulatedMouse::MouseNumbered(int mouse) const {
    return mouse >= 1 && static_cast<size_t>(mouse) <= mice_.size() ? &mice_[mouse - 1] : nullptr;
}

// Other devices are always listed. A collection of a mouse needs both the mouse plugged in and the
// collection itself present, which SetHalf can change for the write collection.
bool SimulatedMouse::Visible(const Interface& itf) const {
    if (itf.mouse == 0) return true;
    return itf.present && mice_[itf.mouse - 1].plugged;
}

// The index counts visible interfaces only, so an unplug moves the later ones down, and a caller
// walking the list then may miss one. Past the last one the answer is End and `path` is not
// touched.
HidIndex SimulatedMouse::InterfacePath(int index, std::wstring& path) {
    std::lock_guard<std::mutex> guard(mutex_);
    int visible = 0;
    for (const auto& itf : interfaces_) {
        if (!Visible(*itf)) continue;
        if (visible++ == index) {
            path = itf->path;
            return HidIndex::Interface;
        }
    }
    return HidIndex::End;
}

HidHandle SimulatedMouse::Open(const std::wstring& path, HidAccess access) {
    std::lock_guard<std::mutex> guard(mutex_);
    for (const auto& itf : interfaces_) {
        if (itf->path != path || !Visible(*itf)) continue;
        // A collection held without sharing refuses what would read or write
        // its data; an open without access rights does not conflict.
        if (featureHeld_ && itf->mouse != 0 && IsWriteCollection(itf->caps) &&
            (access == HidAccess::Write || access == HidAccess::Read))
            return HID_HANDLE_INVALID;
        auto h = std::make_shared<OpenHandle>();
        h->itf = itf;
        h->access = access;
        // The handle remembers which life of the mouse it was opened in. Unplug and ResetSilently
        // raise the mouse's generation, so an older handle stays dead even when the mouse is back
        // on the same path.
        h->generation = itf->mouse ? mice_[itf->mouse - 1].generation : 0;
        const HidHandle handle = nextHandle_++;
        handles_[handle] = h;
        return handle;
    }
    return HID_HANDLE_INVALID;
}

// Closing a handle whose mouse is gone is in order and expected: such a handle stays in the table
// until it is closed. Only a number that is not in the table, such as one closed twice, is
// recorded as a fault.
void SimulatedMouse::Close(HidHandle handle) {
    std::lock_guard<std::mutex> guard(mutex_);
    auto it = handles_.find(handle);
    char text[160];
    if (it == handles_.end()) {
        std::snprintf(text, sizeof text, "handle %#llx closed that is not open", static_cast<unsigned long long>(handle));
        faults_.push_back(text);
        return;
    }
    OpenHandle& h = *it->second;
    if (h.readsWaiting > 0 && h.reader != std::this_thread::get_id()) {
        // Windows blocks in CloseHandle until that read ends (a synchronous
        // one may never end); the read is failed here so that the test goes
        // on to report it.
        std::snprintf(text, sizeof text, "handle %#llx closed while a read of another thread waited on it",
                      static_cast<unsigned long long>(handle));
        faults_.push_back(text);
    }
    // Set before the erase, which may destroy the object. A Read that is waiting holds its own
    // shared pointer, so it still finds the object when it wakes, sees the mark and fails.
    h.closed = true;
    handles_.erase(it);
    // One condition variable serves all handles, so each waiting Read has to wake and check its
    // own state.
    inputReady_.notify_all();
}

// Null both for a handle that is not open and for one that has died, so callers fail the same way
// for both. The shared pointer keeps the entry alive after a Close, which Read needs while it
// waits without the lock.
SimulatedMouse::HandlePtr SimulatedMouse::Lookup(HidHandle handle) const {
    auto it = handles_.find(handle);
    if (it == handles_.end() || !Alive(*it->second)) return nullptr;
    return it->second;
}

// Dead means closed, unplugged, collection taken away, or opened before the mouse last started
// anew. Handles of other devices die only by being closed.
bool SimulatedMouse::Alive(const OpenHandle& h) const {
    if (h.closed) return false;
    const Interface& itf = *h.itf;
    if (itf.mouse == 0) return true;
    const Mouse& m = mice_[itf.mouse - 1];
    return itf.present && m.plugged && h.generation == m.generation;
}

bool SimulatedMouse::GetAttributes(HidHandle handle, uint16_t& vendorId, uint16_t& productId) {
    std::lock_guard<std::mutex> guard(mutex_);
    const HandlePtr h = Lookup(handle);
    if (!h) return false;
    vendorId = h->itf->vendorId;
    productId = h->itf->productId;
    return true;
}

bool SimulatedMouse::GetCaps(HidHandle handle, HidCaps& caps) {
    std::lock_guard<std::mutex> guard(mutex_);
    const HandlePtr h = Lookup(handle);
    if (!h) return false;
    caps = h->itf->caps;
    return true;
}

bool SimulatedMouse::SetFeature(HidHandle handle, const uint8_t* data, size_t length) {
    std::lock_guard<std::mutex> guard(mutex_);
    const HandlePtr h = Lookup(handle);
    // Any handle of the collection will do, one without access rights too.
    if (!h || h->itf->mouse == 0) return false;
    const HidCaps& caps = h->itf->caps;
    // Like the HID class driver: a buffer that is not exactly the collection's
    // feature length, or that names another report id, is refused.
    if (caps.featureReportByteLength == 0 || length != caps.featureReportByteLength || data[0] != REPORT_ID)
        return false;
    // Only a report that would otherwise be taken uses up a refusal. A refused one is neither
    // recorded nor logged and changes no button function. The count is shared by both mice.
    if (refusals_ > 0) {
        --refusals_;
        return false;
    }
    Mouse& m = mice_[h->itf->mouse - 1];
    m.featureReports.emplace_back(data, data + length);
    // Byte 2 is the button's physical id and byte 3 its function; a later report for the same id
    // replaces the earlier one. Giving any button the software function also makes the next click
    // an activation click.
    if (data[1] == CMD_BUTTON_FUNCTION) {
        m.deviceFunctions[data[2]] = data[3];
        if (data[3] == DEVICE_FN_SOFTWARE) m.activationPending = true;
    }
    // Runs with mutex_ held, so the log must not call back into this object: it would lock the
    // same mutex twice.
    if (log_) log_(FormatReportLine(data, length));
    return true;
}

// Blocks until a report is queued on this handle or the wait is ended by a close, a cancel, an
// unplug, a reset or the shutdown. `got` is 0 whenever it fails.
bool SimulatedMouse::Read(HidHandle handle, uint8_t* data, size_t length, size_t& got) {
    got = 0;
    std::unique_lock<std::mutex> guard(mutex_);
    const HandlePtr h = Lookup(handle);
    // Reading needs read access; the class driver also refuses a buffer too
    // small for the collection's input report.
    if (!h || h->access != HidAccess::Read || h->itf->caps.inputReportByteLength == 0 ||
        length < h->itf->caps.inputReportByteLength)
        return false;
    // The count and the thread tell Close whether another thread is still waiting on this handle.
    // Both are changed under the lock, which the wait gives up only while it sleeps.
    ++h->readsWaiting;
    h->reader = std::this_thread::get_id();
    inputReady_.wait(guard, [&] { return shutdown_ || !Alive(*h) || h->cancelled || !h->input.empty(); });
    --h->readsWaiting;
    // The reasons to stop come before the queue: a report that is still waiting is not handed out
    // once the handle is cancelled or dead.
    if (shutdown_ || !Alive(*h) || h->cancelled) return false;
    const ReportBytes report = std::move(h->input.front());
    h->input.pop_front();
    // Every report comes at the collection's input length, zero-padded.
    got = h->itf->caps.inputReportByteLength;
    for (size_t i = 0; i < got; ++i) data[i] = i < report.size() ? report[i] : 0;
    return true;
}

// The mark stays on the handle, so a read that starts after the cancel fails at once too. This
// closes the gap in which a cancel comes just before the read begins to wait. To read again, the
// collection has to be opened anew.
void SimulatedMouse::CancelRead(HidHandle handle) {
    std::lock_guard<std::mutex> guard(mutex_);
    auto it = handles_.find(handle);
    if (it == handles_.end()) return;
    it->second->cancelled = true;
    inputReady_.notify_all();
}

// Only counts the calls. Whether changes are announced depends on SetNotifier alone.
void SimulatedMouse::RegisterNotifications() {
    std::lock_guard<std::mutex> guard(mutex_);
    ++registerCount_;
}

void SimulatedMouse::Deliver(const ReportBytes& report, int mouse) {
    // Under the lock. A copy for every open read handle of the mouse's input
    // collection; nobody's copy when none is open.
    for (auto& entry : handles_) {
        OpenHandle& h = *entry.second;
        if (h.itf->mouse != mouse || !IsReadCollection(h.itf->caps) || h.access != HidAccess::Read || !Alive(h))
            continue;
        h.input.push_back(report);
        // A full queue loses its oldest report, so a slow reader finds the latest INPUT_BUFFERS
        // reports.
        if (h.input.size() > INPUT_BUFFERS) h.input.pop_front();
    }
    inputReady_.notify_all();
}

// True when the click produced an input report, even if no read handle was open to receive it.
// False for a wrong button or mouse, an unplugged mouse, after the shutdown, and for a button
// without the software function.
bool SimulatedMouse::Click(int button, int mouse) {
    if (button < 1 || button > BUTTON_COUNT) return false;
    const uint8_t id = physicalButtonId[button - 1];
    std::lock_guard<std::mutex> guard(mutex_);
    Mouse* m = MouseNumbered(mouse);
    if (!m || !m->plugged || shutdown_) return false;
    // The first click after a push that set a software function is spent on activation, whichever
    // button it is: the report carries no button, only zeros after its first byte. The next click
    // on a software button is reported normally.
    if (m->activationPending) {
        m->activationPending = false;
        // The software function may have been overwritten since the mark was set. The mark is then
        // cleared without a report, and the click goes on to the check below, which finds no
        // software function either.
        const bool anySoftware = std::any_of(m->deviceFunctions.begin(), m->deviceFunctions.end(),
                                             [](const auto& kv) { return kv.second == DEVICE_FN_SOFTWARE; });
        if (anySoftware) {
            ReportBytes report(INPUT_LENGTH, 0);
            report[0] = 6;
            Deliver(report, mouse);
            return true;
        }
    }
    auto it = m->deviceFunctions.find(id);
    if (it == m->deviceFunctions.end() || it->second != DEVICE_FN_SOFTWARE) return false;
    ReportBytes report(INPUT_LENGTH, 0);
    report[0] = 6;
    // The button is named by its physical id, not by the number the caller gave: id 3 goes out as
    // F3.
    report[1] = static_cast<uint8_t>(0xF0 + id);
    Deliver(report, mouse);
    return true;
}

// Sends the bytes as they are, past the button functions and the activation click; Read later pads
// or cuts them to the input length.
void SimulatedMouse::InjectInput(const ReportBytes& report, int mouse) {
    std::lock_guard<std::mutex> guard(mutex_);
    const Mouse* m = MouseNumbered(mouse);
    if (!m || !m->plugged || shutdown_) return;
    Deliver(report, mouse);
}

std::vector<std::wstring> SimulatedMouse::PathsOf(int mouse, bool (*which)(const Interface&)) const {
    std::vector<std::wstring> paths;
    for (const auto& itf : interfaces_)
        if (itf->mouse == mouse && which(*itf)) paths.push_back(itf->path);
    return paths;
}

void SimulatedMouse::Unplug(int mouse) {
    // Held across both the change and its announcement, so that notifications come in the order of
    // the changes. A notifier must therefore not plug, unplug, halve or add a mouse from within
    // its call.
    std::lock_guard<std::mutex> order(notifyMutex_);
    std::vector<std::wstring> gone;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        Mouse* m = MouseNumbered(mouse);
        if (!m || !m->plugged) return;
        gone = PathsOf(mouse, [](const Interface& i) { return i.present; });
        m->plugged = false;
        // Kills the handles opened so far; without it they would work again after the next Plug.
        // The waiting reads are then woken to find this out.
        ++m->generation;
        inputReady_.notify_all();
    }
    // Outside the inner block, because the notifier may well call Open or Close, which take
    // mutex_.
    Notify(Change::Removed, gone);
}

void SimulatedMouse::Plug(int mouse) {
    std::lock_guard<std::mutex> order(notifyMutex_);
    std::vector<std::wstring> came;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        Mouse* m = MouseNumbered(mouse);
        if (!m || m->plugged) return;
        m->plugged = true;
        // A mouse plugged in again starts without a configuration.
        m->deviceFunctions.clear();
        m->activationPending = false;
        came = PathsOf(mouse, [](const Interface& i) { return i.present; });
    }
    Notify(Change::Arrived, came);
}

// Restarts the mouse without telling anyone: its functions are lost and the open handles fail, but
// the paths stay listed and no notifier runs. The reports recorded so far are kept.
void SimulatedMouse::ResetSilently(int mouse) {
    std::lock_guard<std::mutex> guard(mutex_);
    Mouse* m = MouseNumbered(mouse);
    if (!m || !m->plugged) return;
    ++m->generation;
    m->deviceFunctions.clear();
    m->activationPending = false;
    inputReady_.notify_all();
}

void SimulatedMouse::HoldFeatureCollection(bool held) {
    std::lock_guard<std::mutex> guard(mutex_);
    featureHeld_ = held;
}

void SimulatedMouse::SetHalf(bool half) {
    std::lock_guard<std::mutex> order(notifyMutex_);
    std::vector<std::wstring> changed;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        for (auto& itf : interfaces_) {
            // Touches only the first mouse's write collection, and only when its state really
            // changes: `half` skips one already absent, and "whole" one already present. Repeating
            // a call thus announces nothing.
            if (itf->mouse != 1 || !IsWriteCollection(itf->caps) || itf->present != half) continue;
            itf->present = !half;
            // An unplugged mouse still changes its state, but silently; Plug later announces just
            // the collections that are present.
            if (mice_[0].plugged) changed.push_back(itf->path);
        }
        inputReady_.notify_all();
    }
    Notify(half ? Change::Removed : Change::Arrived, changed);
}

// Puts the new devices before the first mouse interface, so the mouse's indexes move up by `count`
// and a search that stops too early misses it. No notification is sent.
void SimulatedMouse::Crowd(int count) {
    std::lock_guard<std::mutex> guard(mutex_);
    auto at = std::find_if(interfaces_.begin(), interfaces_.end(),
                           [](const std::shared_ptr<Interface>& i) { return i->mouse != 0; });
    std::vector<std::shared_ptr<Interface>> added;
    for (int i = 0; i < count; ++i, ++crowded_) {
        const OtherDevice& d = kOtherDevices[crowded_ % std::size(kOtherDevices)];
        added.push_back(std::make_shared<Interface>(
            Interface{std::wstring(d.path) + L"&" + std::to_wstring(crowded_) + HID_CLASS_SUFFIX, d.vendorId,
                      d.productId, MakeCaps(d.usagePage, d.usage, d.inputLength, d.featureLength), 0}));
    }
    interfaces_.insert(at, added.begin(), added.end());
}

void SimulatedMouse::AddSecondMouse() {
    std::lock_guard<std::mutex> order(notifyMutex_);
    std::vector<std::wstring> came;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // A second call does nothing, so there are never more than two mice.
        if (mice_.size() >= 2) return;
        mice_.emplace_back();
        AddMouse(Layout{}, 2, SECOND_MOUSE_INSTANCE);
        came = PathsOf(2, [](const Interface&) { return true; });
    }
    Notify(Change::Arrived, came);
}

void SimulatedMouse::RefuseFeatureReports(int count) {
    std::lock_guard<std::mutex> guard(mutex_);
    // Replaces what was left of an earlier count instead of adding to it; 0 or less ends the
    // refusals.
    refusals_ = std::max(0, count);
}

void SimulatedMouse::Notify(Change change, const std::vector<std::wstring>& paths) {
    Notifier notifier;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // The notifier is copied under the lock and called without it, so it can use this object
        // and SetNotifier can run meanwhile. A call already under way goes on with the old one.
        notifier = notifier_;
    }
    if (!notifier) return;
    for (const std::wstring& p : paths) notifier(change, p);
}

// Final: nothing sets the flag back. Waiting reads are woken and fail, and later reads, clicks and
// injected reports do nothing. It does not wait for the reading threads, so they must be joined
// before the object is destroyed.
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

std::vector<ReportBytes> SimulatedMouse::FeatureReports(int mouse) const {
    std::lock_guard<std::mutex> guard(mutex_);
    const Mouse* m = MouseNumbered(mouse);
    return m ? m->featureReports : std::vector<ReportBytes>{};
}

void SimulatedMouse::ClearReports() {
    std::lock_guard<std::mutex> guard(mutex_);
    // Clears the records only; the button functions and a pending activation stay as the reports
    // set them.
    for (Mouse& m : mice_) m.featureReports.clear();
}

// 0 stands for a button that was never given a function as well as for a mouse that does not
// exist.
uint8_t SimulatedMouse::DeviceFunctionOf(uint8_t physicalId, int mouse) const {
    std::lock_guard<std::mutex> guard(mutex_);
    const Mouse* m = MouseNumbered(mouse);
    if (!m) return 0;
    auto it = m->deviceFunctions.find(physicalId);
    return it == m->deviceFunctions.end() ? 0 : it->second;
}

bool SimulatedMouse::ActivationPending(int mouse) const {
    std::lock_guard<std::mutex> guard(mutex_);
    const Mouse* m = MouseNumbered(mouse);
    return m && m->activationPending;
}

bool SimulatedMouse::Plugged(int mouse) const {
    std::lock_guard<std::mutex> guard(mutex_);
    const Mouse* m = MouseNumbered(mouse);
    return m && m->plugged;
}

int SimulatedMouse::RegisterCount() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return registerCount_;
}

bool SimulatedMouse::IsOpen(HidHandle handle) const {
    std::lock_guard<std::mutex> guard(mutex_);
    return handles_.count(handle) != 0;
}

// Lists what has not been closed, including handles that died with their mouse, so a handle left
// behind after an unplug shows up here.
std::vector<SimulatedMouse::HandleInfo> SimulatedMouse::OpenHandles() const {
    std::lock_guard<std::mutex> guard(mutex_);
    std::vector<HandleInfo> open;
    for (const auto& [handle, h] : handles_)
        open.push_back({handle, h->itf->mouse, h->access, h->itf->caps.usagePage, h->input.size()});
    return open;
}

int SimulatedMouse::MouseOf(HidHandle handle) const {
    std::lock_guard<std::mutex> guard(mutex_);
    auto it = handles_.find(handle);
    return it == handles_.end() ? 0 : it->second->itf->mouse;
}

size_t SimulatedMouse::PendingInput() const {
    std::lock_guard<std::mutex> guard(mutex_);
    size_t pending = 0;
    // Reports queued on dead handles are left out, since no Read can fetch them any more.
    for (const auto& entry : handles_)
        if (Alive(*entry.second)) pending += entry.second->input.size();
    return pending;
}

std::vector<std::string> SimulatedMouse::Faults() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return faults_;
}

// Gives the paths whether or not the mouse is plugged in; the two methods below do the same, with
// an empty path when there is no such mouse.
std::vector<std::wstring> SimulatedMouse::MousePaths(int mouse) const {
    std::lock_guard<std::mutex> guard(mutex_);
    return PathsOf(mouse, [](const Interface&) { return true; });
}

std::wstring SimulatedMouse::ReadCollectionPath(int mouse) const {
    std::lock_guard<std::mutex> guard(mutex_);
    const auto paths = PathsOf(mouse, [](const Interface& i) { return IsReadCollection(i.caps); });
    return paths.empty() ? std::wstring() : paths.front();
}

std::wstring SimulatedMouse::WriteCollectionPath(int mouse) const {
    std::lock_guard<std::mutex> guard(mutex_);
    const auto paths = PathsOf(mouse, [](const Interface& i) { return IsWriteCollection(i.caps); });
    return paths.empty() ? std::wstring() : paths.front();
}

int SimulatedMouse::InterfaceCount() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return static_cast<int>(interfaces_.size());
}

// Runs one command and gives the lines to answer with, the last one always ".". "click 3 2"
// presses button 3 of mouse 2; the answer is "." alone even when the click gave no report.
std::vector<std::string> HandleControlLine(SimulatedMouse& mouse, const std::string& line) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);

    std::vector<std::string> reply;
    // Replaces whatever the reply held with one ERR line and the closing dot, so an error is never
    // mixed with results.
    auto error = [&reply](const std::string& text) {
        reply = {"ERR " + text, "."};
        return reply;
    };
    // An optional last word naming the mouse: 1 (the default) or 2.
    auto mouseArgument = [&words](size_t at, int& which) {
        // `at` is the number of words before the mouse. For click it is 1, so one word means mouse
        // 1 and two words mean that the second names it; more are refused.
        if (words.size() == at) {
            which = 1;
            return true;
        }
        if (words.size() != at + 1 || (words[at] != "1" && words[at] != "2")) return false;
        which = words[at][0] - '0';
        return true;
    };
    int which = 1;
    int count = 0;
    if (command == "reports") {
        if (!mouseArgument(0, which)) return error("unknown command: " + line);
        for (const ReportBytes& r : mouse.FeatureReports(which)) reply.push_back(FormatReportLine(r.data(), r.size()));
    } else if (command == "clear" && words.empty()) {
        // Commands that take no words test for that in their condition, so "clear now" runs
        // through the whole chain and ends as an unknown command.
        mouse.ClearReports();
    } else if (command == "click") {
        if (words.empty() || words[0].size() != 1 || words[0][0] < '1' || words[0][0] > '8' ||
            !mouseArgument(1, which))
            return error("click takes one button number 1..8 and a mouse 1 or 2");
        mouse.Click(words[0][0] - '0', which);
    } else if (command == "input") {
        if (words.empty()) return error("input takes hexadecimal bytes");
        ReportBytes report;
        for (const std::string& w : words) {
            uint8_t b = 0;
            if (!ParseHexByte(w, b)) return error("not a hexadecimal byte: " + w);
            report.push_back(b);
        }
        // Reached only when every word was a byte, so a bad word further on sends nothing. The
        // report goes to the default mouse.
        mouse.InjectInput(report);
    } else if (command == "unplug" || command == "plug") {
        if (!mouseArgument(0, which)) return error("unknown command: " + line);
        if (command == "unplug") mouse.Unplug(which);
        else mouse.Plug(which);
    } else if (command == "hold-feature" && (words.empty() || (words.size() == 1 && words[0] == "off"))) {
        mouse.HoldFeatureCollection(words.empty());
    } else if ((command == "half" || command == "whole") && words.empty()) {
        mouse.SetHalf(command == "half");
    } else if (command == "crowd" || command == "refuse") {
        if (words.size() != 1 || !ParseCount(words[0], count))
            return error(command + " takes a count 1.." + std::to_string(MAX_COUNT_ARGUMENT));
        if (command == "crowd") mouse.Crowd(count);
        else mouse.RefuseFeatureReports(count);
    } else if (command == "second" && words.empty()) {
        mouse.AddSecondMouse();
    } else if (command == "handles" && words.empty()) {
        const auto open = mouse.OpenHandles();
        char text[64];
        for (const SimulatedMouse::HandleInfo& h : open) {
            std::snprintf(text, sizeof text, "%s %04X %s", h.mouse ? (h.mouse == 1 ? "mouse1" : "mouse2") : "other",
                          h.usagePage, AccessName(h.access));
            reply.push_back(text);
        }
        reply.push_back(std::to_string(open.size()) + " open");
    } else if (command == "faults" && words.empty()) {
        reply = mouse.Faults();
    } else if (command.empty()) {
        return error("empty command");
    } else {
        return error("unknown command: " + line);
    }
    reply.push_back(".");
    return reply;
}

}  // namespace kdx
