#pragma once

#include "platform/system/headless/HeadlessPlatform.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <unistd.h>

// The scratch files written so far; removed when the fuzzer exits normally.
struct FuzzFiles {
    std::set<std::string> mPaths;
    ~FuzzFiles()
    {
        for (const std::string& path : mPaths)
            unlink(path.c_str());
    }
};

// The fuzzer's bytes written to a scratch file of this process, for readers
// that take a file name; in memory (/dev/shm) where there is one, as a disk
// file costs more than the reading. Empty when the file cannot be written.
// The readers open it through the platform's files axis: the first call
// installs the headless system platform.
inline std::string WriteFuzzFile(const char* tag, const uint8_t* data, size_t size)
{
    static const bool installed = (Kolvi::InstallHeadlessPlatform(), true);
    (void)installed;
    static FuzzFiles files;
    static const std::string prefix = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp")
        + "/kolvi_fuzz_" + std::to_string(getpid()) + "_";
    const std::string path = prefix + tag;
    files.mPaths.insert(path);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return std::string();
    const bool written = std::fwrite(data, 1, size, file) == size;
    if (std::fclose(file) != 0 || !written)
        return std::string();
    return path;
}
