#include "platform/Platform.h"

#include <atomic>

namespace Kolvi {

namespace {
std::atomic<Platform*> gInstalledPlatform { nullptr };
std::unique_ptr<Platform> gDefaultPlatform;
} // namespace

Platform::~Platform() = default;

void InstallPlatform(Platform* platform)
{
    gInstalledPlatform.store(platform);
}

Platform& GetPlatform()
{
    Platform* platform = gInstalledPlatform.load();
    if (platform == nullptr) {
        if (!gDefaultPlatform)
            gDefaultPlatform = CreateSystemPlatform();
        platform = gDefaultPlatform.get();
        gInstalledPlatform.store(platform);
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
    Platform* platform = gInstalledPlatform.load();
    if (platform != nullptr)
        platform->GetProcess().DebugOutput(text);
}

} // namespace Kolvi
