/*
 * Holds the parts of file access that do not depend on the platform: working out a path's absolute
 * form, and opening files with a filter on their kind. Both open functions let the installed Files
 * do the opening and pass its answer through KeepKinds.
 */
#include "platform/Files.h"

#include "platform/Platform.h"

#include <filesystem>
#include <system_error>

namespace Kolvi {

std::string Files::ResolvedPath(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    // The second step is skipped after an error, since it would overwrite the error code.
    const fs::path resolved = error ? fs::path() : fs::weakly_canonical(absolute, error);
    if (error)
        return std::string();
    std::string text = resolved.lexically_normal().string();
    // Stopping at one character keeps the root "/" whole.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

Files& GetFiles()
{
    return GetPlatform().GetFiles();
}

namespace {

// What was opened, closed again when it is not of the kinds.
FILE* KeepKinds(FILE* file, const FileStatus& opened, ReadableKinds kinds, FileStatus* status)
{
    // The kind comes from the open itself, not from a second look at the path, which could by then
    // name something else.
    const bool kept = kinds == READ_REGULAR_ONLY ? opened.mKind == FileStatus::KIND_REGULAR
                                                 : opened.mKind != FileStatus::KIND_FOLDER;
    if (file != nullptr && !kept) {
        fclose(file);
        file = nullptr;
    }
    // Filled in even when the file was closed, so a null result with KIND_FOLDER tells a refused
    // folder from a missing file.
    if (status != nullptr)
        *status = opened;
    return file;
}

} // namespace

FILE* OpenFileToRead(const std::string& path, ReadableKinds kinds, FileStatus* status)
{
    FileStatus opened;
    FILE* file = GetFiles().OpenForReading(path, opened);
    return KeepKinds(file, opened, kinds, status);
}

FILE* OpenFileInFolderToRead(
    const std::string& folder, const std::string& name, ReadableKinds kinds, FileStatus* status)
{
    FileStatus opened;
    FILE* file = GetFiles().OpenInFolderForReading(folder, name, opened);
    return KeepKinds(file, opened, kinds, status);
}

} // namespace Kolvi
