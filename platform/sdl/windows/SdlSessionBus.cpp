// The session bus address that makes a missing bus fail at once, set in the
// environment for the guard's life.

#include "platform/sdl/windows/SdlSessionBus.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace Kolvi {

namespace {

constexpr const char* kAddressVariable = "DBUS_SESSION_BUS_ADDRESS";

bool IsSet(const char* value)
{
    return value != nullptr && value[0] != 0;
}

} // namespace

std::string NoAutolaunchAddress(const char* sessionAddress, const char* runtimeDir, bool userBusExists)
{
    if (IsSet(sessionAddress) || userBusExists)
        return "";
    // The user bus's own place: where it is missing, connecting fails with
    // "no such file" at once.
    const std::string folder = IsSet(runtimeDir) && runtimeDir[0] == '/' ? runtimeDir : "/nonexistent";
    return "unix:path=" + folder + "/bus";
}

SessionBusAutolaunchGuard::SessionBusAutolaunchGuard()
{
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    const bool userBus = IsSet(runtimeDir) && access((std::string(runtimeDir) + "/bus").c_str(), F_OK) == 0;
    const std::string address = NoAutolaunchAddress(std::getenv(kAddressVariable), runtimeDir, userBus);
    if (address.empty())
        return;
    mActive = setenv(kAddressVariable, address.c_str(), 1) == 0;
}

SessionBusAutolaunchGuard::~SessionBusAutolaunchGuard()
{
    // Programs started later find the environment as it was.
    if (mActive)
        unsetenv(kAddressVariable);
}

} // namespace Kolvi
