// The settings file reader: whatever it takes from a file is written back
// and read again unchanged, and what it writes it reads without a fault.

#include "platform/posix/SettingsFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Kolvi::SettingsTree tree;
    Kolvi::ParseSettings(text, tree);
    Kolvi::SettingsTree back;
    if (!Kolvi::ParseSettings(Kolvi::SerializeSettings(tree), back) || back != tree)
        std::abort();
    return 0;
}
