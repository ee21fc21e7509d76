#include "app/win32/startup_links.h"

#include "app/program.h"

#if __has_include("device/listener.h")
#include "device/listener.h"
#define KDX_HAVE_LISTENER 1
#endif
#if __has_include("device/discovery.h")
#include "device/discovery.h"
#define KDX_HAVE_DISCOVERY 1
#endif
#if __has_include("device/win32/device_environment_win32.h")
#include "device/win32/device_environment_win32.h"
#define KDX_HAVE_DEVICE_ENV 1
#endif
#if __has_include("ui/skin/skin_reader.h")
#include "ui/skin/skin_reader.h"
#define KDX_HAVE_SKIN_READER 1
#endif
#if __has_include("ui/color_preview.h")
#include "ui/color_preview.h"
#define KDX_HAVE_COLOR_PREVIEW 1
#endif

namespace kdx::win {

void StartListenerThread(Program& program) {
#ifdef KDX_HAVE_LISTENER
    program.ports.threads->Start([&program] { ListenerThread(program); }, ThreadPriority::Highest);
#else
    (void)program;
#endif
}

void StartPromptBlinkThread(Program& program) {
#ifdef KDX_HAVE_LISTENER
    program.ports.threads->Start([&program] { PromptBlinkThread(program); }, ThreadPriority::Normal);
#else
    program.config.activation.blinkThreadRunning = 0;
#endif
}

void StartColorPreviewThread(Program& program) {
#ifdef KDX_HAVE_COLOR_PREVIEW
    program.ports.threads->Start([&program] { ColorPreviewThread(program); }, ThreadPriority::Normal);
#else
    program.page.previewRunning = 0;
#endif
}

bool LoadSkinLayout(Program& program) {
#ifdef KDX_HAVE_SKIN_READER
    return LoadSkinTables(program);
#else
    (void)program;
    return true;
#endif
}

bool DiscoverMouse(Program& program) {
#ifdef KDX_HAVE_DISCOVERY
    return DiscoverDevice(program) != 0;
#else
    (void)program;
    return true;
#endif
}

bool HandleDeviceChange(Program& program, UINT event, LPARAM data) {
#ifdef KDX_HAVE_DEVICE_ENV
    return OnDeviceChangeMessage(program, event, data);
#else
    (void)program;
    (void)event;
    (void)data;
    return false;
#endif
}

}  // namespace kdx::win
