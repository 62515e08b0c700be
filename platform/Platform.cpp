/*
 * Holds the process-wide pointer to the installed platform. InstallPlatform swaps it, GetPlatform
 * aborts when it is null, and WriteDebugOutput quietly does nothing then.
 */
#include "platform/Platform.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace Kolvi {

namespace {
// Atomic access protects the pointer, not the object: uninstall a platform before destroying it.
std::atomic<Platform*> gInstalledPlatform { nullptr };
} // namespace

Platform::~Platform() = default;

void Platform::MissingAxis(const char* name)
{
    std::fprintf(stderr, "GetPlatform: the installed platform has no %s\n", name);
    std::abort();
}

void InstallPlatform(Platform* platform)
{
    gInstalledPlatform.store(platform);
}

Platform& GetPlatform()
{
    Platform* platform = gInstalledPlatform.load();
    if (platform == nullptr) {
        std::fputs("GetPlatform: no platform is installed (the program installs the system's, a test a fake)\n",
            stderr);
        std::abort();
    }
    return *platform;
}

Platform* GetInstalledPlatform()
{
    return gInstalledPlatform.load();
}

bool IsPlatformInstalled()
{
    return gInstalledPlatform.load() != nullptr;
}

void WriteDebugOutput(const std::string& text)
{
    // Loaded once, so the null check and the call see the same pointer.
    Platform* platform = gInstalledPlatform.load();
    if (platform != nullptr)
        platform->GetProcess().DebugOutput(text);
}

} // namespace Kolvi
