/*
 * Checks the Windows side of the mouse handling: finding and reading HID interfaces, options from
 * the environment, device-change messages, pauses, the launcher and key mapping. In the end-to-end
 * test a socket client sends commands to a simulated mouse's control port. The resulting
 * WM_DEVICECHANGE messages reach a hidden window, which has them decided against the Program and
 * passes the decision to MousePresence. That window must be pumped on the thread that created it,
 * and the Program needs its bus set before discovery. Other tests run on the system's own bus, on
 * a named pipe in place of the mouse, or on hand-built broadcast records.
 */
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <dbt.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cwchar>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "base/program.h"
#include "device/device_broadcast.h"
#include "device/discovery.h"
#include "device/presence.h"
#include "device/push.h"
#include "device/win32/device_environment_win32.h"
#include "device/win32/hid_win32.h"
#include "platform/win32/clock_win32.h"
#include "platform/win32/input_win32.h"
#include "platform/win32/launcher_win32.h"

namespace kdx::win {
namespace {

// A hidden window that keeps every WM_DEVICECHANGE it is sent, decoded.
class DeviceChangeWindow {
public:
    // A message whose record cannot be read keeps type 0 and an empty name; decided stays None
    // when the window was given no Program.
    struct Note {
        WPARAM event;
        uint32_t type;
        std::wstring name;
        SystemEvent decided;
    };

    // The program is borrowed and may be null, in which case messages are noted but not decided.
    explicit DeviceChangeWindow(Program* program) : program_(program) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"KdxDeviceTestWindow";
        ::RegisterClassW(&wc);
        // HWND_MESSAGE makes a message-only window, which gets no system broadcasts, so what it
        // notes was directed at it. The last argument carries this object to Proc through
        // WM_NCCREATE.
        hwnd = ::CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, this);
    }
    // Windows lets only the creating thread destroy a window, so the object must die on the thread
    // that made it.
    ~DeviceChangeWindow() { ::DestroyWindow(hwnd); }

    // Pumps this thread's messages until `count` notes arrived or time is up.
    bool WaitFor(size_t count, int timeoutMs = 5000) {
        // The count is the total since the window was created, not the number of new notes: after
        // three removals, waiting for three arrivals means asking for 6.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // Proc runs on this thread inside the message calls below, so notes needs no lock. The
        // wait is cut to 10 ms at a time so that the deadline is looked at even when no message
        // comes.
        while (notes.size() < count && std::chrono::steady_clock::now() < end) {
            MSG msg;
            while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
        return notes.size() >= count;
    }

    HWND hwnd = nullptr;
    std::vector<Note> notes;

private:
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
        // The object's address is stored as soon as the window offers it. The message still goes
        // on to DefWindowProcW, whose TRUE lets the creation continue.
        if (m == WM_NCCREATE) {
            ::SetWindowLongPtrW(h, GWLP_USERDATA,
                                reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams));
        }
        // Null for messages that come before WM_NCCREATE; those take the default path.
        auto* self = reinterpret_cast<DeviceChangeWindow*>(::GetWindowLongPtrW(h, GWLP_USERDATA));
        if (m == WM_DEVICECHANGE && self) {
            Note n{w, 0, {}, SystemEvent::None};
            if (const auto record = ReadDeviceBroadcast(static_cast<uint32_t>(w), reinterpret_cast<const void*>(l))) {
                n.type = record->deviceType;
                n.name = record->name;
            }
            if (self->program_) {
                // As the main window does: decided, then carried out.
                n.decided = DeviceChangeMessageEvent(*self->program_, static_cast<UINT>(w), l);
                // Carried out before the note is stored, so once WaitFor sees the note the device
                // state already reflects it.
                if (self->presence_) self->presence_->OnEvent(n.decided, ::GetTickCount64());
            }
            self->notes.push_back(n);
            // For the query events TRUE means consent, so this window does not hold up a removal.
            return TRUE;
        }
        return ::DefWindowProcW(h, m, w, l);
    }
    Program* program_;

public:
    // Borrowed, and set after construction because the window exists first. While it is null,
    // events are decided but not carried out.
    MousePresence* presence_ = nullptr;
};

// One connection to the control port, a line at a time.
class ControlClient {
public:
    // Connects at once and blocks until that succeeds or fails; tests check connected before they
    // ask anything.
    explicit ControlClient(uint16_t port) {
        WSADATA data;
        ::WSAStartup(MAKEWORD(2, 2), &data);
        socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = ::htons(port);
        address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
        connected = ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~ControlClient() {
        // The socket has to go before WSACleanup, which pairs with the WSAStartup of this object's
        // constructor. Winsock counts these pairs, so several clients can live side by side.
        Close();
        ::WSACleanup();
    }
    // May be called twice: the handle is reset, so the destructor does nothing more with a socket
    // the test closed early.
    void Close() {
        if (socket_ != INVALID_SOCKET) ::closesocket(socket_);
        socket_ = INVALID_SOCKET;
    }
    // Blocks until the reply's end, so it suits commands answered straight away; a delayed answer
    // needs Send and Reply apart.
    std::vector<std::string> Ask(const std::string& line) {
        Send(line);
        return Reply();
    }
    void Send(const std::string& line) {
        const std::string text = line + "\n";
        ::send(socket_, text.data(), static_cast<int>(text.size()), 0);
    }
    // Collects lines up to and including the lone "." that ends a reply: the bytes "a\n.\n" give
    // {"a", "."}. If the connection closes or fails first, the finished lines come back without
    // the "." and a partial line is dropped, so a comparison that expects the end mark fails.
    std::vector<std::string> Reply() {
        std::vector<std::string> reply;
        std::string current;
        char c;
        // One byte at a time, so nothing beyond the end mark is taken from the next reply.
        while (::recv(socket_, &c, 1, 0) == 1) {
            if (c != '\n') {
                current.push_back(c);
                continue;
            }
            reply.push_back(current);
            if (current == ".") break;
            current.clear();
        }
        return reply;
    }
    bool connected = false;

private:
    SOCKET socket_ = INVALID_SOCKET;
};

// Removes a leftover from an earlier run, since the log is later compared as a whole. A missing
// file makes the delete fail, which does no harm.
std::wstring TempFile(const wchar_t* name) {
    wchar_t dir[MAX_PATH];
    ::GetTempPathW(MAX_PATH, dir);
    std::wstring path = std::wstring(dir) + name;
    ::DeleteFileW(path.c_str());
    return path;
}

// Runs on the machine's real HID interfaces, so it holds only where the real mouse is not plugged
// in.
TEST(HidWin32Test, TheSystemBusEnumeratesWithoutFindingTheMouse) {
    HidWin32Bus bus;
    bus.BeginEnumeration();
    int interfaces = 0;
    std::wstring path;
    for (int i = 0;; ++i) {
        const HidIndex at = bus.InterfacePath(i, path);
        if (at == HidIndex::End) break;
        // An unreadable entry is a gap and not the end; stopping here would miss the interfaces
        // after it.
        if (at == HidIndex::Unreadable) continue;
        ++interfaces;
        EXPECT_FALSE(path.empty());
        const HidHandle probe = bus.Open(path, HidAccess::Probe);
        // Some interfaces may refuse to open even for a probe; they are counted but their ids go
        // unchecked.
        if (IsValidHandle(probe)) {
            uint16_t vid = 0, pid = 0;
            if (bus.GetAttributes(probe, vid, pid)) {
                EXPECT_FALSE(vid == MOUSE_VENDOR_ID && pid == MOUSE_PRODUCT_ID);
            }
            bus.Close(probe);
        }
    }
    bus.EndEnumeration();
    std::printf("HID interfaces on this system: %d\n", interfaces);

    auto program = std::make_unique<Program>();
    program->ports.hid = &bus;
    EXPECT_EQ(DiscoverDevice(*program), 0);
    EXPECT_EQ(program->device.readHandle, HID_HANDLE_NONE);
    EXPECT_EQ(program->device.writeHandle, HID_HANDLE_NONE);
    // A failed open gives HID_HANDLE_INVALID, which differs from the HID_HANDLE_NONE of a device
    // that holds no handle.
    EXPECT_EQ(bus.Open(L"\\\\?\\hid#no_such_device#0", HidAccess::Probe), HID_HANDLE_INVALID);
}

TEST(DeviceEnvironmentTest, OptionsComeFromTheProcessEnvironment) {
    struct Case {
        const wchar_t* port;
        const wchar_t* log;
        bool simulated;
        uint16_t expectedPort;
        const wchar_t* expectedLog;
        const wchar_t* start = nullptr;
        bool startsUnplugged = false;
    };
    // The port decides everything: without a valid one the log path and the start state are
    // ignored too. The numbers 0 and 65536 fall just outside the accepted range, "51x" has
    // trailing text, and the start word is matched without regard to case.
    const Case cases[] = {
        {nullptr, L"C:\\log.txt", false, 0, L""},
        {L"5123", L"C:\\log.txt", true, 5123, L"C:\\log.txt"},
        {L"5123", nullptr, true, 5123, L""},
        {L"0", nullptr, false, 0, L""},
        {L"65536", nullptr, false, 0, L""},
        {L"51x", nullptr, false, 0, L""},
        {L"-5", nullptr, false, 0, L""},
        {L"5123", nullptr, true, 5123, L"", L"unplugged", true},
        {L"5123", nullptr, true, 5123, L"", L"Unplugged", true},
        {L"5123", nullptr, true, 5123, L"", L"plugged", false},
        {nullptr, nullptr, false, 0, L"", L"unplugged", false},
    };
    // A null value deletes the variable, so a case does not inherit what the one before it set.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port ? std::string(c.port, c.port + wcslen(c.port)) : "unset");
        ::SetEnvironmentVariableW(L"KORVIX3_SIMULATED_MOUSE", c.port);
        ::SetEnvironmentVariableW(L"KORVIX3_SIMULATED_MOUSE_LOG", c.log);
        ::SetEnvironmentVariableW(L"KORVIX3_SIMULATED_MOUSE_START", c.start);
        const DeviceEnvironmentOptions o = DeviceEnvironmentOptionsFromProcess();
        EXPECT_EQ(o.simulatedMousePort.has_value(), c.simulated);
        if (c.simulated) {
            EXPECT_EQ(*o.simulatedMousePort, c.expectedPort);
        }
        EXPECT_EQ(o.reportLogPath, c.expectedLog);
        EXPECT_EQ(o.simulatedMouseStartsUnplugged, c.startsUnplugged);
    }
    ::SetEnvironmentVariableW(L"KORVIX3_SIMULATED_MOUSE", nullptr);
    ::SetEnvironmentVariableW(L"KORVIX3_SIMULATED_MOUSE_LOG", nullptr);
    ::SetEnvironmentVariableW(L"KORVIX3_SIMULATED_MOUSE_START", nullptr);
}

TEST(DeviceEnvironmentTest, RealBusWhenNotSimulated) {
    DeviceEnvironment env(DeviceEnvironmentOptions{});
    EXPECT_EQ(env.Mouse(), nullptr);
    // The cast checks the concrete type behind the bus interface: the system's bus, not a
    // simulated one.
    EXPECT_NE(dynamic_cast<HidWin32Bus*>(&env.Bus()), nullptr);
    EXPECT_EQ(env.ControlPortNumber(), 0);
}

// The simulated mouse as the program meets it: discovery, a push recorded and
// logged, the control port, and unplug arriving as WM_DEVICECHANGE.
TEST(DeviceEnvironmentTest, SimulatedMouseEndToEndThroughTheControlPort) {
    const std::wstring log = TempFile(L"kdx_device_env_log.txt");
    DeviceEnvironmentOptions options;
    options.simulatedMousePort = 0;  // any free port
    options.reportLogPath = log;
    DeviceEnvironment env(options);
    ASSERT_NE(env.Mouse(), nullptr);
    // Port 0 asked for a free one, so the number in use has to be read back from here.
    ASSERT_NE(env.ControlPortNumber(), 0);

    auto program = std::make_unique<Program>();
    program->ports.hid = &env.Bus();
    DeviceChangeWindow window(program.get());
    MousePresence presence(*program);
    // Must be attached before the first unplug, or the removal would be decided but the device
    // left open.
    window.presence_ = &presence;
    env.SetNotifyWindow(window.hwnd);
    ASSERT_EQ(DiscoverDevice(*program), 1);
    program->config.settings = FactoryProfile1();
    // Sends the factory settings to the mouse, which yields the ten reports listed below.
    ApplyConfiguration(*program);

    ControlClient client(env.ControlPortNumber());
    ASSERT_TRUE(client.connected);
    const std::vector<std::string> expected = {"07 10 01 01", "07 10 02 02", "07 10 03 03", "07 10 05 05",
                                               "07 10 04 04", "07 10 06 1F", "07 10 09 09", "07 10 07 07",
                                               "07 11 00 00", "07 09 00 90"};
    // The control port closes a reply with "." while the log file does not, hence two forms of the
    // same list.
    std::vector<std::string> withEnd = expected;
    withEnd.push_back(".");
    EXPECT_EQ(client.Ask("reports"), withEnd);
    EXPECT_EQ(client.Ask("bogus"), (std::vector<std::string>{"ERR unknown command: bogus", "."}));
    EXPECT_EQ(client.Ask("clear"), std::vector<std::string>{"."});
    EXPECT_EQ(client.Ask("reports"), std::vector<std::string>{"."});

    std::ifstream in(log.c_str());
    std::vector<std::string> logged;
    for (std::string line; std::getline(in, line);) logged.push_back(line);
    // Read after "clear", which emptied the port's record but left the file untouched.
    EXPECT_EQ(logged, expected);

    EXPECT_EQ(client.Ask("unplug"), std::vector<std::string>{"."});
    // The simulated mouse has three interfaces, so one unplug brings three removal messages.
    ASSERT_TRUE(window.WaitFor(3));
    int removals = 0;
    for (const auto& n : window.notes) {
        EXPECT_EQ(n.event, static_cast<WPARAM>(DBT_DEVICEREMOVECOMPLETE));
        EXPECT_EQ(n.type, static_cast<uint32_t>(DBT_DEVTYP_DEVICEINTERFACE));
        // Once the first removal has marked the mouse absent, the other two must decide to
        // something else.
        removals += n.decided == SystemEvent::MouseRemoved ? 1 : 0;
    }
    EXPECT_EQ(removals, 1) << "the first interface to go takes the mouse";
    EXPECT_EQ(program->device.devicePresent, 0);
    EXPECT_EQ(program->device.writeHandle, HID_HANDLE_NONE);

    EXPECT_EQ(client.Ask("plug"), std::vector<std::string>{"."});
    ASSERT_TRUE(window.WaitFor(6));
    // Notes 0 to 2 are the removals, 3 to 5 the arrivals.
    for (size_t i = 3; i < 6; ++i) {
        EXPECT_EQ(window.notes[i].event, static_cast<WPARAM>(DBT_DEVICEARRIVAL));
        EXPECT_EQ(window.notes[i].decided, SystemEvent::MouseArrived);
    }
    EXPECT_EQ(program->device.devicePresent, 0) << "nothing before the settle delay";
    ASSERT_TRUE(presence.NextDue());
    // Passes the due time itself as the current time, so the test need not sit through the settle
    // delay.
    presence.OnDue(*presence.NextDue());
    EXPECT_EQ(program->device.devicePresent, 1) << "discovered again";
    // The record was empty since "clear", so exactly ten reports show that three arrivals caused a
    // single push.
    EXPECT_EQ(client.Ask("reports"), withEnd) << "and told what it was told before, once";
    EXPECT_EQ(client.Ask("handles"), (std::vector<std::string>{"mouse1 FF00 read", "mouse1 FF01 write", "2 open", "."}));

    // A client waiting for the program's end is answered then, with what
    // was left open; the port serves others meanwhile.
    ControlClient waiter(env.ControlPortNumber());
    client.Close();  // one connection at a time
    // Sent without reading, because the answer comes at the program's end and Ask would block here
    // for good.
    waiter.Send("wait-exit");
    ControlClient other(env.ControlPortNumber());
    EXPECT_EQ(other.Ask("faults"), std::vector<std::string>{"."});
    // Closing comes before ProgramEnding, so the waiter is told "0 open"; the other way round the
    // two handles would still be counted.
    CloseDevice(*program);
    env.ProgramEnding();
    EXPECT_EQ(waiter.Reply(), (std::vector<std::string>{"0 open", "."}));
    ::DeleteFileW(log.c_str());
}

// The core reads the records without the system's headers: its layout
// must be the system's, on either architecture.
static_assert(BROADCAST_HEADER_SIZE == sizeof(DEV_BROADCAST_HDR));
// The offset is compared and not the size, because the structure is padded at its end: the name
// starts at byte 28 while sizeof gives 32.
static_assert(BROADCAST_INTERFACE_NAME_OFFSET == offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name));
// The handle is pointer-sized and follows three 4-byte fields, so it sits at 12 in a 32-bit build
// and at 16 in a 64-bit one.
static_assert(BROADCAST_HANDLE_OFFSET == offsetof(DEV_BROADCAST_HANDLE, dbch_handle));
static_assert(BROADCAST_NOTIFICATION_OFFSET == offsetof(DEV_BROADCAST_HANDLE, dbch_hdevnotify));
static_assert(DEVICE_QUERY_REMOVE == DBT_DEVICEQUERYREMOVE && DEVICE_QUERY_REMOVE_FAILED == DBT_DEVICEQUERYREMOVEFAILED);
static_assert(DEVICE_REMOVE_PENDING == DBT_DEVICEREMOVEPENDING && DEVICE_TYPE_HANDLE == DBT_DEVTYP_HANDLE);

TEST(DeviceBroadcastTest, DeviceChangeMessagesAsTheMainWindowDecidesThem) {
    auto program = std::make_unique<Program>();
    // Upper case here and lower case in the broadcast below: the match has to ignore case, or the
    // removal of our own mouse would be missed.
    program->device.devicePath = L"\\\\?\\HID#VID_18F8&PID_0F99&MI_01&COL03#7&5E7F8A9B&0&0002";
    program->device.deviceInstance = DeviceInstanceOf(program->device.devicePath);
    program->device.devicePresent = 1;
    const std::wstring lower = L"\\\\?\\hid#vid_18f8&pid_0f99&mi_01&col03#7&5e7f8a9b&0&0002";
    // The structure already includes one character of the name, which leaves room for the
    // terminator; the vector's zero fill supplies it.
    std::vector<BYTE> storage(sizeof(DEV_BROADCAST_DEVICEINTERFACE_W) + lower.size() * sizeof(wchar_t));
    auto* itf = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(storage.data());
    itf->dbcc_size = static_cast<DWORD>(storage.size());
    itf->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    std::copy(lower.begin(), lower.end(), itf->dbcc_name);
    DEV_BROADCAST_VOLUME volume{};
    volume.dbcv_size = sizeof volume;
    volume.dbcv_devicetype = DBT_DEVTYP_VOLUME;
    DEV_BROADCAST_HANDLE handle{};
    handle.dbch_size = sizeof handle;
    handle.dbch_devicetype = DBT_DEVTYP_HANDLE;
    handle.dbch_hdevnotify = reinterpret_cast<HDEVNOTIFY>(0x4242);  // not a registration of ours

    struct Case {
        const char* name;
        UINT event;
        LPARAM data;
        SystemEvent expected;
    };
    const Case cases[] = {
        {"removal of ours", DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<LPARAM>(itf), SystemEvent::MouseRemoved},
        {"a volume", DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<LPARAM>(&volume), SystemEvent::None},
        {"no record", DBT_DEVICEARRIVAL, 0, SystemEvent::None},
        {"a handle not ours", DBT_DEVICEQUERYREMOVE, reinterpret_cast<LPARAM>(&handle), SystemEvent::None},
        // Another program may send these with anything at all for lParam.
        {"nodes changed, garbage", DBT_DEVNODES_CHANGED, 0x1, SystemEvent::None},
        {"nodes changed, a pointer", DBT_DEVNODES_CHANGED, reinterpret_cast<LPARAM>(&volume), SystemEvent::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pointers in the table refer to storage, volume and handle above, which must outlive
        // this loop.
        EXPECT_EQ(DeviceChangeMessageEvent(*program, c.event, c.data), c.expected);
    }
}

// A pipe stands in for the input collection: reads of the system's bus as
// the listener makes them.
class PipeMouse {
public:
    // Process id and counter make the name unique, so parallel runs and the two pipes of one test
    // do not collide.
    PipeMouse() {
        wchar_t name[64];
        ::swprintf(name, 64, L"\\\\.\\pipe\\kdx-hid-test-%lu-%d", ::GetCurrentProcessId(), counter_++);
        path = name;
        // Outbound only: the test writes and the bus reads. A client can open the pipe as soon as
        // it exists, but Send has to wait for that, since a write with no client connected fails.
        server_ = ::CreateNamedPipeW(name, PIPE_ACCESS_OUTBOUND, PIPE_TYPE_MESSAGE, 4, 4096, 4096, 0, nullptr);
    }
    ~PipeMouse() { ::CloseHandle(server_); }
    void Send(const std::vector<uint8_t>& report) {
        DWORD written = 0;
        ::WriteFile(server_, report.data(), static_cast<DWORD>(report.size()), &written, nullptr);
    }
    std::wstring path;

private:
    HANDLE server_;
    static inline int counter_ = 0;
};

TEST(HidWin32Test, AnOverlappedReadEndsWithAReportOrAtOnceWhenCancelled) {
    PipeMouse pipe;
    HidWin32Bus bus;
    const HidHandle h = bus.Open(pipe.path, HidAccess::Read);
    ASSERT_TRUE(IsValidHandle(h));
    uint8_t report[9] = {};
    size_t got = 0;
    pipe.Send({6, 0xF3, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(bus.Read(h, report, sizeof report, got));
    // The length is that of the report, with the report id counted as its first byte.
    EXPECT_EQ(got, 9u);
    EXPECT_EQ(report[1], 0xF3);

    // Waiting with nothing to read; the cancel comes from another thread.
    bool read = true;
    LARGE_INTEGER f, a, b;
    ::QueryPerformanceFrequency(&f);
    // The thread writes read, report and got by reference, so they may be looked at only after the
    // join.
    std::thread reader([&] { read = bus.Read(h, report, sizeof report, got); });
    ::Sleep(50);
    ::QueryPerformanceCounter(&a);
    // The 50 ms before this give the reader time to block, so the cancel meets a waiting read.
    bus.CancelRead(h);
    reader.join();
    ::QueryPerformanceCounter(&b);
    EXPECT_FALSE(read);
    EXPECT_LT((b.QuadPart - a.QuadPart) * 1000.0 / f.QuadPart, 100.0) << "at once";
    // A report is now there to be read, so the failure below comes from the earlier cancel and not
    // from an empty pipe.
    pipe.Send({6, 0xF5, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_FALSE(bus.Read(h, report, sizeof report, got)) << "a cancelled handle reads no more";
    bus.Close(h);

    PipeMouse another;
    HidWin32Bus synchronous(HidWin32Bus::Reads::Synchronous);
    const HidHandle s = synchronous.Open(another.path, HidAccess::Read);
    ASSERT_TRUE(IsValidHandle(s));
    another.Send({6, 0xF6});
    ASSERT_TRUE(synchronous.Read(s, report, sizeof report, got));
    // A short report gives its own length, 2, and not the 9 bytes the buffer could hold.
    EXPECT_EQ(got, 2u);
    synchronous.Close(s);
}

TEST(SystemAdaptersTest, ClockLauncherAndKeyMapping) {
    Win32Clock clock;
    clock.BeginPreciseTiming();
    LARGE_INTEGER f, a, b;
    ::QueryPerformanceFrequency(&f);
    for (uint32_t ms : {1u, 3u, 7u}) {
        ::QueryPerformanceCounter(&a);
        clock.SleepPrecise(ms);
        ::QueryPerformanceCounter(&b);
        // The thousandth allows for rounding in the measurement: a 7 ms pause must last at least
        // 6.993 ms.
        EXPECT_GE((b.QuadPart - a.QuadPart) * 1000.0 / f.QuadPart, ms * 0.999) << "never ends early";
    }
    clock.EndPreciseTiming();

    Win32Launcher launcher;
    const std::wstring system = launcher.SystemFolder();
    ASSERT_FALSE(system.empty());
    // The folder comes without a trailing backslash, so callers add their own, as the next check
    // does.
    EXPECT_NE(system.back(), L'\\');
    EXPECT_NE(::GetFileAttributesW((system + L"\\cmd.exe").c_str()), INVALID_FILE_ATTRIBUTES);

    Win32Input input;
    // Virtual keys become scan codes: the letter A gives 0x1E, and 0x73, which is F4, gives 0x3E.
    EXPECT_EQ(input.MapVirtualKey('A'), 0x1Eu);
    EXPECT_EQ(input.MapVirtualKey(0x73), 0x3Eu);
}

TEST(SystemAdaptersTest, OpeningAShellFolderInitialisesComOnTheCallingThread) {
    HRESULT again = E_FAIL;
    // COM is initialised per thread, so a fresh thread shows that OpenShellFolder did it and not
    // some earlier test.
    std::thread listener([&again] {
        Win32Launcher launcher;
        // No such folder: nothing opens, but the thread is made ready for the shell.
        launcher.OpenShellFolder(L"C:\\kdx-no-such-folder");
        again = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // S_FALSE counts as success and also has to be balanced by a CoUninitialize.
        if (SUCCEEDED(again)) ::CoUninitialize();
    });
    listener.join();
    // S_OK would mean that COM had not been initialised yet, and RPC_E_CHANGED_MODE that it was
    // set up with another threading model.
    EXPECT_EQ(again, S_FALSE) << "already initialised, apartment-threaded";
}

TEST(SystemAdaptersTest, PrecisePausesNeverEndEarlyEitherWay) {
    for (auto wait : {Win32Clock::PreciseWait::Best, Win32Clock::PreciseWait::SleepAndSpin}) {
        Win32Clock clock(wait);
        clock.BeginPreciseTiming();
        // Begun twice on purpose: brackets may nest, and each begin is matched by an end below.
        clock.BeginPreciseTiming();
        LARGE_INTEGER f, a, b;
        ::QueryPerformanceFrequency(&f);
        for (uint32_t ms : {1u, 2u, 5u}) {
            ::QueryPerformanceCounter(&a);
            clock.SleepPrecise(ms);
            ::QueryPerformanceCounter(&b);
            EXPECT_GE((b.QuadPart - a.QuadPart) * 1000.0 / f.QuadPart, ms * 0.999) << ms;
        }
        clock.EndPreciseTiming();
        clock.EndPreciseTiming();
    }
}

}  // namespace
}  // namespace kdx::win
