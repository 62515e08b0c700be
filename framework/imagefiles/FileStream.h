#pragma once

#include <cstdio>
#include <string>

namespace Kolvi::ImageLib {

// Opens a file for the readers and writers and closes it when it goes.
class FileStream {
public:
    FileStream(const std::string& fileName, const char* mode)
        : mFile(std::fopen(fileName.c_str(), mode))
    {
    }
    ~FileStream() { Close(); }
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    std::FILE* Get() const { return mFile; }
    // False when the stream could not be flushed and closed.
    bool Close()
    {
        if (!mFile)
            return true;
        bool ok = std::fclose(mFile) == 0;
        mFile = nullptr;
        return ok;
    }

private:
    std::FILE* mFile;
};

} // namespace Kolvi::ImageLib
