#include "framework/diagnostics/CrashHandOver.h"

#include "framework/diagnostics/CrashSymbols.h"
#include "framework/diagnostics/CrashWatchdog.h"
#include "platform/Platform.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Kolvi {

namespace {

std::atomic<int> gDisplayOverride { -1 };
std::atomic<int> gStartLimitMs { 20000 };
// What a crash's watchdog gives the start beyond the start limit (the
// spawner ends the crash-window mode then), and what it gives the tidying
// after the windows.
constexpr int kSpawnMarginMs = 2000;

bool IsHeadlessDriver(const char* driver)
{
    return driver != nullptr && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

bool IsSet(const char* value)
{
    return value != nullptr && value[0] != 0;
}

// Makes the hand-over folder below parent into folder (size bytes); false
// when the name does not fit or the folder cannot be made.
bool MakeFolderIn(const char* parent, char* folder, size_t size)
{
    constexpr const char* kName = "/vorns-crash-XXXXXX";
    size_t length = std::strlen(parent);
    while (length > 1 && parent[length - 1] == '/')
        --length;
    if (length == 1 && parent[0] == '/')
        length = 0;
    const size_t nameLength = std::strlen(kName);
    if (length + nameLength >= size)
        return false;
    std::memcpy(folder, parent, length);
    std::memcpy(folder + length, kName, nameLength + 1);
    return mkdtemp(folder) != nullptr;
}

// Whether the folder held open as held still stands at its path. The
// crash-window mode removes it when it ends; the name may then be taken by
// another folder, which is none of this program's business.
bool StillAtItsPath(int held, const char* folder)
{
    struct stat heldInfo { };
    struct stat atPath { };
    return fstat(held, &heldInfo) == 0 && heldInfo.st_nlink > 0 && lstat(folder, &atPath) == 0
        && atPath.st_dev == heldInfo.st_dev && atPath.st_ino == heldInfo.st_ino;
}

} // namespace

bool MakeCrashHandOverFolder(char* folder, size_t size)
{
    const char* temp = getenv("TMPDIR");
    return (IsSet(temp) && MakeFolderIn(temp, folder, size)) || MakeFolderIn("/tmp", folder, size);
}

bool CrashDisplayAvailableFor(const char* videoDriver, const char* display, const char* waylandDisplay)
{
    return !IsHeadlessDriver(videoDriver) && (IsSet(display) || IsSet(waylandDisplay));
}

bool CrashDisplayAvailable()
{
    const int fixed = gDisplayOverride.load();
    if (fixed >= 0)
        return fixed != 0;
    return CrashDisplayAvailableFor(getenv("SDL_VIDEODRIVER"), getenv("DISPLAY"), getenv("WAYLAND_DISPLAY"));
}

void SetCrashDisplayOverride(int available)
{
    gDisplayOverride = available;
}

bool HandOverToCrashWindows(const CrashWindowInputs& inputs)
{
    // Early in the start no platform exists yet: the report stays in its file.
    Platform* platform = GetInstalledPlatform();
    if (platform == nullptr)
        return false;
    char folder[4096];
    if (!MakeCrashHandOverFolder(folder, sizeof(folder)))
        return false;
    // Held open, so that what stands at its path afterwards can be told
    // from it.
    const int held = open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    bool started = false;
    if (WriteCrashWindowInputs(folder, inputs)) {
        const char* argv[] = { ProgramFilePath(), kCrashWindowOption, folder, nullptr };
        const std::string shown = std::string(folder) + "/" + kCrashWindowShownFile;
        const int limitMs = gStartLimitMs.load();
        // In a crash: bounded until the first window is up, and not after
        // that. The spawner's wait itself needs no lock.
        BoundCrashStepUntilReady(limitMs + kSpawnMarginMs, shown.c_str());
        started = platform->GetSpawner().SpawnAndWaitForReady(argv, shown.c_str(), limitMs) >= 0;
        BoundCrashStep(kSpawnMarginMs);
    }
    // The crash-window mode has ended and removed the folder, or it never
    // got to it (it did not start, was ended at the start limit or was
    // killed): then it is removed here. Should the folder not have been
    // held, it goes by its path, as it stood.
    if (held < 0 || StillAtItsPath(held, folder))
        RemoveCrashWindowInputs(folder);
    if (held >= 0)
        close(held);
    return started;
}

void SetCrashWindowStartLimit(int milliseconds)
{
    gStartLimitMs = milliseconds;
}

} // namespace Kolvi
