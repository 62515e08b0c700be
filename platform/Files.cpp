#include "platform/Files.h"

#include "platform/Platform.h"

namespace Kolvi {

Files& GetFiles()
{
    Platform* platform = GetInstalledPlatform();
    return platform != nullptr ? platform->GetFiles() : SystemFiles();
}

FILE* OpenFileToRead(const std::string& path, ReadableKinds kinds, FileStatus* status)
{
    FileStatus opened;
    FILE* file = GetFiles().OpenForReading(path, opened);
    const bool kept = kinds == READ_REGULAR_ONLY ? opened.mKind == FileStatus::KIND_REGULAR
                                                 : opened.mKind != FileStatus::KIND_FOLDER;
    if (file != nullptr && !kept) {
        fclose(file);
        file = nullptr;
    }
    if (status != nullptr)
        *status = opened;
    return file;
}

} // namespace Kolvi
