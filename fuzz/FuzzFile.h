#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

// The readers that take file names get the fuzzer's bytes in a file of this
// process's own (one name per tag); false when it could not be written.
inline bool WriteFuzzFile(const char* tag, const uint8_t* data, size_t size, std::string& path)
{
    path = std::string("/tmp/kolvi-fuzz-") + tag + "-" + std::to_string(getpid());
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}
