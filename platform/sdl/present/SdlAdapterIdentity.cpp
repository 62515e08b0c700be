// The SDL display's identity: its driver file, its name, and an identifier
// that tells one SDL version and choice of drivers from another.

#include "platform/sdl/present/SdlAdapterIdentity.h"

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <string>

namespace Kolvi {

namespace {

// Builds a set-up text from the SDL library's file, its version and two environment settings, then
// hashes it twice into a 16-byte identifier. The hash takes its starting value from the caller, so
// one text can give two different halves.
uint64_t Fnv1a(const std::string& text, uint64_t hash)
{
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001B3ull;
    }
    return hash;
}

// An unset variable reads the same as an empty one, so both give the same identifier.
std::string Setting(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

} // namespace

void FillSystemAdapterIdentifier(DDDeviceIdentifier& identifier)
{
    identifier.mDriver = "sdl2";
    Dl_info info {};
    // When the lookup fails, the plain name set above stays.
    if (dladdr(reinterpret_cast<void*>(&SDL_CreateRenderer), &info) != 0 && info.dli_fname != nullptr)
        identifier.mDriver = info.dli_fname;
    identifier.mDescription = "SDL2 display";
    SDL_version version;
    SDL_GetVersion(&version);
    const std::string setup = identifier.mDriver + "|" + std::to_string(version.major) + "."
        + std::to_string(version.minor) + "." + std::to_string(version.patch) + "|"
        + Setting("SDL_VIDEODRIVER") + "|" + Setting("SDL_RENDER_DRIVER");
    const uint64_t low = Fnv1a(setup, 0xCBF29CE484222325ull);
    // Starting from the first hash makes the second half differ although the text is the same.
    const uint64_t high = Fnv1a(setup, low ^ 0x9E3779B97F4A7C15ull);
    for (int i = 0; i < 8; ++i) {
        // Lowest byte first, whatever the processor's byte order: 0x1122334455667788 starts with
        // 0x88.
        identifier.mDeviceGuid[i] = static_cast<uint8_t>(low >> (8 * i));
        identifier.mDeviceGuid[8 + i] = static_cast<uint8_t>(high >> (8 * i));
    }
}

} // namespace Kolvi
