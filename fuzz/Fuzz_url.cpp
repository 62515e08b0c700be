// Internet shortcut files: the bytes go to a ".url" file of this process's
// own, whose address is read and checked as a target to open.

#include "FuzzFile.h"
#include "platform/UrlOpener.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WriteFuzzFile("shortcut.url", data, size);
    if (path.empty())
        return 0;
    std::string read;
    const bool found = Kolvi::ReadUrlShortcut(path, read);
    std::string resolved;
    const bool opens = Kolvi::UrlOpener::ResolveTarget(path, resolved);
    // A target opens only an address its file holds, and only a safe one.
    if (opens && (!found || resolved != read || !Kolvi::IsSafeWebUrl(resolved)))
        std::abort();
    return 0;
}
