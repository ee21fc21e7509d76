// Holds what another program needs, for the end-to-end tests of saves.
//
//   holder file PATH MS PORT BUTTON   opens PATH without sharing it (as a
//                                     virus scanner or an editor may), clicks
//                                     BUTTON of the simulated mouse on PORT,
//                                     keeps the file MS milliseconds more and
//                                     lets go; prints "held", then "kept" when
//                                     the file was the same all the while
//   holder mutex NAME SECONDS         owns a mutex of that name that nobody
//                                     may open (an empty access list, as a
//                                     copy started as administrator looks to
//                                     a user's process); prints "denied" when
//                                     this system enforces that, "allowed" if not
//   holder event NAME SECONDS         owns an event of that name, so that opening
//                                     a mutex of that name fails (not with "not
//                                     found"); prints "made"
//
// Exit status 0 on success, 1 when the file or the mutex could not be had.
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

std::string ReadAll(HANDLE file) {
    std::string bytes;
    ::SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    char chunk[4096];
    DWORD n = 0;
    while (::ReadFile(file, chunk, sizeof chunk, &n, nullptr) && n > 0) bytes.append(chunk, n);
    return bytes;
}

bool Click(int port, const char* button) {
    WSADATA wsa;
    if (::WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return false;
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<u_short>(port));
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (s == INVALID_SOCKET || ::connect(s, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) return false;
    const std::string command = std::string("click ") + button + "\n";
    ::send(s, command.c_str(), static_cast<int>(command.size()), 0);
    std::string reply;
    char chunk[256];
    int n = 0;
    while (reply.find(".\n") == std::string::npos && (n = ::recv(s, chunk, sizeof chunk, 0)) > 0) reply.append(chunk, n);
    ::closesocket(s);
    return true;
}

int HoldFile(const wchar_t* path, int ms, int port, const char* button) {
    HANDLE file = ::CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    const std::string before = ReadAll(file);
    std::printf("held\n");
    std::fflush(stdout);
    if (!Click(port, button)) return 1;
    ::Sleep(static_cast<DWORD>(ms));
    const bool kept = ReadAll(file) == before;
    ::CloseHandle(file);
    if (kept) std::printf("kept\n");
    return 0;
}

int HoldMutex(const wchar_t* name, int seconds) {
    SECURITY_DESCRIPTOR sd;
    ::InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
    ACL acl;
    ::InitializeAcl(&acl, sizeof acl, ACL_REVISION);  // no entries: nobody may open it
    ::SetSecurityDescriptorDacl(&sd, TRUE, &acl, FALSE);
    SECURITY_ATTRIBUTES sa{sizeof sa, &sd, FALSE};
    HANDLE mutex = ::CreateMutexW(&sa, FALSE, name);
    if (mutex == nullptr) return 1;
    HANDLE other = ::OpenMutexW(SYNCHRONIZE, FALSE, name);
    std::printf(other == nullptr && ::GetLastError() == ERROR_ACCESS_DENIED ? "denied\n" : "allowed\n");
    std::fflush(stdout);
    if (other != nullptr) ::CloseHandle(other);
    ::Sleep(static_cast<DWORD>(seconds) * 1000);
    ::CloseHandle(mutex);
    return 0;
}

int HoldEvent(const wchar_t* name, int seconds) {
    HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, name);
    if (event == nullptr) return 1;
    std::printf("made\n");
    std::fflush(stdout);
    ::Sleep(static_cast<DWORD>(seconds) * 1000);
    ::CloseHandle(event);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 6 && std::wcscmp(argv[1], L"file") == 0) {
        char button[8] = {};
        std::snprintf(button, sizeof button, "%ls", argv[5]);
        return HoldFile(argv[2], _wtoi(argv[3]), _wtoi(argv[4]), button);
    }
    if (argc == 4 && std::wcscmp(argv[1], L"mutex") == 0) return HoldMutex(argv[2], _wtoi(argv[3]));
    if (argc == 4 && std::wcscmp(argv[1], L"event") == 0) return HoldEvent(argv[2], _wtoi(argv[3]));
    std::fprintf(stderr, "usage: holder file PATH MS PORT BUTTON | holder mutex|event NAME SECONDS\n");
    return 2;
}
