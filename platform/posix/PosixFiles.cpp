#include "platform/posix/PosixFiles.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kolvi {

namespace {

FileStatus::Kind KindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return FileStatus::KIND_REGULAR;
    if (S_ISDIR(mode))
        return FileStatus::KIND_FOLDER;
    return FileStatus::KIND_OTHER;
}

FileStatus StatusOf(const struct stat& info)
{
    FileStatus status;
    status.mKind = KindOf(info.st_mode);
    status.mSize = status.mKind == FileStatus::KIND_REGULAR ? static_cast<uint64_t>(info.st_size) : 0;
    status.mWriteSeconds = static_cast<int64_t>(info.st_mtim.tv_sec);
    status.mWriteNanoseconds = static_cast<int32_t>(info.st_mtim.tv_nsec);
    return status;
}

// The names in the open folder, without "." and "..", the kind of each
// with its links followed; false when the listing stopped on an error.
bool ListFolderAt(int folderFd, std::vector<FolderEntry>* entries, std::vector<std::string>* names)
{
    const int listFd = fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    DIR* listing = listFd >= 0 ? fdopendir(listFd) : nullptr;
    if (listing == nullptr) {
        if (listFd >= 0)
            close(listFd);
        return false;
    }
    errno = 0;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            if (names != nullptr)
                names->push_back(name);
            if (entries != nullptr) {
                FolderEntry item { name, FileStatus::KIND_MISSING };
                if (entry->d_type == DT_REG) {
                    item.mKind = FileStatus::KIND_REGULAR;
                } else if (entry->d_type == DT_DIR) {
                    item.mKind = FileStatus::KIND_FOLDER;
                } else {
                    // A link, or a file system that does not say.
                    struct stat info { };
                    if (fstatat(folderFd, name.c_str(), &info, 0) == 0)
                        item.mKind = KindOf(info.st_mode);
                }
                entries->push_back(item);
            }
        }
        errno = 0;
    }
    const bool ok = errno == 0;
    closedir(listing);
    return ok;
}

// The open descriptor as a stream that blocks on reads, status from the
// descriptor itself; a failed open (-1) gives null.
FILE* ReadingStream(int fd, FileStatus& status)
{
    if (fd < 0)
        return nullptr;
    struct stat info { };
    const int flags = fcntl(fd, F_GETFL);
    FILE* file = nullptr;
    if (fstat(fd, &info) == 0 && flags != -1 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0)
        file = fdopen(fd, "rb");
    if (file == nullptr) {
        close(fd);
        return nullptr;
    }
    status = StatusOf(info);
    return file;
}

} // namespace

FileStatus PosixFiles::Status(const std::string& path)
{
    struct stat info { };
    if (stat(path.c_str(), &info) != 0)
        return FileStatus();
    return StatusOf(info);
}

FILE* PosixFiles::OpenForReading(const std::string& path, FileStatus& status)
{
    status = FileStatus();
    // Without waiting for a writer at a pipe; reads wait as usual afterwards.
    return ReadingStream(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK), status);
}

FILE* PosixFiles::OpenInFolderForReading(
    const std::string& folder, const std::string& name, FileStatus& status)
{
    return OpenInFolderOnDisk(folder, name, status);
}

FILE* OpenInFolderOnDisk(const std::string& folder, const std::string& name, FileStatus& status)
{
    status = FileStatus();
    int at = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    size_t start = 0;
    while (at >= 0) {
        const size_t slash = name.find('/', start);
        const std::string step
            = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (step.empty() || step == "." || step == "..")
            break;
        // Each step from the one before, by descriptor: nothing can be
        // swapped in between, and a link fails (ELOOP).
        const int next = slash == std::string::npos
            ? openat(at, step.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW)
            : openat(at, step.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY | O_NOFOLLOW);
        close(at);
        if (slash == std::string::npos)
            return ReadingStream(next, status);
        at = next;
        start = slash + 1;
    }
    if (at >= 0)
        close(at);
    return nullptr;
}

bool PosixFiles::CreateFolder(const std::string& path, unsigned permissions)
{
    return mkdir(path.c_str(), static_cast<mode_t>(permissions & 07777)) == 0;
}

bool PosixFiles::ListFolder(const std::string& path, std::vector<FolderEntry>& entries)
{
    const int folderFd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return false;
    const bool ok = ListFolderAt(folderFd, &entries, nullptr);
    close(folderFd);
    return ok;
}

bool PosixFiles::FindFileEndingIn(const char* folder, const char* suffix, char* name, size_t nameSize)
{
    return FindFileEndingInFolder(folder, suffix, name, nameSize);
}

bool FindFileEndingInFolder(const char* folder, const char* suffix, char* name, size_t nameSize)
{
    // The system's listing calls straight into a buffer of our own: opendir
    // would take its buffer from the heap.
    const int folderFd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return false;
    const size_t suffixLength = std::strlen(suffix);
    alignas(dirent64) char buffer[8192];
    bool found = false;
    while (!found) {
        const ssize_t got = getdents64(folderFd, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got && !found;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            const size_t length = std::strlen(entry->d_name);
            if (length < suffixLength || length >= nameSize
                || std::memcmp(entry->d_name + length - suffixLength, suffix, suffixLength) != 0)
                continue;
            bool regular = entry->d_type == DT_REG;
            if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
                // A link, or a file system that does not say.
                struct stat info { };
                regular = fstatat(folderFd, entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
            }
            if (regular) {
                std::memcpy(name, entry->d_name, length + 1);
                found = true;
            }
        }
    }
    close(folderFd);
    return found;
}

RenameResult PosixFiles::Rename(const std::string& from, const std::string& to)
{
    if (rename(from.c_str(), to.c_str()) == 0)
        return RENAME_DONE;
    return errno == ENOENT ? RENAME_NO_SOURCE : RENAME_FAILED;
}

bool PosixFiles::RemoveFile(const std::string& path)
{
    return unlink(path.c_str()) == 0;
}

// Empties the open folder. Every step names its entry relative to the
// folder's descriptor and folders are opened without following a link, so
// an entry swapped for a link meanwhile is removed as a link: nothing
// outside the tree is reached. path only names the folder for the hook.
bool PosixFiles::EmptyFolderAt(int folderFd, const std::string& path)
{
    std::vector<std::string> names;
    bool ok = ListFolderAt(folderFd, nullptr, &names);
    for (const std::string& name : names) {
        struct stat info { };
        if (fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = ok && errno == ENOENT;
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            if (mDeleteTreeStepHook)
                mDeleteTreeStepHook(path, name);
            const int childFd
                = openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (childFd >= 0) {
                if (!EmptyFolderAt(childFd, path + "/" + name))
                    ok = false;
                close(childFd);
                if (unlinkat(folderFd, name.c_str(), AT_REMOVEDIR) != 0)
                    ok = false;
                continue;
            }
            if (errno != ELOOP && errno != ENOTDIR) {
                ok = false;
                continue;
            }
            // No longer a folder: removed as what it is now.
        }
        if (unlinkat(folderFd, name.c_str(), 0) != 0 && errno != ENOENT)
            ok = false;
    }
    return ok;
}

bool PosixFiles::DeleteTree(const std::string& path)
{
    // No final "/": "link/" would name the folder the link points at.
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    // Not a folder, or a link to one: nothing is touched.
    const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd < 0)
        return false;
    bool ok = EmptyFolderAt(folderFd, folder);
    close(folderFd);
    // A link put in the folder's place meanwhile is not removed: rmdir
    // takes folders only.
    if (rmdir(folder.c_str()) != 0)
        ok = false;
    return ok;
}

Files& SystemFiles()
{
    // Never destroyed: files are still looked at while the program's statics
    // are being torn down at exit.
    static PosixFiles* files = new PosixFiles;
    return *files;
}

} // namespace Kolvi
