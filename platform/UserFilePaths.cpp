#include "platform/UserFilePaths.h"

#include "platform/Files.h"
#include "platform/Process.h"

#include <atomic>
#include <climits>
#include <cstring>

namespace Kolvi {

namespace {

constexpr int kUserFolderKinds = USER_FOLDER_CACHE + 1;

// What is known of a kind's folder, in static storage: a crash handler reads
// it without the heap or a lock. Each kind has two, filled in turn, so that
// a reader that took the current one finds it whole while the next is set.
struct UserFolderRecord {
    char mPath[PATH_MAX] = {};
    bool mNamed = false; // mPath holds the whole path
    bool mWritable = false;
};

UserFolderRecord gUserFolderRecords[kUserFolderKinds][2];
// Null: no folder known.
std::atomic<const UserFolderRecord*> gCurrentUserFolder[kUserFolderKinds] = {};
unsigned gUserFolderSets[kUserFolderKinds] = {};

const UserFolderRecord* CurrentUserFolder(UserFolderKind kind)
{
    const int index = static_cast<int>(kind);
    return index >= 0 && index < kUserFolderKinds ? gCurrentUserFolder[index].load(std::memory_order_acquire)
                                                  : nullptr;
}

// Whether path is folder or lies below it, by their texts.
bool IsInFolder(const char* path, const char* folder)
{
    size_t length = std::strlen(folder);
    while (length > 1 && folder[length - 1] == '/')
        --length;
    return std::strncmp(path, folder, length) == 0
        && (path[length] == '\0' || path[length] == '/' || folder[length - 1] == '/');
}

// A file's path as folder, a "/" where mSlash, then the name.
struct UserFilePathParts {
    bool mGiven = false; // false: no path
    const char* mFolder = "";
    bool mSlash = false;
};

UserFilePathParts PartsOf(UserFolderKind kind, const char* name, bool toWrite)
{
    UserFilePathParts parts;
    const UserFolderRecord* record = CurrentUserFolder(kind);
    const bool closed = record != nullptr && toWrite && !record->mWritable;
    if (record == nullptr || name[0] == '/') {
        // An absolute name stands as it is, unless it leads into a folder
        // that may not be written.
        parts.mGiven = !closed || !record->mNamed || !IsInFolder(name, record->mPath);
        return parts;
    }
    if (closed || !record->mNamed)
        return parts;
    parts.mGiven = true;
    parts.mFolder = record->mPath;
    const size_t length = std::strlen(record->mPath);
    parts.mSlash = length > 0 && record->mPath[length - 1] != '/';
    return parts;
}

// Makes each folder path names before a "/" at or after start, where it is
// missing.
void MakeFoldersAlong(Files& files, const std::string& path, size_t start)
{
    for (size_t slash = path.find('/', start); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        if (slash > 0 && path[slash - 1] != '/')
            files.CreateFolder(path.substr(0, slash), kNewUserFolderMode);
    }
}

std::string ComposedPath(UserFolderKind kind, const std::string& name, bool toWrite)
{
    const UserFilePathParts parts = PartsOf(kind, name.c_str(), toWrite);
    if (!parts.mGiven || name.empty())
        return {};
    return std::string(parts.mFolder) + (parts.mSlash ? "/" : "") + name;
}

} // namespace

void SetUserFileFolder(UserFolderKind kind, const std::string& path, bool writable)
{
    const int index = static_cast<int>(kind);
    if (index < 0 || index >= kUserFolderKinds)
        return;
    if (path.empty()) {
        gCurrentUserFolder[index].store(nullptr, std::memory_order_release);
        return;
    }
    UserFolderRecord& record = gUserFolderRecords[index][++gUserFolderSets[index] % 2];
    record.mNamed = path.size() < sizeof(record.mPath) && path.find('\0') == std::string::npos;
    const size_t length = record.mNamed ? path.size() : 0;
    std::memcpy(record.mPath, path.data(), length);
    record.mPath[length] = '\0';
    record.mWritable = writable;
    gCurrentUserFolder[index].store(&record, std::memory_order_release);
}

bool HasUserFileFolder(UserFolderKind kind)
{
    return CurrentUserFolder(kind) != nullptr;
}

std::string WritableUserFileFolder(UserFolderKind kind)
{
    const UserFolderRecord* record = CurrentUserFolder(kind);
    return record != nullptr && record->mWritable && record->mNamed ? std::string(record->mPath)
                                                                    : std::string();
}

std::string UserFilePath(UserFolderKind kind, const std::string& name)
{
    return ComposedPath(kind, name, false);
}

std::string UserFileToWrite(UserFolderKind kind, const std::string& name)
{
    const std::string path = ComposedPath(kind, name, true);
    if (path.empty() || name[0] == '/')
        return path;
    // A destination folder that is missing is made, the kind's own folder
    // too (the user may have removed it since the start); one that is there
    // is left as it is.
    Files& files = GetFiles();
    const std::string folder = path.substr(0, path.size() - name.size());
    if (!folder.empty() && files.Status(folder).mKind == FileStatus::KIND_MISSING)
        MakeFoldersAlong(files, folder, 1);
    const std::string native = NativePath(path);
    MakeFoldersAlong(files, native, folder.size());
    return path;
}

bool UserFileToWriteInto(UserFolderKind kind, const char* name, char* out, size_t size)
{
    if (name == nullptr || out == nullptr || size == 0)
        return false;
    const UserFilePathParts parts = PartsOf(kind, name, true);
    const size_t folder = std::strlen(parts.mFolder);
    const size_t slash = parts.mSlash ? 1 : 0;
    const size_t length = std::strlen(name);
    if (!parts.mGiven || length == 0 || folder + slash + length >= size)
        return false;
    std::memcpy(out, parts.mFolder, folder);
    if (slash != 0)
        out[folder] = '/';
    std::memcpy(out + folder + slash, name, length + 1);
    return true;
}

} // namespace Kolvi
